// The profile's records: the field table, values, recalculation, the form
// lines, loading and the one write unit of a save.
#include "research/profile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/files.h"
#include "core/numbers.h"
#include "core/text.h"
#include "portfolio/master_files.h"
#include "portfolio/master_io.h"
#include "prices/current_prices.h"

namespace orx {

namespace {

// The two constants name the record a table row reads from: price rows use the bytes of p.price,
// fundamental rows those of p.fundamental. A row then gives the offset and length in that record,
// the value class, and the form line and column. Reading, recalculating, showing and blanking a
// field all go through this table, so changing a row changes both where a stored value is found
// and where it appears on the form.
constexpr ProfileSource P = ProfileSource::price;
constexpr ProfileSource F = ProfileSource::fundamental;

// Field 6 shows and edits the company name: its row names that storage.
constexpr std::array<ProfileField, profile_field_count> fields{{
    {P, 3, 7, 1, 1, 10, 4},      {P, 12, 25, 1, 1, 43, 2},    {P, 10, 2, 1, 2, 8, 34},
    {P, 89, 4, 1, 2, 47, 51},    {P, 93, 10, 1, 3, 9, 66},    {F, 0, 20, 1, 3, 47, 35},
    {P, 103, 6, 1, 4, 10, 33},   {P, 109, 5, 5, 5, 8, 18},    {P, 114, 20, 1, 5, 47, 51},
    {P, 134, 1, 0, 7, 10, 36},   {P, 136, 9, 5, 7, 22, 51},   {P, 45, 11, 5, 7, 58, 49},
    {P, 37, 8, 3, 8, 61, 19},    {P, 144, 8, 3, 9, 23, 49},   {P, 163, 8, 3, 10, 23, 18},
    {P, 152, 11, 5, 10, 58, 50}, {P, 182, 8, 3, 11, 23, 34},  {P, 171, 11, 5, 11, 58, 34},
    {P, 190, 8, 3, 13, 23, 34},  {P, 198, 11, 1, 13, 50, 34}, {P, 209, 6, 5, 14, 23, 35},
    {P, 215, 6, 1, 14, 59, 33},  {P, 221, 11, 5, 15, 53, 18}, {P, 232, 6, 5, 16, 23, 50},
    {P, 238, 20, 1, 16, 49, 34}, {F, 0, 20, 1, 20, 16, 34},   {F, 20, 15, 1, 20, 55, 34},
    {F, 35, 25, 1, 21, 11, 34},  {F, 60, 15, 1, 21, 55, 34},  {F, 75, 20, 1, 22, 15, 34},
    {F, 95, 15, 1, 22, 55, 34},  {F, 110, 20, 1, 23, 11, 34}, {F, 130, 15, 1, 23, 53, 33},
    {F, 145, 8, 3, 26, 38, 34},  {F, 153, 8, 3, 26, 51, 34},  {F, 161, 10, 4, 28, 37, 35},
    {F, 171, 10, 4, 28, 50, 35}, {F, 181, 7, 5, 28, 62, 51},  {F, 188, 10, 4, 29, 37, 51},
    {F, 198, 10, 4, 29, 50, 51}, {F, 208, 7, 5, 29, 62, 51},  {F, 215, 6, 5, 30, 41, 51},
    {F, 221, 6, 5, 30, 54, 51},  {F, 227, 7, 5, 30, 62, 51},  {F, 234, 10, 4, 34, 37, 51},
    {F, 244, 10, 4, 34, 50, 51}, {F, 254, 7, 5, 34, 62, 51},  {F, 261, 6, 5, 35, 41, 51},
    {F, 267, 6, 5, 35, 54, 51},  {F, 273, 7, 5, 35, 62, 51},  {F, 280, 6, 5, 36, 41, 51},
    {F, 286, 6, 5, 36, 54, 51},  {F, 292, 7, 5, 36, 62, 51},  {F, 299, 6, 5, 37, 41, 51},
    {F, 305, 6, 5, 37, 54, 51},  {F, 311, 7, 5, 37, 62, 51},  {F, 318, 6, 5, 38, 41, 51},
    {F, 324, 6, 5, 38, 54, 51},  {F, 330, 7, 5, 38, 62, 51},  {F, 337, 11, 4, 42, 36, 51},
    {F, 348, 11, 4, 42, 49, 51}, {F, 359, 7, 5, 42, 62, 51},  {F, 366, 11, 4, 43, 36, 51},
    {F, 377, 11, 4, 43, 49, 51}, {F, 388, 7, 5, 43, 62, 51},  {F, 395, 11, 4, 44, 36, 51},
    {F, 406, 11, 4, 44, 49, 51}, {F, 417, 7, 5, 44, 62, 51},  {F, 424, 11, 4, 45, 36, 51},
    {F, 435, 11, 4, 45, 49, 51}, {F, 446, 7, 5, 45, 62, 51},  {F, 453, 12, 1, 49, 1, 52},
    {F, 465, 11, 5, 49, 36, 51}, {F, 476, 11, 5, 49, 49, 51}, {F, 487, 7, 5, 49, 62, 51},
    {F, 494, 6, 5, 50, 41, 51},  {F, 500, 6, 5, 50, 54, 51},  {F, 506, 7, 5, 50, 62, 51},
    {F, 513, 6, 5, 51, 41, 51},  {F, 519, 6, 5, 51, 54, 51},  {F, 525, 7, 5, 51, 62, 51},
    {F, 532, 11, 4, 52, 36, 51}, {F, 543, 11, 4, 52, 49, 51}, {F, 554, 7, 5, 52, 62, 51},
    {F, 561, 9, 5, 56, 38, 51},  {F, 570, 9, 5, 56, 51, 51},  {F, 579, 7, 5, 56, 62, 51},
    {F, 611, 6, 5, 57, 41, 51},  {F, 617, 6, 5, 57, 54, 51},  {F, 623, 7, 5, 57, 62, 51},
    {F, 586, 9, 4, 58, 38, 51},  {F, 595, 9, 4, 58, 51, 51},  {F, 604, 7, 5, 58, 62, 51},
    {F, 630, 9, 4, 59, 38, 48},  {F, 639, 9, 4, 59, 51, 48},  {F, 648, 7, 5, 59, 62, 48},
}};

// Classes 4 and 5 are stored as binary numbers, so profile_value refuses the other classes and
// never takes their bytes for a number.
bool is_number_field(const ProfileField& f) { return f.value_class == 4 || f.value_class == 5; }
// The displayed length also decides the storage. Field 42 is 6 long and held as a 4-byte float,
// field 39 is 10 long and held as an 8-byte double; the bytes left over in the field carry no part
// of the number.
bool is_float_field(const ProfileField& f) { return f.length <= 7; }
std::size_t stored_bytes(const ProfileField& f) { return is_float_field(f) ? 4 : 8; }

// The marker is text placed at the start of a field, even a numeric one, so it has to be looked
// for before the bytes are decoded as a number. Fields under 4 characters are never taken to hold
// it.
bool holds_not_available(ByteView rec, const ProfileField& f) {
  return f.length >= 4 &&
         get_text(rec, static_cast<std::size_t>(f.offset), not_available.size()) == not_available;
}

// a / b, nothing when b is 0.
std::optional<double> ratio(double a, double b) {
  if (b == 0.0) return std::nullopt;
  return a / b;
}

// The derived value of field n from its sources: `computed` false when n
// is not derived or a source has no value; `value` empty for a division
// by zero.
struct Derived {
  bool computed = false;
  std::optional<double> value;
};

// Sources are read from p as it stands, so a derived source must already be up to date when its
// dependent field is computed. Every source here is either entered directly or a derived field
// with a lower number.
Derived derive(const Profile& p, int n) {
  auto v = [&p](int k) { return profile_value(p, k); };
  // The scale multiplies the dividend, so 100 turns the ratio into a percentage: for field 51, a
  // field 39 of 20 and a field 46 of 160 give 12.5. A zero divisor still counts as computed, with
  // an empty value.
  auto quotient = [&](int a, int b, double scale = 1.0) -> Derived {
    const std::optional<double> x = v(a), y = v(b);
    if (!x || !y) return {};
    const std::optional<double> q = ratio(*x * scale, *y);
    return {true, q};
  };
  auto product = [&](int a, int b) -> Derived {
    const std::optional<double> x = v(a), y = v(b);
    if (!x || !y) return {};
    return {true, *x * *y};
  };
  switch (n) {
    // The amount of one payment is brought to a year and taken as a percentage of the price: 0.50
    // paid with 'Q' at a price of 40 gives 0.50 * 4 * 100 / 40 = 5.
    case 24: {
      const std::optional<double> amount = v(11), price = v(12);
      if (!amount || !price) return {};
      // Field 10 is a single character, read straight from the price record in either case.
      // Anything but S or Q, a blank included, counts as one payment a year.
      const char frequency =
          static_cast<char>(std::toupper(p.price[static_cast<std::size_t>(profile_field(10).offset)]));
      const double times = frequency == 'S' ? 2 : frequency == 'Q' ? 4 : 1;
      return {true, ratio(*amount * times * 100.0, *price)};
    }
    case 42: return quotient(39, 60);
    case 43: return quotient(40, 61);
    case 51: return quotient(39, 46, 100.0);
    case 48: return quotient(45, 60);
    case 49: return quotient(46, 61);
    case 79: return quotient(73, 48);
    case 80: return quotient(74, 49);
    case 76: return quotient(73, 42);
    case 77: return quotient(74, 43);
    case 88: return quotient(85, 42, 100.0);
    case 89: return quotient(86, 43, 100.0);
    case 82: return product(73, 60);
    case 83: return product(74, 61);
    // Only field 73 is required; the other three count as zero when they have no value. With 73 at
    // 50, 74 at 40, 85 at 2 and 91 empty, the result is 12.
    case 94: {
      const std::optional<double> first = v(73);
      if (!first) return {};
      return {true, *first - v(74).value_or(0) + v(85).value_or(0) + v(91).value_or(0)};
    }
    default: break;
  }
  // From field 36 on the fields come in threes: two amounts, then the percentage change from the
  // second to the first, which is the one 7 characters long. With 120 in field 36 and 100 in field
  // 37, field 38 becomes 20. The lower bound keeps out field 1, which is also 7 long but has no
  // pair before it. A new field of length 7 beyond 38 would be computed this way too.
  if (n >= 38 && profile_field(n).length == 7) {
    const std::optional<double> first = v(n - 2), second = v(n - 1);
    if (!first || !second) return {};
    return {true, ratio((*first - *second) * 100.0, *second)};
  }
  return {};
}

master::RecordFile fundamental_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "GIFCOM.DAT"),
                            static_cast<int>(fundamental_layout::length));
}
// Records here share their numbers with GIFCOM.DAT: name k belongs to company record k, which is
// why save_profile writes both under one number.
master::RecordFile company_file(System& s) {
  return master::RecordFile(s, master::portfolio_path(s, "COMPANY.NAM"),
                            static_cast<int>(company_name_length));
}

}  // namespace

// Field numbers start at 1. A number outside the table yields the first or last field rather than
// reading beyond the array, so a wrong number goes unnoticed here.
const ProfileField& profile_field(int n) {
  return fields[static_cast<std::size_t>(std::clamp(n, 1, profile_field_count) - 1)];
}

// The result is the format number that profile_field_text hands to format_field. Within a number
// class the length alone picks it, so changing a field's length can change its format as well as
// its storage.
int profile_format(const ProfileField& f) {
  switch (f.value_class) {
    case 3: return 1;
    // The per-share amounts (9 long) show their cents; the others are
    // company totals in whole units with thousands separated.
    case 4: return f.length == 9 ? 4 : 10;
    case 5: return f.length == 11 ? 6 : f.length > 7 ? 11 : 12;
    default: return 0;
  }
}

// Two fields start with the marker instead of blanks. profile_value gives nothing for them, so
// whatever is derived from them is left uncomputed, while the form shows the marker.
Bytes blank_fundamental_record() {
  Bytes rec = blank_record(fundamental_layout::length);
  set_field_text(rec, {fundamental_layout::roe_period_2.offset, not_available.size()}, not_available);
  set_field_text(rec, {fundamental_layout::total_return_period_2.offset, not_available.size()},
                 not_available);
  return rec;
}

// The span points into p itself, so writes through it change the profile. It must not be kept
// across a load, which replaces the record buffers.
ByteSpan profile_record_of(Profile& p, int n) {
  return profile_field(n).source == ProfileSource::price ? ByteSpan(p.price) : ByteSpan(p.fundamental);
}
ByteView profile_record_of(const Profile& p, int n) {
  return profile_field(n).source == ProfileSource::price ? ByteView(p.price) : ByteView(p.fundamental);
}

// Nothing is returned for a text field, a field reaching past the record, a blank one, one holding
// the marker, or a stored infinity or NaN. The blank and marker tests come before decoding because
// those bytes would otherwise pass as some number. Zero is a value, not an absence.
std::optional<double> profile_value(const Profile& p, int n) {
  const ProfileField& f = profile_field(n);
  const ByteView rec = profile_record_of(p, n);
  const auto off = static_cast<std::size_t>(f.offset);
  if (!is_number_field(f) || off + stored_bytes(f) > rec.size()) return std::nullopt;
  if (field_is_blank(rec, off, stored_bytes(f)) || holds_not_available(rec, f)) return std::nullopt;
  const double v = is_float_field(f) ? static_cast<double>(get_f32(rec, off)) : get_f64(rec, off);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

void set_profile_value(Profile& p, int n, double v) {
  const ProfileField& f = profile_field(n);
  ByteSpan rec = profile_record_of(p, n);
  const auto off = static_cast<std::size_t>(f.offset);
  // The full displayed length is cleared first, since the number fills only 4 or 8 bytes of it.
  // Otherwise the tail of a marker or an older text would stay behind the new value.
  put_text(rec, off, static_cast<std::size_t>(f.length), "");
  if (is_float_field(f))
    put_f32(rec, off, static_cast<float>(v));
  else
    put_f64(rec, off, v);
}

void blank_profile_field(Profile& p, int n) {
  const ProfileField& f = profile_field(n);
  put_text(profile_record_of(p, n), static_cast<std::size_t>(f.offset),
           static_cast<std::size_t>(f.length), "");
}

// There are three outcomes. A field that is not derived, or lacks a source, keeps what is stored,
// so an amount entered by hand survives. A division by zero or a result that is not finite blanks
// the field. Anything else replaces it.
void recalculate_field(Profile& p, int n) {
  const Derived d = derive(p, n);
  if (!d.computed) return;
  if (d.value && std::isfinite(*d.value))
    set_profile_value(p, n, *d.value);
  else
    blank_profile_field(p, n);
}

// One pass in rising order is enough: field 42 is computed before 76 and 88 use it, and before 44
// takes its change against 43. A new derived field that depends on a higher-numbered derived one
// would read a stale value.
void recalculate_profile(Profile& p) {
  for (int n = 1; n <= profile_field_count; ++n) recalculate_field(p, n);
}

// The text is exactly as long as the field, which lets fill_profile_form replace it in place
// without shifting the rest of the line. A marker is copied as text, because formatting would read
// its bytes as a number.
std::string profile_field_text(const System& s, const Profile& p, int n) {
  const ProfileField& f = profile_field(n);
  const ByteView rec = profile_record_of(p, n);
  const auto len = static_cast<std::size_t>(f.length);
  std::string text;
  if (holds_not_available(rec, f))
    text = get_text(rec, static_cast<std::size_t>(f.offset), len);
  else
    text = format_field(s.numbers, rec, static_cast<std::size_t>(f.offset), f.length, profile_format(f));
  text.resize(len, ' ');
  return text;
}

// Decides whether the record holds company data worth a record number. The company name, field 26,
// is outside the range because save_profile tests it separately. A new record is not wholly blank,
// as it carries two markers and a default security class, so such prefilled contents must not
// count as data.
bool fundamental_data_present(const Profile& p) {
  for (int n = 27; n <= 93; ++n) {
    if (n == 52 || n == 72) continue;
    const ProfileField& f = profile_field(n);
    if (!field_is_blank(p.fundamental, static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)))
      return true;
  }
  return false;
}

// ------------------------------------------------------------- files

std::optional<std::vector<std::string>> read_profile_form(System& s) {
  DataFile f;
  set_file_name(f, "", master::portfolio_path(s, "GIF.TXT"));
  if (open_read(s, f, false) < 0) return std::nullopt;
  std::vector<std::string> lines;
  // The first line holds the number of form lines that follow. If it cannot be read the count
  // stays -1, the loop is skipped and no form is returned.
  const LineResult first = read_line(s, f, false);
  const bool counted = first.status == LineStatus::line;
  const int count = counted ? parse_count(first.text, static_cast<int>(first.text.size())) : -1;
  for (int i = 0; counted && i < count; ++i) {
    LineResult line = read_line(s, f, false);
    if (line.status != LineStatus::line) break;
    lines.push_back(std::move(line.text));
  }
  // The file is released before the result is judged, so a short or badly counted form does not
  // leave it open.
  release_file(s, f);
  // A file with fewer lines than it announces is refused whole; lines beyond the count are not
  // read.
  if (count <= 0 || static_cast<int>(lines.size()) < count) return std::nullopt;
  // The fields reach line 59; a shorter form gets blank lines.
  if (lines.size() < 59) lines.resize(59);
  return lines;
}

std::vector<std::string> fill_profile_form(const System& s, std::vector<std::string> form,
                                           const Profile& p) {
  for (int n = 1; n <= profile_field_count; ++n) {
    const ProfileField& f = profile_field(n);
    if (f.line < 1) continue;
    if (form.size() < static_cast<std::size_t>(f.line)) form.resize(static_cast<std::size_t>(f.line));
    std::string& line = form[static_cast<std::size_t>(f.line - 1)];
    const auto end = static_cast<std::size_t>(f.column + f.length);
    // A template line may end before the field does; it is padded so that replace has a valid
    // position and overwrites exactly the field's length.
    if (line.size() < end) line.resize(end, ' ');
    line.replace(static_cast<std::size_t>(f.column), static_cast<std::size_t>(f.length),
                 profile_field_text(s, p, n));
  }
  return form;
}

// A number outside the file is not an error: the profile gets a blank record. The number is kept
// as passed, and save_profile allots a new record only when it is negative, so load_profile turns
// numbers past the end into no_record first.
int load_fundamental(System& s, int record_number, Profile& p) {
  master::RecordFile f = fundamental_file(s);
  const int total = f.record_total();
  if (total < 0) return -1;
  if (record_number >= 0 && record_number < total) {
    std::optional<Bytes> rec = f.read(record_number);
    if (!rec) return -1;
    p.fundamental = std::move(*rec);
  } else {
    p.fundamental = blank_fundamental_record();
  }
  p.fundamental_record = record_number;
  // The default class is set in memory only and reaches the file with the next save.
  if (field_is_blank(p.fundamental, fundamental_layout::security_class.offset,
                     fundamental_layout::security_class.width))
    set_field_text(p.fundamental, fundamental_layout::security_class, common_stock);
  return 0;
}

// The index and price are stored in p before the company record is read, so after a result of -1
// the caller must discard p: it may combine two securities.
int load_profile(System& s, int security_index, Profile& p) {
  const auto& table = s.portfolio.master.securities;
  if (security_index < 0 || static_cast<std::size_t>(security_index) >= table.size()) return -1;
  const SecurityRecord& sec = table[static_cast<std::size_t>(security_index)];
  std::optional<Bytes> price = price_of_security(s, sec);
  if (!price) return -1;
  p.security_index = security_index;
  p.price = std::move(*price);
  // A number past the end of GIFCOM.DAT (a damaged record) names no
  // company: the next save gives the security a record of its own.
  int number = profile_record(sec);
  master::RecordFile f = fundamental_file(s);
  const int total = f.record_total();
  // This handle serves only to count the records; load_fundamental opens the file again for
  // itself.
  f.release();
  if (total < 0) return -1;
  if (number < 0 || number >= total) number = no_record;
  return load_fundamental(s, number, p);
}

// Writes the security, its price record and, where there is one, the company record and its name
// as one unit. Copies of the list header and security are changed and replace those in memory only
// after the commit, so a failed save leaves the loaded tables as they were.
ProfileSave save_profile(System& s, Profile& p) {
  auto& master = s.portfolio.master;
  if (p.security_index < 0 || static_cast<std::size_t>(p.security_index) >= master.securities.size())
    return ProfileSave::failed;
  SecurityRecord sec = master.securities[static_cast<std::size_t>(p.security_index)];
  const bool named = !field_is_blank(p.fundamental, fundamental_layout::company_name.offset,
                                     fundamental_layout::company_name.width);
  const bool data = fundamental_data_present(p);
  // no_company_name does not mean that nothing was saved. The security and price are still
  // written, and so is an existing company record; only the allotment of a new record is withheld.
  const ProfileSave outcome = data && !named ? ProfileSave::no_company_name : ProfileSave::saved;
  const bool present = data && named;

  SecurityHeader header = master.security_header;
  int number = p.fundamental_record;
  WriteUnit unit(s);
  if (!unit.began()) return ProfileSave::failed;
  bool ok = true;
  if (number < 0 && present) {
    // The next free number; a data set whose count fell behind its file
    // never overwrites a company that is there.
    master::RecordFile f = fundamental_file(s);
    const int total = f.record_total();
    f.release();
    if (total < 0) ok = false;
    // The larger figure wins: with a header count of 40 and 42 records in the file, the new
    // company is number 42 and the count becomes 43.
    number = std::max<int>(profile_count(header), total);
    // Record number and count are both stored as 16-bit signed values. The highest number allowed
    // is 32766, since its count of 32767 is the largest that fits.
    if (number >= 32767) ok = false;
    set_profile_count(header, static_cast<std::int16_t>(number + 1));
    ok = ok && master::write_list_header(s, master::security_list_files(s), header.bytes) == 0;
  }
  // The same number goes into the price record and the security, so the two links agree. Without a
  // company record it is negative in both.
  put_i16(p.price, price_layout::fundamental_record.offset, static_cast<std::int16_t>(number));
  set_profile_record(sec, static_cast<std::int16_t>(number));
  ok = ok && write_security(s, sec) == 0;
  ok = ok && write_price(s, price_record(sec), p.price, static_cast<int>(price_layout::length)) == 0;
  // Skipped for a security without a company record. The name file gets the leading bytes of the
  // company record, keeping find_company in step with what was saved.
  if (ok && number >= 0) {
    master::RecordFile f = fundamental_file(s);
    ok = f.write(p.fundamental, number) >= 0 && f.close() >= 0;
    master::RecordFile names = company_file(s);
    const ByteView name(p.fundamental.data(), company_name_length);
    ok = ok && names.write(name, number) >= 0 && names.close() >= 0;
  }
  // Leaving without a commit rolls the unit back: nothing of it is kept.
  if (!ok || unit.commit() < 0) return ProfileSave::failed;
  // From here on the unit is committed, so memory may follow the files.
  master.security_header = header;
  master.securities[static_cast<std::size_t>(p.security_index)] = sec;
  p.fundamental_record = number;
  // The count is only ever raised here: saving number 42 makes it at least 43, while saving an
  // older company leaves it alone.
  if (number >= s.research.company_count) s.research.company_count = number + 1;
  s.portfolio.pending_update = true;
  return outcome;
}

// Compares without regard to case over the fixed name length, so a shorter name is padded with
// blanks and a longer one is cut. With duplicate names the lowest number is returned. A read
// failure gives -1, just as an unknown name does.
int find_company(System& s, std::string_view name) {
  std::string key = upper(std::string(name));
  key.resize(company_name_length, ' ');
  // A blank name is turned away early; it would otherwise match the first record whose name is
  // blank.
  if (key.find_first_not_of(' ') == std::string::npos) return -1;
  master::RecordFile f = company_file(s);
  const int total = f.record_total();
  for (int k = 0; k < total; ++k) {
    std::optional<Bytes> rec = f.read(k);
    if (!rec) return -1;
    if (upper(get_text(*rec, 0, company_name_length)) == key) return k;
  }
  return -1;
}

}  // namespace orx
