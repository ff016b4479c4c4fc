// Interrupt vectors 63h and 64h, which the graphics layer uses as a mailbox
// for a companion program.  On Linux they live in a small file in the
// program directory, MAILBOX.VEC, that a companion reads and writes:
//
//   offset size  field
//   0      2     vector 63h offset word  (little-endian)
//   2      2     vector 63h segment word
//   4      2     vector 64h offset word
//   6      2     vector 64h segment word
//
// Every get() reads the file (so a companion's write is seen at once) and
// every set() rewrites it whole.  A short file reads as zeros; a missing one, or one that cannot be
// written, leaves the words as they were last set.
#pragma once

#include <cstdint>
#include <string>

namespace orx {

struct FarPointer {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  bool operator==(const FarPointer&) const = default;
};

class InterruptVectors {
 public:
  static constexpr const char* file_name = "MAILBOX.VEC";
  // dir: the program directory (a Linux path).
  explicit InterruptVectors(std::string dir);

  // Only vectors 63h and 64h are kept; any other reads as 0:0.
  FarPointer get(int vector);
  void set(int vector, FarPointer value);
  const std::string& path() const { return path_; }

 private:
  void load();
  std::string path_;
  FarPointer v63_{}, v64_{};
};

}  // namespace orx
