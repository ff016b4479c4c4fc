// DosStream: the C streams of the DOS library over a Linux descriptor.
//
// Reads go through a small buffer filled with pread at the stream
// position; writes go straight to the file with pwrite (write in append
// mode), so the descriptor's own offset is never relied on and a failed
// write is reported by the call that made it.  Inside a write unit whose
// journal holds writes back, writes go to DosFs's held writes instead and
// reads see them (platform/held_writes.h).
//
// Invariant: the buffer holds the file's bytes [buf_start_, buf_start_ +
// buf_len_) as they were when DosFs::changes_ was buf_changes_; a write
// through the stream updates the bytes it covers, and any other change
// made through the DosFs makes every other stream read afresh.  A seek keeps it, so records read one by one
// from the same block cost one read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dosfs.h"

namespace orx {
namespace {
constexpr std::size_t read_buffer_bytes = 16384;
}

// Takes over fd, which close() or the destructor closes. fs is kept as a plain pointer, so it must
// outlive the stream.
DosStream::DosStream(DosFs& fs, int fd, std::string path, std::string dos_name, bool readable,
                     bool writable, bool append, bool text)
    : fs_(&fs), fd_(fd), path_(std::move(path)), dos_name_(std::move(dos_name)),
      readable_(readable), writable_(writable), append_(append), text_(text) {}

DosStream::~DosStream() {
  // close() leaves fd_ at -1, so a stream closed by hand is not closed a second time here.
  if (fd_ >= 0) ::close(fd_);
}

// Marks the stream as failed and passes err to the file system. The result is always false, so
// "fail(...) ? 0 : -1" in the int methods always gives -1.
bool DosStream::fail(int err) {
  error_ = true;
  fs_->set_errno(err);
  return false;
}

// Unlike fail(), this sets only the stream's own flag and passes no errno on.
bool DosStream::injected(std::uint32_t op) {
  if (!fs_->inject(op, path_)) return false;
  error_ = true;
  return true;
}

// A closed stream and one opened for the other direction both end in EBADF, before a fault is
// counted or the descriptor is touched.
bool DosStream::usable(bool for_write) {
  if (fd_ < 0 || (for_write ? !writable_ : !readable_)) return fail(EBADF);
  return true;
}

std::int64_t DosStream::disk_size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

int DosStream::fill() {
  if (buf_.size() != read_buffer_bytes) buf_.resize(read_buffer_bytes);
  ssize_t n;
  do {
    n = ::pread(fd_, buf_.data(), buf_.size(), pos_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    buf_len_ = 0;
    fail(errno);
    return -1;
  }
  if (fs_->held_.holds(path_)) {  // a write unit's held bytes read through
    const std::int64_t disk = disk_size();
    if (disk < 0) {
      buf_len_ = 0;
      fail(errno);
      return -1;
    }
    n = static_cast<ssize_t>(fs_->held_.read_through(
        path_, static_cast<std::uint64_t>(pos_), reinterpret_cast<std::uint8_t*>(buf_.data()),
        static_cast<std::size_t>(n), buf_.size(), static_cast<std::uint64_t>(disk)));
  }
  buf_start_ = pos_;
  buf_len_ = static_cast<std::size_t>(n);
  buf_changes_ = fs_->changes_;
  return static_cast<int>(n);
}

int DosStream::peek_byte() {
  if (pos_ < buf_start_ || pos_ >= buf_start_ + static_cast<std::int64_t>(buf_len_) ||
      buf_changes_ != fs_->changes_) {
    const int n = fill();
    if (n < 0) return -2;
    if (n == 0) return -1;
  }
  return static_cast<unsigned char>(buf_[static_cast<std::size_t>(pos_ - buf_start_)]);
}

// The second peek may refill the buffer, so a CR LF split between two fills is still joined: with
// the CR at offset 4095 as the last buffered byte, the LF comes from a new fill at 4096.
int DosStream::next_byte() {
  int c = peek_byte();
  if (c < 0) return c;
  ++pos_;
  if (text_ && c == '\r') {
    // CR LF reads as LF; a CR alone stays.
    const int next = peek_byte();
    if (next == -2) return -2;
    if (next == '\n') {
      ++pos_;
      c = '\n';
    }
  }
  return c;
}

// Stores at most n - 1 characters and the null, and keeps the newline. A last line without a
// newline is still returned; the end of the file gives nullptr only when no character came before
// it.
char* DosStream::gets(char* buf, int n) {
  if (!usable(false)) return nullptr;
  if (n <= 0) return nullptr;
  if (injected(fault_ops::read)) return nullptr;
  int count = 0;
  while (count < n - 1) {
    const int c = next_byte();
    if (c == -2) return nullptr;
    if (c == -1) {
      eof_ = true;
      break;
    }
    buf[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (count == 0 && eof_) return nullptr;
  buf[count] = '\0';
  return buf;
}

std::size_t DosStream::read(void* out, std::size_t size) {
  if (!usable(false)) return 0;
  if (size == 0) return 0;
  if (injected(fault_ops::read)) return 0;
  char* dst = static_cast<char*>(out);
  std::size_t done = 0;
  while (done < size) {
    if (!text_) {
      const int c = peek_byte();  // makes the buffer cover pos_
      if (c == -2) break;
      if (c == -1) {
        eof_ = true;
        break;
      }
      const std::size_t at = static_cast<std::size_t>(pos_ - buf_start_);
      // Copies a run at a time: with 10 bytes left in the buffer and 5000 wanted, take is 10 and
      // the next peek refills.
      const std::size_t take = std::min(size - done, buf_len_ - at);
      std::memcpy(dst + done, buf_.data() + at, take);
      done += take;
      pos_ += static_cast<std::int64_t>(take);
      continue;
    }
    const int c = next_byte();
    if (c == -2) break;
    if (c == -1) {
      eof_ = true;
      break;
    }
    dst[done++] = static_cast<char>(c);
  }
  return done;
}

std::size_t DosStream::write(const void* data, std::size_t size) {
  if (!usable(true)) return 0;
  if (size == 0) return 0;
  if (injected(fault_ops::write)) return 0;
  std::int64_t offset = pos_;
  if (append_) {
    offset = fs_->seen_size(fd_, path_);
    if (offset < 0) {
      fail(errno);
      return 0;
    }
  }
  WriteObserver* obs = fs_->observer_;
  if (obs != nullptr) {
    if (!fs_->observed(obs->before_write(path_, static_cast<std::uint64_t>(offset), size))) {
      error_ = true;
      return 0;
    }
  }
  // Every other stream reads afresh; this one's buffer takes the bytes
  // where it covers them, and stays good when it was.
  const bool buffer_good = buf_changes_ == fs_->changes_;
  ++fs_->changes_;
  const char* src = static_cast<const char*>(data);
  if (buffer_good && buf_len_ > 0) {
    const std::int64_t lo = std::max(offset, buf_start_);
    const std::int64_t hi = std::min(offset + static_cast<std::int64_t>(size),
                                     buf_start_ + static_cast<std::int64_t>(buf_len_));
    if (lo < hi)
      std::memcpy(buf_.data() + (lo - buf_start_), src + (lo - offset), static_cast<std::size_t>(hi - lo));
    buf_changes_ = fs_->changes_;
  } else {
    buf_len_ = 0;
  }
  if (obs != nullptr && obs->holds_writes()) {
    fs_->held_.put(path_, static_cast<std::uint64_t>(offset),
                   reinterpret_cast<const std::uint8_t*>(src), size);
    pos_ = offset + static_cast<std::int64_t>(size);
    if (fs_->held_.bytes() > DosFs::max_held_bytes && fs_->apply_held() != 0) {
      error_ = true;
      return 0;
    }
    return size;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = append_ ? ::write(fd_, src + done, size - done)
                              : ::pwrite(fd_, src + done, size - done,
                                         offset + static_cast<std::int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  pos_ = offset + static_cast<std::int64_t>(done);
  return done;
}

int DosStream::puts(std::string_view text) {
  if (text.empty()) return usable(true) ? 0 : -1;
  return write(text.data(), text.size()) == text.size() ? 0 : -1;
}

int DosStream::seek(std::int64_t offset, int whence) {
  if (fd_ < 0) return fail(EBADF) ? 0 : -1;
  if (injected(fault_ops::seek)) return -1;
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = pos_;
  } else if (whence == SEEK_END) {
    base = fs_->seen_size(fd_, path_);
    if (base < 0) return fail(errno) ? 0 : -1;
  } else if (whence != SEEK_SET) {
    return fail(EINVAL) ? 0 : -1;
  }
  if (base + offset < 0) return fail(EINVAL) ? 0 : -1;
  pos_ = base + offset;
  eof_ = false;
  // The buffer stays: it is read afresh when the position leaves it or when
  // anything was written through this DosFs since it was filled.
  return 0;
}

std::int64_t DosStream::tell() const { return fd_ >= 0 ? pos_ : -1; }

int DosStream::flush() {
  if (fd_ < 0) return fail(EBADF) ? 0 : -1;
  if (injected(fault_ops::flush)) return -1;
  return 0;  // nothing is held back
}

int DosStream::close() {
  if (fd_ < 0) return fail(EBADF) ? 0 : -1;
  // An injected failure is only reported; the descriptor is still closed below, so none leaks.
  const bool failed = injected(fault_ops::close);
  const int rc = ::close(fd_);
  const int err = errno;
  fd_ = -1;
  buf_len_ = 0;
  if (failed) return -1;
  // Linux has released the descriptor even when close reports EINTR, so that counts as closed and
  // is not tried again.
  if (rc != 0 && err != EINTR) return fail(err) ? 0 : -1;
  return 0;
}

// --- Opening ---

std::unique_ptr<DosStream> DosFs::open(std::string_view dos_name, std::string_view mode) {
  // The mode: r, w or a, then any of "+", "b", "t".
  if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
    dos_error_ = dos_err::invalid_access;
    return nullptr;
  }
  bool plus = false;
  bool text = true;
  for (const char c : mode.substr(1)) {
    if (c == '+') {
      plus = true;
    } else if (c == 'b') {
      text = false;
    } else if (c == 't') {
      text = true;
    } else {
      dos_error_ = dos_err::invalid_access;
      return nullptr;
    }
  }
  const char kind = mode[0];
  int flags = O_CLOEXEC;
  if (kind == 'r') flags |= plus ? O_RDWR : O_RDONLY;
  if (kind == 'w') flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  if (kind == 'a') flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;

  Resolved r;
  if (resolve_name(dos_name, r) != 0) return nullptr;
  const bool writes = kind != 'r' || plus;
  if (inject(fault_ops::open | (writes ? fault_ops::open_write : 0), r.path)) return nullptr;
  if (r.exists && r.is_dir) {
    dos_error_ = dos_err::access_denied;
    return nullptr;
  }
  if (!r.exists && kind == 'r') {
    dos_error_ = dos_err::file_not_found;
    return nullptr;
  }
  if (observer_ != nullptr && (!r.exists || kind == 'w')) {
    const int rc = !r.exists ? observer_->before_create(r.path) : observer_->before_resize(r.path, 0);
    if (!observed(rc) || !apply_before_change()) return nullptr;
  }
  if (!r.exists || kind == 'w') ++changes_;
  int fd;
  do {
    fd = ::open(r.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    set_errno(errno);
    return nullptr;
  }
  return std::unique_ptr<DosStream>(new DosStream(*this, fd, r.path, std::string(dos_name),
                                                  kind == 'r' || plus, writes,
                                                  kind == 'a', text));
}

}  // namespace orx
