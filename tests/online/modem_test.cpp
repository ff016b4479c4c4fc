// The receive primitive and the built-in modem, over in-process lines and
// the virtual clock.
#include <gtest/gtest.h>

#include "line_fixture.h"
#include "online/logon.h"
#include "platform/serial_tty.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orx::test {
namespace {

// Checks the receive calls first, then the modem that usually sits under them. Here bytes queued
// in `far` reach COM1 without a modem, and the calls read them into `buffer`, with time taken from
// the virtual clock, so long waits cost no real time. The later modem tests send AT commands
// through the same port and read the answers with the same calls, so a fault in receiving shows up
// there too. Two tests leave the simulation for real descriptors: a loopback socket and a
// pseudo-terminal.
class ReceiveTest : public OnlineTest {
 protected:
  ScriptedFar far;
  std::string buffer;
  void SetUp() override {
    direct_line(far);
    open_session_windows(*s, 0);
  }
  // Virtual seconds a call took.
  template <class F>
  double seconds_of(F&& f) {
    // The clock runs at 18.2 ticks a second, so 364 ticks count as 20 seconds.
    const auto start = clock.elapsed_ticks();
    f();
    return static_cast<double>(clock.elapsed_ticks() - start) / 18.2;
  }
};

TEST_F(ReceiveTest, EmptyTerminatorEndsOneQuietSecondAfterTheFirstData) {
  // "late" falls due 200 ticks, about 11 seconds, after "ABC". Finishing in under 3 seconds shows
  // that neither it nor the 20-second limit was waited for.
  far.then(0, "ABC").then(200, "late");
  int r = 0;
  const double took = seconds_of([&] { r = receive_line(*s, 0, buffer, {}, "", 20, 250); });
  EXPECT_GE(r, 0);
  EXPECT_EQ(buffer, "ABC");
  EXPECT_LT(took, 3.0);
}

TEST_F(ReceiveTest, PatternMidLineShortensTheQuietTimeOnly) {
  struct Case {
    const char* pattern;
    double max_seconds;
    double min_seconds;
  };
  // No "\r\n" ever comes, so both cases end by time alone. ":" is in the text and cuts the wait to
  // 3 seconds at most; "zzz" is not, and the read lasts at least 20. Neither counts as a failure.
  for (const Case c : {Case{":", 3.0, 0.0}, Case{"zzz", 32.0, 20.0}}) {
    SCOPED_TRACE(c.pattern);
    far.then(0, "please log in:");
    const std::string_view p[] = {c.pattern};
    int r = 0;
    const double took = seconds_of([&] { r = receive_line(*s, 0, buffer, p, "\r\n", 30, 250); });
    EXPECT_GE(r, 0);
    // The second case receives the same text into the same string, so this also requires each read
    // to start the buffer afresh.
    EXPECT_EQ(buffer, "please log in:");
    EXPECT_LE(took, c.max_seconds);
    EXPECT_GE(took, c.min_seconds);
  }
}

TEST_F(ReceiveTest, PatternIsSearchedInTheWholePassAfterwards) {
  far.then(0, "xx OK yy\r\n");
  const std::string_view p[] = {"OK"};
  EXPECT_EQ(await_response(*s, 0, buffer, p, "\r\n", 6, 250), 0);
}

TEST_F(ReceiveTest, NoCarrierWhileWaitingForSomethingElseIsMinusTwo) {
  // -2 sets a lost line apart from the -1 of a timeout, and it has to come although the pattern
  // list does not mention NO CARRIER.
  far.then(0, "\r\nNO CARRIER\r\n");
  const std::string_view p[] = {"ENTER QUERY"};
  EXPECT_EQ(await_response(*s, 0, buffer, p, "\r\n", 30, 250), -2);
}

TEST_F(ReceiveTest, DelIsNeitherStoredNorEchoed) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x7fB" would be
  // read as one character.
  far.then(0, "A\x7f" "B\r\n");
  ASSERT_GE(receive_line(*s, 0, buffer, {}, "\r\n", 6, 250), 0);
  EXPECT_EQ(buffer, "AB\r\n");
  for (int r = 15; r < 20; ++r)
    for (const Cell& c : pc->video.row(r)) EXPECT_NE(c.ch, 0x7F);
  EXPECT_NE(screen_text(pc->video).find("AB"), std::string::npos);
}

TEST_F(ReceiveTest, LineLongerThanTheLimitIsMinusOne) {
  far.then(0, std::string(300, 'x') + "\r\n");
  // Of the 302 bytes sent, 250 fill the buffer, which keeps them even though the result is an
  // error. The other 52 are still to come, hence the flush before the next read.
  EXPECT_EQ(receive_line(*s, 0, buffer, {}, "\r\n", 6, 250), -1);
  EXPECT_EQ(buffer.size(), 250u);
  // A line that fits is whole.
  far.then(0, std::string(240, 'y') + "\r\n");
  s->pc.serial.flush(0, 1);
  EXPECT_GE(receive_line(*s, 0, buffer, {}, "\r\n", 6, 250), 0);
}

TEST_F(ReceiveTest, EscOrAltZEndsAWait) {
  for (const int key : {27, -84}) {
    front.pause_ticks(40).press(key);
    int r = 0;
    const double took = seconds_of([&] { r = wait_first_char(*s, 0, 30); });
    EXPECT_EQ(r, -1);
    EXPECT_LT(took, 5.0);
  }
  // Another key is taken and the wait goes on.
  front.press('x');
  // The delay counts from the first poll after queuing, so 'x' is there about 2 seconds before the
  // data. A wait ended by that key would give -1, not 0.
  far.then(40, "data");
  EXPECT_EQ(wait_first_char(*s, 0, 30), 0);
}

TEST_F(ReceiveTest, SilenceTimesOut) {
  int r = 0;
  const double took = seconds_of([&] { r = await_ok(*s, 0); });
  EXPECT_EQ(r, -1);
  EXPECT_LE(took, 8.0);
}

TEST_F(ReceiveTest, AStreamOfShortLinesCannotKeepAnAwaitGoing) {
  // The lines last about 110 virtual seconds and are one tick apart, so the 6-second limit never
  // sees a silence while they run.
  for (int i = 0; i < 2000; ++i) far.then(1, "\r\n");
  const std::string_view p[] = {"OK"};
  EXPECT_EQ(await_response(*s, 0, buffer, p, "\r\n", 6, 250), -1);
}

// ------------------------------------------------------ the built-in modem

class ModemTest : public OnlineTest {};

TEST_F(ModemTest, AnswersCommandsWithEchoAndResults) {
  HayesModem& m = modem_to_sim();
  // The speed given here, 1200, is the one the CONNECT text below must report.
  ASSERT_EQ(s->pc.serial.open(0, 3, 1024, 255, 1200, 2, 1, 7, 1, 1), 0);
  std::string buffer;
  send_text(*s, 0, "ATZ\r");
  const std::string_view ok[] = {"OK"};
  EXPECT_EQ(await_response(*s, 0, buffer, ok, "\r\n", 6, 250), 0);
  send_text(*s, 0, "ATQ0 V1 S0=0\r");
  EXPECT_EQ(await_ok(*s, 0), 0);
  send_text(*s, 0, "ATFOO\r");
  EXPECT_EQ(await_ok(*s, 0), -1);
  // The dialler compares the number exactly with "B", so the modem has to drop the space before
  // calling it.
  send_text(*s, 0, "ATDT B\r");
  const std::string_view connect[] = {"CONNECT 1200", "NO CARRIER"};
  EXPECT_EQ(await_response(*s, 0, buffer, connect, "\r\n", 25, 250), 0);
  EXPECT_TRUE(m.in_data_mode());
  // "+" without the guard time is data; with it, command mode and OK.
  s->pc.serial.put_text(0, "a+++b", -1);
  wait_ticks(*s, 40);
  EXPECT_TRUE(m.in_data_mode());
  // Adds to the quiet time before "+++", which must arrive alone after a pause to count as an
  // escape.
  wait_ticks(*s, 20);
  send_text(*s, 0, "+++");
  EXPECT_EQ(await_ok(*s, 0), 0);
  EXPECT_FALSE(m.in_data_mode());
  EXPECT_TRUE(m.connected());
  send_text(*s, 0, "ATO\r");
  EXPECT_EQ(await_response(*s, 0, buffer, connect, "\r\n", 6, 250), 0);
  EXPECT_TRUE(m.in_data_mode());
  // The far end hangs up: NO CARRIER, command mode.
  ASSERT_EQ(calls.size(), 1u);
  // Starts from data mode, so the hang-up has to get the modem's attention before it can end the
  // call.
  ASSERT_EQ(hang_up(*s, 0), 0);
  EXPECT_FALSE(m.connected());
  // A number nothing answers: NO CARRIER, which a wait sees as -2.
  send_text(*s, 0, "ATDT 5551234\r");
  // NO CARRIER is the second pattern in `connect`, yet the result is -2 and not its index 1: the
  // lost line takes precedence.
  EXPECT_EQ(await_response(*s, 0, buffer, connect, "\r\n", 6, 250), -2);
  // A hang-up's "+++" typed in command mode comes before the next command,
  // which is still carried out.
  send_text(*s, 0, "+++ATH0\r");
  EXPECT_EQ(await_ok(*s, 0), 0);
  EXPECT_EQ(m.commands().back(), "+++ATH0");
}

// A far end on loopback TCP that sends a few lines and closes while the
// near end is still sending: every byte it sent comes before NO CARRIER.
TEST_F(ModemTest, BytesReceivedBeforeAHangUpComeBeforeNoCarrier) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // The port was left at 0 for the system to choose, so it must be read back before it can be
  // dialled.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  HayesModem m(clock, [](const std::string& number, std::string& why) { return connect_tcp(number, 3000, why); });
  std::string in, out = "ATDT127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "\r";
  m.exchange(out, in, 1024);
  ASSERT_NE(in.find("CONNECT"), std::string::npos) << in;
  // Accepting after CONNECT works in a single thread because the listen queue completes the
  // connection by itself.
  const int conn = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(conn, 0);
  const std::string sent = "COPFEN : COPFEN,11.125,11.37,10.875,1250,891221\r\nCOPFEN,11.25\r\n";
  ASSERT_EQ(::send(conn, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
  ::close(conn);
  ::close(listener);
  // The near end goes on sending (its "\r" meets a closed connection)
  // before it reads anything.
  in.clear();
  for (int i = 0; i < 4; ++i) {
    out = "\r";
    // With room for 0 bytes nothing may be handed over yet. Sending to a closed peer can fail or
    // draw a reset, and that must not discard what has already arrived.
    m.exchange(out, in, 0);
    ::usleep(20000);
  }
  for (int i = 0; i < 200 && in.find("NO CARRIER") == std::string::npos; ++i) {
    // At 16 bytes a pass the 63 bytes sent need at least four passes, and NO CARRIER has to wait
    // for the last.
    m.exchange(out, in, 16);
    ::usleep(1000);
  }
  EXPECT_EQ(in, sent + "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(m.connected());
}

TEST_F(ModemTest, FarEndClosingGivesNoCarrier) {
  sim::Options opt;
  // The call is still answered; the drop comes in place of the prompt that the "\r" would bring.
  opt.drop_after = 1;
  HayesModem& m = modem_to_sim(opt);
  ASSERT_EQ(s->pc.serial.open(0, 3, 1024, 255, 2400, 2, 1, 7, 1, 1), 0);
  std::string buffer;
  send_text(*s, 0, "ATDTA\r");
  const std::string_view connect[] = {"CONNECT 2400"};
  ASSERT_EQ(await_response(*s, 0, buffer, connect, "\r\n", 25, 250), 0);
  send_text(*s, 0, "\r");
  const std::string_view p[] = {"TERMINAL="};
  EXPECT_EQ(await_response(*s, 0, buffer, p, "=", 10, 250), -2);
  EXPECT_FALSE(m.connected());
}

TEST(DevicesSerialKeys, ComPortsAndDialEntries) {
  Devices d("/tmp");
  // Punctuation, spaces and the case of DIAL do not matter in a key: "(212) 555 0000" is found as
  // 2125550000. An unset COM1 falls back to the modem, and DIAL without a number only earns a
  // warning that names its line.
  d.parse("COM2 = /dev/ttyUSB0\nDIAL 555-1234 = 127.0.0.1:7301\ndial (212) 555 0000 = h:1\nDIAL = x\n");
  EXPECT_EQ(d.value("COM1"), "modem");
  EXPECT_EQ(d.value("COM2"), "/dev/ttyUSB0");
  EXPECT_EQ(d.value("DIAL 5551234"), "127.0.0.1:7301");
  EXPECT_EQ(d.value("DIAL 2125550000"), "h:1");
  ASSERT_EQ(d.warnings().size(), 1u);
  EXPECT_NE(d.warnings()[0].find("line 4"), std::string::npos);
}

}  // namespace
}  // namespace orx::test

namespace orx::test {
namespace {

// A tty port over a pseudo-terminal that the test serves, 8 bits without
// parity asked for: bytes both ways, raw and unchanged.
TEST_F(ModemTest, TtyPortOverAPseudoTerminalAtEightBits) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  // The slave side can be opened by name only after the grant and the unlock.
  ASSERT_EQ(::unlockpt(master), 0);
  s->pc.serial.attach(1, std::make_unique<TtyDevice>(::ptsname(master)));
  ASSERT_EQ(s->pc.serial.open(1, 3, 1024, 255, 2400, 0, 1, 8, 1, 1), 0);
  EXPECT_EQ(s->pc.serial.framing(1), LineFraming::hardware);
  send_text(*s, 1, "ATZ\r");
  char got[16] = {};
  // The master is in blocking mode, so send_text() must have passed the bytes on by the time it
  // returns, or this read would hang.
  ASSERT_EQ(::read(master, got, 4), 4);
  EXPECT_EQ(std::string(got, 4), "ATZ\r");
  ASSERT_EQ(::write(master, "\r\nOK\r\n", 6), 6);
  EXPECT_EQ(await_ok(*s, 1), 0);
  // The port goes first, since closing the master would hang up the terminal under it.
  s->pc.serial.close(1);
  ::close(master);
}

}  // namespace
}  // namespace orx::test
