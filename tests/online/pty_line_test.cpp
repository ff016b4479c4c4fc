// The serial port over a pseudo-terminal, as DEVICES.DAT "COM1 = /dev/pts/N"
// gives it: a pseudo-terminal keeps 8 bits, so the port makes and checks
// the even-parity bit itself.  The far side of the pseudo-terminal is a
// Hayes modem that frames 7E1 as a real one would, with the simulated
// service behind it; it is run in step with the test's virtual clock.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/price_record.h"
#include "line_fixture.h"
#include "online/quotes.h"
#include "platform/serial_tty.h"
#include "prices/current_prices.h"

namespace orx::test {
namespace {

bool even_parity(unsigned char b) { return __builtin_popcount(b) % 2 == 0; }
char with_even_parity(char c) {
  const unsigned v = static_cast<unsigned char>(c) & 0x7F;
  return static_cast<char>(__builtin_popcount(v) % 2 == 0 ? v : v | 0x80);
}

// Waits (a little, in real time) until fd has input: what one side of a
// pseudo-terminal writes reaches the other side shortly after.
void settle(int fd) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, 200);
}

// The master side: a 7E1 modem.  What it reads has its parity checked and
// stripped; what it sends carries even parity.
class PtyModem {
 public:
  PtyModem(Clock& clock, Dialer dialer) : modem(clock, std::move(dialer)) {
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    path = name;
    std::string why;
    modem.open(SerialParams{}, why);
  }
  ~PtyModem() {
    if (master >= 0) ::close(master);
  }
  // Carries what the port sent to the modem and the modem's answer back:
  // the bytes written to the port side.
  std::size_t pump() {
    std::string from_port;
    char buf[512];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(buf[i]);
        if (!even_parity(b)) ++bad_parity;
        from_port += static_cast<char>(b & 0x7F);
      }
    }
    owed_to_modem -= std::min(owed_to_modem, from_port.size());
    std::string to_port;
    modem.exchange(from_port, to_port, 1024);
    for (char& c : to_port) c = with_even_parity(c);
    if (!to_port.empty()) {
      [[maybe_unused]] const ssize_t n = ::write(master, to_port.data(), to_port.size());
    }
    return to_port.size();
  }
  int master = -1;
  std::string path;
  HayesModem modem;
  long bad_parity = 0;
  std::size_t owed_to_modem = 0;  // written by the port, not yet read here
};

// The port's device: the real tty device on the slave side, with the
// modem side moved on whenever the port looks at its line.
class PumpedTty final : public SerialDevice {
 public:
  PumpedTty(PtyModem& side) : side_(side), tty_(side.path) {}
  bool open(const SerialParams& p, std::string& why) override { return tty_.open(p, why); }
  void close() override { tty_.close(); }
  void exchange(std::string& out, std::string& in, std::size_t room) override {
    if (side_.owed_to_modem > 0) settle(side_.master);
    owed_ += side_.pump();
    if (owed_ > 0 && room > 0) settle(tty_.wait_fd());
    const std::size_t before = out.size();
    tty_.exchange(out, in, room);
    owed_ -= std::min(owed_, in.size());
    side_.owed_to_modem += before - out.size();
  }
  void set_dtr(bool on) override { tty_.set_dtr(on); }
  LineFraming framing() const override { return tty_.framing(); }
  int carrier() const override { return tty_.carrier(); }
  long parity_errors() const { return tty_.parity_errors(); }

 private:
  PtyModem& side_;
  TtyDevice tty_;
  std::size_t owed_ = 0;  // sent to the port side, not yet read there
};

class PtyLineTest : public OnlineTest {
 protected:
  PtyLineTest()
      : side(clock, [this](const std::string& number, std::string& why) -> std::unique_ptr<FarEnd> {
          if (number != "B") {
            why = "no answer";
            return nullptr;
          }
          auto service = std::make_shared<sim::SimService>(sim::Network::packet_b, opt);
          calls.push_back(service);
          return std::make_unique<SharedFar>(service);
        }) {
    write("price.cur", std::string(260 * 4, ' '));
  }

  // The port on the pseudo-terminal and Dow Jones through packet network B.
  PumpedTty& attach() {
    auto dev = std::make_unique<PumpedTty>(side);
    PumpedTty& d = *dev;
    s->pc.serial.attach(0, std::move(dev));
    configure(0, "B", 1);
    s->prices.trading_date = "03/19/90";
    return d;
  }

  sim::Options opt;
  PtyModem side;
};

TEST_F(PtyLineTest, APseudoTerminalCarriesEvenParityInSoftware) {
  ASSERT_GE(side.master, 0);
  PumpedTty& d = attach();
  ASSERT_EQ(s->pc.serial.open(0, 3, 1024, 255, 2400, 2, 1, 7, 1, 1), 0);
  EXPECT_EQ(s->pc.serial.framing(0), LineFraming::software_parity);
  EXPECT_EQ(s->pc.serial.carrier(0), -1);  // no carrier line to ask
  // The parity bits on the wire: 'T' and CR have an odd count of ones.
  s->pc.serial.close(0);
  TtyDevice raw(side.path);
  std::string why;
  ASSERT_TRUE(raw.open(SerialParams{}, why)) << why;
  std::string out = "ATZ\r", in;
  raw.exchange(out, in, 0);
  settle(side.master);
  unsigned char got[8] = {};
  ASSERT_EQ(::read(side.master, got, sizeof got), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), "A\xD4Z\x8D");
  // Received: the eighth bit stripped; one of wrong parity is counted.
  ASSERT_EQ(::write(side.master, "\xCFK\x8D\nO", 5), 5);
  settle(raw.wait_fd());
  raw.exchange(out, in, 16);
  EXPECT_EQ(in, "OK\r\nO");
  EXPECT_EQ(raw.parity_errors(), 1);
  (void)d;
}

// Ten automatic updates in a row on one pseudo-terminal, first in one run
// of the program, then each after a restart: every one connects, stores
// its own price and hangs up.
TEST_F(PtyLineTest, TenUpdatesInARowWithAndWithoutARestart) {
  ASSERT_GE(side.master, 0);
  for (const bool restart : {false, true}) {
    for (int n = 0; n < 10; ++n) {
      SCOPED_TRACE((restart ? "restarted, session " : "session ") + std::to_string(n + 1));
      if (restart) {
        stop();
        start();
      }
      PumpedTty& d = attach();
      const double last = 40 + n + (restart ? 0.5 : 0);
      opt.quotes = {sim::SimQuote{"BRAMGW", "S ", last, last + 1, last - 1, 1000}};
      const std::vector<QuoteRequest> list = {make_quote_request("BRAMGW", "S ", 1)};
      open_session_windows(*s, 0);
      const int r = quote_session(*s, QuoteDestination::price_file, 0, list);
      ASSERT_EQ(r, 0) << s->online.failure;
      close_session_windows(*s);
      EXPECT_DOUBLE_EQ(field_f64(*read_price(*s, 1), price_layout::last), last);
      EXPECT_FALSE(side.modem.connected());
      EXPECT_EQ(side.bad_parity, 0);
      EXPECT_EQ(d.parity_errors(), 0);
    }
  }
  EXPECT_EQ(calls.size(), 20u);
}

// A path that is no serial line: the session does not dial and says why,
// on the screen and in DOWNLOAD.MSG.
TEST_F(PtyLineTest, APortThatCannotBeOpenedSaysWhy) {
  s->pc.serial.attach(0, std::make_unique<TtyDevice>(dir + "/DEVICES.DAT"));
  write("DEVICES.DAT", "C = " + dir + "\n");
  configure(0, "B", 1);
  front.press(13);
  open_session_windows(*s, 0);
  EXPECT_EQ(quote_session(*s, QuoteDestination::price_file, 0, {}), -1);
  const std::string why = s->online.failure;
  EXPECT_NE(why.find("not a serial line"), std::string::npos) << why;
  EXPECT_NE(read("DOWNLOAD.MSG").find(why), std::string::npos);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace orx::test
