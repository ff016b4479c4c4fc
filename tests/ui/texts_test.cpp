// The registry of screen texts and help topics held to the shipped
// screen.inf and HELP.INF, and to the sources: no registered line blank, no
// number covered twice unannounced, no screen-string or help-topic number
// written in the code outside the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ui/texts.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

enum class Use { text, blank, shared };

struct Entry {
  std::string name;  // space::name
  int first = 0;
  int count = 1;
  Use use = Use::text;
  std::string shown_on;
};

#define ORX_TEXT_ENTRY(space, name, first, count, use, shown_on) \
  Entry{#space "::" #name, first, count, Use::use, shown_on},
const std::vector<Entry> screen_entries = {ORX_SCREEN_TEXTS(ORX_TEXT_ENTRY)};
const std::vector<Entry> topic_entries = {ORX_HELP_TOPICS(ORX_TEXT_ENTRY)};
#undef ORX_TEXT_ENTRY

std::string source_dir() {
  const char* root = std::getenv("ORX_SOURCE_DIR");
  return root != nullptr ? root : ORX_SOURCE_DIR_DEFAULT;
}

// Strings of screen.inf by number (line 1 is the count).
std::vector<std::string> read_screen_strings(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> strings;
  std::string line;
  if (!std::getline(in, line)) return strings;
  while (std::getline(in, line)) strings.push_back(line);
  return strings;
}

// Topics of HELP.INF by number: each ends before a line starting with "~".
std::vector<std::string> read_help_topics(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> topics(1);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '~') topics.emplace_back();
    else topics.back() += line + "\n";
  }
  if (topics.back().find_first_not_of(" \n") == std::string::npos) topics.pop_back();
  return topics;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Everything wrong between a registry and a file's texts, one line each.
// A number covered by a `blank` entry may be empty (and must be, when no
// other entry covers it); two entries on one number must both be `shared`
// or `blank`.
std::vector<std::string> registry_faults(const std::vector<Entry>& entries,
                                         const std::vector<std::string>& texts,
                                         const std::string& what) {
  std::map<int, std::vector<const Entry*>> covering;
  for (const Entry& e : entries)
    for (int n = e.first; n < e.first + e.count; ++n) covering[n].push_back(&e);
  std::vector<std::string> faults;
  for (const auto& [n, list] : covering) {
    const std::string number = what + " " + std::to_string(n);
    const bool empty = n < 0 || n >= static_cast<int>(texts.size()) ||
                       blank(texts[static_cast<std::size_t>(n)]);
    bool blank_ok = false, needs_text = false, announced = true;
    std::string names;
    for (const Entry* e : list) {
      blank_ok = blank_ok || e->use == Use::blank;
      needs_text = needs_text || e->use != Use::blank;
      announced = announced && e->use != Use::text;
      names += " " + e->name;
    }
    if (empty && !blank_ok)
      faults.push_back(number + " (" + list[0]->name + ", " + list[0]->shown_on + ") is blank");
    if (!empty && !needs_text) faults.push_back(number + " (" + list[0]->name + ") is registered blank but holds text");
    if (list.size() > 1 && !announced) faults.push_back(number + " is shared unannounced by" + names);
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(TextRegistry, EveryRegisteredScreenStringAndTopicOfTheShippedFilesHoldsText) {
  const fs::path data = fs::path(source_dir()) / "data";
  const std::vector<std::string> strings = read_screen_strings(data / "screen.inf");
  ASSERT_EQ(strings.size(), 600u);
  EXPECT_EQ(joined(registry_faults(screen_entries, strings, "screen string")), "");
  const std::vector<std::string> topics = read_help_topics(data / "HELP.INF");
  ASSERT_GT(topics.size(), 70u);
  EXPECT_EQ(joined(registry_faults(topic_entries, topics, "help topic")), "");
}

TEST(TextRegistry, AScreenInfWithOneRegisteredLineEmptiedFails) {
  const fs::path dir = fs::temp_directory_path() / ("orx-texts-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ifstream in(fs::path(source_dir()) / "data" / "screen.inf", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), static_cast<std::size_t>(online_string::modem_labels) + 1);
  lines[static_cast<std::size_t>(online_string::modem_labels) + 1].clear();  // string n at line n + 2
  {
    std::ofstream out(dir / "screen.inf", std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  const std::vector<std::string> faults =
      registry_faults(screen_entries, read_screen_strings(dir / "screen.inf"), "screen string");
  fs::remove_all(dir);
  ASSERT_EQ(faults.size(), 1u) << joined(faults);
  EXPECT_NE(faults[0].find("148 (online_string::modem_labels"), std::string::npos) << faults[0];
}

TEST(TextRegistry, TwoNamesOnOneNumberMustBothSaySo) {
  const std::vector<std::string> texts = {"a", "b", "c", "", "e"};
  struct Case {
    std::vector<Entry> entries;
    std::size_t faults;
  };
  const Case cases[] = {
      {{{"x::a", 0, 2, Use::text, ""}, {"x::b", 2, 1, Use::text, ""}}, 0},
      {{{"x::a", 0, 2, Use::text, ""}, {"x::b", 1, 1, Use::text, ""}}, 1},      // taken over
      {{{"x::a", 0, 3, Use::shared, ""}, {"x::b", 1, 1, Use::text, ""}}, 1},    // one side silent
      {{{"x::a", 0, 3, Use::shared, ""}, {"x::b", 1, 1, Use::shared, ""}}, 0},  // both say so
      {{{"x::gap", 3, 1, Use::blank, ""}}, 0},                                   // blank on purpose
      {{{"x::gap", 2, 1, Use::blank, ""}}, 1},                                   // ... but it is not
      {{{"x::run", 2, 3, Use::text, ""}}, 1},                                    // 3 of the run blank
      {{{"x::run", 2, 3, Use::shared, ""}, {"x::gap", 3, 1, Use::blank, ""}}, 0},  // ... on purpose
      {{{"x::past", 5, 1, Use::text, ""}}, 1},                                   // past the file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry_faults(c.entries, texts, "string").size(), c.faults)
        << c.entries[0].name << " " << joined(registry_faults(c.entries, texts, "string"));
  }
}

// --------------------------------------------------------- the source scan

// The routines that take a screen-string or help-topic number, and which
// of their arguments (0-based; -1 the last) carry one.
const std::map<std::string, std::vector<int>> numbered_arguments = {
    {"screen_string", {1}},    {"draw_screen", {1}},       {"show_screen_title", {1}},
    {"message_box_wait", {1, 2}}, {"show_message", {1}},   {"refused", {1}},
    {"chart_message", {1}},    {"write_key_lines", {3, 4}}, {"open_master_window", {-1}},
    {"set_help_topic", {1}},   {"push_help_topic", {1}},   {"show_help", {1}},
    {"help_item", {1}},
    // objects whose constructor takes one: "HelpTopicScope help(s, 25)"
    {"HelpTopicScope", {1}},   {"TopicGuard", {1}},        {"PlanningFrame", {3, 4}},
};

// The top-level arguments of the call whose "(" is at text[open].
std::vector<std::string> call_arguments(const std::string& text, std::size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) args.emplace_back();
    else args.back() += c;
  }
  for (std::string& a : args) {
    a.erase(0, a.find_first_not_of(" \n"));
    a.erase(a.find_last_not_of(" \n") + 1);
  }
  return args;
}

// Bare numbers where a screen string or help topic is meant in one source.
std::vector<std::string> bare_numbers(const std::string& file, const std::string& text) {
  std::vector<std::string> found;
  auto line_of = [&](std::size_t at) {
    return file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  };
  // A number alone or leading a sum ("132 + group"); -1 means none, and so
  // does 0 where a screen string is meant (0 is a help topic).
  static const std::regex number(R"(^\(?\s*\d+\b)");
  // A call "name(", or an object made "Type name(".
  static const std::regex call(R"(\b([A-Z]\w*)\s+[a-z_]\w*\s*\(|\b([A-Za-z_]\w*)\s*\()");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    const auto routine = numbered_arguments.find(name);
    if (routine == numbered_arguments.end()) continue;
    const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
    const std::vector<std::string> args = call_arguments(text, open);
    for (int index : routine->second) {
      const int i = index < 0 ? static_cast<int>(args.size()) + index : index;
      if (i < 0 || i >= static_cast<int>(args.size())) continue;
      std::string a = args[static_cast<std::size_t>(i)];
      if (!a.empty() && a.front() == '{') a.erase(0, a.find_first_not_of("{ "));  // a list's first
      const bool topic = routine->first.find("help") != std::string::npos;
      if (a == "-1" || (a == "0" && !topic)) continue;
      if (std::regex_search(a, number)) found.push_back(line_of(open) + ": " + name + "(... " + a + " ...)");
    }
  }
  // A constant of its own for a text or topic number.
  static const std::regex constant(
      R"(constexpr\s+int\s+(\w*(_string|_strings|_line|_layout|_topic|_title|_keys)|(msg|help|topic|string)_\w*)\s*(\[\d*\])?\s*=\s*\{?\s*\d)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), constant); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    // limits and directories, not numbers of texts
    if (name.find("max") != std::string::npos || name.ends_with("_dir")) continue;
    found.push_back(line_of(static_cast<std::size_t>(it->position(0))) + ": " + name);
  }
  // The number of a message returned or stored for a screen to show.
  static const std::regex stored(R"(\b(message_line|reason)\s*=\s*[1-9]\d*\s*;)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), stored); it != std::sregex_iterator(); ++it)
    found.push_back(line_of(static_cast<std::size_t>(it->position(0))) + ": " + it->str());
  return found;
}

std::string without_comments(std::string text) {
  static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
  return std::regex_replace(text, comment, "");
}

TEST(TextRegistry, TheSourcesNameEveryScreenStringAndTopicThroughTheRegistry) {
  const fs::path root = source_dir();
  std::vector<std::string> found;
  int files = 0;
  for (const char* dir : {"app", "core", "ui", "portfolio", "prices", "online", "reports", "research",
                          "charts", "desk", "system"}) {
    for (const auto& f : fs::recursive_directory_iterator(root / dir)) {
      const std::string ext = f.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      if (f.path() == root / "ui" / "texts.h") continue;
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (std::string& s : bare_numbers(fs::relative(f.path(), root).string(), without_comments(text.str())))
        found.push_back(std::move(s));
      ++files;
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_EQ(joined(found), "");
}

TEST(TextRegistry, TheScanFindsBareNumbers) {
  const std::string source = R"(
constexpr int keys_line = 230;
constexpr int lot_page = 7;
void f(System& s, int n) {
  message_box_wait(s, 246, 157);
  message_box_wait(s, "text", screen_string(s, price_string::price_labels + n));
  draw_screen(s, 132 + n);
  open_master_window(s, w, 12, 20, 42, 7, screen_line::import_form);
  set_help_topic(s, 25);
  reason = 215;
  PlanningFrame frame(s, 30, 11, -1, {45, desk_string::growth_layout_strings + 1});
  HelpTopicScope help(s, split_help_topic);
  return screen_string(s, 215);
}
)";
  const std::vector<std::string> found = bare_numbers("x.cpp", source);
  ASSERT_EQ(found.size(), 8u) << joined(found);
  EXPECT_NE(found[0].find("x.cpp:5: message_box_wait(... 246"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("157"), std::string::npos) << found[1];
  EXPECT_NE(found[2].find("x.cpp:7: draw_screen(... 132 + n"), std::string::npos) << found[2];
  EXPECT_NE(found[3].find("set_help_topic(... 25"), std::string::npos) << found[3];
  EXPECT_NE(found[4].find("x.cpp:11: PlanningFrame(... 45"), std::string::npos) << found[4];
  EXPECT_NE(found[5].find("x.cpp:13: screen_string(... 215"), std::string::npos) << found[5];
  EXPECT_NE(found[6].find("x.cpp:2: keys_line"), std::string::npos) << found[6];
  EXPECT_NE(found[7].find("x.cpp:10: reason = 215"), std::string::npos) << found[7];
}

}  // namespace
}  // namespace orx
