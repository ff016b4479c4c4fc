// A temporary directory and whole-file helpers for the drive and printer
// tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orx::test {

// Gives a test its own scratch directory, removed with its contents when the object goes out of
// scope, and helpers that write and read whole files as raw bytes.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/orx-dos-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  // A copy would remove the same directory a second time.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // Clean-up errors go here, since a destructor must not throw.
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::string operator/(const std::string& rel) const { return (path / rel).string(); }
};

inline void put_file(const std::string& p, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string get_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace orx::test
