// The on-line session screens: chooser, session runner, automatic update,
// quick quotes and their viewer, the message viewer, the interactive
// session and its terminal.
#include "online/sessions.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "core/price_record.h"
#include "online/internet.h"
#include "online/modem.h"
#include "online/online.h"
#include "online/settings.h"
#include "portfolio/type_screens.h"
#include "prices/current_prices.h"
#include "reports/option_list.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/file_picker.h"
#include "ui/list.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int quick_quote_rows = 10;
constexpr int first_list_row = 3;
constexpr std::uint8_t field_color = highlight_colors.attribute();
constexpr int download_bytes = 2000;

// A negative index stands for no window to go back to and leaves the selection as it is.
void reselect(System& s, int window) {
  if (window >= 0) select_window(s, window);
}

// The price window the price list and the quick quotes share.
void open_price_window(System& s, ScopedWindow& w) {
  w.open(true, 2, 2, 76, 13, Border::single_line);
  write_at(s, 0, 0, screen_string(s, price_string::quote_headings));
  write_at(s, 1, 0, screen_string(s, price_string::quote_rules));
}

std::string trim_left(std::string_view text) {
  const std::size_t a = text.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(text.substr(a));
}

// Empty text counts as blank too, since the search finds nothing in it.
bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Only the record length and the name are set here; the caller opens the file or just asks whether
// it exists.
DataFile quote_file(const System& s) {
  DataFile f(static_cast<int>(price_layout::length));
  set_file_name(f, "", quote_file_name(s));
  return f;
}

void delete_quote_file(System& s) {
  DataFile f = quote_file(s);
  // A quote file that cannot be removed is read again, and checked, next time.
  if (file_exists(s, f, true) == 1) static_cast<void>(remove_file(s, f, true));
}

}  // namespace

// ------------------------------------------------------------ chooser

KeyCode choose_service(System& s, int& service, bool with_internet) {
  HelpTopicScope topic(s, help_online_service);
  int choice = 0;
  for (;;) {
    const PickListSpec top{3, 4, "", {"ON-LINE SERVICE", "MODEM CONFIGURATION"}};
    const KeyCode k = pick_from_list(s, top, choice);
    if (k != key::enter) return k;
    PickListSpec services{6, 8, choice == 0 ? "ON-LINE SERVICE" : "MODEM CONFIGURATION",
                          {service_names[0], service_names[1], service_names[2]}};
    // The internet quote source is a fourth choice where quotes are asked
    // for, and its settings are a fourth item of the configuration.
    if (choice == 1 || with_internet) services.items.push_back(internet_service_name);
    if (choice == 0) {
      int chosen = 0;
      const KeyCode e = pick_from_list(s, services, chosen);
      if (e == key::enter) {
        service = chosen;
        return key::enter;
      }
      if (e == key::alt_x) return e;
      continue;
    }
    HelpTopicScope modem(s, modem_help_topic);
    int chosen = 0;
    while (pick_from_list(s, services, chosen) == key::enter) {
      if (chosen == internet_service) edit_internet_settings(s);
      else edit_service_settings(s, chosen);
    }
  }
}

int run_quote_sessions(System& s, QuoteDestination destination, std::span<const QuoteRequest> list) {
  const int before = current_window(s);
  for (;;) {
    int service = 0;
    if (choose_service(s, service, true) != key::enter) return -1;
    if (service == internet_service) {
      const int r = internet_quote_session(s, destination, list);
      reselect(s, before);
      if (r == 0) return service;
      if (s.online.news) show_download_messages(s);
      continue;
    }
    // The session's clock blanks part of the bottom line: the line the
    // screen had comes back after it.
    const std::vector<Cell> bottom = save_rect(s, VideoMemory::rows - 1, 0, VideoMemory::cols, 1);
    open_session_windows(s, service);
    const int r = quote_session(s, destination, service, list);
    close_session_windows(s);
    restore_rect(s, VideoMemory::rows - 1, 0, VideoMemory::cols, 1, bottom);
    reselect(s, before);
    if (r == 0) return service;
    // A failed session says why (DOWNLOAD.MSG holds the reason), also one
    // that never connected.
    if (s.online.news) show_download_messages(s);
  }
}

// -------------------------------------------------- automatic update

int automatic_price_update(System& s, int from_menu) {
  HelpTopicScope topic(s, help_automatic_update);
  // 1., 2.
  if (trading_date_dialog(s) == key::esc) return key::esc;
  const ReportChoices chosen = option_list_window(s, report_file_name(s, "SELPRICE.INF"));
  if (!chosen.ran()) return key::esc;
  // 3.
  std::vector<int> selection = price_selection(s, chosen);
  if (selection.empty()) {
    message_box_wait(s, price_string::no_securities_selected, ui_string::press_a_key);
    return key::esc;
  }
  // 4.
  std::vector<QuoteRequest> list;
  for (const int i : selection) {
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    list.push_back(make_quote_request(symbol(sec), type_code(sec), price_record(sec)));
  }
  // 5.  A quote stored sets the pending update itself, whether or not
  // the session completes; the main loop checks the alerts after this.
  const int service = run_quote_sessions(s, QuoteDestination::price_file, list);
  if (service < 0) return key::esc;
  // 6.
  ScopedWindow w(s);
  open_price_window(s, w);
  if (s.online.news) {
    show_download_messages(s);
    s.online.news = false;
  }
  const KeyCode end = price_list(s, from_menu, selection);
  // 7.
  s.portfolio.pending_update = true;
  return end;
}

// --------------------------------------------------------- quick quotes

namespace {

using QuickList = std::array<QuoteRequest, quick_quote_rows>;

void reset_quick_list(QuickList& rows) {
  for (QuoteRequest& r : rows) r = make_quote_request("", "S ");
}

// A type index of -1 would reach outside the code table, so it is shown as "S " instead.
std::string type_of(const QuoteRequest& r) {
  return r.type_index >= 0 ? std::string(security_type_codes[static_cast<std::size_t>(r.type_index)])
                           : "S ";
}

void draw_form_row(System& s, const QuickList& rows, int row) {
  // The row is drawn without a record first; symbol and type go on top of it, so this order
  // matters.
  draw_price_list_row(s, first_list_row + row, nullptr, false);
  const QuoteRequest& r = rows[static_cast<std::size_t>(row)];
  write_at(s, first_list_row + row, 0, r.symbol);
  write_at(s, first_list_row + row, 9, type_of(r));
}

// The entry form: the key that ended it (Esc, F10 or Alt-X).
KeyCode quick_quote_form(System& s, QuickList& rows) {
  const int window = current_window(s);
  auto draw_all = [&] {
    // Function keys may leave another window selected, so the form's own window is selected before
    // its rows are drawn.
    select_window(s, window);
    for (int r = 0; r < quick_quote_rows; ++r) draw_form_row(s, rows, r);
  };
  draw_all();
  const std::string exits =
      make_key_set({key::f10, key::alt_x, key::tab, key::shift_tab, key::up, key::down, key::f5,
                    key::f6, key::f7, key::f8, key::f9});
  // Fields are numbered across the rows, even for symbols and odd for types. Field 5 is the type
  // of row 2 (5 / 2 = 2, remainder 1), and the last of the ten rows ends at field 19.
  constexpr int last_field = quick_quote_rows * 2 - 1;
  int field = 0;
  for (;;) {
    const int row = field / 2;
    QuoteRequest& r = rows[static_cast<std::size_t>(row)];
    const bool is_symbol = field % 2 == 0;
    std::string text = is_symbol ? r.symbol : type_of(r);
    int cursor = 0;
    const KeyCode k = edit_line(s, first_list_row + row, is_symbol ? 0 : 9, is_symbol ? 7 : 2, cursor,
                                EditType::code, true, false, text, ' ', field_color, "", exits);
    // Leading blanks go before the text is padded or cut to its fixed width, so "  ABC  " is
    // stored as "ABC" and four blanks.
    text = trim_left(text);
    if (is_symbol) {
      text.resize(7, ' ');
      r.symbol = text;
    } else {
      text.resize(2, ' ');
      int index = security_type_index(text);
      // A code not in the table opens the type list. If the code comes back unchanged or still
      // unknown, index 0 is used, so a row edited here never keeps a negative index.
      if (index < 0) {
        std::string code = text;
        pick_security_type(s, code);
        select_window(s, window);
        index = code == text ? 0 : security_type_index(code);
        if (index < 0) index = 0;
      }
      r.type_index = index;
    }
    draw_form_row(s, rows, row);
    switch (k) {
      case key::esc:
      case key::f10:
      case key::alt_x: return k;
      case key::tab:
      case key::enter:
      case key::down:
        // A blank field holds the cursor where it is. The test looks at the typed text, not at a
        // type picked from the list, so after a pick for a blank type the field is offered again
        // with the new code in it.
        if (!is_blank(text) && field < last_field) ++field;
        break;
      case key::shift_tab:
      case key::up:
        if (field > 0) --field;
        break;
      case key::f5: case key::f6: case key::f7: case key::f8: case key::f9: {
        // The function key's screen can change the help topic, so it is saved here and put back
        // before the form goes on.
        const int topic = help_topic(s);
        const KeyCode e = run_function_key(s, k, key::esc);
        set_help_topic(s, topic);
        if (e == key::alt_x) return e;
        draw_all();
        break;
      }
      default: break;
    }
  }
}

}  // namespace

int quick_quotes(System& s, int /*from_menu*/) {
  HelpTopicScope topic(s, help_quick_quotes);
  int choice = 0;
  const PickListSpec menu{3, 4, "", {"Download New Quotes", "View Previous Quotes"}};
  if (pick_from_list(s, menu, choice) != key::enter) return key::esc;
  if (choice == 1) {
    DataFile f = quote_file(s);
    if (file_exists(s, f, true) != 1) {
      message_box_wait(s, online_string::no_previous_quotes, ui_string::press_a_key);
      return key::esc;
    }
    ScopedWindow w(s);
    open_price_window(s, w);
    return view_quick_quotes(s, true);
  }
  ScopedWindow w(s);
  open_price_window(s, w);
  QuickList rows;
  reset_quick_list(rows);
  for (;;) {
    show_key_help_line(s, "<F10> CONTINUE");
    select_window(s, w.index());
    const KeyCode k = quick_quote_form(s, rows);
    if (k == key::esc || k == key::alt_x) return k;
    int count = 0;
    for (int i = 0; i < quick_quote_rows; ++i)
      if (!is_blank(rows[static_cast<std::size_t>(i)].symbol)) count = i + 1;
    if (count == 0) {
      s.pc.beep();
      continue;
    }
    const int service =
        run_quote_sessions(s, QuoteDestination::quick_quotes, std::span(rows).first(static_cast<std::size_t>(count)));
    select_window(s, w.index());
    // A failed session keeps the previous quotes (QUOTE.PRC is replaced
    // only by a completed one).
    if (service < 0) continue;
    const KeyCode v = view_quick_quotes(s, true);
    if (v == key::esc || v == key::alt_x) return v;
    reset_quick_list(rows);
  }
}

KeyCode view_quick_quotes(System& s, bool run_function_keys) {
  clear_bottom_line(s);
  write_bottom_line(s, 1, screen_string(s, app_string::main_key_help));
  const int window = current_window(s);
  // The records the header promises, every one of them, or none at all.
  std::vector<Bytes> records;
  {
    DataFile f = quote_file(s);
    bool whole = open_read(s, f, true) == 0;
    std::optional<Bytes> header;
    if (whole) header = read_record(s, f, 0, true);
    whole = whole && header.has_value();
    const int count = whole ? get_i16(*header, 0) : 0;
    if (count < 0) whole = false;
    for (int i = 1; whole && i <= count; ++i) {
      std::optional<Bytes> rec = read_record(s, f, i, true);
      if (!rec) whole = false;
      else records.push_back(std::move(*rec));
    }
    release_file(s, f);
    if (!whole) {
      delete_quote_file(s);
      return key::esc;
    }
  }
  if (s.online.news) {
    show_download_messages(s);
    s.online.news = false;
    select_window(s, window);
  }
  ScopedWindow detail(s);
  detail.open_titled(true, 17, 5, 69, 5, Border::single_line, 0, 6, 7, 0, " PRICE INFORMATION ",
                     std::nullopt);
  ListCursor c;
  c.page_rows = quick_quote_rows;
  c.paging = ListPaging::rows_only;
  ListRows rows;
  rows.window = window;
  rows.top_row = first_list_row;
  rows.quick_view = run_function_keys ? ListQuickView::f5_to_f9 : ListQuickView::none;
  rows.count = [&] { return static_cast<int>(records.size()); };
  rows.draw_row = [&](int row, int i, int, int) {
    draw_price_list_row(s, row, &records[static_cast<std::size_t>(i)], i == c.current());
  };
  rows.draw_past_end = [&](int row) { draw_price_list_row(s, row, nullptr, false); };
  rows.after_page = [&](const ListCursor& at) {
    select_window(s, detail.index());
    if (at.current() >= 0) draw_price_detail(s, records[static_cast<std::size_t>(at.current())]);
    else clear_window(s);
  };
  // Outside the quick quotes' loop F5 to F9 end the viewer with their key.
  rows.on_key = [](KeyCode& k, ListCursor&) {
    return is_f5_to_f9(k) ? ListAction::leave : ListAction::stay;
  };
  return run_list(s, c, rows);
}

KeyCode show_download_messages(System& s) {
  // The newest entries that fit the viewer's bytes: a longer file loses its
  // oldest lines, and says so.
  std::deque<std::string> kept;
  bool left_out = false;
  {
    DataFile f;
    set_file_name(f, "", download_file_name(s));
    if (open_read(s, f, true) != 0) return key::esc;
    int bytes = 0;
    for (;;) {
      LineResult r = read_line(s, f, true);
      if (r.status != LineStatus::line) break;
      if (static_cast<int>(r.text.size()) >= download_bytes)
        r.text.erase(0, r.text.size() - static_cast<std::size_t>(download_bytes - 1));
      bytes += static_cast<int>(r.text.size()) + 1;
      kept.push_back(std::move(r.text));
      while (bytes > download_bytes) {
        bytes -= static_cast<int>(kept.front().size()) + 1;
        kept.pop_front();
        left_out = true;
      }
    }
    release_file(s, f);
  }
  if (kept.empty()) return key::esc;
  TextLines lines;
  if (left_out) lines.push_back(screen_string(s, online_string::messages_left_out));
  lines.insert(lines.end(), kept.begin(), kept.end());
  TextWindowLayout layout;
  layout.footer = "<Esc> EXIT  <Cursor Up/Down> SCROLL";
  layout.width = wrap_with_margin(lines, layout.footer);
  layout.height = std::min(static_cast<int>(lines.size()), 5);
  layout.top_row = 20 - layout.height;
  layout.title = "  DOWNLOAD NEWS & ERRORS  ";
  layout.key_set = make_key_set({key::esc, key::up, key::down, key::pgup, key::pgdn, key::home,
                               key::end});
  return text_window(s, lines, layout);
}

// -------------------------------------------------- interactive session

int online_session(System& s, int /*from_menu*/) {
  HelpTopicScope topic(s, help_online_session);
  show_key_help_line(s, "");
  for (;;) {
    int service = 0;
    if (choose_service(s, service) != key::enter) return key::esc;
    if (interactive_session(s, service) == 0) return key::esc;
  }
}

int interactive_session(System& s, int service) {
  if (ask_missing_password(s, service) != 0) return -1;
  const std::vector<Cell> bottom = save_rect(s, VideoMemory::rows - 1, 0, VideoMemory::cols, 1);
  // 1., 2.
  open_session_windows(s, service);
  const int port = s.online.port;
  int outcome = 0;
  s.online.hang_up_gave_up = false;
  if (dial_service(s, service, port) == 0) outcome = logon_only(s, service, port) == 0 ? 2 : 1;
  // 3.
  close_session_windows(s);
  {
    ScopedWindow w(s);
    w.open(true, 0, -1, 80, 23, Border::none);  // rows 1 to 23, all 80 columns
    // 4.  A hang-up that fails puts the user back in the terminal to log
    // off by hand, with the failure shown there; after the last try the
    // line is dropped the hard way and the user told to check the modem.
    std::string notice;
    for (int tries = 1;; ++tries) {
      if (outcome == 2) terminal(s, port, notice);
      clear_window(s);
      write_text(s, "Disconnecting...\n");
      if (outcome == 0 || hang_up(s, port) == 0) break;
      if (tries >= s.online.hang_up_tries) {
        s.pc.serial.set_dtr(port, false);
        s.pc.serial.close(port);
        s.online.hang_up_gave_up = true;
        note_failure(s, screen_string(s, online_string::hang_up_gave_up));
        break;
      }
      notice = "PHONE DISCONNECT FAILED - TRY AGAIN!\n";
      outcome = 2;
    }
    // A session that failed says why before the chooser comes back.
    if (outcome != 2 || s.online.hang_up_gave_up) {
      note_failure(s, wait_failure(s));
      write_text(s, s.online.failure + "\nPRESS A KEY TO CONTINUE");
      read_key_code(s);
    }
    // 5.
    if (s.pc.serial.is_open(port)) {
      s.pc.serial.xon_off(port);
      s.pc.serial.flush(port, 3);
      s.pc.serial.close(port);
    }
    show_cursor(s, false);
  }
  restore_rect(s, VideoMemory::rows - 1, 0, VideoMemory::cols, 1, bottom);
  return outcome == 2 ? 0 : -1;
}

// Takes the name without its extension: 1 to 8 characters, with no path, drive, wildcard or dot,
// so "JAN.TXT" is refused.
bool is_capture_name(std::string_view typed) {
  if (is_blank(typed) || typed.size() > 8) return false;
  for (const char c : typed)
    if (c == '\\' || c == '/' || c == ':' || c == '.' || c == '*' || c == '?' ||
        static_cast<unsigned char>(c) < 32)
      return false;
  return true;
}

namespace {

// Flow control bytes sent to the host: xoff asks it to pause, xon to go on.
constexpr int xon = 17;
constexpr int xoff = 19;

// The name prompt: the capture file's DOS name, or "" after Esc.
std::string ask_capture_name(System& s) {
  ScopedWindow w(s);
  w.open(true, 3, 3, 30, 3, Border::single_line);
  write_at(s, 1, 1, "Save file name:");
  std::string text(8, ' ');
  for (;;) {
    int cursor = 0;
    const KeyCode k = edit_line(s, 1, 17, 8, cursor, EditType::any, false, false, text, ' ',
                                field_color, "", "");
    if (k == key::esc) return "";
    std::string name;
    for (const char c : text)
      if (c != ' ') name += c;
    if (is_capture_name(name)) return name + ".KV2";
    // A name that would leave the current directory says why; one with
    // an extension is told that the extension is given.
    if (is_blank(name)) s.pc.beep();
    else if (refuse_typed_name(s, name)) continue;
    else if (name.find('.') != std::string::npos) message_box_wait(s, online_string::capture_extension, ui_string::press_a_key);
    else s.pc.beep();
  }
}

// Writes the collected line to the capture file and starts a new one.
void end_capture_line(System& s, DataFile& capture) {
  // A line the capture file does not take is lost; the session goes on.
  static_cast<void>(write_line(s, capture, s.online.capture_line, true));
  s.online.capture_line.clear();
}

// A received byte as the terminal shows it: its eighth bit (parity, or a
// far end's noise) is dropped first, so that only the 7-bit character is
// filtered and acts on the window.
void echo_received(System& s, int byte) {
  byte &= 0x7F;
  if (byte == '\r' || byte == '\n' || byte == 8 || (byte >= 32 && byte != 127)) put_char(s, byte);
  else if (byte == 7) s.pc.beep();
}

}  // namespace

void terminal(System& s, int port, std::string_view notice) {
  // 1.
  const int window = current_window(s);
  write_bottom_line(s, 1, "<ALT-Z> LOGOFF/EXIT   <ALT-R> START DOWNLOAD");
  clear_window(s);
  write_text(s, notice);
  show_cursor(s, true);
  s.pc.serial.put_byte(port, '\r');
  DataFile capture;
  s.online.capturing = false;
  s.online.capture_line.clear();
  // 2.
  for (;;) {
    tick_clock(s);  // a.
    KeyCode action = 0;
    while (action == 0 && s.pc.key_ready()) {  // b.
      const KeyCode k = read_key_code(s);
      if (k == key::alt_r || k == key::esc || k == key::alt_z) action = k;
      else if (k > 0 && k < 256 && s.pc.serial.status(port, 6) == 0) s.pc.serial.put_byte(port, k);
    }
    // A script of keys that has ended leaves as Alt-Z does.
    if (action == 0 && s.pc.front().input_ended()) action = key::alt_z;
    if (action == key::alt_z) {  // c.
      if (s.online.capturing) release_file(s, capture);
      s.online.capturing = false;
      s.online.capture_line.clear();
      return;
    }
    if (action == key::alt_r) {  // d.
      s.pc.serial.put_byte(port, xoff);
      if (!s.online.capturing) {
        const std::string name = ask_capture_name(s);
        select_window(s, window);
        if (!name.empty()) {
          capture = DataFile();
          set_file_name(capture, "", name);
          if (open_create(s, capture, false) == 0) {
            s.online.capturing = true;
            s.online.capture_line.clear();
            write_bottom_line(s, 23, "<ALT-R> STOP DOWNLOAD       Downloading...");
          }
          select_window(s, window);
        }
      } else {
        write_bottom_line(s, 23, "<ALT-R> START DOWNLOAD                          ");
        end_capture_line(s, capture);
        release_file(s, capture);
        s.online.capturing = false;
      }
      s.pc.serial.put_byte(port, xon);
    }
    // e. Esc is ignored.  f.
    bool received = false;
    while (s.pc.serial.rx_count(port) > 0) {
      const int byte = s.pc.serial.get_byte(port);
      if (byte < 0) break;
      received = true;
      echo_received(s, byte);
      if (!s.online.capturing || byte == '\r') continue;
      if (byte == '\n') {
        end_capture_line(s, capture);
      } else {
        s.online.capture_line += static_cast<char>(byte);
        if (static_cast<int>(s.online.capture_line.size()) >= capture_line_bytes)
          end_capture_line(s, capture);
      }
    }
    if (!received && action == 0) s.pc.idle_line();
  }
}

}  // namespace orx
