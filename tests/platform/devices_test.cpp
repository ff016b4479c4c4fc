// DEVICES.DAT: the keys, their defaults and bad lines by number.
#include "platform/devices.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dos_fixture.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace orx {
namespace {

using test::put_file;
using test::TempDir;

// Checks how the text of a device file turns into drive directories, printer targets and a display
// type. The tests give a Devices object its start directory, feed it text through parse, load or a
// whole Pc, and then query it; a missing file loads as success and leaves the defaults. Bad lines
// do not stop the parse but collect as warnings. Drives count from 0 for A: and printer ports from
// 0 for LPT1.
TEST(Devices, DefaultsWithoutAFile) {
  TempDir tmp;
  Devices d(tmp.str());
  EXPECT_EQ(d.load(tmp / "DEVICES.DAT"), 0);
  EXPECT_TRUE(d.warnings().empty());
  EXPECT_EQ(d.drive_dir(2), "/");
  EXPECT_EQ(d.drive_dir(0), std::nullopt);
  EXPECT_EQ(d.adapter(), DisplayAdapter::Color);
  for (int port = 0; port < 3; ++port) {
    const PrinterTarget t = d.printer(port);
    EXPECT_EQ(t.kind, PrinterTarget::Kind::File);
    EXPECT_EQ(t.path, tmp / ("LPT" + std::to_string(port + 1) + ".PRN"));
  }
}

TEST(Devices, ParsesKeysAndReportsBadLinesByNumber) {
  Devices d("/opt/orx");
  // The literals join into one text, so each needs its own newline. Inserting a line shifts the
  // numbers expected in the warnings below.
  d.parse(
      "; drives and printers\r\n"        // 1
      "\n"                               // 2
      "a = /media/floppy/\n"             // 3
      "B: = disks/b\n"                   // 4
      "  # indented comment\n"           // 5
      "lpt1 = |lpr -P \"office 2\"\n"    // 6
      "LPT2 = file: out dir/report.prn\n"  // 7
      "LPT3 = none\n"                    // 8
      "Adapter = MONO\n"                 // 9
      "COLOUR = 7\n"                     // 10
      "just words\n"                     // 11
      "ADAPTER = purple\n"               // 12
      "LPT1 = |\n"                       // 13
      " = x\n"                           // 14
      "D =\n"                            // 15
      "LPT3 = |lpr \"unclosed\n");       // 16
  // Blank and comment lines give no warning but still count, which is why the first bad line is
  // number 10.
  EXPECT_EQ(d.warnings(),
            (std::vector<std::string>{
                "DEVICES.DAT line 10: unknown name \"COLOUR\"",
                "DEVICES.DAT line 11: no \"=\" in \"just words\" (a line is NAME = value)",
                "DEVICES.DAT line 12: ADAPTER must be color or mono, not \"purple\"",
                "DEVICES.DAT line 13: LPT1: a command must follow \"|\" (with balanced quotes)",
                "DEVICES.DAT line 14: no name before \"=\"",
                "DEVICES.DAT line 15: D needs a value",
                "DEVICES.DAT line 16: LPT3: a command must follow \"|\" (with balanced quotes)",
            }));
  EXPECT_EQ(d.drive_dir(0), "/media/floppy");
  EXPECT_EQ(d.drive_dir(1), "/opt/orx/disks/b");  // relative to the start-up directory
  EXPECT_EQ(d.drive_dir(3), std::nullopt);
  // No line names C, so it keeps its default, the root.
  EXPECT_EQ(d.drive_dir(2), "/");
  EXPECT_EQ(d.adapter(), DisplayAdapter::Mono);

  const PrinterTarget p1 = d.printer(0);  // the bad line 13 left line 6 standing
  EXPECT_EQ(p1.kind, PrinterTarget::Kind::Command);
  EXPECT_EQ(p1.argv, (std::vector<std::string>{"lpr", "-P", "office 2"}));
  const PrinterTarget p2 = d.printer(1);
  EXPECT_EQ(p2.kind, PrinterTarget::Kind::File);
  EXPECT_EQ(p2.path, "/opt/orx/out dir/report.prn");
  EXPECT_EQ(d.printer(2).kind, PrinterTarget::Kind::None);
  // Names are looked up without regard to case, while the value keeps the spelling of the file.
  EXPECT_TRUE(d.is_set("lpt3"));
  EXPECT_EQ(d.value("adapter"), "MONO");
}

TEST(Devices, CommandWordsAreNeverInterpreted) {
  using V = std::vector<std::string>;
  struct Case {
    const char* value;
    V words;
  };
  // Quotes group text and disappear, joining what touches them: x"y z"w is the single word "xy
  // zw". An unclosed quote or a blank value gives an empty list, but a pair of empty quotes gives
  // one empty word.
  const Case cases[] = {
      {"lpr -P office", {"lpr", "-P", "office"}},
      {"  tee\t\"a b\"  ", {"tee", "a b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"echo $(rm -rf ~); `id` > f", {"echo", "$(rm", "-rf", "~);", "`id`", ">", "f"}},
      {"\"\"", {""}},
      {"lpr \"open", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_words(c.value), c.words) << c.value;
}

TEST(Devices, PcReadsDevicesDatOfItsStartDirectory) {
  TempDir tmp;
  // Written in lower case to show that the Pc finds the file whatever its spelling.
  put_file(tmp / "devices.dat", "A = floppy\nADAPTER = mono\nBAD LINE\n");
  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock, tmp.str());
  EXPECT_EQ(pc.start_dir(), tmp.str());
  EXPECT_EQ(pc.devices.drive_dir(0), tmp / "floppy");
  EXPECT_EQ(pc.video.adapter(), Adapter::monochrome);
  ASSERT_EQ(pc.devices.warnings().size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free to change.
  EXPECT_EQ(pc.devices.warnings()[0].rfind("DEVICES.DAT line 3: ", 0), 0u);
  EXPECT_EQ(pc.dos.current_drive(), 2);
}

}  // namespace
}  // namespace orx
