// The floors of the house, as docs/architecture.md draws them: a file
// includes headers of its own floor and of the floors below it, never of
// one above.  platform/ is the PC, core/ stands on it, ui/ on core/; the
// subsystems (and system/, which gathers them) stand on ui/ and beside
// each other; app/ is the top and the only folder that may include app/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/data_dir.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> subsystems = {"portfolio", "prices", "online",  "reports",
                                          "research",  "charts", "desk",    "system"};

// The folders a file of `folder` may include from.
bool may_include(const std::string& folder, const std::string& included) {
  static const std::map<std::string, std::set<std::string>> floors = {
      {"platform", {"platform"}},
      {"core", {"platform", "core"}},
      {"ui", {"platform", "core", "ui"}},
  };
  if (const auto f = floors.find(folder); f != floors.end()) return f->second.count(included) > 0;
  if (subsystems.count(folder)) return included != "app";
  return true;  // app/ and the tools stand on everything
}

// "file: includes header" for every include of `root` that reaches up.
std::vector<std::string> includes_above(const fs::path& root) {
  std::vector<std::string> found;
  for (const char* folder : {"platform", "core", "ui", "portfolio", "prices", "online", "reports",
                             "research", "charts", "desk", "system"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("#include \"", 0) != 0) continue;
        const std::string header = line.substr(10, line.find('"', 10) - 10);
        const std::string to = header.substr(0, header.find('/'));
        if (header.find('/') != std::string::npos && !may_include(folder, to))
          found.push_back(fs::relative(entry.path(), root).string() + ": includes " + header);
      }
    }
  }
  return found;
}

TEST(Floors, NoFileOfTheTreeIncludesAFloorAboveIt) {
  EXPECT_EQ(includes_above(test::shipped_data_dir().parent_path()), std::vector<std::string>{});
}

TEST(Floors, AnIncludeUpwardsIsNamed) {
  test::DataDir scratch(false);
  const fs::path root = scratch.path();
  const auto put = [&](const char* name, const char* text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  put("core/dates.h", "#include \"platform/clock.h\"\n#include \"ui/window.h\"\n");
  put("platform/pc.h", "#include <vector>\n#include \"core/files.h\"\n");
  put("ui/menu.cpp", "#include \"ui/menu.h\"\n#include \"portfolio/records.h\"\n");
  put("prices/alerts.cpp", "#include \"portfolio/records.h\"\n#include \"app/app.h\"\n");
  put("app/main.cpp", "#include \"prices/prices.h\"\n");
  std::vector<std::string> found = includes_above(root);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"core/dates.h: includes ui/window.h",
                                             "platform/pc.h: includes core/files.h",
                                             "prices/alerts.cpp: includes app/app.h",
                                             "ui/menu.cpp: includes portfolio/records.h"}));
}

}  // namespace
}  // namespace orx
