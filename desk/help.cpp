// The help viewer: the index, one topic's lines, the window and its paging.
#include "desk/help.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "core/files.h"
#include "ui/keys.h"
#include "desk/file_directory.h"
#include "desk/memo.h"
#include "system/system.h"
#include "ui/text_window.h"
#include "platform/dosfs.h"
#include "ui/help_topics.h"
#include "ui/texts.h"

namespace orx {
namespace {

// A count beyond a 16-bit topic number is not an index.
constexpr long max_topics = 32767;

// The paging marker comes first, and each key takes one byte in the set, which help_key_set relies
// on for its length.
constexpr KeyCode help_keys[] = {key_set_code(paging_marker), key::alt_w, key::home, key::end,
                                 key::pgup, key::pgdn, key::esc, key::enter, key::up, key::down,
                                 key::f3};
constexpr auto help_key_bytes = fixed_key_set(help_keys);

constexpr std::string_view help_title = "  HELP INFO  ";
constexpr std::string_view help_footer = "<Esc> EXIT  <F3> RESIZE  <HOME/END/PgUp/PgDn> SCROLL";

// The neighbouring topic of the current one, for the text window.
PageResult help_page(System& s, int step, TextLines& lines, int& height, int& width) {
  // Paging stops at both ends rather than wrapping: with 5 topics, topic 4 and step 1 give 5,
  // which is turned away before the topic or the lines are touched.
  const int t = help_topic(s) + step;
  if (t < 0 || t >= s.desk.help_index.count) return PageResult::unchanged;
  set_help_topic(s, t);
  lines.clear();
  // The new topic is already current when the load fails; show_help puts the remembered one back
  // once the window has closed.
  if (load_help_text(s, lines, t, help_max_lines, height, width) < 0) return PageResult::close;
  return PageResult::changed;
}

}  // namespace

HelpIndex parse_help_index(const std::vector<std::string>& lines) {
  HelpIndex index;
  if (lines.empty()) return index;
  // Text without leading digits reads as 0, so it ends in the same empty index as a zero or
  // negative count.
  const long n = std::strtol(lines[0].c_str(), nullptr, 10);
  if (n <= 0 || n > max_topics) return index;
  index.count = static_cast<int>(n);
  // Every entry starts as -1, so a short file leaves the missing ones unset: the lines "2", "0",
  // "150" give count 2 and offsets 0, 150, -1.
  index.offsets.assign(static_cast<std::size_t>(n) + 1, -1);
  for (std::size_t i = 0; i < index.offsets.size() && i + 1 < lines.size(); ++i) {
    // A value that is no byte offset (negative, or past what 32 bits hold)
    // is no offset at all, rather than one cut to a wrong place.
    const long offset = std::strtol(lines[i + 1].c_str(), nullptr, 10);
    index.offsets[i] = offset >= 0 && offset <= INT32_MAX ? static_cast<std::int32_t>(offset) : -1;
  }
  return index;
}

int load_help_index(System& s) {
  set_help_topic(s, system_help_topic);
  DataFile f;
  set_file_name(f, s.settings.portfolio_dir, "HELP.IDX");
  if (open_read(s, f, true) < 0) return -1;
  std::vector<std::string> lines;
  LineResult r = read_line(s, f, true);
  if (r.status != LineStatus::line) {
    release_file(s, f);
    return -1;
  }
  // The count is taken before the text is moved into lines, because the loop below needs it and r
  // is reused for the offsets.
  const long n = std::strtol(r.text.c_str(), nullptr, 10);
  lines.push_back(std::move(r.text));
  for (long i = 0; i <= n && i <= max_topics; ++i) {  // up to n + 1 offsets
    r = read_line(s, f, true);
    if (r.status != LineStatus::line) break;
    lines.push_back(std::move(r.text));
  }
  release_file(s, f);
  // A count that parse_help_index refuses still replaces the old index with an empty one and
  // returns 0; only a failed open or a missing first line leaves the old index in place.
  s.desk.help_index = parse_help_index(lines);
  return 0;
}

int load_help_text(System& s, std::vector<std::string>& lines, int topic, int max_lines,
                   int& height, int& width) {
  lines.clear();
  DataFile f;
  set_file_name(f, s.settings.help_dir, "HELP.INF");
  int result = -1;
  if (open_read(s, f, false) == 0) {
    const HelpIndex& index = s.desk.help_index;
    // The table has one entry more than there are topics, so this bound alone lets topic == count
    // through; help_page and show_help keep their topic below count.
    const std::int32_t offset =
        topic >= 0 && topic < static_cast<int>(index.offsets.size()) ? index.offsets[topic] : -1;
    if (offset >= 0 && seek_file(s, f, offset, false) == 0) {
      while (static_cast<int>(lines.size()) < max_lines) {
        LineResult r = read_line(s, f, false);
        // The empty test comes first because an empty line has no first character; such a line
        // does not end the topic and is kept as two blanks.
        if (r.status != LineStatus::line || (!r.text.empty() && r.text[0] == '~')) break;
        lines.push_back(" " + r.text + " ");
      }
      fit_window(lines, height, width);
      result = 0;
    }
  }
  release_file(s, f);
  if (result < 0) lines.clear();
  return result;
}

void show_help(System& s, int topic) {
  const int remembered = help_topic(s);
  FlagScope busy(s.keys.busy.help);
  const int count = s.desk.help_index.count;
  if (count > 0) {
    const int t = topic < 0 || topic >= count ? 0 : topic;
    set_help_topic(s, t);
    TextLines lines;
    int height = 0;
    int width = 0;
    if (load_help_text(s, lines, t, help_max_lines, height, width) == 0) {
      TextWindowLayout setup;
      setup.top_row = 2;
      setup.height = height;
      setup.width = width;
      setup.directory = s.settings.help_dir;
      setup.file_name = "HELP.INF";
      setup.title = help_title;
      setup.key_set = help_key_set();
      setup.footer = help_footer;
      setup.page = [&s](int step, TextLines& l, int& h, int& w) { return help_page(s, step, l, h, w); };
      text_window(s, lines, setup);
    }
  }
  // Paging inside the window never changes the topic of the screen below.
  set_help_topic(s, remembered);
}

// The view points into the constant array above, so it stays valid for the whole run.
std::string_view help_key_set() { return {help_key_bytes.data(), std::size(help_keys)}; }

void install_desk_hooks(System& s) {
  // The hooks below hold s by reference, so s must outlive them.
  HotKeyHooks& h = s.keys.hot_keys;
  h.show_help = [&s](int topic) { show_help(s, topic); };
  h.memo_pad = [&s] { memo_pad(s, 2, 1); };
  h.file_directory = [&s] { file_directory(s, 2, 2); };
}

}  // namespace orx
