// The program entry: takes no arguments (--help and --version print a line).
#include <cstdio>
#include <cstring>

#include "core/app/system.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("ormelux 0.1");
    return 0;
  }
  if (argc > 1) {
    std::puts("usage: ormelux   (run it in the directory that holds KVCONFIG.DAT)");
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  return 0;
}
