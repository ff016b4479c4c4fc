// The printer ports LPT1 to LPT3 (BIOS interrupt 17h).
//
// Each port goes where DEVICES.DAT says (platform/devices.h): a file,
// appended, or a print command started on the first character and fed
// through its standard input.  The command is run without a shell: the
// words of the value are the program and its arguments, nothing in them is
// interpreted; its output goes to /dev/null.  Status bytes are those of the
// BIOS: bit 0 (time-out) set means the character was not taken, which is
// how the system learns that the printer failed.  A failed write, a
// command that cannot be started, has died or takes no input for
// command_timeout_ms, a port set to "none" or switched off through the
// fault seam: all are time-outs.  After a time-out the next character
// tries again (reopening the file, restarting a dead command).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "platform/devices.h"
#include "platform/faults.h"

namespace orx {

namespace printer_status {
inline constexpr std::uint8_t time_out = 0x01;
inline constexpr std::uint8_t io_error = 0x08;
inline constexpr std::uint8_t selected = 0x10;
inline constexpr std::uint8_t out_of_paper = 0x20;
inline constexpr std::uint8_t acknowledge = 0x40;
inline constexpr std::uint8_t not_busy = 0x80;
inline constexpr std::uint8_t ready = not_busy | selected;
}  // namespace printer_status

inline constexpr int printer_port_count = 3;

class PrinterPorts {
 public:
  // devices and faults (may be null) must outlive the ports.
  PrinterPorts(const Devices& devices, Faults* faults);
  PrinterPorts(const PrinterPorts&) = delete;
  PrinterPorts& operator=(const PrinterPorts&) = delete;
  ~PrinterPorts();  // close_all()

  // Function 0: prints one character; the status byte.
  std::uint8_t send(int port, std::uint8_t ch);
  // Function 1: initialises the port (closes what it had open); status.
  std::uint8_t initialise(int port);
  // Function 2: the status byte (ready, or time-out and I/O error when the
  // port cannot print).
  std::uint8_t status(int port);

  // A whole document (a picture) as one job.  A print command gets it
  // alone on its input, as send() would, then its input is closed.  A
  // file port writes it to a new file of its own beside the port's file,
  // named as that file with -NNN and `extension` in place of its own
  // (chart.prn -> chart-001.png, chart-002.png...), so that documents are
  // not appended one to another.  0, with the Linux path written in
  // *written (empty for a command), or -1 (time-out: nothing printed).
  int print_document(int port, const std::vector<std::uint8_t>& bytes, std::string_view extension,
                     std::string* written = nullptr);

  // Closes the files and ends the commands (their input closed, then
  // waited for).  0, or -1 when a command ended with a failure.
  int close_all();

  // How long a command may refuse input before the character times out.
  int command_timeout_ms = 5000;

 private:
  struct Port {
    int fd = -1;       // file, or the command's input
    pid_t pid = -1;    // the command, when running
    bool failed = false;  // the last character timed out
  };
  bool open_port(int port);
  bool start_command(Port& p, const PrinterTarget& t);
  int close_port(int port);  // 0, or -1 when a command failed
  bool write_char(Port& p, std::uint8_t ch);

  const Devices& devices_;
  Faults* faults_ = nullptr;
  Port ports_[printer_port_count];
};

}  // namespace orx
