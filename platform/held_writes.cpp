// The held writes of a write unit: extents kept apart and joined on contact.
#include "platform/held_writes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orx {

void HeldWrites::put(const std::string& path, std::uint64_t offset, const std::uint8_t* data,
                     std::size_t n) {
  if (n == 0) return;
  Extents& ext = files_[path];
  std::uint64_t lo = offset;
  std::uint64_t hi = offset + n;
  // The first extent that could overlap or touch [lo, hi): the one before
  // lo when it reaches lo, else the first at or after lo.
  auto first = ext.lower_bound(lo);
  if (first != ext.begin()) {
    auto prev = std::prev(first);
    if (prev->first + prev->second.size() >= lo) first = prev;
  }
  auto last = first;
  while (last != ext.end() && last->first <= hi) {
    lo = std::min(lo, last->first);
    hi = std::max<std::uint64_t>(hi, last->first + last->second.size());
    ++last;
  }
  if (first == last) {  // nothing to join
    ext.emplace(offset, std::vector<std::uint8_t>(data, data + n));
    bytes_ += n;
    return;
  }
  if (std::next(first) == last && first->first <= offset) {
    // One extent that starts at or before the write (a record rewritten,
    // or the next one of a run): it takes the bytes in place, growing at
    // its end when the write reaches past it.
    std::vector<std::uint8_t>& bytes = first->second;
    const std::size_t at = static_cast<std::size_t>(offset - first->first);
    if (at + n > bytes.size()) {
      bytes_ += at + n - bytes.size();
      bytes.resize(at + n);
    }
    std::memcpy(bytes.data() + at, data, n);
    return;
  }
  std::vector<std::uint8_t> joined(hi - lo, 0);
  for (auto it = first; it != last; ++it) {
    std::memcpy(joined.data() + (it->first - lo), it->second.data(), it->second.size());
    bytes_ -= it->second.size();
  }
  std::memcpy(joined.data() + (offset - lo), data, n);
  ext.erase(first, last);
  bytes_ += joined.size();
  ext.emplace(lo, std::move(joined));
}

std::uint64_t HeldWrites::size(const std::string& path, std::uint64_t disk_size) const {
  const auto f = files_.find(path);
  if (f == files_.end() || f->second.empty()) return disk_size;
  const auto& last = *f->second.rbegin();
  return std::max<std::uint64_t>(disk_size, last.first + last.second.size());
}

std::size_t HeldWrites::read_through(const std::string& path, std::uint64_t offset,
                                     std::uint8_t* buf, std::size_t have, std::size_t cap,
                                     std::uint64_t disk_size) const {
  const auto f = files_.find(path);
  if (f == files_.end()) return have;
  const std::uint64_t end = size(path, disk_size);
  const std::size_t len =
      offset >= end ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(cap, end - offset));
  if (len > have) std::memset(buf + have, 0, len - have);
  const Extents& ext = f->second;
  auto it = ext.upper_bound(offset);
  if (it != ext.begin()) --it;
  for (; it != ext.end() && it->first < offset + len; ++it) {
    const std::uint64_t a = std::max(offset, it->first);
    const std::uint64_t b = std::min<std::uint64_t>(offset + len, it->first + it->second.size());
    if (a >= b) continue;
    std::memcpy(buf + (a - offset), it->second.data() + (a - it->first), b - a);
  }
  return len;
}

void HeldWrites::written(const std::string& path, Extents::iterator extent) {
  auto f = files_.find(path);
  if (f == files_.end()) return;
  bytes_ -= extent->second.size();
  f->second.erase(extent);
  if (f->second.empty()) files_.erase(f);
}

}  // namespace orx
