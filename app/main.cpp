// The program entry.  Ormelux runs in the directory that holds
// KVCONFIG.DAT; --help and --version print a line, and --init DIR lays out
// a new data directory of this version's program files and no records.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "platform/clock.h"
#include "platform/install.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::puts("ormelux 0.1");
      return 0;
    }
    if (std::strcmp(argv[1], "--init") == 0 && argc == 3) {
      std::string why;
      if (orx::lay_out_data_dir(orx::shipped_program_files_dir(), argv[2], why) != 0) {
        std::fprintf(stderr, "ormelux: %s\n", why.c_str());
        return 1;
      }
      std::printf("A new data directory is in %s: start ormelux there.\n", argv[2]);
      return 0;
    }
    std::puts("usage: ormelux   (start it in the directory that holds KVCONFIG.DAT)\n"
              "       ormelux --init DIR   (lay out a new, empty data directory)");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  if (!orx::holds_system_options("")) {
    std::fprintf(stderr,
                 "ormelux: %s holds no KVCONFIG.DAT: start in a data directory, or make one with: "
                 "ormelux --init DIR\n",
                 orx::working_dir().c_str());
    return 1;
  }

  std::string why;
  auto terminal = orx::TerminalFrontEnd::open(why);
  if (!terminal) {
    std::fprintf(stderr, "ormelux: %s\n", why.c_str());
    return 1;
  }
  orx::RealClock clock;
  orx::Pc pc(*terminal, clock);
  orx::System system(pc);
  orx::install_hooks(system);
  int code = 0;
  try {
    code = orx::run_program(system);
  } catch (const orx::InputEnded&) {
    code = 0;  // the terminal went away: nothing is half-written, a unit rolls back next time
  }
  terminal->restore();
  if (!system.app.exit_message.empty())
    std::fprintf(stderr, "ormelux: %s\n", system.app.exit_message.c_str());
  return code;
}
