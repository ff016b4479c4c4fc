#include "platform/dosfs.h"

namespace orx {

DosStream::DosStream(DosFs& fs, int fd, std::string path, std::string dos_name, bool readable,
                     bool writable, bool append, bool text)
    : fs_(&fs), fd_(fd), path_(std::move(path)), dos_name_(std::move(dos_name)),
      readable_(readable), writable_(writable), append_(append), text_(text) {}
DosStream::~DosStream() {}
char* DosStream::gets(char*, int) { return nullptr; }
std::size_t DosStream::read(void*, std::size_t) { return 0; }
std::size_t DosStream::write(const void*, std::size_t) { return 0; }
int DosStream::puts(std::string_view) { return -1; }
int DosStream::seek(std::int64_t, int) { return -1; }
std::int64_t DosStream::tell() const { return pos_; }
int DosStream::flush() { return 0; }
int DosStream::close() { return 0; }

DosFs::DosFs(const Devices& devices, Faults* faults, std::string start_dir)
    : devices_(devices), faults_(faults), start_dir_(std::move(start_dir)) {}
void DosFs::reset() {}
int DosFs::resolve(std::string_view, ResolvedName&) { return -1; }
int DosFs::set_drive(int) { return -1; }
int DosFs::change_dir(std::string_view) { return -1; }
std::string DosFs::current_dir(int) { return "\\"; }
std::unique_ptr<DosStream> DosFs::open(std::string_view, std::string_view) { return nullptr; }
int DosFs::rename(std::string_view, std::string_view) { return -1; }
int DosFs::remove(std::string_view) { return -1; }
int DosFs::make_dir(std::string_view) { return -1; }
bool DosFs::exists(std::string_view) { return false; }
std::int64_t DosFs::file_size(std::string_view) { return -1; }
int DosFs::find_first(std::string_view, std::uint8_t, DosFind&) { return -1; }
int DosFs::find_next(DosFind&) { return -1; }
int DosFs::disk_space(int, DiskSpace&) { return -1; }
int DosFs::sync_file(const std::string&) { return -1; }

bool dos_wildcard_match(std::string_view, std::string_view) { return false; }
std::string dos_display_name(std::string_view name, bool& fits) {
  fits = false;
  return std::string(name);
}
std::uint16_t dos_pack_date(std::int64_t) { return 0x21; }
std::uint16_t dos_pack_time(std::int64_t) { return 0; }

}  // namespace orx
