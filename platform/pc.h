// The PC the system runs on: video memory, keyboard, clock and, as they
// are built, the drives, the printer ports and the serial ports.
//
// One Pc per run (or per test).  Everything above the platform reaches the
// machine through it and nothing else.  The keyboard calls present the
// screen first, so that whatever the system drew is on the terminal while
// it waits; an idle poll lets the clock move, which is how the virtual
// clock of the tests advances.
#pragma once

#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "platform/frontend.h"
#include "platform/graphics.h"
#include "platform/http.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/vectors.h"
#include "platform/serial.h"
#include "platform/video.h"

namespace orx {

class Pc {
  std::string start_dir_;  // first: the devices and drives are built from it

 public:
  // The start-up directory is the process's current directory, taken once.
  Pc(FrontEnd& front, Clock& clock);
  // start_dir: the Linux directory to start in (absolute); DEVICES.DAT is
  // read from it (tests pass a temporary directory), and its ADAPTER
  // sets the video adapter.
  Pc(FrontEnd& front, Clock& clock, std::string start_dir);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  VideoMemory video;
  // The graphics adapter; while it shows a picture, that is what is presented.
  GraphicsAdapter graphics;
  // Interrupt vectors 63h and 64h (the graphics mailbox), in the program directory.
  InterruptVectors vectors;
  // The start-up (program) directory, a Linux path.
  const std::string& start_dir() const { return start_dir_; }
  // Fault injection for tests; nothing armed normally.
  Faults faults;
  // DEVICES.DAT of the start-up directory (its warnings() for start-up).
  Devices devices;
  // The drives and files.
  DosFs dos;
  // LPT1..LPT3.
  PrinterPorts printers;
  // COM1 and COM2.
  SerialPorts serial;
  // The way onto the internet (HTTP and HTTPS requests).
  Http http;

  FrontEnd& front() { return front_; }
  Clock& clock() { return clock_; }

  // Interrupt 16h function 0: waits for a key and takes it.
  KeyEvent read_key();
  // Interrupt 16h function 1: is a key waiting?  (Presents the screen; an
  // empty poll is an idle moment.)
  bool key_waiting();
  // Is a key waiting?  As key_waiting, but no time passes: for loops that
  // look at the keyboard between bytes of a busy line.
  bool key_ready();
  // The waiting key without taking it; only valid after key_waiting().
  KeyEvent peek_key() const { return keys_.front(); }
  // Reads and discards every waiting key.
  void flush_keys();

  // Sounds the bell through the front-end; beeps() counts them (tests).
  void beep() {
    ++beeps_;
    front_.bell();
  }
  int beeps() const { return beeps_; }

  // A wait with nothing to do: show the screen, look for keys for up to one
  // tick, let the clock move.  Loops that poll the clock call this.
  void idle();
  // Shows the screen now: the graphics picture or the text screen.
  void present();
  // The same idle moment for a loop that also polls a serial port: it
  // wakes when line input arrives as it does on a key.
  void idle_line();

 private:
  FrontEnd& front_;
  Clock& clock_;
  std::deque<KeyEvent> keys_;
  int beeps_ = 0;
};

}  // namespace orx
