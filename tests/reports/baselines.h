// The baseline files of the report tests: a .test file holds its set-up
// lines, then "output" and the exact lines the report must write.  One
// test per file, named by it; ORX_WRITE_BASELINES=1 rewrites the expected
// lines from what the report wrote (the set-up lines kept).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orx::test {

inline std::vector<std::filesystem::path> baseline_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".test") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Compares line by line, naming each line that differs.
inline void expect_baseline(const std::filesystem::path& file,
                            const std::vector<std::string>& expected,
                            const std::vector<std::string>& got) {
  std::string diff;
  for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    const std::string a = i < expected.size() ? expected[i] : "<none>";
    const std::string b = i < got.size() ? got[i] : "<none>";
    if (a != b) diff += "line " + std::to_string(i + 1) + "\n  want |" + a + "|\n  got  |" + b + "|\n";
  }
  EXPECT_TRUE(diff.empty()) << file.filename() << "\n" << diff;
  if (!std::getenv("ORX_WRITE_BASELINES")) return;
  std::ifstream again(file);
  std::string head;
  bool marked = false;
  for (std::string l; std::getline(again, l);) {
    if (l == "output") {
      marked = true;
      break;
    }
    head += l + "\n";
  }
  if (!marked) return;  // a file without the marker is never rewritten
  again.close();
  std::ofstream w(file);
  w << head << "output\n";
  for (const std::string& l : got) w << l << "\n";
}

// Registers one test of `suite` per baseline file of `dir`, each running
// `make(path)`'s test.
inline bool register_baselines(const char* suite, const std::filesystem::path& dir,
                               std::function<::testing::Test*(std::filesystem::path)> make) {
  for (const auto& p : baseline_files(dir)) {
    std::string name = p.stem().string();  // a '-' would read as a filter's minus
    std::replace(name.begin(), name.end(), '-', '_');
    ::testing::RegisterTest(suite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [make, p]() -> ::testing::Test* { return make(p); });
  }
  return true;
}

}  // namespace orx::test
