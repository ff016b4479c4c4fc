// The price screens: the trading-date dialog, the price-information list
// with its detail window and keyboard entry, and the F9 quick price view.
#include <algorithm>

#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "prices/alert_screens.h"
#include "prices/current_prices.h"
#include "prices/prices.h"
#include "reports/option_list.h"
#include "reports/record_filter.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/list.h"
#include "ui/list_search.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// The cursor's paging and read_page both use this number, so a page in memory has as many records
// as the list shows.
constexpr int page_rows = 10;
constexpr std::string_view separators =
    "!       !    !                    !           !           !        !       !";
// The earliest trading date the dialog takes.
constexpr std::string_view earliest_trading_date = "01/01/87";

void bell(System& s) { s.pc.beep(); }

}  // namespace

// A null rec draws an empty row past the end of the list: just the column lines, with each '!' of
// the pattern turned into the vertical line character of the DOS code page. The normal colors are
// set again at the end for whatever is drawn next.
void draw_price_list_row(System& s, int row, const Bytes* rec, bool highlight) {
  set_colors(s, highlight ? 15 : 7, highlight ? 4 : 0);
  if (rec) {
    write_at(s, row, 0, price_list_row(s, *rec));
  } else {
    std::string line(separators.substr(0, 74));
    std::replace(line.begin(), line.end(), '!', '\xB3');
    write_at(s, row, 0, line);
  }
  set_colors(s, normal_colors);
}

// The detail window's labels and values of the record.
void draw_price_detail(System& s, ByteView rec) {
  clear_window(s);
  write_at(s, 0, 1, "Symbol:          Type:     Security Name:");
  // The group picks both the labels and the fields. The label texts are found by adding it to the
  // first one's number, so they must stay consecutive and in the order of the groups.
  const int group = price_group(rec);
  // The labels of the second and the fourth row, split by '|'.
  const std::string& labels = screen_string(s, price_string::price_labels + group);
  // Without a '|' the whole text goes on the first label row and the second stays empty.
  const std::size_t bar = labels.find('|');
  write_at(s, 2, 0, labels.substr(0, bar));
  if (bar != std::string::npos) write_at(s, 4, 0, labels.substr(bar + 1));
  for (const PriceField& f : price_fields(group))
    draw_record_field(s, f.detail_row, f.detail_column, 7, 0, rec, f.offset, f.width, f.format);
}


// ----------------------------------------------------- trading date

KeyCode trading_date_dialog(System& s) {
  // The topic pushed here is popped after the loop, so the loop may be left by break but not by
  // return.
  push_help_topic(s, help_trading_date);
  ScopedWindow w(s);
  w.open_titled(true, 2, 2, 36, 4, Border::single_line, 7, 0, 7, 0, " CURRENT TRADING DATE ",
                screen_string(s, ui_string::continue_cancel_keys));
  const std::string exits = make_key_set({key::f10, key::alt_x});
  KeyCode k = 0;
  for (;;) {
    write_at(s, 1, 4, "DATE  " + s.prices.trading_date);
    // The edit works on a copy, and the trading date changes only once the new text is accepted.
    // After a refusal the next turn starts again from the old date.
    std::string text = s.prices.trading_date;
    int cursor = 0;
    k = edit_line(s, 1, 10, 8, cursor, EditType::date, false, false, text, ' ', highlight_colors.attribute(), "", exits);
    // Alt-X leaves before the text is looked at, so what was typed is dropped. F10 and Esc are
    // tested after the check; a date refused there still closes the dialog, with the old date
    // kept.
    if (k == key::alt_x) break;
    if (text != s.prices.trading_date) {
      // Only a changed date is tested, so the one already set can be confirmed as it is.
      if (is_business_day(text) && date_key(text) >= date_key(earliest_trading_date)) {
        s.prices.trading_date = text;
      } else {
        message_box_wait(s, price_string::trading_date_weekday, ui_string::press_a_key);
      }
    }
    if (k == key::f10 || k == key::esc) break;
  }
  pop_help_topic(s);
  // The caller sees Alt-X as Esc and cannot tell the two apart.
  return k == key::alt_x ? key::esc : k;
}

// ---------------------------------------------------------- editing

KeyCode edit_price(System& s, int /*from_menu*/, int list_row, Bytes& rec, int record_number) {
  // The detail window must be the current one when this is called. Its number is kept because
  // message boxes and the function keys' screens can leave another window selected.
  const int detail = current_window(s);
  draw_price_detail(s, rec);
  const std::span<const PriceField> fields = price_fields(price_group(rec));
  // The first three fields of the table are shown but never edited, so each group's table needs at
  // least four entries.
  const int first = 3;
  const int last = static_cast<int>(fields.size()) - 1;
  int field = first;
  // All editing happens on this copy. The caller's record changes only after F2 has written the
  // file, so leaving with Esc or a failed write keeps it as it was.
  Bytes edited = rec;
  const std::string exits = make_key_set({key::f2, key::f5, key::f6, key::f7, key::f8, key::f9,
                                          key::alt_x, key::up, key::down, key::tab,
                                          key::shift_tab});
  for (;;) {
    const PriceField& f = fields[static_cast<std::size_t>(field)];
    const std::string before = get_text(edited, static_cast<std::size_t>(f.offset),
                                        static_cast<std::size_t>(f.width));
    int dummy = 0;
    const KeyCode k = edit_record_field(s, f.format, f.detail_row, f.detail_column,
                                        static_cast<std::size_t>(f.offset), f.width, 15, 4,
                                        edited, exits, true, false, dummy, 0, 0);
    const std::string after = get_text(edited, static_cast<std::size_t>(f.offset),
                                       static_cast<std::size_t>(f.width));
    // A valid date typed here also becomes the trading date, at once and not only with F2. A blank
    // date is allowed, as F2 fills it in; anything else is put back to what the field held.
    if (after != before && f.format == 1) {
      if (is_valid_date_text(after)) {
        s.prices.trading_date = after;
      } else if (!field_is_blank(edited, static_cast<std::size_t>(f.offset), 8)) {
        bell(s);
        put_text(edited, static_cast<std::size_t>(f.offset), 8, before);
      }
    } else if (after != before && f.format == 0) {
      // Text fields are moved to the left by dropping leading blanks, and a field of blanks only
      // becomes empty.
      const std::size_t lead = after.find_first_not_of(' ');
      put_text(edited, static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width),
               lead == std::string::npos ? "" : after.substr(lead));
    }
    draw_record_field(s, f.detail_row, f.detail_column, 7, 0, edited, f.offset, f.width, f.format);
    if (k == key::esc || k == key::alt_x) return k;
    if (is_f5_to_f9(k)) {
      // A negative list_row means the quick view, which hands the function key back to its caller.
      // From the list the key is run here, and then the help topic, the window and the unsaved
      // edits are restored.
      if (list_row < 0) return k;
      {
        const int topic = help_topic(s);
        run_function_key(s, k, key::esc);
        set_help_topic(s, topic);
      }
      select_window(s, detail);
      draw_price_detail(s, edited);
      continue;
    }
    if (k == key::f2) {
      const int group = price_group(edited);
      if (group == 0 || group == 4) {
        const double high = price_value(edited, price_layout::second);
        const double low = price_value(edited, price_layout::third);
        const double price = price_value(edited, price_layout::last);
        // The check applies once a high or low is filled in. High 50, low blank and last 45 passes
        // because the blank low counts as 0; low 40 with a blank high fails, since 0 is below the
        // last price. After the message the same field is edited again and nothing is written.
        if ((high >= 0.0001 || low >= 0.0001) && !(high >= price && price >= low)) {
          message_box_wait(s, price_string::high_last_low, ui_string::press_a_key);
          select_window(s, detail);
          continue;
        }
      }
      // The date is filled in only after the price check has passed, just before the record is
      // written.
      if (field_is_blank(edited, price_layout::date.offset, price_layout::date.width))
        put_text(edited, price_layout::date.offset, price_layout::date.width,
                 s.prices.trading_date);
      // A failed write is returned as Esc, before rec and the two flags are touched, so no caller
      // takes it for a saved price.
      if (write_price(s, record_number, edited, 89) < 0) return key::esc;
      rec = edited;
      s.portfolio.pending_update = true;
      s.prices.prices_changed = true;
      draw_price_detail(s, rec);
      return k;
    }
    // Movement wraps at both ends, and any key not handled above, not just Down and Tab, goes on
    // to the next field.
    if (k == key::up || k == key::shift_tab) {
      field = field == first ? last : field - 1;
    } else {
      field = field == last ? first : field + 1;
    }
  }
}

// ------------------------------------------------------------- list

std::vector<int> price_selection(const System& s, const ReportChoices& chosen) {
  // The result holds positions in the security master, not copies, so it is good only while the
  // master keeps its order; price_list builds it again after a quick view. Without a filter every
  // security is taken.
  const auto& securities = s.portfolio.master.securities;
  const bool filtered = chosen.filters_securities();
  std::vector<int> out;
  for (std::size_t i = 0; i < securities.size(); ++i)
    if (!filtered || security_passes(s, securities[i])) out.push_back(static_cast<int>(i));
  return out;
}

KeyCode price_list(System& s, int from_menu, std::vector<int>& selection,
                   const ReportChoices& chosen) {
  const int list_window = current_window(s);
  ScopedWindow detail(s);
  detail.open(true, 17, 5, 69, 5, Border::single_line);
  const int detail_window = detail.index();
  // An entry is a row number of the list; it goes through selection to reach the position in the
  // master.
  auto security_of = [&](int entry) -> const SecurityRecord& {
    return s.portfolio.master.securities[static_cast<std::size_t>(
        selection[static_cast<std::size_t>(entry)])];
  };
  ListCursor c;
  c.page_rows = page_rows;
  c.paging = ListPaging::full_pages;
  std::vector<Bytes> page;  // the price records of the page's entries
  // Works only for entries of the page read last, because the index is relative to c.first: with
  // c.first at 20, entry 23 is page[3].
  auto on_page = [&](int entry) -> Bytes& { return page[static_cast<std::size_t>(entry - c.first)]; };

  ListRows rows;
  rows.window = list_window;
  rows.top_row = 3;
  rows.quick_view = ListQuickView::f5_to_f9;
  rows.count = [&] { return static_cast<int>(selection.size()); };
  rows.read_page = [&](const ListCursor& at) {
    page.clear();
    // The last page may be shorter than page_rows, so the loop also stops at the number of
    // entries. A record that cannot be read fails the whole page.
    for (int entry = at.first; entry < std::min(at.first + page_rows, at.count); ++entry) {
      std::optional<Bytes> rec = price_of_security(s, security_of(entry));
      if (!rec) return false;
      page.push_back(std::move(*rec));
    }
    return true;
  };
  rows.draw_row = [&](int row, int entry, int, int) {
    draw_price_list_row(s, row, &on_page(entry), entry == c.current());
  };
  rows.draw_past_end = [&](int row) { draw_price_list_row(s, row, nullptr, false); };
  // The detail window follows the cursor and is cleared when the list has no current entry.
  rows.after_page = [&](const ListCursor& at) {
    select_window(s, detail_window);
    if (at.current() >= 0) draw_price_detail(s, on_page(at.current()));
    else clear_window(s);
  };
  rows.find = [&](std::string_view text, int entry) {
    // The text may stand anywhere in the symbol, so "CM" finds ACME. 0 means found, 1 not found.
    return symbol(security_of(entry)).find(text) != std::string::npos ? 0 : 1;
  };
  rows.after_quick_view = [&] {
    selection = price_selection(s, chosen);
    return true;
  };
  rows.on_key = [&](KeyCode& k, ListCursor& at) {
    if ((k != key::f2 && k != key::f3) || at.current() < 0) return ListAction::stay;
    // The editor gets a copy of the page's record. F2 and F3 both open it, and the list goes on
    // after any key but Alt-X, which is passed on through k to end the list too.
    Bytes rec = on_page(at.current());
    select_window(s, detail_window);
    const KeyCode e =
        edit_price(s, from_menu, at.row, rec, static_cast<int>(price_record(security_of(at.current()))));
    if (e != key::alt_x) return ListAction::stay;
    k = e;
    return ListAction::leave;
  };
  return run_list(s, c, rows);
}

int price_information(System& s, int from_menu) {
  // The topic in force on entry is kept and set again on both ways out.
  const int topic = help_topic(s);
  set_help_topic(s, help_selprice);
  const ReportChoices chosen = option_list_window(s, report_file_name(s, "SELPRICE.INF"));
  if (!chosen.ran()) {
    set_help_topic(s, topic);
    return key::esc;
  }
  set_help_topic(s, help_price_information);
  std::vector<int> selection = price_selection(s, chosen);
  KeyCode end = key::esc;
  if (selection.empty()) {
    message_box_wait(s, price_string::no_securities_selected, ui_string::press_a_key);
  } else {
    ScopedWindow w(s);
    // Two columns wider than the list's 72, so the rate column fits whole.
    w.open(true, 2, 2, 76, 13, Border::single_line);
    write_at(s, 0, 0, screen_string(s, price_string::quote_headings));
    write_at(s, 1, 0, screen_string(s, price_string::quote_rules));
    end = price_list(s, from_menu, selection, chosen);
  }
  // Alerts are checked once, when the list is closed, and not after each saved price; the flag is
  // cleared so that the next visit starts clean.
  if (s.prices.prices_changed) {
    check_alerts(s);
    s.prices.prices_changed = false;
  }
  set_help_topic(s, topic);
  return end;
}

int quick_price_view(System& s, int /*from_menu*/) {
  // The flag keeps the view from opening on top of itself. It is cleared at the end, so code added
  // in between must not return early.
  if (s.prices.quick_view_open) return key::esc;
  const SecurityRecord* sec = current_security_record(s);
  if (!sec || s.portfolio.master.securities.empty()) return key::esc;
  s.prices.quick_view_open = true;
  const int topic = help_topic(s);
  set_help_topic(s, help_price_information);
  KeyCode k = key::esc;
  if (std::optional<Bytes> rec = price_of_security(s, *sec)) {
    ScopedWindow w(s);
    w.open_titled(true, 12, 5, 69, 5, Border::single_line, 0, 6, 7, 0, " PRICE INFORMATION ",
                  std::nullopt);
    // The list row of -1 tells edit_price that there is no list behind it: F5 to F9 come back as
    // the result and are returned to the caller.
    k = edit_price(s, 0, -1, *rec, price_record(*sec));
  }
  if (k == key::f2) {
    s.portfolio.pending_update = true;
    check_alerts(s);
  }
  set_help_topic(s, topic);
  s.prices.quick_view_open = false;
  return k;
}

}  // namespace orx
