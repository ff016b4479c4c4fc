// The on-line tests' fixture: a System with the screen strings, and a far
// end on COM1 through an in-process line.
//
// ScriptedFar sends its items when the virtual clock reaches their tick
// and keeps what it received.  OnlineTest::modem_to_sim() puts the
// built-in modem on COM1 with a dialler that answers every number with a
// fresh simulated service: "A" and "B" the packet networks, "OWN" the
// CompuServe network, "MANUAL" (the line dialled by hand) packet network A.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/modem.h"
#include "ui/texts.h"
#include "platform/serial_modem.h"
#include "support/system_fixture.h"
#include "tools/simservice/sim_service.h"

namespace orx::test {

class ScriptedFar final : public FarEnd {
 public:
  // Bytes to send `after_ticks` after the previous item (or now).
  ScriptedFar& then(std::uint32_t after_ticks, std::string bytes) {
    items_.emplace_back(after_ticks, std::move(bytes));
    return *this;
  }
  void receive(std::string_view bytes) override { received += bytes; }
  std::string transmit(std::uint32_t now, std::size_t room) override {
    std::string out;
    while (!items_.empty()) {
      if (!started_) {
        started_ = true;
        due_ = now + items_.front().first;
      }
      if (now < due_) break;
      std::string& bytes = items_.front().second;
      const std::size_t n = std::min(room - out.size(), bytes.size());
      out += bytes.substr(0, n);
      bytes.erase(0, n);
      if (!bytes.empty()) break;
      items_.pop_front();
      started_ = false;
    }
    return out;
  }
  bool closed() const override { return false; }
  std::string received;

 private:
  std::deque<std::pair<std::uint32_t, std::string>> items_;
  bool started_ = false;
  std::uint32_t due_ = 0;
};

// A far end kept alive by the test after the modem lets go of it.
class SharedFar final : public FarEnd {
 public:
  explicit SharedFar(std::shared_ptr<FarEnd> far) : far_(std::move(far)) {}
  void receive(std::string_view bytes) override { far_->receive(bytes); }
  std::string transmit(std::uint32_t now, std::size_t room) override { return far_->transmit(now, room); }
  bool closed() const override { return far_->closed(); }

 private:
  std::shared_ptr<FarEnd> far_;
};

inline SystemSetup online_setup() {
  SystemSetup u;
  u.shipped = {"screen.inf"};
  u.steps = step::recover | step::display | step::strings;
  return u;
}

class OnlineTest : public SystemTest {
 protected:
  OnlineTest() : SystemTest(online_setup()) {}

  // A line straight to `far` on COM1, opened.
  void direct_line(FarEnd& far) {
    s->pc.serial.attach(0, std::make_unique<DirectLine>(far, clock));
    ASSERT_EQ(s->pc.serial.open(0, 3, 1024, 255, 2400, 2, 1, 7, 1, 1), 0);
  }

  // The built-in modem on COM1, every call a fresh simulated service.
  HayesModem& modem_to_sim(sim::Options opt = {}) {
    std::unique_ptr<HayesModem> modem = sim_modem(std::move(opt));
    HayesModem& m = *modem;
    s->pc.serial.attach(0, std::move(modem));
    return m;
  }

  // The same modem, but one that ignores the hang-up.
  class StuckModem;
  StuckModem& stuck_modem_to_sim(sim::Options opt = {});

  std::unique_ptr<HayesModem> sim_modem(sim::Options opt) {
    return std::make_unique<HayesModem>(
        clock, [this, opt](const std::string& number, std::string& why) -> std::unique_ptr<FarEnd> {
          sim::Network net;
          if (number == "A" || number == "MANUAL") net = sim::Network::packet_a;
          else if (number == "B") net = sim::Network::packet_b;
          else if (number == "OWN") net = sim::Network::own;
          else {
            why = "no answer";
            return nullptr;
          }
          auto service = std::make_shared<sim::SimService>(net, opt);
          calls.push_back(service);
          return std::make_unique<SharedFar>(service);
        });
  }

  // A service's settings for the simulated service.
  void configure(int service, const std::string& number, int network, int dial = 0) {
    ServiceSettings& v = s->online.services[static_cast<std::size_t>(service)];
    v[ServiceSettings::heading] = service_names[service];
    v[ServiceSettings::user_id] = "70000,100";
    v[ServiceSettings::password] = "SECRET";
    v[ServiceSettings::phone_number] = number;
    v[ServiceSettings::dial_method] = std::to_string(dial);
    v[ServiceSettings::network] = std::to_string(network);
    v[ServiceSettings::port] = "0";
    v[ServiceSettings::speed] = "2";
  }

  // The calls the dialler answered, in order.
  std::vector<std::shared_ptr<sim::SimService>> calls;
};

// A modem that ignores the hang-up: once connected it stays in data mode
// ("+++" never reaches it as an escape, ATH0 goes to the far end as data)
// until DTR is dropped.
class OnlineTest::StuckModem final : public SerialDevice {
 public:
  explicit StuckModem(std::unique_ptr<HayesModem> m) : modem(std::move(m)) {}
  bool open(const SerialParams& p, std::string& why) override { return modem->open(p, why); }
  void close() override { modem->close(); }
  void exchange(std::string& out, std::string& in, std::size_t room) override {
    if (modem->in_data_mode()) std::erase(out, '+');
    modem->exchange(out, in, room);
  }
  void set_dtr(bool on) override {
    dtr_dropped = dtr_dropped || !on;
    modem->set_dtr(on);
  }
  int carrier() const override { return modem->carrier(); }
  std::unique_ptr<HayesModem> modem;
  bool dtr_dropped = false;
};

inline OnlineTest::StuckModem& OnlineTest::stuck_modem_to_sim(sim::Options opt) {
  auto dev = std::make_unique<StuckModem>(sim_modem(std::move(opt)));
  StuckModem& d = *dev;
  s->pc.serial.attach(0, std::move(dev));
  return d;
}

}  // namespace orx::test
