/*
 * Finds the program files shipped beside the executable, recognises an existing data directory and
 * copies the files into a new one. lay_out_data_dir makes its checks before it changes anything:
 * the source must hold KVCONFIG.DAT, and the target must be absent or an empty directory. File
 * system errors are taken as error codes, and a refusal comes back as -1 with its reason in why.
 */
#include "platform/install.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace orx {
namespace fs = std::filesystem;

namespace {

bool same_name_case_blind(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

}  // namespace

std::string shipped_program_files_dir() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  if (n <= 0) return {};
  return (fs::path(std::string(path, static_cast<std::size_t>(n))).parent_path() / "data").string();
}

bool holds_system_options(const std::string& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (same_name_case_blind(it->path().filename().string(), "KVCONFIG.DAT")) return true;
  }
  return false;
}

std::string working_dir() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

int lay_out_data_dir(const std::string& from, const std::string& dir, std::string& why) {
  std::error_code ec;
  if (from.empty() || !fs::is_regular_file(fs::path(from) / "KVCONFIG.DAT", ec)) {
    why = "the program files are not in " + (from.empty() ? std::string("data/ beside the program") : from);
    return -1;
  }
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec)) {
      why = dir + " is not a directory";
      return -1;
    }
    // Tested before emptiness so that an existing data directory gets its own message; the
    // is_empty test below would refuse it too.
    if (holds_system_options(dir)) {
      why = dir + " already holds a data directory (KVCONFIG.DAT): nothing was changed";
      return -1;
    }
    if (!fs::is_empty(dir, ec)) {
      why = dir + " is not empty: nothing was changed";
      return -1;
    }
  } else if (!fs::create_directories(dir, ec)) {
    why = dir + ": " + ec.message();
    return -1;
  }
  fs::copy(from, dir, fs::copy_options::recursive, ec);
  if (ec) {
    why = dir + ": " + ec.message();
    return -1;
  }
  return 0;
}

}  // namespace orx
