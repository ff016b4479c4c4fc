// A desk layer on a fresh Pc over a temporary data directory (drive C: is
// the directory; every data-disk directory is empty, so files are found
// there), the base window open, and the message strings the utilities show.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/app/system.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/window.h"

namespace orx::test {

class DeskTest : public ::testing::Test {
 protected:
  DeskTest() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orx-desk-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    std::ofstream(dir + "/DEVICES.DAT") << "C = " << dir << "\nLPT1 = " << dir
                                         << "/LPT1.PRN\n";
    pc = std::make_unique<Pc>(front, clock, dir);
    s = std::make_unique<System>(*pc);
    auto& strings = s->screens.strings;
    strings.resize(210);
    strings[157] = "Press any key to continue";
    strings[184] = "Printing";
    strings[185] = "Esc stops";
    strings[200] = "Memo saved";
    strings[201] = "Memo not saved";
    strings[202] = "Memo too long";
    init_display(*s);
    open_base_window(*s);
  }
  ~DeskTest() override {
    s.reset();
    pc.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Screen text of a row from col, n cells (CP437 bytes).
  std::string at(int row, int col, int n) const { return row_bytes(pc->video, row, col, n); }

  std::string dir;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
};

}  // namespace orx::test
