// The printer ports: files, commands without a shell, time-outs.
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dos_fixture.h"

namespace orx {
namespace {

using test::get_file;
using test::put_file;
using test::TempDir;

// Sends the text; the index of the first character that timed out, or -1.
int print(PrinterPorts& lpt, int port, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lpt.send(port, static_cast<std::uint8_t>(text[i])) & printer_status::time_out)
      return static_cast<int>(i);
  return -1;
}

TEST(Printer, DefaultPortsAppendToFilesInTheStartDirectory) {
  TempDir tmp;
  put_file(tmp / "LPT1.PRN", "earlier\n");
  Devices devices(tmp.str());
  PrinterPorts lpt(devices, nullptr);
  EXPECT_EQ(lpt.status(0), printer_status::ready);
  EXPECT_EQ(print(lpt, 0, "page\r\n"), -1);
  EXPECT_EQ(print(lpt, 2, "three"), -1);
  EXPECT_EQ(get_file(tmp / "LPT1.PRN"), "earlier\npage\r\n");  // written as sent
  EXPECT_EQ(lpt.close_all(), 0);
  EXPECT_EQ(get_file(tmp / "LPT3.PRN"), "three");
  EXPECT_EQ(lpt.send(3, 'x') & printer_status::time_out, printer_status::time_out);
}

TEST(Printer, UnwritableFileTimesOutUntilItCanBeOpened) {
  TempDir tmp;
  Devices devices(tmp.str());
  devices.parse("LPT2 = file:spool/out.prn\n");
  PrinterPorts lpt(devices, nullptr);
  EXPECT_EQ(print(lpt, 1, "x"), 0);
  EXPECT_EQ(lpt.status(1) & printer_status::time_out, printer_status::time_out);
  std::filesystem::create_directory(tmp / "spool");
  EXPECT_EQ(print(lpt, 1, "retry"), -1);  // the retry opens it
  EXPECT_EQ(lpt.status(1), printer_status::ready);
  lpt.close_all();
  EXPECT_EQ(get_file(tmp / "spool/out.prn"), "retry");
}

TEST(Printer, CommandGetsTheCharactersWithoutAShell) {
  TempDir tmp;
  // Were the value given to a shell, it would run `id` and redirect; here
  // every word reaches tee as it stands, so tee writes one odd file name.
  const std::string odd = tmp / "out $(id) ;x > y.prn";
  Devices devices(tmp.str());
  ASSERT_EQ(devices.set("LPT1", "|/usr/bin/tee \"" + odd + "\""), 0);
  PrinterPorts lpt(devices, nullptr);
  EXPECT_EQ(print(lpt, 0, "hello\r\nworld\r\n"), -1);
  EXPECT_EQ(lpt.close_all(), 0);  // input closed, tee waited for
  EXPECT_EQ(get_file(odd), "hello\r\nworld\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Printer, EachDocumentIsAJobOfItsOwn) {
  // A printer file: one numbered file a document beside it, nothing
  // appended to the port's file.
  TempDir tmp;
  put_file(tmp / "chart-001.png", "taken");
  Devices devices(tmp.str());
  ASSERT_EQ(devices.set("LPT1", "chart.prn"), 0);
  ASSERT_EQ(devices.set("LPT2", "|/usr/bin/tee -a " + (tmp / "jobs")), 0);
  PrinterPorts lpt(devices, nullptr);
  std::string written;
  ASSERT_EQ(lpt.print_document(0, {'o', 'n', 'e'}, ".png", &written), 0);
  EXPECT_EQ(written, tmp / "chart-002.png");
  ASSERT_EQ(lpt.print_document(0, {'t', 'w', 'o'}, ".png", &written), 0);
  EXPECT_EQ(get_file(tmp / "chart-002.png"), "one");
  EXPECT_EQ(get_file(tmp / "chart-003.png"), "two");
  EXPECT_FALSE(std::filesystem::exists(tmp / "chart.prn"));
  // A command: the document on its input, which is closed after it.
  ASSERT_EQ(lpt.print_document(1, {'a', 'b'}, ".png", &written), 0);
  EXPECT_EQ(written, "");
  EXPECT_EQ(get_file(tmp / "jobs"), "ab");
  EXPECT_EQ(lpt.print_document(2, {'x'}, ".png", &written), 0) << "LPT3's default file";
  EXPECT_EQ(get_file(tmp / "LPT3-001.png"), "x");
}

TEST(Printer, DeadOrStuckCommandsTimeOut) {
  TempDir tmp;
  Devices devices(tmp.str());
  devices.parse("LPT1 = |/nonexistent/print-it\nLPT2 = |/bin/true\nLPT3 = |/bin/sleep 10\n");
  ASSERT_TRUE(devices.warnings().empty());
  PrinterPorts lpt(devices, nullptr);
  lpt.command_timeout_ms = 200;

  EXPECT_EQ(print(lpt, 0, "x"), 0);  // cannot be started: at once

  // /bin/true ends without reading; a character soon finds it gone.
  int timed_out = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (timed_out < 0 && std::chrono::steady_clock::now() < until) {
    timed_out = print(lpt, 1, "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(timed_out, 0);

  // sleep never reads: once its input is full the character times out
  // instead of hanging.
  std::string page(1 << 16, 'p');
  int stuck = -1;
  for (int i = 0; i < 64 && stuck < 0; ++i) stuck = print(lpt, 2, page);
  EXPECT_GE(stuck, 0);
  EXPECT_EQ(lpt.initialise(2), printer_status::ready);  // ends it
}

TEST(Printer, SwitchedOffPortTimesOutTheFirstCharacters) {
  TempDir tmp;
  Devices devices(tmp.str());
  Faults faults;
  PrinterPorts lpt(devices, &faults);
  faults.switch_off_printer(0, 2);
  EXPECT_EQ(print(lpt, 0, "ab"), 0);
  EXPECT_EQ(print(lpt, 0, "bc"), 0);
  EXPECT_EQ(print(lpt, 0, "cd"), -1);  // back on
  faults.switch_off_printer(0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(print(lpt, 0, "z"), 0);
  faults.switch_off_printer(0, 0);
  EXPECT_EQ(print(lpt, 0, "!"), -1);
  lpt.close_all();
  EXPECT_EQ(get_file(tmp / "LPT1.PRN"), "cd!");
}

}  // namespace
}  // namespace orx
