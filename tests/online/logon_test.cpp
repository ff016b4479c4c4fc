// Each service through each network against the simulated service, over
// the built-in modem on an in-process line and the virtual clock; then the
// faults; then once over TCP in real time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "line_fixture.h"
#include "online/logon.h"
#include "platform/headless.h"

namespace orx::test {
namespace {

using sim::Host;

// The setting and the number are separate because they need not agree: service 2 with setting 1
// still dials "A".
struct Route {
  int service;
  int network;         // the setting
  const char* number;  // the network it reaches
  Host host;
};
// Grouped by service: 0 to 2, 3 to 5, then 6 and 7. GarbageFloodAndSilenceEndThroughHangUp picks
// entries by index, so a route put in the middle changes what that test covers.
const Route routes[] = {
    {0, 0, "A", Host::dow_jones},  {0, 1, "B", Host::dow_jones},  {0, 2, "A", Host::dow_jones},
    {1, 0, "A", Host::compuserve}, {1, 1, "B", Host::compuserve}, {1, 2, "OWN", Host::compuserve},
    {2, 0, "A", Host::warner},     {2, 1, "A", Host::warner},
};

class LogonTest : public OnlineTest {
 protected:
  // The whole end state of a hang-up: no call, port closed, and ATH0 in the last command the modem
  // took. The empty check has to come before back(). The modem belongs to the serial ports, so ask
  // this before another is attached.
  bool ends_on_hook(const HayesModem& m) {
    return !m.connected() && !s->pc.serial.is_open(0) && !m.commands().empty() &&
           m.commands().back().find("ATH0") != std::string::npos;
  }

  // What the screen showed through a failed dial, frame by frame, on the
  // built-in modem with nothing answering the number (or on a port that
  // cannot be opened); Esc answers a key wait.
  std::string seen_through_failed_dial(bool usable_port, int dial) {
    struct Unusable final : SerialDevice {
      bool open(const SerialParams&, std::string& why) override { return why = "busy", false; }
      void close() override {}
      void exchange(std::string&, std::string&, std::size_t) override {}
      void set_dtr(bool) override {}
    };
    if (usable_port) modem_to_sim();
    else s->pc.serial.attach(0, std::make_unique<Unusable>());
    configure(0, "5551234", 0, dial);
    auto seen = std::make_shared<std::string>();
    auto look = [this, seen](int polls) {
      for (int i = 0; i < polls; ++i)
        front.pause_ticks(2).check([seen](const VideoMemory& v) { *seen += screen_text(v) + "\n"; });
    };
    look(400);
    front.press(27);
    look(100);
    EXPECT_EQ(run_logon_session(*s, 0), -1);
    return *seen;
  }
};

// A new modem is attached for each route and the list of calls is cleared, so commands()[0] and
// calls[0] belong to the present route and not to the one before.
TEST_F(LogonTest, EachServiceThroughEachNetwork) {
  for (const Route& r : routes) {
    SCOPED_TRACE(std::string(service_names[r.service]) + " network " + std::to_string(r.network));
    calls.clear();
    HayesModem& m = modem_to_sim();
    configure(r.service, r.number, r.network);
    EXPECT_EQ(run_logon_session(*s, r.service), 0);
    // Asserted, not expected, because the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->host(), r.host);
    EXPECT_TRUE(calls[0]->logged_on());
    EXPECT_TRUE(calls[0]->in_quote_mode());
    EXPECT_EQ(calls[0]->password_attempts(), 1);
    ASSERT_GE(m.commands().size(), 3u);
    EXPECT_EQ(m.commands()[0], "ATZ");
    EXPECT_EQ(m.commands()[1], "ATH1");
    EXPECT_EQ(m.commands()[2], std::string("ATDT") + r.number);
    EXPECT_TRUE(ends_on_hook(m));
    EXPECT_EQ(s->online.monitor_window, -1);
  }
}

// The last argument of configure() is the dial method: 0 dials with ATDT, 1 with ATDP. The number
// follows unchanged.
TEST_F(LogonTest, PulseDiallingUsesAtdp) {
  HayesModem& m = modem_to_sim();
  configure(0, "B", 1, 1);
  EXPECT_EQ(run_logon_session(*s, 0), 0);
  EXPECT_EQ(m.commands()[2], "ATDPB");
}

// A refused logon ends in -2, not -1: the call was made but the dialogue did not complete. The
// host counts two password attempts, the first and one repeat.
TEST_F(LogonTest, RefusedPasswordIsSentTwiceThenGivesUp) {
  sim::Options opt;
  opt.wrong_password = true;
  for (const int service : {0, 1, 2}) {
    SCOPED_TRACE(service_names[service]);
    calls.clear();
    HayesModem& m = modem_to_sim(opt);
    configure(service, "A", 0);
    // The count runs on through all three services, so the two beeps are measured as a difference.
    const int beeps = pc->beeps();
    EXPECT_EQ(run_logon_session(*s, service), -2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->password_attempts(), 2);
    EXPECT_EQ(pc->beeps() - beeps, 2);
    EXPECT_TRUE(ends_on_hook(m));
  }
}

// With one format answer the second //CQE gets through and the session succeeds; with two, the
// second is refused as well and the result is -2. Both cases send //CQE exactly twice, which shows
// there is no third try.
TEST_F(LogonTest, DowJonesFormatAnswerIsRetriedOnce) {
  struct Case {
    int format_answers;
    int result;
  };
  for (const Case c : {Case{1, 0}, Case{2, -2}}) {
    SCOPED_TRACE(c.format_answers);
    calls.clear();
    sim::Options opt;
    opt.format_answers = c.format_answers;
    modem_to_sim(opt);
    configure(0, "A", 0);
    EXPECT_EQ(run_logon_session(*s, 0), c.result);
    ASSERT_EQ(calls.size(), 1u);
    int cqe = 0;
    for (const std::string& l : calls[0]->lines()) cqe += l == "//CQE" ? 1 : 0;
    EXPECT_EQ(cqe, 2);
  }
}

// Dial method 2 leaves the dialling to the user. The number set here is one the fixture's dialler
// would not answer; the call is made through ATO, which reaches it as "MANUAL". Enter comes after
// 300 ticks, about 16 virtual seconds.
TEST_F(LogonTest, ManualDiallingSendsNoDialCommandAndAtoAfterTheKey) {
  HayesModem& m = modem_to_sim();
  configure(0, "(555) 123-4567", 0, 2);
  front.pause_ticks(300).press(13);
  EXPECT_EQ(run_logon_session(*s, 0), 0);
  bool dialled = false, ato = false;
  for (const std::string& c : m.commands()) {
    // rfind from position 0 is a test for the prefix, so ATDT and ATDP both count as dialling.
    dialled = dialled || c.rfind("ATD", 0) == 0;
    ato = ato || c == "ATO";
  }
  EXPECT_FALSE(dialled);
  EXPECT_TRUE(ato);
  EXPECT_EQ(pc->beeps(), 1);
}

// Giving up before ATO returns -1, and the empty list of calls shows that the dialler made no
// service.
TEST_F(LogonTest, EscAtTheManualDialPromptNeverConnects) {
  HayesModem& m = modem_to_sim();
  configure(0, "5551234", 0, 2);
  front.pause_ticks(300).press(27);
  EXPECT_EQ(run_logon_session(*s, 0), -1);
  for (const std::string& c : m.commands()) EXPECT_NE(c, "ATO");
  EXPECT_TRUE(calls.empty());
}

// The dialler knows no such number and returns null, so there is no connection and the result is
// -1. The modem is still put back on hook.
TEST_F(LogonTest, NothingAnswersTheNumber) {
  HayesModem& m = modem_to_sim();
  configure(1, "5551234", 0);
  EXPECT_EQ(run_logon_session(*s, 1), -1);
  EXPECT_TRUE(ends_on_hook(m));
}

// The texts in this order somewhere in what was seen.
void expect_in_order(const std::string& seen, std::initializer_list<const char*> texts) {
  std::size_t at = 0;
  for (const char* text : texts) {
    const std::size_t found = seen.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(LogonTest, APortThatCannotBeOpenedSaysSo) {
  expect_in_order(seen_through_failed_dial(false, 0),
                  {"The serial port could not be opened.", "PRESS A KEY TO CONTINUE"});
}

TEST_F(LogonTest, ANumberNothingAnswersShowsEachStepAndWhyItFailed) {
  expect_in_order(seen_through_failed_dial(true, 0),
                  {"Initializing the modem...", "Dialing DOW JONES...",
                   "The connection could not be made."});
}

TEST_F(LogonTest, DiallingByHandShowsTheNumberToDial) {
  expect_in_order(seen_through_failed_dial(true, 2),
                  {"Dial 5551234 now, then press a key.", "The connection could not be made."});
}

// The far end hangs up at every step of every dialogue: each run ends
// through the hang-up, connected but not completed, until the drop comes
// after the dialogue is done.
TEST_F(LogonTest, FarEndClosingAtEveryStep) {
  for (const Route& r : routes) {
    SCOPED_TRACE(std::string(service_names[r.service]) + " network " + std::to_string(r.network));
    bool completed = false;
    // The drop moves one step later on each run until a session completes. The bound of 40 only
    // stops the search; the check after the loop fails if no run got that far.
    for (int drop = 0; drop < 40 && !completed; ++drop) {
      SCOPED_TRACE(drop);
      calls.clear();
      sim::Options opt;
      opt.drop_after = drop;
      HayesModem& m = modem_to_sim(opt);
      configure(r.service, r.number, r.network);
      const auto start = clock.elapsed_ticks();
      const int result = run_logon_session(*s, r.service);
      // 7200 ticks, nearly 400 virtual seconds: a session that loses its line has to end within
      // bounds, not wait for ever.
      EXPECT_LT(clock.elapsed_ticks() - start, 18u * 400u);
      EXPECT_FALSE(m.connected());
      EXPECT_FALSE(s->pc.serial.is_open(0));
      completed = result == 0;
      if (!completed) {
        EXPECT_EQ(result, -2);
      }
    }
    EXPECT_TRUE(completed);
  }
}

TEST_F(LogonTest, GarbageFloodAndSilenceEndThroughHangUp) {
  struct Case {
    const char* name;
    sim::Options opt;
  };
  sim::Options garbage, flood, silent;
  garbage.garbage = true;
  flood.flood = true;
  silent.silent = true;
  for (const Case& c : {Case{"garbage", garbage}, Case{"flood", flood}, Case{"silent", silent}}) {
    // Service 0 on "A", service 1 on "B" and on "OWN", and service 2 on "A": all three services
    // and all three networks, without running the full table.
    for (const Route& r : {routes[0], routes[4], routes[5], routes[6]}) {
      SCOPED_TRACE(std::string(c.name) + " " + service_names[r.service]);
      calls.clear();
      HayesModem& m = modem_to_sim(c.opt);
      configure(r.service, r.number, r.network);
      const auto start = clock.elapsed_ticks();
      EXPECT_EQ(run_logon_session(*s, r.service), -2);
      EXPECT_LT(clock.elapsed_ticks() - start, 18u * 400u);
      EXPECT_TRUE(ends_on_hook(m));
      // The faulty host must not defeat the hang-up itself; BabblingModem below is the case where
      // it does.
      EXPECT_FALSE(s->online.hang_up_gave_up);
    }
  }
}

// A modem that talks for ever: the hang-up fails each time; the user is
// asked, and Esc or the bound of tries ends it with the port closed.
class BabblingModem final : public SerialDevice {
 public:
  bool open(const SerialParams&, std::string&) override { return true; }
  void close() override {}
  // Takes all the output at once and answers with up to 8 letters, within the room given. The line
  // is therefore never quiet and never carries a result such as OK, whatever was sent.
  void exchange(std::string& out, std::string& in, std::size_t room) override {
    sent += out;
    out.clear();
    in.append(std::min<std::size_t>(room, 8), 'z');
  }
  void set_dtr(bool on) override { dtr = on; }
  // Counts in the joined output, not per exchange, since a command may arrive in pieces. The
  // carriage return makes it count complete commands.
  int hang_ups() const {
    int n = 0;
    for (std::size_t at = sent.find("ATH0\r"); at != std::string::npos; at = sent.find("ATH0\r", at + 1)) ++n;
    return n;
  }
  bool dtr = true;
  std::string sent;
};

class HangUpTest : public LogonTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// {key, hang-ups tried}: Esc comes once, at the first prompt (a wait of
// the hang-up would take it as its own abort); Enter again and again.
TEST_P(HangUpTest, ThatNeverSucceedsEndsByEscOrTheBound) {
  const auto [key, hang_ups] = GetParam();
  auto dev = std::make_unique<BabblingModem>();
  BabblingModem& m = *dev;
  s->pc.serial.attach(0, std::move(dev));
  ASSERT_EQ(s->pc.serial.open(0, 3, 1024, 255, 2400, 2, 1, 7, 1, 1), 0);
  open_session_windows(*s, 0);
  if (key == 27) {
    // 1500 ticks are about 82 virtual seconds, which puts the key after the first attempt's own
    // waits.
    front.pause_ticks(1500).press(key);
  } else {
    // 200 presses, 20 ticks apart, last some 220 virtual seconds, so there is an Enter for each
    // prompt that comes up.
    for (int i = 0; i < 200; ++i) front.pause_ticks(20).press(key);
  }
  EXPECT_EQ(hang_up_until_done(*s, 0), -1);
  EXPECT_TRUE(s->online.hang_up_gave_up);
  EXPECT_EQ(m.hang_ups(), hang_ups);
  // When the commands fail, DTR is left low as well as the port closed.
  EXPECT_FALSE(m.dtr);
  EXPECT_FALSE(s->pc.serial.is_open(0));
  EXPECT_NE(screen_text(pc->video).find(screen_string(*s, 270)), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(Keys, HangUpTest, ::testing::Values(std::pair{27, 1}, std::pair{13, 3}));

// Once over TCP in real time: the simulated service's server on loopback,
// COM1 the built-in modem, the number host:port.
TEST(LogonTcp, DowJonesThroughTheTcpModem) {
  // Port 0 lets the system choose free ports; the number dialled below is built from the one the
  // server reports.
  sim::SimServer server("127.0.0.1", 0, sim::Options{});
  ASSERT_TRUE(server.ok()) << server.error();
  std::atomic<bool> stop{false};
  // The thread uses server and stop by reference and has to be joined before they go. From here on
  // use EXPECT, not ASSERT: an early return would destroy a joinable thread, which ends the whole
  // program.
  std::thread serving([&] {
    // Bounded: stops when told, or after a minute at most.
    for (int i = 0; i < 600 && !stop; ++i) server.serve(100);
  });
  DataDir dir(false);
  dir.write("DEVICES.DAT", "C = " + dir.path() + "\nCOM1 = modem\n");
  RealClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock, dir.path());
  System s(pc);
  init_display(s);
  open_base_window(s);
  ServiceSettings& v = s.online.services[0];
  v[ServiceSettings::password] = "SECRET";
  v[ServiceSettings::phone_number] = "127.0.0.1:" + std::to_string(server.port(sim::Network::packet_b));
  v[ServiceSettings::dial_method] = "0";
  v[ServiceSettings::network] = "1";
  v[ServiceSettings::port] = "0";
  v[ServiceSettings::speed] = "2";
  EXPECT_EQ(run_logon_session(s, 0), 0);
  EXPECT_FALSE(pc.serial.is_open(0));
  // Set before the join, which would otherwise wait out the minute. The count of calls is read
  // after it, when the serving thread is done.
  stop = true;
  serving.join();
  EXPECT_EQ(server.calls_ended(), 1);
}

}  // namespace
}  // namespace orx::test
