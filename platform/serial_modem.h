// The built-in Hayes-compatible modem: a state machine of command mode
// and data mode that "dials" a far end instead of a telephone number.
//
// Command mode: characters are echoed (E1) and collected up to CR; a line
// starting "AT" (either case) is carried out command by command:
//   Z        reset: hang up, echo on, "OK"
//   H0 / H1  on hook (hangs up) / off hook; "OK"
//   DT / DP  dial the rest of the line: a host:port, or a number that a
//            DIAL entry of DEVICES.DAT names ("CONNECT 2400" at the port's
//            speed, or "NO CARRIER" when nothing answers)
//   O        back to data mode: "CONNECT ..." when a connection is up; off
//            hook with none, the line the user dialled by hand is the one
//            the DIAL MANUAL entry names
//   E0 / E1, V, Q, L, M, X, &C, &D, Sn=v   accepted ("OK")
// anything else gives "ERROR".  What comes before the first "AT" of a line
// is not part of the command ("+++ATH0" typed in command mode is ATH0).  Results are verbose, CR LF on each side.
// Data mode: bytes pass both ways; "+++" with a guard time of one second
// of silence before and after returns to command mode ("OK") with the
// connection kept.  The far end closing gives "NO CARRIER" and command
// mode, after every byte it sent before it closed; dropping DTR hangs up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace orx {

class Clock;
class Devices;

// Makes the connection for a dialled number; null with *why when nothing
// answers.
using Dialer = std::function<std::unique_ptr<FarEnd>(const std::string& number, std::string& why)>;

class HayesModem final : public SerialDevice {
 public:
  HayesModem(Clock& clock, Dialer dialer) : clock_(clock), dialer_(std::move(dialer)) {}

  bool open(const SerialParams& p, std::string& why) override;
  void close() override;
  void exchange(std::string& out, std::string& in, std::size_t room) override;
  void set_dtr(bool on) override;
  int wait_fd() const override { return far_ ? far_->wait_fd() : -1; }
  int carrier() const override { return far_ ? 1 : 0; }

  bool connected() const { return far_ != nullptr; }
  bool in_data_mode() const { return data_mode_; }
  // Every command line the modem carried out, in order (tests).
  const std::vector<std::string>& commands() const { return commands_; }

 private:
  Clock& clock_;
  Dialer dialer_;
  std::unique_ptr<FarEnd> far_;
  long speed_bps_ = 2400;
  bool echo_ = true;
  bool off_hook_ = false;
  bool data_mode_ = false;
  std::string line_;       // command being typed
  std::string to_port_;    // results and echo waiting for the port
  std::uint32_t last_tx_ = 0;    // tick of the last byte from the port in data mode
  int plus_count_ = 0;
  std::uint32_t plus_tick_ = 0;  // tick of the last '+' of an escape
  std::vector<std::string> commands_;

  void result(const char* text);
  void command_byte(char c);
  void run_command(const std::string& line);
  void dial(const std::string& number);
  void hang_up();
  std::uint32_t since(std::uint32_t tick) const;
};

// The DIAL entries and host:port numbers of DEVICES.DAT made into a
// dialler that opens TCP connections.  A number with a ':' is host:port;
// any other is looked up as "DIAL number" (spaces, dashes and brackets
// of the number ignored).
Dialer tcp_dialer(const Devices& devices);

// A TCP connection as a far end (non-blocking); null with *why when the
// connection cannot be made within timeout_ms.
std::unique_ptr<FarEnd> connect_tcp(const std::string& host_port, int timeout_ms, std::string& why);

}  // namespace orx
