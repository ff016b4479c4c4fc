// orx-simservice: the simulated on-line service on TCP.
//
//   orx-simservice [--host 127.0.0.1] [--port 7300] [--password SECRET]
//                  [--wrong-password] [--drop-after N] [--silent] [--garbage]
//                  [--flood] [--format N] [--calls N] [--idle-exit S]
//                  [--quotes FILE] [--unknown] [--news TEXT] [--date YYMMDD]
//                  [--history FILE] [--break-after-days N]
//   orx-simservice --http-port N [--http-mode quotes|garbage|status|empty|silent]
//                  [--http-status N] [--http-date YYYY-MM-DD] [--quotes FILE]
//                  [--idle-exit S]
//
// The hosts answer quotes from FILE (see read_quote_file), or for the demo
// data set's securities without it; --unknown makes every symbol unknown,
// --news adds a Dow Jones news notice after the first quote.  The history
// downloads deliver the days of FILE (see read_history_file), or 300
// business days up to --date made from the quotes; --break-after-days N
// hangs up after N days have been sent.
//
// Listens on port (packet network A), port + 1 (packet network B) and
// port + 2 (the CompuServe network).  It stops after --calls calls have
// ended, or after --idle-exit seconds without a call (default 3600).
//
// With --http-port it is the quote source on the internet instead (see
// sim_http.h), on that port of the host (0: one the system chooses); it
// prints "http PORT" on its first line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tools/simservice/sim_http.h"
#include "tools/simservice/sim_service.h"

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 7300;
  int calls = -1;
  long idle_exit_s = 3600;
  orx::sim::Options opt;
  int http_port = -1;
  orx::sim::HttpOptions http;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--host" && has_value) host = argv[++i];
    else if (a == "--port" && has_value) port = std::atoi(argv[++i]);
    else if (a == "--password" && has_value) opt.password = argv[++i];
    else if (a == "--user-id" && has_value) opt.user_id = argv[++i];
    else if (a == "--wrong-password") opt.wrong_password = true;
    else if (a == "--drop-after" && has_value) opt.drop_after = std::atoi(argv[++i]);
    else if (a == "--silent") opt.silent = true;
    else if (a == "--garbage") opt.garbage = true;
    else if (a == "--flood") opt.flood = true;
    else if (a == "--format" && has_value) opt.format_answers = std::atoi(argv[++i]);
    else if (a == "--quotes" && has_value) {
      std::string why;
      if (!orx::sim::read_quote_file(argv[++i], opt.quotes, &why)) {
        std::fprintf(stderr, "orx-simservice: %s\n", why.c_str());
        return 2;
      }
    }
    else if (a == "--history" && has_value) {
      std::string why;
      if (!orx::sim::read_history_file(argv[++i], opt.history, &why)) {
        std::fprintf(stderr, "orx-simservice: %s\n", why.c_str());
        return 2;
      }
    }
    else if (a == "--break-after-days" && has_value) opt.break_after_days = std::atoi(argv[++i]);
    else if (a == "--unknown") opt.unknown_symbols = true;
    else if (a == "--news" && has_value) opt.news = argv[++i];
    else if (a == "--date" && has_value) opt.date = argv[++i];
    else if (a == "--http-port" && has_value) http_port = std::atoi(argv[++i]);
    else if (a == "--http-status" && has_value) http.status = std::atoi(argv[++i]);
    else if (a == "--http-date" && has_value) http.date = argv[++i];
    else if (a == "--http-mode" && has_value) {
      const std::string m = argv[++i];
      if (m == "quotes") http.mode = orx::sim::HttpMode::quotes;
      else if (m == "garbage") http.mode = orx::sim::HttpMode::garbage;
      else if (m == "status") http.mode = orx::sim::HttpMode::status;
      else if (m == "empty") http.mode = orx::sim::HttpMode::empty;
      else if (m == "silent") http.mode = orx::sim::HttpMode::silent;
      else {
        std::fprintf(stderr, "orx-simservice: unknown --http-mode %s\n", m.c_str());
        return 2;
      }
    }
    else if (a == "--calls" && has_value) calls = std::atoi(argv[++i]);
    else if (a == "--idle-exit" && has_value) idle_exit_s = std::atol(argv[++i]);
    else {
      std::fprintf(stderr, "orx-simservice: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (http_port >= 0) {
    http.quotes = opt.quotes;
    orx::sim::SimHttpServer server(host, http_port, http);
    if (!server.ok()) {
      std::fprintf(stderr, "orx-simservice: %s\n", server.error().c_str());
      return 1;
    }
    std::printf("http %d\n", server.port());
    std::fflush(stdout);
    for (;;) {
      server.serve(200);
      const double idle = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() -
                          server.last_activity_s();
      if (idle_exit_s > 0 && idle > static_cast<double>(idle_exit_s)) return 0;
    }
  }
  orx::sim::SimServer server(host, port, opt);
  if (!server.ok()) {
    std::fprintf(stderr, "orx-simservice: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("orx-simservice on %s: packet network A %d, packet network B %d, CompuServe network %d\n",
              host.c_str(), server.port(orx::sim::Network::packet_a),
              server.port(orx::sim::Network::packet_b), server.port(orx::sim::Network::own));
  std::fflush(stdout);
  std::time_t last_activity = std::time(nullptr);
  while (calls < 0 || server.calls_ended() < calls) {
    server.serve(200);
    if (server.calls_open() > 0) last_activity = std::time(nullptr);
    if (idle_exit_s > 0 && std::time(nullptr) - last_activity > idle_exit_s) break;
  }
  return 0;
}
