// The security and company profile: the 96 fields of one security's
// current-price record and its company's fundamental record, their
// recalculation, loading and saving.
//
// Files (portfolio directory):
//   GIF.TXT      the profile form: a count line, then one text line per
//                form line (labels and rules); values are written into
//                copies of these lines
//   GIFCOM.DAT   FundamentalRecord, 655 bytes, numbered from 0
//   COMPANY.NAM  20-byte records: record k is the company name of
//                GIFCOM.DAT record k (its first 20 bytes); its record
//                count is its size
// A security names its fundamental record by an i16 kept twice: in its
// security record (profile_record) and in its price record
// (price_layout::fundamental_record).  -1 means no fundamental record.
// The next record number to give out is the profile count of symbol.inf.
//
// Fields 1-25 lie in the price record, 26-96 in the fundamental record.
// Field 6 has no storage of its own: it shows and edits the company name
// (field 26).  A number field is a 4-byte float when it is 7 characters
// wide or less, an 8-byte double otherwise.  A number field whose stored
// bytes are all blanks, or whose text is "N.A.", has no value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "core/record.h"

namespace orx {

// ------------------------------------------------------ FundamentalRecord
//   0 20 company name          286 6 ROE period 2 (float; "N.A." when new)
//   453 12 security class      639 9 total return period 2 ("N.A." when new)
// The other fields are listed in the profile field table.
namespace fundamental_layout {
inline constexpr std::size_t length = 655;
inline constexpr RecordField company_name{0, 20};
inline constexpr RecordField security_class{453, 12};
inline constexpr RecordField roe_period_2{286, 6};
inline constexpr RecordField total_return_period_2{639, 9};
}  // namespace fundamental_layout

inline constexpr std::size_t company_name_length = 20;
inline constexpr std::string_view not_available = "N.A.";
inline constexpr std::string_view common_stock = "COMMON STOCK";

// Where a field lives.
enum class ProfileSource { price, fundamental };

// One row of the field table.
struct ProfileField {
  ProfileSource source = ProfileSource::price;
  int offset = 0;
  int length = 0;
  int value_class = 0;  // 0 or 1 text, 3 date, 4 and 5 numbers
  int line = 0;         // line of the form, from 1
  int column = 0;       // column in the form line, from 0
  std::uint8_t navigation = 0;  // low four bits: Down moves forward; high: Up moves back
};

inline constexpr int profile_field_count = 96;
inline constexpr int first_company_field = 26;
inline constexpr int company_name_field = 26;
inline constexpr int company_name_mirror = 6;
inline constexpr int symbol_field = 1;

// Field n (1..96).
const ProfileField& profile_field(int n);
// The display format code of a field (its class and length decide it;
// the per-share amounts of class 4 show two decimals).
int profile_format(const ProfileField& f);

// A fundamental record that does not exist yet: blanks, "N.A." in the
// two fields that are never derived.
Bytes blank_fundamental_record();

// The two records of one profile.
struct Profile {
  int security_index = -1;  // in master.securities
  Bytes price = blank_record(260);
  Bytes fundamental = blank_fundamental_record();
  int fundamental_record = -1;  // -1: none yet
};

// The bytes of the record that holds field n.
ByteSpan profile_record_of(Profile& p, int n);
ByteView profile_record_of(const Profile& p, int n);

// The value of number field n; nothing when the field is blank, holds
// "N.A." or is not a number field.
std::optional<double> profile_value(const Profile& p, int n);
// Stores a number into field n (float or double by its width).
void set_profile_value(Profile& p, int n, double v);
// Blanks field n.
void blank_profile_field(Profile& p, int n);

// Recalculates field n when it is a derived field and all its sources
// have values; a division by zero leaves the field blank.
void recalculate_field(Profile& p, int n);
// Every field in field order.
void recalculate_profile(Profile& p);

// The text of field n as the form shows it, exactly its length.
std::string profile_field_text(const System& s, const Profile& p, int n);

// Whether any of fields 27-93 but 52 and 72 holds something.
bool fundamental_data_present(const Profile& p);

// ------------------------------------------------------------- files

// GIF.TXT's form lines (the count line left out); nothing when it cannot
// be read or holds fewer lines than it announces.
std::optional<std::vector<std::string>> read_profile_form(System& s);
// The form lines with every field's value written in.
std::vector<std::string> fill_profile_form(const System& s, std::vector<std::string> form,
                                           const Profile& p);

// The profile of the security at index: its price record and its
// fundamental record (or a blank one).  A blank security class reads as
// "COMMON STOCK".  0, or -1 when a file cannot be read.
int load_profile(System& s, int security_index, Profile& p);
// Reads fundamental record n into p (fields 26-96).  0 or -1.
int load_fundamental(System& s, int record_number, Profile& p);

// What a save found.
enum class ProfileSave {
  saved,            // the records written
  no_company_name,  // data given without a company name: saved without it
  failed,           // a write failed: nothing of the save kept
};

// Saves the profile in one write unit: a security without a fundamental
// record whose data is present gets the next record number (the profile
// count of symbol.inf, which grows); the record number goes into the
// price and security records; the security, price, fundamental record
// and company name are written.  Without data (or without a company
// name) no fundamental record is written and the number stays -1.  Sets
// the pending-update flag.
ProfileSave save_profile(System& s, Profile& p);

// COMPANY.NAM record number of a company name (compared as 20 blank-
// padded bytes, case-blind), or -1.
int find_company(System& s, std::string_view name);

}  // namespace orx
