// HTTP(S) GET through libcurl's multi interface, polled between rounds.
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace orx {
namespace {

std::string lower(std::string_view t) {
  std::string out(t);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The part after "scheme://", or npos when the text has none of `schemes`.
std::size_t after_scheme(std::string_view text, std::initializer_list<std::string_view> schemes) {
  const std::size_t sep = text.find("://");
  if (sep == std::string_view::npos) return std::string_view::npos;
  const std::string scheme = lower(text.substr(0, sep));
  for (std::string_view s : schemes)
    if (scheme == s) return sep + 3;
  return std::string_view::npos;
}

bool has_control_or_blank(std::string_view t) {
  return std::any_of(t.begin(), t.end(), [](unsigned char c) { return c <= ' ' || c == 127; });
}

// A host (name, IPv4 or [IPv6]) and an optional port: no user, path or query.
bool is_host_port(std::string_view t) {
  if (t.empty() || t.find_first_of("@/?#\\") != std::string_view::npos) return false;
  return !has_control_or_blank(t);
}

}  // namespace

bool is_web_url(std::string_view url) {
  if (has_control_or_blank(url)) return false;
  const std::size_t host = after_scheme(url, {"http", "https"});
  if (host == std::string_view::npos || host >= url.size()) return false;
  const std::size_t end = url.find_first_of("/?#", host);
  const std::string_view authority = url.substr(host, end == std::string_view::npos ? url.npos : end - host);
  return !authority.empty() && authority.find('@') == std::string_view::npos;
}

bool is_proxy_address(std::string_view proxy) {
  if (proxy.empty()) return true;
  std::size_t host = 0;
  if (proxy.find("://") != std::string_view::npos) {
    host = after_scheme(proxy, {"http", "https", "socks4", "socks5", "socks5h"});
    if (host == std::string_view::npos) return false;
  }
  std::string_view rest = proxy.substr(host);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return is_host_port(rest);
}

namespace {

class CurlTransport final : public HttpTransport {
 public:
  HttpResult get(const HttpRequest& rq, const HttpPoll& keep_going) override;
};

// Lives on the stack of CurlTransport::get and points into its result, so both must outlast the
// transfer.
struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflow = false;
};

// libcurl calls this for each piece of the body as it arrives; returning fewer bytes than it was
// given aborts the transfer. The limit itself is allowed: with limit 10 and 8 bytes held, a piece
// of 2 fits, while one of 3 sets overflow and none of it is kept.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink.body->size() + n > sink.limit) {
    sink.overflow = true;
    return 0;  // ends the transfer with a write error
  }
  sink.body->append(data, n);
  return n;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpOutcome outcome_of(CURLcode c) {
  switch (c) {
    case CURLE_OK: return HttpOutcome::answered;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return HttpOutcome::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT: return HttpOutcome::timed_out;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpOutcome::bad_request;
    default: return HttpOutcome::failed;
  }
}

HttpResult CurlTransport::get(const HttpRequest& rq, const HttpPoll& keep_going) {
  init_curl_once();
  HttpResult result;
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    result.error = "the internet library cannot start";
    return result;
  }
  // libcurl writes into this buffer during the transfer, so it must live as long as the handle
  // uses it. Zeroed, it shows afterwards whether any text was written.
  char error[CURL_ERROR_SIZE] = {0};
  Sink sink{&result.body, rq.max_body_bytes};
  curl_easy_setopt(easy, CURLOPT_URL, rq.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // A zero would not mean an immediate time-out: libcurl reads it as its own default here and as
  // no limit for CURLOPT_TIMEOUT. Both are raised to at least one second.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, rq.connect_timeout_s)));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, rq.total_timeout_s)));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ormelux");
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, take_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // Only the proxy the request names ("" also keeps the environment's out).
  curl_easy_setopt(easy, CURLOPT_PROXY, rq.proxy.c_str());
  if (!rq.proxy.empty() && !rq.proxy_user.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, rq.proxy_user.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, rq.proxy_password.c_str());
  }
  curl_multi_add_handle(multi, easy);
  bool cancelled = false;
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running == 0) break;
    if (curl_multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK) break;
    if (keep_going && !keep_going()) {
      cancelled = true;
      break;
    }
  }
  // Stays in place when the loop broke off before a DONE message came, so outcome_of then gives
  // failed.
  CURLcode code = CURLE_FAILED_INIT;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
  curl_off_t connect_us = 0;
  curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connect_us);
  result.connected = connect_us > 0;
  // Cancelled and overflow are tested before the code: a cancelled transfer has no final code, and
  // an overflow reaches libcurl as a write error, which outcome_of would turn into failed.
  if (cancelled) {
    result.outcome = HttpOutcome::cancelled;
  } else if (sink.overflow) {
    result.outcome = HttpOutcome::too_long;
  } else {
    result.outcome = outcome_of(code);
    // An error status such as 404 still counts as answered, since CURLOPT_FAILONERROR is not set.
    if (code == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
      result.error = error[0] != 0 ? std::string(error) : std::string(curl_easy_strerror(code));
    }
  }
  // The easy handle leaves the multi handle before either is cleaned up, the order libcurl asks
  // for.
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  return result;
}

}  // namespace

std::unique_ptr<HttpTransport> make_curl_transport() { return std::make_unique<CurlTransport>(); }

Http::Http() : transport_(make_curl_transport()) {}
Http::~Http() = default;

HttpResult Http::get(const HttpRequest& request, const HttpPoll& keep_going) {
  if (!is_web_url(request.url) || !is_proxy_address(request.proxy)) {
    HttpResult r;
    r.outcome = HttpOutcome::bad_request;
    r.error = !is_web_url(request.url) ? "the address is not an http:// or https:// URL"
                                       : "the proxy is not host:port";
    return r;
  }
  return transport_->get(request, keep_going);
}

void Http::attach(std::unique_ptr<HttpTransport> transport) {
  // A null is ignored, so transport_ is never null when get uses it.
  if (transport) transport_ = std::move(transport);
}

}  // namespace orx
