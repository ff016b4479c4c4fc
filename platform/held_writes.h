// The data writes of an open write unit, held in memory until the unit's
// journal is on disk.
//
// A write unit's journal must reach the disk before any byte it protects
// is changed there.  Syncing it before every record written costs a sync
// per record; instead DosFs keeps the unit's writes here, reads through
// them (a stream in the unit sees what it wrote), and at the commit (or
// before a change that cannot be held: a file created, cut, removed or
// renamed) syncs the journal once and then lays the held bytes on the
// files.  A rollback drops what is still held.
//
// Invariant: the extents of one file do not overlap and do not touch (an
// adjacent write joins its neighbour), so a run of consecutive records is
// one extent and reaches the disk as one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orx {

class HeldWrites {
 public:
  // Held bytes of one file: offset -> bytes.
  using Extents = std::map<std::uint64_t, std::vector<std::uint8_t>>;

  bool empty() const { return files_.empty(); }
  std::size_t bytes() const { return bytes_; }
  bool holds(const std::string& path) const { return files_.count(path) != 0; }

  // Holds n bytes at offset of the file at path.
  void put(const std::string& path, std::uint64_t offset, const std::uint8_t* data, std::size_t n);

  // The size of the file as the unit sees it: its size on disk, or the end
  // of its last held extent when that lies beyond.
  std::uint64_t size(const std::string& path, std::uint64_t disk_size) const;

  // A read of the file at offset into buf (room for cap bytes), whose first
  // `have` bytes came from the disk: the bytes the unit sees, zeros where a
  // held write beyond the disk's end left a gap.  Returns how many bytes
  // the read gives.
  std::size_t read_through(const std::string& path, std::uint64_t offset, std::uint8_t* buf,
                           std::size_t have, std::size_t cap, std::uint64_t disk_size) const;

  // What is held, file by file, for the commit to lay on the disk.
  std::map<std::string, Extents>& files() { return files_; }
  // After an extent reached the disk.
  void written(const std::string& path, Extents::iterator extent);

  void clear() {
    files_.clear();
    bytes_ = 0;
  }

 private:
  std::map<std::string, Extents> files_;
  std::size_t bytes_ = 0;
};

}  // namespace orx
