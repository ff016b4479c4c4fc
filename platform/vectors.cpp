#include "platform/vectors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace orx {
namespace {
std::uint16_t word(const std::array<unsigned char, 8>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void put_word(std::array<unsigned char, 8>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

InterruptVectors::InterruptVectors(std::string dir) : path_(std::move(dir) + "/" + file_name) {}

void InterruptVectors::load() {
  std::array<unsigned char, 8> b{};
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // the words in memory stand
  const ssize_t n = ::read(fd, b.data(), b.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(b.size())) b = {};
  v63_ = {word(b, 0), word(b, 2)};
  v64_ = {word(b, 4), word(b, 6)};
}

FarPointer InterruptVectors::get(int vector) {
  load();
  if (vector == 0x63) return v63_;
  if (vector == 0x64) return v64_;
  return {};
}

void InterruptVectors::set(int vector, FarPointer value) {
  load();
  if (vector == 0x63) v63_ = value;
  else if (vector == 0x64) v64_ = value;
  else return;
  std::array<unsigned char, 8> b{};
  put_word(b, 0, v63_.offset);
  put_word(b, 2, v63_.segment);
  put_word(b, 4, v64_.offset);
  put_word(b, 6, v64_.segment);
  // Written in place: a companion that reads between two writes sees
  // either the old words or the new ones, 8 bytes being one write.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, b.data(), b.size());
  ::close(fd);
}

}  // namespace orx
