// The price-history screens (see history_screens.h): set-up, the list of
// tracked securities, the entry form, the update methods and the
// day-by-day window.
#include "prices/history_screens.h"

#include <algorithm>
#include <cstdio>

#include "core/numbers.h"
#include "core/price_record.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "online/modem.h"
#include "online/sessions.h"
#include "portfolio/type_screens.h"
#include "prices/current_prices.h"
#include "prices/history_download.h"
#include "prices/prices.h"
#include "reports/option_list.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/list_search.h"
#include "ui/message_box.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace hl = history_layout;

// The damage text is lost once the result becomes a plain optional, so it is shown here. Callers
// that get nothing just stop, with no message of their own.
std::optional<HistoryHeader> history_header_on_screen(System& s) {
  HistoryHeaderRead h = read_history_header(s);
  if (!h) show_damage(s, h.damage);
  return h;
}

namespace {

constexpr int page_rows = 10;
constexpr std::string_view list_separators =
    "!       !    !                         !        !        !       !";
constexpr std::string_view day_separators =
    "!        !           !           !           !           !";

// The patterns write a column line as '!', which becomes the box character here. A pattern shorter
// than the width gives a shorter line, not a padded one.
std::string with_bars(std::string_view pattern, std::size_t width) {
  std::string line(pattern.substr(0, std::min(width, pattern.size())));
  std::replace(line.begin(), line.end(), '!', '\xB3');
  return line;
}

// The list row of an entry: symbol, type, name, start, last, method.
std::string list_row(const HistoryEntry& e) {
  // Each text overwrites as many blanks as it is long, so the row stays 64 wide as long as the
  // last text ends inside it. The name at 13 may take 25 places before the start date at 39.
  std::string row(64, ' ');
  auto put = [&](std::size_t col, const std::string& text) { row.replace(col, text.size(), text); };
  put(0, history_symbol(e.rec));
  put(9, history_type(e.rec));
  put(13, history_name(e.rec));
  put(39, history_start_date(e.rec));
  put(48, history_last_date(e.rec));
  put(59, std::string(1, history_method(e.rec)));
  return row;
}

// ------------------------------------------------------------ the form
struct FormPlace {
  int column = 0;
  int width = 0;
  RecordField field;
  int format = 0;
};
// The order is fixed: edit_history_entry knows the fields by their index here, 0 for the symbol, 1
// for the type and 3 for the start date. Format 1 goes with the date.
constexpr FormPlace form_places[4] = {
    {0, 7, hl::symbol, 0},
    {8, 2, hl::type, 0},
    {11, 25, hl::name, 0},
    {37, 8, hl::start_date, 1},
};
constexpr int form_row = 3;

void draw_form(System& s, ByteView rec, int fg, int bg) {
  for (const FormPlace& p : form_places)
    draw_record_field(s, form_row, p.column, fg, bg, rec, static_cast<int>(p.field.offset),
                      p.width, p.format);
}

// The second window's contents: its layout and the entry's fields.
void draw_entry_window(System& s, int market_index, const HistoryEntry* e) {
  // Selects no window itself, so the caller has to make the entry window current first. A null
  // entry leaves the bare layout, as for an empty list.
  clear_window(s);
  draw_screen(s, price_string::history_entry_layout);
  if (market_index) write_at(s, 0, 20, " INDEX");
  if (e) draw_form(s, e->rec, 7, 0);
}

// Another live entry of the file with this symbol.
bool already_tracked(System& s, std::string_view symbol, int record) {
  const std::optional<HistoryHeader> h = history_header_on_screen(s);
  if (!h) return false;
  // The file is read rather than the list on the screen, because that list holds just the entries
  // the user chose to see. If the file cannot be read the answer is no.
  const auto all = read_history_entries(s, *h);
  if (!all) return false;
  return std::any_of(all->begin(), all->end(), [&](const HistoryEntry& e) {
    // Leaving out the entry's own record lets an existing entry keep its symbol, and deleted
    // entries are still among those read, so they must be passed over.
    return e.record != record && !is_deleted_history_entry(e.rec) &&
           history_symbol(e.rec) == symbol;
  });
}

// Checks the symbol and copies the security's symbol, type and name into
// the entry: true when it may be tracked (a message box said why not).
bool take_symbol(System& s, HistoryEntry& e, int market_index) {
  // The message box takes over the current window, so the form's window is noted here and selected
  // again after it.
  const int form_window = current_window(s);
  const std::string sym = history_symbol(e.rec);
  const int i = find_security(s, sym);
  int reason = 0;
  if (i < 0) {
    reason = price_string::not_a_security;
  } else {
    const SecurityRecord& sec = s.portfolio.master.securities[static_cast<std::size_t>(i)];
    // The index list takes type "OI" alone; the price list does not refuse any type here.
    if (market_index && type_code(sec) != "OI") reason = price_string::index_type_only;
    else if (already_tracked(s, sym, e.record)) reason = screen_line::duplicate_symbol;
    else {
      // All three fields come from the security, so the entry's type and name agree with its
      // symbol. On a refusal nothing is copied and the typed symbol stays in the record.
      set_field_text(e.rec, hl::symbol, symbol(sec));
      set_field_text(e.rec, hl::type, type_code(sec));
      set_field_text(e.rec, hl::name, name(sec));
    }
  }
  if (reason == 0) return true;
  message_box_wait(s, reason, ui_string::press_a_key);
  select_window(s, form_window);
  return false;
}

}  // namespace

// ------------------------------------------------------------- set-up

KeyCode history_setup(System& s, int market_index, HistoryHeader& header) {
  // The caller's help topic is put back at the single exit below, so a return added in between
  // would have to restore it too.
  const int topic = help_topic(s);
  set_help_topic(s, help_setup);
  KeyCode result = key::esc;
  std::optional<HistoryHeader> h = history_header_on_screen(s);
  // Without a header the count is -1, which passes by both branches and returns Esc.
  const int live = h ? count_live_history_entries(s, *h) : -1;
  // With a live entry in the file the window is not shown: the header is handed on as if F10 had
  // been pressed, so the number of days can be changed here just while no entry is live.
  if (h && live > 0) {
    header = *h;
    result = key::f10;
  } else if (h && live == 0) {
    ScopedWindow w(s);
    w.open(true, 3, 3, 50, 8, Border::single_line);
    const std::string title =
        market_index ? "HISTORICAL MARKET INDEX SETUP" : "HISTORICAL PRICE SETUP";
    write_at(s, 0, (50 - static_cast<int>(title.size())) / 2, title);
    write_at(s, 2, 2, "Number of Days:");
    write_at(s, 4, 2, "Tracking Data:     HIGH/LOW/CLOSE/VOLUME");
    write_at(s, 7, 0, screen_string(s, price_string::history_start_prompt));
    const std::string exits = make_key_set({key::f2, key::f10, key::alt_x});
    int days = h->days;
    for (;;) {
      char text[8];
      std::snprintf(text, sizeof text, "%3d", days);
      std::string edited = text;
      int cursor = 0;
      const KeyCode k = edit_line(s, 2, 20, 3, cursor, EditType::integer, false, false, edited,
                                  ' ', highlight_colors.attribute(), "", exits);
      const int typed = parse_count(edited, 3);
      // A number out of range is dropped, and the field is written again with the last good one.
      if (typed >= hl::min_days && typed <= hl::max_days) days = typed;
      std::snprintf(text, sizeof text, "%3d", days);
      write_at(s, 2, 20, text);
      if (k == key::esc || k == key::alt_x) break;
      if (k == key::f2 || k == key::f10) {
        h->days = days;
        // The caller's header and the F10 result wait for the write to succeed. If it fails the
        // window closes with Esc and the caller goes no further.
        if (write_history_header(s, *h) == 0) {
          header = *h;
          result = key::f10;
        }
        break;
      }
    }
  }
  set_help_topic(s, topic);
  return result;
}

// ---------------------------------------------------------- the form

KeyCode edit_history_entry(System& s, HistoryEntry& e, int market_index, bool is_new) {
  const int form_window = current_window(s);
  // The form works on a copy. `e` changes at F2 alone, so Esc and Alt-X leave the caller's entry
  // as it was.
  HistoryEntry edited = e;
  if (is_new) set_history_start_date(edited.rec, s.prices.history_start_date);
  const std::string old_start = history_start_date(e.rec);
  // An existing entry's symbol counts as checked; a new one has to pass take_symbol before F2 is
  // accepted.
  bool symbol_ok = !is_new;
  const std::string exits = make_key_set({key::f2, key::f5, key::f6, key::f7, key::f8, key::f9,
                                          key::alt_x, key::up, key::down, key::tab,
                                          key::shift_tab});
  int field = 0;
  for (;;) {
    draw_form(s, edited.rec, 7, 0);
    const FormPlace& p = form_places[field];
    // edit_record_field writes straight into the record, so the text before and after is compared
    // to see whether the field was changed.
    const std::string before = field_text(edited.rec, p.field);
    int dummy = 0;
    const KeyCode k = edit_record_field(s, p.format, form_row, p.column, p.field.offset, p.width,
                                        15, 4, edited.rec, exits, false, false, dummy, 0, 0);
    const std::string after = field_text(edited.rec, p.field);
    if (k == key::esc || k == key::alt_x) return k;
    if (after != before) {
      if (field == 0) {
        // A refused symbol does not hold the user in the field; the flag stays false and F2 tries
        // the check again.
        symbol_ok = take_symbol(s, edited, market_index);
      } else if (field == 1 && security_type_index(after) < 0) {
        // A type that is not known opens the pick list, which starts from the typed code, and its
        // outcome goes into the record.
        std::string code = after;
        pick_security_type(s, code);
        select_window(s, form_window);
        set_field_text(edited.rec, hl::type, code);
      } else if (field == 3) {
        if (is_business_day(after)) {
          // Kept as the start date offered for the next new entry, even if this form is then left
          // with Esc.
          s.prices.history_start_date = after;
        } else {
          s.pc.beep();
          // A date that is no business day is not kept; the one from before the edit comes back.
          set_field_text(edited.rec, hl::start_date, before);
        }
      }
    }
    if (is_f5_to_f9(k)) {
      // The function key's screen may change the help topic and the current window, so both are
      // put back. Unless it ended with Alt-X, the form goes on in the same field.
      const int topic = help_topic(s);
      const KeyCode r = run_function_key(s, k, key::esc);
      set_help_topic(s, topic);
      select_window(s, form_window);
      if (r == key::alt_x) return r;
      continue;
    }
    if (k == key::f2) {
      // take_symbol runs here just when the symbol has not passed yet, for instance when F2 is
      // pressed on a new entry with the symbol left empty.
      if (!symbol_ok && !take_symbol(s, edited, market_index)) {
        field = 0;
        continue;
      }
      symbol_ok = true;
      const std::string start = history_start_date(edited.rec);
      // The test in the start field sees changed dates alone, so a date offered at the start or
      // read from the file is checked here.
      if (!is_business_day(start)) {
        message_box_wait(s, price_string::trading_date_weekday, ui_string::press_a_key);
        select_window(s, form_window);
        field = 3;
        continue;
      }
      // An existing entry whose start moves later loses its earlier days, hence the question. An
      // equal or earlier start is taken without one, and any key but F10 returns to the form with
      // the typed values kept.
      if (!is_new && date_key(start) > date_key(old_start)) {
        const KeyCode c = message_box_wait(s, price_string::later_start_drops, ui_string::continue_cancel_keys);
        select_window(s, form_window);
        if (c != key::f10) continue;
      }
      // Nothing is written to the file here; F2 tells the caller that `e` holds the new values and
      // is to be saved.
      e = edited;
      draw_form(s, e.rec, 7, 0);
      return key::f2;
    }
    // The fields form a ring: up from the symbol goes to the start date, and the other keys, Enter
    // among them, go forward from the start date to the symbol.
    if (k == key::up || k == key::shift_tab) field = field == 0 ? 3 : field - 1;
    else field = field == 3 ? 0 : field + 1;
  }
}

// ---------------------------------------------------- the day window

KeyCode history_day_window(System& s, HistoryEntry& e) {
  constexpr int rows = 12;
  constexpr int width = 56;  // the frame gives the outer column lines
  ScopedWindow w(s);
  const std::string symbol = trimmed_right(history_symbol(e.rec));
  const std::string title = " " + symbol + " PRICE HISTORY ";
  // The height is two heading lines, the names and the rule, and twelve day rows. That is why the
  // list starts at row 2 and the editing below adds 2 to the row.
  w.open_titled(true, 4, 11, width, rows + 2, Border::single_line, 7, 0, 7, 0, title,
                std::string_view("<ENTER> TYPE A DAY  <ESC> EXIT"));
  // The inner column lines of the day rows.
  const std::string bars = with_bars(day_separators.substr(1, width), width);
  write_at(s, 0, 0, "  DATE  \xB3   HIGH    \xB3    LOW    \xB3   CLOSE   \xB3  VOLUME");
  {
    std::string rule(width, '\xC4');
    // A cross goes wherever a column line meets the rule, taken from the bars so that both stay in
    // step.
    for (std::size_t i = 0; i < bars.size(); ++i)
      if (bars[i] == '\xB3') rule[i] = '\xC5';
    write_at(s, 1, 0, rule);
  }
  const std::string start = history_start_date(e.rec);
  ListCursor c;
  c.page_rows = rows;
  // The list runs over the slots of the entry's range, not over stored days, so a day without data
  // has a row where it can be typed.
  c.count = e.days;
  // Starts on the last day stored.
  const std::string last = history_last_date(e.rec);
  const std::optional<int> last_slot = history_slot(start, last, e.days);
  // Without a slot for the last date the window opens on the first day.
  show_list_entry(c, last_slot ? *last_slot : 0);

  auto value_text = [&](float v, int decimals) {
    return format_number(s.numbers, static_cast<double>(v), decimals, 11);
  };
  auto row_texts = [&](int slot, std::array<std::string, 4>& texts) -> int {
    HistoryDay d;
    // A negative result is a failed read and 0 a day without data. Both give blank texts, and the
    // result is passed on so that callers can tell them apart.
    const int r = read_day(s, e, slot, d);
    if (r <= 0) {
      texts.fill(std::string(11, ' '));
      return r;
    }
    // The screen order is high, low, close, volume, which differs from the file's order; on_key
    // turns it back before writing.
    texts = {value_text(d.high, s.numbers.price_decimals),
             value_text(d.low, s.numbers.price_decimals),
             value_text(d.close, s.numbers.price_decimals), value_text(d.volume, 0)};
    return r;
  };
  // Each column begins one place after a line: the lines stand at 8, 20, 32 and 44 of `bars`, and
  // a value of 11 places from 9 ends at 19.
  constexpr int columns[4] = {9, 21, 33, 45};
  // Filled by read_page and used by draw_row, so a page has to be read before its rows are drawn.
  std::array<std::array<std::string, 4>, rows> page;  // the values of the page's days
  ListRows list;
  list.top_row = 2;
  list.quick_view = ListQuickView::none;
  list.read_page = [&](const ListCursor& at) {
    // The last page may be short, so reading stops at the last slot. A failed read makes the page
    // fail.
    for (int r = 0; r < rows && at.first + r < at.count; ++r)
      if (row_texts(at.first + r, page[static_cast<std::size_t>(r)]) < 0) return false;
    return true;
  };
  list.draw_row = [&](int row, int slot, int, int) {
    // The bars go first, since they span the row and would wipe the date and the values.
    write_at(s, row, 0, bars);
    write_at(s, row, 0, history_slot_date(start, slot));
    // The index is the slot's place on the page, not in the range: with the page at slot 24, slot
    // 30 is in page[6].
    const std::array<std::string, 4>& texts = page[static_cast<std::size_t>(slot - c.first)];
    for (int i = 0; i < 4; ++i) write_at(s, row, columns[i], texts[static_cast<std::size_t>(i)]);
  };
  list.draw_past_end = [&](int row) { write_at(s, row, 0, bars); };
  const std::string exits = make_key_set({key::f2, key::alt_x, key::tab, key::shift_tab});
  // Enter types a day: high, low, close, volume; Enter on the last or F2
  // saves.  A file that cannot be written leaves the window with Esc.
  list.on_key = [&](KeyCode& k, ListCursor& at) {
    if (k != key::enter) return ListAction::stay;
    // Preset so that each leave below ends the window with Esc.
    k = key::esc;
    const int slot = at.current();
    std::array<std::string, 4> shown;
    if (row_texts(slot, shown) < 0) return ListAction::leave;
    // `shown` stays as it was read, to tell later whether anything was changed.
    std::array<std::string, 4> typed = shown;
    int field = 0;
    bool save = false;
    for (;;) {
      int cursor = 0;
      const KeyCode f = edit_line(s, 2 + at.row, columns[field], 11, cursor, EditType::number,
                                  false, false, typed[static_cast<std::size_t>(field)], ' ', highlight_colors.attribute(),
                                  "", exits);
      // Alt-X here gives up the typing of this day and stays in the window, just as Esc does.
      if (f == key::esc || f == key::alt_x) break;
      if (f == key::f2 || (f == key::enter && field == 3)) {
        save = true;
        break;
      }
      // Adding 3 modulo 4 is one step back, so Shift-Tab on the high goes to the volume.
      field = f == key::shift_tab ? (field + 3) % 4 : (field + 1) % 4;
    }
    // Unchanged texts are not written, so saving an empty day without typing stores nothing.
    if (!save || typed == shown) return ListAction::stay;
    // The file keeps close, high, low, volume.
    const std::array<std::string, 4> values = {typed[2], typed[0], typed[1], typed[3]};
    const bool blank = std::all_of(values.begin(), values.end(), [](const std::string& t) {
      return t.find_first_not_of(' ') == std::string::npos;
    });
    // Four blank fields remove the day; the entry's last date is not touched here.
    if (blank) return clear_day(s, e, slot) < 0 ? ListAction::leave : ListAction::stay;
    HistoryEntry scratch = e;
    {
      // The day and the entry's last date are written within one unit. The new date waits in
      // `scratch`, and `e` takes it after the commit has succeeded.
      WriteUnit unit(s);
      if (!unit.began()) return ListAction::leave;
      if (write_day(s, e, slot, values) < 0) return ListAction::leave;
      const std::string date = history_slot_date(start, slot);
      // The last date moves forward alone: with 03/15/94 as the last date, typing 03/10/94 fills
      // that day and leaves the date as it is.
      if (date_key(date) > date_key(history_last_date(e.rec))) {
        set_history_last_date(scratch.rec, date);
        if (write_history_entry(s, scratch) < 0) return ListAction::leave;
      }
      if (unit.commit() < 0) return ListAction::leave;
    }
    e = scratch;
    return ListAction::stay;
  };
  return run_list(s, c, list);
}

// ---------------------------------------------------- the date range

KeyCode history_date_range(System& s, std::string& from, std::string& to) {
  ScopedWindow w(s);
  w.open_titled(true, 8, 20, 36, 3, Border::single_line, 7, 0, 7, 0, " DATE RANGE ",
                screen_string(s, ui_string::continue_cancel_keys));
  char line[40];
  // The text starts at column 3, so the first date stands at 3 + 6 = 9 and the second at 9 + 8 + 6
  // = 23, the columns edited below.
  std::snprintf(line, sizeof line, "FROM  %s  TO  %s", from.c_str(), to.c_str());
  write_at(s, 1, 3, line);
  const std::string exits = make_key_set({key::f10, key::alt_x, key::tab, key::shift_tab,
                                          key::up, key::down});
  int field = 0;
  for (;;) {
    // A reference to the caller's string: an accepted date is in it at once and remains there
    // after Esc, so the caller must go by the returned key.
    std::string& date = field == 0 ? from : to;
    std::string text = date;
    int cursor = 0;
    const KeyCode k = edit_line(s, 1, field == 0 ? 9 : 23, 8, cursor, EditType::date, false,
                                false, text, ' ', highlight_colors.attribute(), "", exits);
    if (k == key::esc || k == key::alt_x) return key::esc;
    // A date that was not changed is not tested, so the caller has to bring in usable ones.
    if (text != date) {
      if (is_business_day(text)) {
        date = text;
      } else {
        message_box_wait(s, price_string::trading_date_weekday, ui_string::press_a_key);
        select_window(s, w.index());
      }
    }
    write_at(s, 1, field == 0 ? 9 : 23, date);
    if (k == key::f10) {
      // Equal dates are accepted and ask for a single day.
      if (date_key(from) > date_key(to)) {
        message_box_wait(s, price_string::dates_out_of_order, ui_string::press_a_key);
        select_window(s, w.index());
        continue;
      }
      return key::f10;
    }
    // With two fields, each remaining key simply goes to the other one.
    field = 1 - field;
  }
}

int automatic_history_update(System& s, std::vector<HistoryEntry>& list) {
  const int window = current_window(s);
  if (trading_date_dialog(s) != key::f10) return -1;
  // Both ends begin as the trading date, so F10 without a change asks for that day alone.
  std::string from = s.prices.trading_date;
  std::string to = s.prices.trading_date;
  const KeyCode k = history_date_range(s, from, to);
  select_window(s, window);
  if (k != key::f10) return -1;
  // These are copies of the entries, so the last dates the download moves on do not reach `list`.
  // price_history reads the file again afterwards for that reason.
  std::vector<HistoryEntry> needed = entries_needing_data(list, from, to);
  if (needed.empty()) {
    message_box_wait(s, price_string::no_securities_selected, ui_string::press_a_key);
    select_window(s, window);
    return -1;
  }
  const int r = download_history(s, needed, from, to);
  select_window(s, window);
  return r;
}

int download_history(System& s, std::vector<HistoryEntry>& entries, const std::string& from,
                     const std::string& to) {
  const int before = current_window(s);
  int stored = 0;
  // A session that did not complete leads back to the choice of service. The loop ends with a
  // completed session or when the choice is left.
  for (;;) {
    int service = 0;
    if (choose_service(s, service) != key::enter) break;
    open_session_windows(s, service);
    const DownloadResult r = history_download_session(s, service, entries, from, to);
    close_session_windows(s);
    select_window(s, before);
    // Added up over the attempts, as a broken session may have stored days before it stopped.
    stored += r.days_stored;
    // A session that never connected (-1) shows no messages.
    if (r.session == 0 || r.session == -2) {
      if (s.online.news) show_download_messages(s);
      select_window(s, before);
    }
    if (r.session == 0) return 0;
  }
  // Leaving the choice still counts as success when an earlier attempt stored something.
  return stored > 0 ? 0 : -1;
}

// ----------------------------------------------------------- the list

int price_history(System& s, int /*from_menu*/, int market_index) {
  const int topic = help_topic(s);
  HistoryHeader header;
  if (history_setup(s, market_index, header) != key::f10) return key::esc;
  // With no live entry the list is empty whatever is chosen.
  ReportChoices chosen;
  {
    const int live = count_live_history_entries(s, header);
    if (live < 0) return key::esc;
    // An empty file skips the choice of securities, because leaving that window would end the
    // screen before a first entry could be added.
    if (live > 0) {
      set_help_topic(s, help_selprice);
      chosen = option_list_window(s, report_file_name(s, "SELPRICE.INF"));
      set_help_topic(s, topic);
      if (!chosen.ran()) return key::esc;
    }
  }
  set_help_topic(s, help_history);
  std::vector<HistoryEntry> list;
  // The list holds copies of the file's entries, so this has to run after a change to the file. It
  // uses the choices made at the start, replaces the header too, and makes pointers into the old
  // list invalid. False means the file could not be read.
  auto reload = [&]() -> bool {
    std::optional<HistoryHeader> h = history_header_on_screen(s);
    if (!h) return false;
    header = *h;
    const auto all = read_history_entries(s, header);
    if (!all) return false;
    list = history_list(s, *all, market_index, chosen);
    return true;
  };
  KeyCode end = key::esc;
  if (!reload()) {
    set_help_topic(s, topic);
    return end;
  }
  ScopedWindow lw(s);
  // Thirteen rows hold the three heading rows and the ten entries of a page, so page_rows and
  // top_row go with this height.
  lw.open(true, 3, 3, 64, 13, Border::none);
  clear_window(s);
  draw_screen(s, price_string::history_list_layout);
  if (market_index) write_at(s, 1, 39, " INDEX");
  show_key_help_line(s, "<ALT-E> UPDATE PRICES  <ALT-H> PRICE HISTORY");
  const int list_window = lw.index();
  ScopedWindow ew(s);
  ew.open(true, 17, 29, 47, 5, Border::none);
  const int entry_window = ew.index();
  ListCursor c;
  c.page_rows = page_rows;
  c.paging = ListPaging::full_pages;

  ListRows rows;
  rows.window = list_window;
  rows.top_row = 3;
  rows.quick_view = ListQuickView::f5_to_f9;
  // Asked for through the callback because reload can change the size at any time.
  rows.count = [&] { return static_cast<int>(list.size()); };
  rows.draw_row = [&](int row, int i, int, int) {
    write_at(s, row, 0, list_row(list[static_cast<std::size_t>(i)]));
  };
  rows.draw_past_end = [&](int row) { write_at(s, row, 0, with_bars(list_separators, 64)); };
  rows.after_page = [&](const ListCursor& at) {
    select_window(s, entry_window);
    // Keeps the second window on the current entry; an empty list has none and gets the bare
    // layout.
    draw_entry_window(s, market_index, at.current() >= 0
                                           ? &list[static_cast<std::size_t>(at.current())]
                                           : nullptr);
  };
  rows.find = [&](std::string_view text, int i) {
    // 0 stands for a match, and the text may be anywhere in the symbol, not just at its start.
    return history_symbol(list[static_cast<std::size_t>(i)].rec).find(text) != std::string::npos
               ? 0
               : 1;
  };
  rows.after_quick_view = [&] { return reload(); };
  // The list is left with the key `with`.
  auto leave = [](KeyCode& k, KeyCode with) {
    k = with;
    return ListAction::leave;
  };
  rows.on_key = [&](KeyCode& k, ListCursor& at) {
    switch (k) {
      case key::enter:
        // Enter acts as the down key here and does not open the entry; F3 does that.
        move_list_cursor(at, key::down);
        break;
      case key::f2:
      case key::f3: {
        const bool is_new = k == key::f2;
        if (!is_new && at.current() < 0) break;
        HistoryEntry e;
        if (is_new) {
          e.rec = new_history_entry();
          // The number of days comes from the header chosen at set-up; a changed entry keeps the
          // one it has.
          e.days = header.days;
        } else {
          e = list[static_cast<std::size_t>(at.current())];
        }
        // edit_history_entry overwrites `e` on F2, and change_history_entry needs the entry as it
        // was next to the new one.
        const HistoryEntry before = e;
        select_window(s, entry_window);
        draw_entry_window(s, market_index, &e);
        const KeyCode r = edit_history_entry(s, e, market_index, is_new);
        if (r == key::alt_x) return leave(k, r);
        // Esc in the form drops the edit and stays in the list; Alt-X above leaves the list as
        // well.
        if (r != key::f2) break;
        std::string damage;
        const int w = is_new ? add_history_entry(s, e, &damage) : change_history_entry(s, before, e);
        if (w < 0) show_damage(s, damage);
        if (w < 0 || !reload()) return leave(k, key::esc);
        // The list has its new count before the entry is found in it, or an
        // entry that sorts last could not be made current.
        at.count = static_cast<int>(list.size());
        // The place in the list can change with the edit, so the entry is looked up by its record
        // number. If the chosen securities do not include it, the cursor stays where it was.
        for (std::size_t i = 0; i < list.size(); ++i)
          if (list[i].record == e.record) show_list_entry(at, static_cast<int>(i));
        break;
      }
      case key::alt_d: {
        if (at.current() < 0) break;
        const int box = message_box(s, screen_string(s, price_string::history_confirm_delete), screen_string(s, ui_string::press_to_return));
        const KeyCode answer = read_key_code(s);
        close_message_box(s, box);
        // A second Alt-D confirms; any other key keeps the entry.
        if (answer != key::alt_d) break;
        // The file is read again just after a successful delete, and failure of either one leaves
        // the list.
        if (delete_history_entry(s, list[static_cast<std::size_t>(at.current())]) < 0 ||
            !reload())
          return leave(k, key::esc);
        break;
      }
      case key::alt_h:
        if (at.current() >= 0) {
          const KeyCode r = history_day_window(s, list[static_cast<std::size_t>(at.current())]);
          if (r == key::alt_x) return leave(k, r);
          // Days typed in the window may have moved the last date, which the list shows.
          if (!reload()) return leave(k, key::esc);
        }
        break;
      case key::alt_e: {
        PickListSpec pick;
        pick.row = 2;
        pick.column = 45;
        pick.title = "UPDATE METHOD";
        pick.items = {"KEYBOARD ENTRY", "AUTOMATIC MODEM UPDATE", "COPY FROM CURRENT PRICES"};
        int choice = 0;
        if (pick_from_list(s, pick, choice) != key::enter) break;
        select_window(s, list_window);
        // Keyboard entry does nothing when the list is empty, as there is no entry to open.
        if (choice == 0 && at.current() >= 0) {
          const KeyCode r = history_day_window(s, list[static_cast<std::size_t>(at.current())]);
          if (r == key::alt_x) return leave(k, r);
        } else if (choice == 1) {
          // The result is not needed: the list is read again below whether days were stored or
          // not.
          automatic_history_update(s, list);
        } else if (choice == 2) {
          message_box_wait(s, price_string::copying_prices, ui_string::press_a_key);
          if (copy_current_prices(s, list) == 0)
            message_box_wait(s, price_string::prices_copied, ui_string::press_a_key);
        }
        select_window(s, list_window);
        if (!reload()) return leave(k, key::esc);
        break;
      }
      default: break;
    }
    return ListAction::stay;
  };
  end = run_list(s, c, rows);
  // The entry window was opened last and lies over the list's, so it is closed first.
  ew.close();
  lw.close();
  clear_bottom_line(s);
  set_help_topic(s, topic);
  return end;
}

}  // namespace orx
