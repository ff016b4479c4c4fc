// MODEM.DAT: the settings of the three modem services, read and written.
#include "online/modem_settings.h"

#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "online/internet_settings.h"
#include "online/modem.h"
#include "online/online.h"
#include "platform/secret.h"

namespace orx {
namespace {

constexpr int modem_lines = service_count * ServiceSettings::field_count;

}  // namespace

int read_modem_settings(System& s, std::string* problem) {
  DataFile f;
  set_file_name(f, s.settings.portfolio_dir, "MODEM.DAT");
  if (open_read(s, f, true) != 0) {
    if (problem != nullptr) *problem = "MODEM.DAT cannot be read";
    return -1;
  }
  // The key of the user's configuration; an older installation's in the
  // program directory until the next save moves it.
  std::optional<SecretKey> key = SecretKey::load(modem_key_dir(s.pc.devices, s.pc.start_dir()));
  if (!key) key = SecretKey::load(s.pc.start_dir());
  int result = 0;
  for (int i = 0; i < modem_lines; ++i) {
    const LineResult line = read_line(s, f, true);
    if (line.status != LineStatus::line) {
      if (problem != nullptr) *problem = "MODEM.DAT ends before line " + std::to_string(i + 1) + " of 24";
      result = -1;
      break;
    }
    ServiceSettings& v = s.online.services[static_cast<std::size_t>(i / ServiceSettings::field_count)];
    const auto field = static_cast<ServiceSettings::Field>(i % ServiceSettings::field_count);
    // The line's own end goes with its trailing blanks: the '\r' of a CR LF
    // file, in whatever order it and the blanks come.
    std::string text = trimmed_right(line.text);
    while (!text.empty() && text.back() == '\r') {
      text.pop_back();
      text = trimmed_right(text);
    }
    if (is_choice_field(field) && (text.size() != 1 || text[0] < '0' || text[0] > '2')) text = "0";
    if (field == ServiceSettings::port && text == "2") text = "0";
    std::string& kept = s.online.kept_password[static_cast<std::size_t>(i / ServiceSettings::field_count)];
    if (field == ServiceSettings::password) {
      kept.clear();
      if (SecretKey::looks_protected(text)) {
        const std::optional<std::string> plain = key ? key->unprotect(text) : std::nullopt;
        if (plain) {
          text = *plain;
        } else {
          kept = text;  // written back as it is until a new password is typed
          text.clear();
          if (problem != nullptr) *problem = "a password of MODEM.DAT cannot be opened with MODEM.KEY";
          result = -1;
        }
      }
    }
    v[field] = text;
  }
  release_file(s, f);
  return result;
}

int write_modem_settings(System& s, std::string* not_saved) {
  std::string why;
  const std::optional<SecretKey> key = SecretKey::load_or_move(modem_key_dir(s.pc.devices, s.pc.start_dir()), s.pc.start_dir(), why);
  if (!key) {
    if (not_saved != nullptr) *not_saved = why;
    return -1;
  }
  std::vector<std::string> lines;
  for (int i = 0; i < service_count; ++i) {
    const ServiceSettings& v = s.online.services[static_cast<std::size_t>(i)];
    for (int field = 0; field < ServiceSettings::field_count; ++field) {
      std::string text = trimmed_right(v.values[static_cast<std::size_t>(field)]);
      if (field == ServiceSettings::password) {
        const std::string& kept = s.online.kept_password[static_cast<std::size_t>(i)];
        text = text.empty() ? kept : key->protect(text);
      }
      lines.push_back(text);
    }
  }
  return write_text_lines(s, s.settings.portfolio_dir + "MODEM.DAT", lines);
}

int load_modem_settings(System& s) {
  std::string problem;
  const int modem = read_modem_settings(s, &problem);
  return read_internet_settings(s, &problem) == 0 ? modem : -1;
}

}  // namespace orx
