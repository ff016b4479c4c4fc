// Dates and numbers: the two value kinds that fill every record.
//
// Dates are kept as 8-character text "mm/dd/yy" (the year is 19yy) and are
// compared only through date_key.  Numbers are kept as IEEE doubles (a few
// fields as i16 or 4-byte floats) and rounded only where they are shown.
// This module gives the day number and weekday of a date, the display
// orders of a date text, the text form of a number (decimals, overflow
// stars or fractions in 64ths), the number read back from a text, and the
// display and input conversion of a record field by its format code:
//
//   code  stored as        shown as                           read back as
//    0    text             as stored                          as typed
//    1    date text        in the configured display order    back to mm/dd/yy
//    2    double           0 decimals                         as typed
//    3    -                blank                              not changed
//    4    double           x multiplier, 2 decimals           typed / multiplier
//    5    double           quantity decimals                  as typed
//    6    double (price)   x multiplier, price decimals       typed / multiplier
//    7    double (money)   x multiplier, 2 decimals           typed / multiplier
//    8    i16              whole number, 4 characters         not changed
//    9    -                blank                              not changed
//   10    double           x multiplier, 0 decimals, "1,234"  no commas, / multiplier
//   11    double           x multiplier, 4 decimals           typed / multiplier
//   12    4-byte float     2 decimals                         stored as float
//
// Every field shown times the multiplier is divided by it when read back,
// so what the user sees is what is kept.  A multiplier of 0 (or not a
// number) counts as 1.  A field whose stored bytes are all blanks is shown
// as blanks and an all-blank input stores blanks again (no number is
// written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/record.h"
#include "core/state.h"
#include "platform/clock.h"

namespace orx {

// ---------------------------------------------------------------- dates

// Date texts keep two-digit years.  A two-digit year from 69 to 99 is 19yy
// and one from 00 to 68 is 20yy: the data of a user who started in the
// 1980s and goes on today sorts and counts days in calendar order.
inline constexpr int two_digit_year_pivot = 69;

// Day number of a date, 0 for an invalid date.  A year above 100 is split
// into century and two-digit year, and only the two-digit year enters the
// sum (the century decides the leap test of year 00 alone, so 2000/1/1 and
// 1900/1/1 are one day apart).  A two-digit year (100 or less) is 19yy,
// or 20yy below the pivot, and then counts as yy + 100 in the sum, so day
// numbers of two-digit years run on past 1999.
long date_serial(int year, int month, int day);

// 1..7 (1 is a Monday), 0 for an invalid date.
int day_of_week(int year, int month, int day);

// yy * 100000 + mm * 100 + dd of a "mm/dd/yy" text (characters 0-1, 3-4
// and 6-7; a piece that is not a number counts 0), with yy + 100 for a
// year below the pivot.  The only way two date texts are compared.
double date_key(std::string_view date_text);

// A date text that holds no date: empty or blanks only.
bool is_blank_date(std::string_view date_text);

// The three numbers of a date text; year is the two-digit year.
struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Date display orders (NumberSettings::date_order).
inline constexpr int date_order_mdy = 0;  // mm/dd/yy, as stored
inline constexpr int date_order_dmy = 1;  // dd/mm/yy
inline constexpr int date_order_ymd = 2;  // yy/mm/dd

// Reads a date text shown in the given display order: three pieces of one
// or two digits (blanks around a digit allowed) separated by "/", at most 8
// characters, naming a valid date.  Nothing otherwise.
std::optional<DateParts> parse_date_text(std::string_view text, int order = date_order_mdy);
bool is_valid_date_text(std::string_view text, int order = date_order_mdy);

// The normal 8-character form of a date in the given display order
// ("03/05/87" in order 0).
std::string date_text(const DateParts& d, int order = date_order_mdy);

// A stored "mm/dd/yy" shown in the display order, and back.  Both work on
// the first 8 characters only and keep anything after them; an unknown
// order shows the text as stored.  A blank text stays blank.
std::string date_for_display(std::string_view stored, int order);
std::string date_from_display(std::string_view shown, int order);

// Today's date as a date text "mm/dd/yy"; the year is kept as its last
// two digits (year % 100), so 2024 is "24".
std::string today_text(const DosDate& today);

// -------------------------------------------------------------- numbers

// The text of value in exactly width characters (empty for width <= 0).
// decimals -1 gives the fraction form in 64ths; with report rounding on
// while a report is open, 0 decimals.  A value that does not fit (value >=
// 10^(width - decimals - 1), value <= -10^(width - decimals - 2), or a text
// longer than width after rounding) and NaN or an infinity give width
// asterisks.  Values within 0.00001 of zero are shown as 0.  Rounding is
// half away from zero on the value's decimal form (1.005 -> "1.01").
std::string format_number(const NumberSettings& s, double value, int decimals, int width);

// The fraction form alone: "12 3/8", "1/2", "3", "-2 1/4", right-aligned in
// width; asterisks when it does not fit.
std::string format_fraction(double value, int width);

// The number at the start of the first length characters of text (leading
// blanks skipped): "12.5", "-3", "12 3/8", "-2 1/4", "3/4".  A denominator
// of 0 leaves the fraction out; no number gives 0.
double parse_number(std::string_view text, int length);

// The whole number in the first n characters of text, blanks ignored
// (" 12" and "1 2" are 12); a text that is not a number gives 0.
int parse_count(std::string_view text, int n);

// --------------------------------------------------------- format codes

// Bytes a field of the format code occupies in the record: length for
// text, 8 for a date and a double, 2 for an i16, 4 for a float, 0 for the
// blank codes 3 and 9 (and for an unknown code).
int stored_width(int format_code, int length);

// Characters a field of the format code is shown in: length (the field
// list's length is also its display width), but always 4 for code 8.
int display_width(int format_code, int length);

// The display text of the field at offset of record, exactly
// display_width(format_code, length) characters; the value is read by the
// type of the format code (see stored_width).  Code 10 drops its
// separators when they do not fit.  A field whose stored bytes are all
// blanks, an unknown code or a field that lies outside the record gives
// blanks.
std::string format_field(const NumberSettings& s, ByteView record, std::size_t offset, int length,
                         int format_code);

// The number a numeric field shows, before rounding: the stored value
// times the display multiplier where the format applies it.  Nothing for
// a text, date or blank format, a field of blanks or one outside the
// record.  A total of a column is the sum of these, rounded once.
std::optional<double> field_value(const NumberSettings& s, ByteView record, std::size_t offset,
                                  int length, int format_code);

// Stores an edited text into the field by the input conversion of its
// format code; an all-blank text stores blanks over the stored width.
// Codes 3, 8 and 9 never change the record.  Returns 0, or -1 (record
// unchanged) when the field lies outside the record, the code is unknown,
// a date text does not name a valid date (in the display order), or a
// value is too large for a float field.  (The "N" and "*" texts that
// leave a field unchanged are the editor's business, not this one's.)
int store_field(const NumberSettings& s, ByteSpan record, std::size_t offset, int length,
                int format_code, std::string_view text);

// -------------------------------------------------------- field copies

// One entry of a field copy map: length bytes from source offset of the
// source record to destination offset of the destination record.
struct FieldCopy {
  std::uint16_t destination = 0;
  std::uint16_t source = 0;
  std::uint16_t length = 0;
};

// Copies every entry of the map.  Returns 0, or -1 without copying
// anything when an entry lies outside either record.  The two records may
// be the same buffer.
int copy_fields(ByteSpan destination, ByteView source, std::span<const FieldCopy> map);

}  // namespace orx
