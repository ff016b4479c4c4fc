// A System on a benchmark's scratch data directory: a headless PC with a
// virtual clock, the master lists loaded, file dialogs cancelled.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "system/system.h"

namespace orx::bench {

struct BenchSystem {
  std::filesystem::path dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;

  // A fresh System on dir; false when the set cannot be started.
  bool open() {
    s.reset();
    pc = std::make_unique<Pc>(front, clock, dir.string());
    s = std::make_unique<System>(*pc);
    s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    if (recover_write_units(*s) < 0 || compute_capacities(*s) < 0 || load_master_lists(*s) < 0)
      return false;
    s->app.today = "12/31/99";
    return true;
  }
};

// dir made afresh with the shipped files a set needs, memory.inf of the
// capacities given and a DEVICES.DAT mapping drive C to it.
inline void lay_out_bench_dir(const std::filesystem::path& dir, const std::string& data_dir,
                              const char* capacities) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* name : {"type.inf", "screen.inf", "KVCONFIG.DAT", "PROGRAM.DAT"})
    fs::copy_file(fs::path(data_dir) / name, dir / name, ec);
  FILE* f = std::fopen((dir / "memory.inf").c_str(), "w");
  std::fputs(capacities, f);
  std::fclose(f);
  f = std::fopen((dir / "DEVICES.DAT").c_str(), "w");
  std::fprintf(f, "C = %s\n", dir.c_str());
  std::fclose(f);
}

}  // namespace orx::bench
