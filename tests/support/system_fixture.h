// A fresh System on a temporary data directory, for every subsystem's tests.
//
// The directory is drive C: (DEVICES.DAT maps it) and the start-up
// directory; the data-disk directories are empty, so every file is found
// there.  The front-end is headless, the clock virtual.  What goes into the
// directory before the first start and which start-up steps each start
// runs are given by a SystemSetup:
//
//   SystemSetup u;
//   u.shipped = {"screen.inf"};
//   u.capacities = capacities_text(3, 30, 100, 100, 3);
//   u.steps = step::recover | step::strings | step::capacities;
//
// given to a fixture (`class MyTest : public SystemTest { MyTest() :
// SystemTest(u) {} }`) or, outside one, to a TestSystem (`TestSystem t(u);
// add_security(*t.s, r);`).
// restart() builds a new Pc and System on the same directory, as the next
// run of the program would find it (an unfinished write unit rolled back
// first, by default).  The directory is removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "system/system.h"
#include "core/files.h"
#include "core/record.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "portfolio/master_files.h"
#include "support/data_dir.h"
#include "tools/check/check.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace orx::test {

// The start-up steps a start runs, in this order (bits of SystemSetup::steps).
namespace step {
inline constexpr unsigned recover = 1u << 0;       // an unfinished write unit rolled back
                                                   // (its result in TestSystem::recovery)
inline constexpr unsigned display = 1u << 1;       // init_display and the base window
inline constexpr unsigned strings = 1u << 2;       // load_screen_strings (needs screen.inf)
inline constexpr unsigned capacities = 1u << 3;    // compute_capacities (needs memory.inf)
inline constexpr unsigned lists = 1u << 4;         // the three master lists, loaded quietly:
                                                   // damage stays in master.damage, no message
inline constexpr unsigned master_lists = 1u << 5;  // load_master_lists, as start-up runs it
}  // namespace step

// How the file layer's disk dialog answers.
enum class Dialog {
  cancel,  // 'C' at once: a failed operation ends without a screen
  screen,  // the user interface's own dialog, answered by the scripted keys
};

struct SystemSetup {
  bool fresh_installation = false;   // the whole of the repository's data/ copied in
                                     // (HELP.IDX is the build's: not among them)
  std::vector<std::string> shipped;  // files copied from data/ (screen.inf, type.inf, kvii...)
  std::string capacities;            // memory.inf's text; empty: none written
  std::vector<std::pair<std::string, std::string>> files;  // more files: name, text
  bool devices_file = true;          // write DEVICES.DAT (else none: every default)
  std::string devices;               // its lines after "C = <dir>"
  Dialog dialog = Dialog::cancel;
  unsigned steps = step::recover;
  std::function<void(System&)> on_start;  // the fixture's own last steps, at every start
  bool start = true;                      // start in the constructor
};

// memory.inf of the five capacities.
inline std::string capacities_text(int portfolios, int securities, int lots, int cash,
                                   int accounts) {
  std::string text;
  for (int v : {portfolios, securities, lots, cash, accounts}) text += std::to_string(v) + "\n";
  return text;
}

// Every file of a directory, name -> bytes.
using Files = std::map<std::string, std::string>;

class TestSystem {
 public:
  explicit TestSystem(SystemSetup setup = {})
      : data_(setup.fresh_installation), dir(data_.path()), setup_(std::move(setup)) {
    // The user's configuration directory (where MODEM.KEY is kept) is a
    // temporary one of the test's, never the real home.
    ::setenv("XDG_CONFIG_HOME", config_home_.path().c_str(), 1);
    if (setup_.devices_file) write_devices(setup_.devices);
    for (const std::string& name : setup_.shipped) copy_shipped(name);
    if (!setup_.capacities.empty()) write("memory.inf", setup_.capacities);
    for (const auto& [name, text] : setup_.files) write(name, text);
    if (setup_.start) start();
  }
  ~TestSystem() { stop(); }
  TestSystem(const TestSystem&) = delete;
  TestSystem& operator=(const TestSystem&) = delete;

  // ------------------------------------------------------------ the run
  // A fresh Pc and System on the directory, then the SystemSetup's steps.
  void start() {
    stop();
    pc = std::make_unique<Pc>(front, clock, dir);
    s = std::make_unique<System>(*pc);
    if (setup_.dialog == Dialog::cancel)
      s->files.dialog = [](bool, std::string_view, std::string_view) { return 'C'; };
    const unsigned steps = setup_.steps;
    recovery = (steps & step::recover) ? recover_write_units(*s) : 0;
    if (steps & step::display) {
      init_display(*s);
      open_base_window(*s);
    }
    if (steps & step::strings) {
      EXPECT_EQ(load_screen_strings(*s), 0) << "screen strings";
    }
    if (steps & step::capacities) {
      EXPECT_EQ(compute_capacities(*s), 0) << "capacities";
    }
    if (steps & step::lists) {
      // A test of damaged lists loads them as they are: the lists' own
      // completeness flags say what was read.
      static_cast<void>(load_portfolios(*s));
      static_cast<void>(load_securities(*s));
      static_cast<void>(load_accounts(*s));
    }
    if (steps & step::master_lists) {
      EXPECT_EQ(load_master_lists(*s), 0) << "master lists";
    }
    if (setup_.on_start) setup_.on_start(*s);
  }
  void stop() {
    s.reset();
    pc.reset();
  }
  void restart() { start(); }

  // ----------------------------------------------------------- the files
  std::string path(const std::string& name) const { return data_.file(name); }
  void write(const std::string& name, const std::string& text) const { data_.write(name, text); }
  std::string read(const std::string& name) const { return data_.read(name); }
  bool exists(const std::string& name) const { return data_.exists(name); }
  void remove(const std::string& name) const {
    std::error_code ec;
    std::filesystem::remove(path(name), ec);
  }
  // A file of the repository's data/, copied in under the same name.
  void copy_shipped(const std::string& name) const {
    std::filesystem::copy_file(shipped_data_dir() / name, path(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // DEVICES.DAT: drive C: is the directory, then the lines given.  Read at
  // the next start.
  void write_devices(const std::string& more_lines = "") const {
    write("DEVICES.DAT", "C = " + dir + "\n" + more_lines);
  }
  void write_capacities(int portfolios, int securities, int lots, int cash, int accounts) const {
    write("memory.inf", capacities_text(portfolios, securities, lots, cash, accounts));
  }
  // Record n of a fixed-length file, as a string of its bytes ("" past the end).
  std::string record(const std::string& name, int n, int length) const {
    const std::string all = read(name);
    if (static_cast<std::size_t>((n + 1) * length) > all.size()) return "";
    return all.substr(static_cast<std::size_t>(n * length), static_cast<std::size_t>(length));
  }
  // Writes bytes at offset of record n (the file grows with blanks as needed).
  void put_record(const std::string& name, int n, int length, const std::string& bytes,
                  int offset = 0) const {
    std::string all = read(name);
    const std::size_t at = static_cast<std::size_t>(n * length + offset);
    if (all.size() < at + bytes.size()) all.resize(at + bytes.size(), ' ');
    all.replace(at, bytes.size(), bytes);
    write(name, all);
  }

  // Every file of the directory.
  Files files() const {
    Files out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_regular_file()) out[e.path().filename().string()] = read(e.path().filename().string());
    return out;
  }
  // Stops the system, makes the directory hold exactly these files, and
  // starts again.
  void put_files(const Files& files) {
    stop();
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    for (const auto& [name, text] : files) write(name, text);
    start();
  }

  // The steps every start runs (a test may change them before a restart).
  SystemSetup& setup() { return setup_; }

 private:
  DataDir data_;  // first: removed last
  DataDir config_home_{false};

 public:
  // The user's configuration directory of this test's runs (XDG_CONFIG_HOME).
  const std::string& config_home() const { return config_home_.path(); }

 public:
  std::string dir;  // the directory, a Linux path
  // What the data-set check after each fault or kill rerun looks at.
  check::CheckOptions check_options;
  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  std::unique_ptr<Pc> pc;
  std::unique_ptr<System> s;
  // What the last start's recovery gave (0, or -1: the journal could not
  // be rolled back and is kept); 0 when the start ran none.
  int recovery = 0;

 private:
  SystemSetup setup_;
};

// The same as a GoogleTest fixture: the members are the test's own.
class SystemTest : public ::testing::Test, public TestSystem {
 protected:
  explicit SystemTest(SystemSetup setup = {}) : TestSystem(std::move(setup)) {}
};

// ------------------------------------------------------ record bytes

// A padded text of n bytes.
inline std::string pad(std::string_view text, std::size_t n) { return padded(text, n); }
// The two bytes of an i16, little-endian.
inline std::string i16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
// The eight bytes of a double.
inline std::string f64(double v) {
  Bytes b(8);
  put_f64(b, 0, v);
  return std::string(b.begin(), b.end());
}

}  // namespace orx::test
