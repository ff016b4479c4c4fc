// Reports, export: the program writes the files orx-export writes, into
// the REPORT directory, and says where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.h"
#include "platform/headless.h"
#include "support/data_dir.h"
#include "tools/export/export.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace orx {
namespace {

// Binary mode keeps the bytes as they are, so line ends count in the comparison. A file that
// cannot be opened reads as "".
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportItem, WritesTheJournalAndCsvFilesOfTheExportIntoTheReportDirectory) {
  test::DataDir data;
  std::filesystem::copy(ORX_DEMO_DIR, data.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The REPORT directory (the fifth line of KVCONFIG.DAT) on drive C.
  std::filesystem::create_directory(data.file("OUT"));
  std::string config = data.read("KVCONFIG.DAT");
  std::size_t at = 0;
  // Each pass moves at just past the next newline, so after four passes it is the start of the
  // fifth line; the directory goes in front of whatever that line holds.
  for (int line = 0; line < 4; ++line) at = config.find('\n', at) + 1;
  config.insert(at, "C:\\OUT\\");
  data.write("KVCONFIG.DAT", config);
  data.write("DEVICES.DAT", "C = " + data.path() + "\n");

  VirtualClock clock;
  HeadlessFrontEnd front{&clock};
  Pc pc(front, clock, data.path());
  System sys(pc);
  install_hooks(sys);
  std::string box;
  // The keys are queued now and used up inside run_program: two Enters for the title's pauses, Esc
  // out of the opening portfolio list, Right to Reports, 'e' for the export. The check on the next
  // line runs while the message box still waits for its Enter, so box catches its text.
  front.press(key::enter).press(key::enter).press(key::esc).press(key::right).press('e');
  front.check([&](const VideoMemory& v) { box = screen_text(v); }).press(key::enter).press(key::alt_q);
  EXPECT_EQ(run_program(sys), 0) << sys.app.exit_message;
  EXPECT_NE(box.find("written to C:\\OUT\\"), std::string::npos) << box;
  EXPECT_NE(box.find("export.j"), std::string::npos) << box;

  // The expected texts come from calling the exporter directly on the same directory, so the
  // comparison holds whatever the demo data contains.
  exporter::DataSet set;
  std::string why, journal, lots, cash;
  ASSERT_EQ(set.open(data.path(), why), 0) << why;
  ASSERT_EQ(exporter::write_journal(set.system(), journal, why), 0) << why;
  ASSERT_EQ(exporter::write_lots_csv(set.system(), lots, why), 0) << why;
  ASSERT_EQ(exporter::write_cash_csv(set.system(), cash, why), 0) << why;
  EXPECT_FALSE(journal.empty());
  EXPECT_EQ(read(data.file("OUT/export.j")), journal);
  EXPECT_EQ(read(data.file("OUT/lots.csv")), lots);
  EXPECT_EQ(read(data.file("OUT/cash.csv")), cash);
}

}  // namespace
}  // namespace orx
