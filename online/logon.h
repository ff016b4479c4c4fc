// Service log-on: the packet-network log-in tables, the service scripts,
// their two interpreters and the log-on routine of each service.
//
// The dialogues are data.  A NetworkStep waits for a prompt and answers
// it; a service script is a run of ScriptUnits: an operation unit (0 send,
// 1 await, 2 show) followed by its operands.  Every table ends with a -1
// unit that the unit count of its run never reaches.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "system/system.h"

namespace orx {

struct NetworkStep {
  std::string_view expect;  // the prompt; empty: any output at all
  int terminator_kind = 0;  // 0: a line ends at CR LF; 1: at the expect text itself
  std::string_view send;    // sent as it is when the prompt has come
  int seconds = 0;
};

// One unit of a service script: a small number or a text.
struct ScriptUnit {
  int number = 0;
  const char* text = nullptr;
  constexpr ScriptUnit(int n) : number(n) {}  // NOLINT: units are written as numbers and texts
  constexpr ScriptUnit(const char* t) : text(t) {}  // NOLINT
};

// Where each host is on each network (the log-in name on packet network
// B, the connect command on packet network A, the host name on the
// CompuServe network).
struct HostAddresses {
  std::string_view dow_jones_b = "DOWJONES\r";
  std::string_view dow_jones_a = "C 60942\r";
  std::string_view compuserve_b = "CPS\r";
  std::string_view compuserve_a = "C 61410\r";
  std::string_view compuserve_own = "CIS\r";
  std::string_view warner_a = "C 21231\r";
};
inline constexpr HostAddresses host_addresses{};

// The network log-in tables.
extern const std::array<NetworkStep, 2> dow_jones_packet_b;
extern const std::array<NetworkStep, 2> dow_jones_packet_a;
extern const std::array<NetworkStep, 2> compuserve_packet_b;
extern const std::array<NetworkStep, 2> compuserve_packet_a;
extern const std::array<NetworkStep, 1> compuserve_own_network;
extern const std::array<NetworkStep, 2> warner_packet_a;
// Warner's item selection, its first step given first_seconds (30 before
// quotes, 60 before history downloads).
std::array<NetworkStep, 9> warner_item_selection(int first_seconds);

// The service scripts (units run: 15, 22, 26).
extern const std::array<ScriptUnit, 16> dow_jones_quote_entry;
extern const std::array<ScriptUnit, 23> compuserve_quote_entry;
extern const std::array<ScriptUnit, 27> warner_quote_collection;

int run_network_login(System& s, int port, std::span<const NetworkStep> steps, bool wake_up);
int run_service_script(System& s, int port, std::span<const ScriptUnit> units, int unit_count);

int logon_dow_jones(System& s, int port, std::string_view password);
int logon_compuserve(System& s, int port, std::string_view password, std::string_view user_id);
int logon_warner(System& s, int port, std::string_view password);

// The quote-entry steps after a log-on: 0, or -1 when the session is to end.
int enter_quote_mode_dow_jones(System& s, int port);
int enter_quote_mode_compuserve(System& s, int port);
int enter_quote_mode_warner(System& s, int port);

}  // namespace orx

namespace orx {

// The log-on and quote entry of a service (0 Dow Jones, 1 CompuServe,
// 2 Warner) on a connected line, with its ServiceSettings: 0 when the
// host is ready for quotes, -1 otherwise.
int logon_service(System& s, int service, int port);

// A whole scripted session up to quote mode, as the quote requests run
// it: session windows, dial, log-on, quote entry, end of session.  The
// result of end_session (0 completed, -2 connected but not completed, -1
// never connected).
int run_logon_session(System& s, int service);

}  // namespace orx
