// INTERNET.DAT: the internet quote source's settings, read and written.
#include "online/internet_settings.h"

#include <optional>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "online/internet.h"
#include "online/modem.h"
#include "platform/http.h"
#include "platform/secret.h"

namespace orx {
namespace {

// Keeps the quote source's settings in s.online.internet and moves them to and from seven text
// lines whose meaning is their position. Reading first resets the settings to defaults, then
// checks the lines in turn, so a refused value falls back without stopping the rest. Writing puts
// the same fields out in the same order; a change to one order must be made in both functions.
std::string settings_file(const System& s) { return s.settings.portfolio_dir + "INTERNET.DAT"; }

}  // namespace

// The reasons gathered line by line are stored only while *problem is empty, so the caller passes
// an empty string and gets the first one. The result is -1 however many lines were refused.
int read_internet_settings(System& s, std::string* problem) {
  InternetSettings& v = s.online.internet;
  v = InternetSettings{};
  DataFile f;
  set_file_name(f, s.settings.portfolio_dir, "INTERNET.DAT");
  if (file_exists(s, f, true) != 1) return 0;  // all defaults
  const std::optional<std::vector<std::string>> lines = read_text_lines(s, settings_file(s));
  if (!lines) {
    if (problem != nullptr) *problem = "INTERNET.DAT cannot be read";
    return -1;
  }
  auto line = [&](int i) { return i < static_cast<int>(lines->size()) ? trimmed((*lines)[static_cast<std::size_t>(i)]) : std::string(); };
  int result = 0;
  auto refuse = [&](std::string why) {
    if (problem != nullptr && problem->empty()) *problem = "INTERNET.DAT: " + why;
    result = -1;
  };
  v.url_template = line(0);
  if (!v.url_template.empty() && !url_template_problem(v.url_template).empty()) {
    refuse("line 1: " + url_template_problem(v.url_template));
    v.url_template.clear();
  }
  v.suffixes = line(1);
  if (!suffixes_problem(v.suffixes).empty()) {
    refuse("line 2: " + suffixes_problem(v.suffixes));
    v.suffixes.clear();
  }
  for (int i : {2, 3}) {
    int& slot = i == 2 ? v.connect_timeout_s : v.total_timeout_s;
    if (line(i).empty()) continue;
    if (const std::optional<int> t = timeout_seconds(line(i))) slot = *t;
    else refuse("line " + std::to_string(i + 1) + ": not whole seconds from 1 to 600");
  }
  v.proxy = line(4);
  if (!is_proxy_address(v.proxy)) {
    refuse("line 5: the proxy is not host:port");
    v.proxy.clear();
  }
  v.proxy_user = line(5);
  const std::string password = line(6);
  if (SecretKey::looks_protected(password)) {
    std::optional<SecretKey> key = SecretKey::load(modem_key_dir(s.pc.devices, s.pc.start_dir()));
    const std::optional<std::string> plain = key ? key->unprotect(password) : std::nullopt;
    if (plain) {
      v.proxy_password = *plain;
    } else {
      // The protected text is kept as it stands, so a later write can put it back unchanged
      // instead of losing a password that this key could not open.
      v.kept_password = password;
      refuse("the proxy password cannot be opened with MODEM.KEY");
    }
  } else {
    v.proxy_password = password;
  }
  return result;  // a shorter file: the lines it lacks stay default
}

int write_internet_settings(System& s) {
  const InternetSettings& v = s.online.internet;
  std::string password = v.kept_password;
  if (!v.proxy_password.empty()) {
    std::string why;
    // Without a key the function leaves before the file is touched, so the old INTERNET.DAT stays.
    // With no new password the kept text is written and no key is needed.
    const std::optional<SecretKey> key =
        SecretKey::load_or_move(modem_key_dir(s.pc.devices, s.pc.start_dir()), s.pc.start_dir(), why);
    if (!key) return -1;  // never written in the clear
    password = key->protect(v.proxy_password);
  }
  const std::vector<std::string> lines = {v.url_template,
                                          v.suffixes,
                                          std::to_string(v.connect_timeout_s),
                                          std::to_string(v.total_timeout_s),
                                          v.proxy,
                                          v.proxy_user,
                                          password};
  return write_text_lines(s, settings_file(s), lines);
}

}  // namespace orx
