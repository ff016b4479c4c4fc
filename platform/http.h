// HTTP(S) requests: one GET of one URL, for the on-line subsystem's quote
// source on the internet.
//
// Http is the PC's way onto the internet as SerialPorts is its way onto a
// telephone line.  A request names its URL (http:// or https:// only, also
// on a redirect), a connect and a total time-out in seconds, an optional
// proxy with its user and password, and a limit on the answer's size.
// While it runs, the caller's poll is called several times a second; a
// false from it ends the request at once.  The transport is libcurl (its
// multi interface, so that the poll runs between rounds of at most
// 50 ms); tests attach a transport of their own.
//
// No proxy is used unless the request names one: the environment's proxy
// variables are not looked at.  The proxy's password is handed to the
// transport on its own, never inside a URL, so no error text holds it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orx {

struct HttpRequest {
  std::string url;
  std::string proxy;  // "" none; [http|https|socks4|socks5|socks5h://]host[:port]
  std::string proxy_user;
  std::string proxy_password;
  int connect_timeout_s = 10;
  int total_timeout_s = 30;
  std::size_t max_body_bytes = 1u << 20;
};

enum class HttpOutcome {
  answered,        // a status line came (status holds it, body the answer)
  bad_request,     // the URL or the proxy is not one this layer accepts
  cannot_connect,  // the host or the proxy cannot be found or reached
  timed_out,       // the connect or the total time-out ran out
  cancelled,       // the poll said stop
  too_long,        // the answer grew past max_body_bytes
  failed,          // anything else (error says what)
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::failed;
  long status = 0;
  std::string body;
  std::string error;  // the transport's own words, when it failed
  bool connected = false;  // the connection was made (a time-out after it is the total one)
};

// Called between rounds of a request; false ends it (outcome cancelled).
using HttpPoll = std::function<bool()>;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Pre: the URL and the proxy have been checked (Http::get does).
  virtual HttpResult get(const HttpRequest& request, const HttpPoll& keep_going) = 0;
};

// The scheme of a URL is http or https (case-blind) and a host follows.
bool is_web_url(std::string_view url);
// A proxy this layer hands on: empty, or host[:port] with an optional
// scheme of http, https, socks4, socks5 or socks5h, and no user or
// password inside it.
bool is_proxy_address(std::string_view proxy);

class Http {
 public:
  Http();
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;
  // Refuses (bad_request) a URL or a proxy that fails the checks above.
  HttpResult get(const HttpRequest& request, const HttpPoll& keep_going);
  // Tests: every later request goes to this transport.
  void attach(std::unique_ptr<HttpTransport> transport);

 private:
  std::unique_ptr<HttpTransport> transport_;
};

// The libcurl transport.
std::unique_ptr<HttpTransport> make_curl_transport();

}  // namespace orx
