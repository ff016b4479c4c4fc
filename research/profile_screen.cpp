// The profile screen: 17 lines of the form in view, one field edited at a
// time, the title following the part of the form the field is in.
#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/screen_common.h"
#include "portfolio/security_screens.h"
#include "research/profile.h"
#include "research/research.h"
#include "ui/edit.h"
#include "ui/help_topics.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/window.h"

namespace orx {

namespace {

// Shows one security's profile as a form scrolled through a window and edits it field by field,
// working on the price and fundamental bytes held in p_. security_profile makes sure there is a
// security and a form, then run loops: bring the current field into view, recalculate it, draw,
// edit it, and act on the key that ended the edit. A changed symbol or company name can load other
// records into p_, so both are dealt with before that key moves the field. Edits stay in memory
// until save writes them, and changed_ records that there are some.
constexpr int window_top = 2;
constexpr int window_left = 4;
constexpr int window_width = 71;
constexpr int window_height = 19;
constexpr int view_rows = 17;
constexpr int line_width = 69;
// The form's lines on window rows 1-17, from window column 1.
constexpr int first_view_row = 1;
constexpr int form_column = 1;
// Both titles are 18 characters long, the second by an extra trailing blank, so writing one over
// the other in the frame leaves no remains.
constexpr std::string_view security_title = " SECURITY PROFILE ";
constexpr std::string_view company_title = " COMPANY PROFILE  ";
constexpr std::string_view footer = "<ESC> EXIT  <F2> SAVE  <?> RECALCULATE  <ALT-W> PRINT";

// Keys that end edit_line and come back to run. A key added here also needs a case in run's
// switch, or it falls to the default branch, which acts on function keys and ignores the rest.
constexpr KeyCode exit_key_list[] = {
    key::enter, key::tab,    key::shift_tab, key::up,    key::down,  key::pgup,   key::pgdn,
    key::home,  key::end,    key::ctrl_end,  '?',        key::f2,    key::alt_w,  key::alt_x,
    key::f5,    key::f6,     key::f7,        key::f8,    key::f9,    key::shift_f5,
    key::shift_f7, key::shift_f8, key::alt_k};

// field_ runs from 1 to 96 and form lines in the field table count from 1, but top_ counts from 0;
// that is why scroll_to and edit subtract 1 from a field's line.
class ProfileScreen {
 public:
  ProfileScreen(System& s, int from_menu, std::vector<std::string> form)
      : s_(s), from_menu_(from_menu != 0), form_(std::move(form)) {}

  KeyCode run(int security_index);

 private:
  void draw();
  void show_title();
  void scroll_to(int n);
  bool edit(int n, KeyCode& k);
  bool reload(int security_index);
  void save();
  void ask_to_save();
  void symbol_changed(const std::string& symbol);
  void company_changed();

  System& s_;
  bool from_menu_;
  std::vector<std::string> form_;
  Profile p_;
  int field_ = 1;
  int top_ = 0;  // form line (0-based) on the first row
  bool changed_ = false;
};

void ProfileScreen::draw() {
  // The form is passed by value, so the values go into a copy and form_ keeps its blank lines for
  // the next draw.
  const std::vector<std::string> lines = fill_profile_form(s_, form_, p_);
  set_colors(s_, 15, 1);
  for (int r = 0; r < view_rows; ++r) {
    const auto i = static_cast<std::size_t>(top_ + r);
    std::string text = i < lines.size() ? lines[i] : std::string();
    // Padding to the full width overwrites what the row showed before scrolling; a longer line is
    // cut so that it stays inside the frame.
    text.resize(static_cast<std::size_t>(line_width), ' ');
    write_at(s_, first_view_row + r, form_column, text);
  }
  show_title();
}

void ProfileScreen::show_title() {
  // The title lies in the frame, outside the window's own text area, so it is written in the base
  // window at screen coordinates.
  WindowGuard guard(s_);
  select_window(s_, s_.windows.base_window);
  set_colors(s_, 15, 6);
  write_at(s_, window_top, window_left + 1, field_ < first_company_field ? security_title : company_title);
}

void ProfileScreen::scroll_to(int n) {
  const int line = profile_field(n).line - 1;
  if (line < top_) top_ = line;
  if (line >= top_ + view_rows) top_ = line - view_rows + 1;
}

bool ProfileScreen::reload(int security_index) {
  // A failed load returns before the selection and changed_ are touched, so the caller can fall
  // back to another security.
  if (load_profile(s_, security_index, p_) < 0) return false;
  select_security(s_, security_index);
  changed_ = false;
  return true;
}

// The question of unsaved changes; F2 saves them.
void ProfileScreen::ask_to_save() {
  const int box = message_box(s_, screen_string(s_, research_string::unsaved), "");
  const KeyCode answer = wait_key(s_, "");
  close_message_box(s_, box);
  // A key other than F2 leaves the edits unsaved; the caller then goes on to drop them.
  if (answer == key::f2) save();
}

void ProfileScreen::save() {
  const ProfileSave r = save_profile(s_, p_);
  if (r == ProfileSave::no_company_name) message_box_wait(s_, research_string::no_company_name, ui_string::press_a_key);
  // After a failed save the edits stay in p_ and changed_ stays set, so leaving asks again.
  // Otherwise the flag is cleared first, because reload clears it just when the read succeeds.
  if (r != ProfileSave::failed) {
    changed_ = false;
    reload(p_.security_index);
  }
}

// The symbol typed names another security, or a new one to enter.
void ProfileScreen::symbol_changed(const std::string& symbol) {
  int at = find_security(s_, symbol);
  // An unknown, non-blank symbol starts the entry of a new security, which needs a current
  // portfolio and room in the table.
  if (at < 0 && symbol.find_first_not_of(' ') != std::string::npos) {
    if (s_.portfolio.current_portfolio < 0) {
      show_master_result(s_, MasterResult::no_current_portfolio);
    } else if (security_table_full(s_)) {
      show_master_result(s_, MasterResult::security_table_full);
    } else {
      SecurityRecord r = new_security_record();
      set_symbol(r, symbol);
      if (edit_security_form(s_, r) == key::f2) show_master_result(s_, add_security(s_, r));
    }
    // Whether the entry was finished, refused or abandoned, the profile continues with the
    // security that is now current.
    at = s_.portfolio.current_security;
  }
  // If there is no such security or it cannot be loaded, the profile's own records are read again,
  // which replaces the symbol typed over them.
  if (at < 0 || !reload(at)) reload(p_.security_index);
}

// A company name found in COMPANY.NAM makes that record the security's.
void ProfileScreen::company_changed() {
  const std::string name = get_text(p_.fundamental, 0, company_name_length);
  const int k = find_company(s_, name);
  // An unknown name stays as typed, as a new name for this record. A name that leads back to the
  // record already loaded must not read it again, since that would overwrite unsaved company
  // fields.
  if (k < 0 || k == p_.fundamental_record) return;
  load_fundamental(s_, k, p_);
}

// Edits field n in place; true when its bytes changed.
bool ProfileScreen::edit(int n, KeyCode& k) {
  const ProfileField& f = profile_field(n);
  // The span refers to the record inside p_, so the stores below change the profile directly.
  ByteSpan rec = profile_record_of(p_, n);
  const auto off = static_cast<std::size_t>(f.offset);
  const auto len = static_cast<std::size_t>(f.length);
  const Bytes before(rec.begin() + static_cast<std::ptrdiff_t>(off),
                     rec.begin() + static_cast<std::ptrdiff_t>(off + len));
  const bool number = f.value_class == 4 || f.value_class == 5;
  // The comparison is cut to the field's length so that a field shorter than the marker is not
  // read past its end.
  const bool marked = get_text(rec, off, std::min<std::size_t>(len, not_available.size())) == not_available;
  const int format = profile_format(f);
  std::string text = profile_field_text(s_, p_, n);
  const std::string shown = text;
  // A number field showing "N.A." is edited as free text, since the marker consists of letters.
  EditType type = number && !marked ? EditType::number : f.value_class == 3 ? EditType::date : EditType::any;
  int cursor = 0;
  static constexpr auto exit_bytes = fixed_key_set(exit_key_list);
  const std::string_view exits{exit_bytes.data(), std::size(exit_key_list)};
  k = edit_line(s_, first_view_row + f.line - 1 - top_, form_column + f.column, f.length, cursor, type, n == symbol_field, false, text, ' ',
                highlight_colors.attribute(), "", exits);
  // Unchanged text is not stored back. The form may show fewer decimals than the record holds, and
  // storing the shown text would round the value just by passing through the field.
  if (k == key::esc || text == shown) return false;
  // Upper case lets "n.a." count as the marker; store_field still gets the text as typed.
  const std::string typed = padded(upper(text), len);
  if (number && typed.rfind(not_available, 0) == 0) {
    put_text(rec, off, len, not_available);
  } else if (number && marked && text.find_first_not_of(' ') != std::string::npos) {
    put_text(rec, off, len, "");
    store_field(s_.numbers, rec, off, f.length, format, text);
  } else {
    store_field(s_.numbers, rec, off, f.length, format, text);
  }
  // Bytes are compared, not text, so another spelling of the same stored value does not count as a
  // change.
  return !std::equal(before.begin(), before.end(), rec.begin() + static_cast<std::ptrdiff_t>(off));
}

KeyCode ProfileScreen::run(int security_index) {
  if (!reload(security_index)) return key::esc;
  HelpTopicScope help(s_, help_profile);
  ScopedWindow w(s_);
  w.open_titled(true, window_top, window_left, window_width, window_height, Border::double_line, 15, 6,
                15, 1, security_title, footer);
  // The highest useful top_: a form of 60 lines gives 43, and one that fits in the view gives 0.
  const int last_top = std::max(0, static_cast<int>(form_.size()) - view_rows);
  for (;;) {
    scroll_to(field_);
    recalculate_field(p_, field_);
    draw();
    KeyCode k = 0;
    // Taken before the edit, because the edit itself sets changed_. The question below concerns
    // earlier edits, not the symbol just typed.
    const bool unsaved = changed_;
    const auto symbol_at = static_cast<std::size_t>(profile_field(symbol_field).offset);
    const std::string before = get_text(p_.price, symbol_at, 7);
    if (edit(field_, k)) {
      changed_ = true;
      if (field_ == symbol_field) {
        const std::string sym = get_text(p_.price, symbol_at, 7);
        // Another security replaces this one's unsaved edits: ask first,
        // and save them under the symbol they were made for.
        if (unsaved) {
          put_text(p_.price, symbol_at, 7, before);
          ask_to_save();
        }
        symbol_changed(sym);
      } else if (field_ == company_name_field || field_ == company_name_mirror) {
        company_changed();
      }
    }
    const ProfileField& f = profile_field(field_);
    switch (k) {
      case key::enter:
      case key::tab:
        // Enter and Tab go from field 1 straight to 4, and Shift-Tab goes from 4 back to 1; the
        // ends 1 and 96 hold instead of wrapping.
        field_ = field_ == 1 ? 4 : std::min(field_ + 1, profile_field_count);
        break;
      case key::shift_tab: field_ = field_ == 4 ? 1 : std::max(field_ - 1, 1); break;
      case key::down:
        // The step is packed in four bits per direction: 0x23 moves down by 3 and up by 2. A step
        // that would leave 1 to 96 is ignored.
        if (field_ + (f.navigation & 0x0F) <= profile_field_count) field_ += f.navigation & 0x0F;
        break;
      case key::up:
        if (field_ - (f.navigation >> 4) >= 1) field_ -= f.navigation >> 4;
        break;
      case key::pgup:
      case key::home:
        field_ = 1;
        top_ = 0;
        break;
      case key::pgdn:
        // From the security part, PgDn goes to the first company field; from the company part it
        // acts as End.
        if (field_ < first_company_field) {
          field_ = first_company_field;
          break;
        }
        [[fallthrough]];
      case key::end:
      case key::ctrl_end:
        field_ = profile_field_count;
        top_ = last_top;
        break;
      case '?': recalculate_profile(p_); break;
      case key::f2: save(); break;
      case key::alt_w: print_text_lines(s_, fill_profile_form(s_, form_, p_)); break;
      case key::esc:
      case key::alt_x:
        if (changed_) ask_to_save();
        return key::esc;
      default:
        if (is_function_key(k)) {
          // Opened from elsewhere than the menu, the screen ends and hands the key to its caller;
          // opened from the menu, it runs that key's screen on top and then continues.
          if (!from_menu_) return k;
          if (run_function_key(s_, k, 0) == key::alt_x) return key::esc;
          // A screen run over the profile may have removed its security.
          if (static_cast<std::size_t>(p_.security_index) >= s_.portfolio.master.securities.size())
            return key::esc;
        }
        break;
    }
  }
}

}  // namespace

int security_profile(System& s, int from_menu) {
  if (s.portfolio.master.securities.empty()) {
    message_box_wait(s, research_string::no_securities, ui_string::press_a_key);
    return key::esc;
  }
  std::optional<std::vector<std::string>> form = read_profile_form(s);
  if (!form) {
    // A missing file had the disk dialog; a short one says so here.
    message_box_wait(s, "GIF.TXT, THE PROFILE FORM, IS SHORTER THAN ITS COUNT OF LINES",
                     screen_string(s, ui_string::press_a_key));
    return key::esc;
  }
  const int current = s.portfolio.current_security;
  ProfileScreen screen(s, from_menu, std::move(*form));
  // With no current security the first is shown; index 0 exists because an empty list was turned
  // away above.
  return screen.run(current >= 0 ? current : 0);
}

}  // namespace orx
