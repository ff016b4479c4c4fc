// A temporary data directory for tests that run the program: a fresh copy
// of the shipped data/ (or an empty directory), removed when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orx::test {

// The repository's data/ directory (the shipped files).
inline std::filesystem::path shipped_data_dir() {
  const char* src = std::getenv("ORX_SOURCE_DIR");
  return std::filesystem::path(src ? src : ORX_SOURCE_DIR_DEFAULT) / "data";
}

class DataDir {
 public:
  // copy_shipped: start from a copy of the repository's data/.
  explicit DataDir(bool copy_shipped = true) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "orx-data-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    if (copy_shipped) {
      fs::copy(shipped_data_dir(), path_,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  void remove(const std::string& name) const { std::filesystem::remove(file(name)); }

 private:
  std::string path_;
};

}  // namespace orx::test
