// The program entry.  Ormelux takes no arguments (--help and --version
// print a line); it runs in the directory that holds KVCONFIG.DAT.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "platform/clock.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::puts("ormelux 0.1");
      return 0;
    }
    std::puts("usage: ormelux   (start it in the directory that holds KVCONFIG.DAT)");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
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
