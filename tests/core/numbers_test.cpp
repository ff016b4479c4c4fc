/*
 * Checks how numbers become fixed-width text and back, first as plain strings and then as fields
 * inside a byte record. Most tests are tables run through a small loop, and two helpers hold the
 * shared checks. The record tests lean on the string rules: a typed entry is parsed, scaled by the
 * multiplier where its code calls for it and stored, then formatted again to the width of the
 * field. Refused input must leave the record byte for byte as it was.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orx {
namespace {

struct FormatCase {
  double value;
  int decimals;
  int width;
  const char* text;
};

void expect_formats(const NumberSettings& s, std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases)
    EXPECT_EQ(format_number(s, c.value, c.decimals, c.width), c.text)
        << c.value << " decimals " << c.decimals << " width " << c.width;
}

TEST(FormatNumber, DecimalsStarsAndRounding) {
  const double inf = std::numeric_limits<double>::infinity();
  // With width 8 and 2 decimals, five places remain before the point, so L is 10^5. Negative
  // values give one place to the sign and stop at L/10. Whatever does not fit becomes stars over
  // the full width instead of a cut number. The double nearest 1.005 lies just below it, so plain
  // binary rounding would give 1.00; rounding the decimal form gives 1.01.
  expect_formats(NumberSettings{}, {
      {1234.5, 2, 8, " 1234.50"},
      {123456.78, 2, 8, "********"},  // needs nine characters
      {0.000004, 2, 8, "    0.00"},
      {-0.000004, 2, 8, "    0.00"},
      {-0.004, 2, 8, "    0.00"},     // no "-0.00"
      {99999.99, 2, 8, "99999.99"},   // just under L = 10^5
      {100000, 2, 8, "********"},     // exactly L
      {99999.995, 2, 8, "********"},  // under L but rounds to nine characters
      {-9999.99, 2, 8, "-9999.99"},
      {-9999.994, 2, 8, "-9999.99"},
      {-10000, 2, 8, "********"},     // -L/10
      {1.005, 2, 8, "    1.01"},      // half away from zero on the decimal form
      {2.675, 2, 6, "  2.68"},
      {0.125, 2, 6, "  0.13"},
      {-1.005, 2, 6, " -1.01"},
      {1234.5, 0, 6, "  1235"},
      {9999999, 0, 8, " 9999999"},
      {1.23456, 4, 8, "  1.2346"},
      {0.1 + 0.2, 2, 5, " 0.30"},
      {7, 1, 3, "7.0"},
      {std::nan(""), 2, 8, "********"},
      {inf, 2, 6, "******"},
      {-inf, 0, 3, "***"},
      {5, 2, 0, ""},
      {5, 2, -3, ""},
      {5, -7, 4, "   5"},  // a decimal count below -1 counts 0
  });
  // The double nearest 1e30 is not exactly a power of ten, and printing it exactly would show
  // stray digits; the zeros prove that the short decimal form is used. 166 blanks + 31 digits + 3
  // characters make 200.
  EXPECT_EQ(format_number(NumberSettings{}, 1e30, 2, 200), std::string(166, ' ') + "1000000000000000000000000000000.00");
}

TEST(FormatNumber, WholeNumbersOnlyWhileAReportIsOpenWithRounding) {
  NumberSettings s;
  s.report_rounding = true;
  expect_formats(s, {{1234.56, 2, 8, " 1234.56"}});
  // Both flags are needed. Whole-number rounding then also overrides the fraction format: 12.375
  // with decimals -1 shows 12 and not 12 3/8.
  s.report_open = true;
  expect_formats(s, {{1234.56, 2, 8, "    1235"}, {12.375, -1, 8, "      12"}});
  s.report_rounding = false;
  expect_formats(s, {{1234.56, 2, 8, " 1234.56"}});
}

TEST(FormatNumber, FractionsInSixtyFourths) {
  // A decimal count of -1 asks for fractions. The value is rounded to 64ths and reduced: 0.375 is
  // 24/64, shown as 3/8. At 63.5/64 the rounding reaches 64/64 and carries into the whole number,
  // so 12 becomes 13. A value that rounds to zero loses its minus sign.
  expect_formats(NumberSettings{}, {
      {12.375, -1, 8, "  12 3/8"},
      {0.5, -1, 8, "     1/2"},
      {3.0, -1, 8, "       3"},
      {-2.25, -1, 8, "  -2 1/4"},
      {-0.5, -1, 8, "    -1/2"},
      {0.015625, -1, 6, "  1/64"},
      {0.5 / 64, -1, 6, "  1/64"},          // half a 64th rounds up
      {0.49 / 64, -1, 6, "     0"},
      {12 + 63.5 / 64, -1, 8, "      13"},  // rounds up to the next whole
      {12 + 63.4 / 64, -1, 8, "12 63/64"},
      {-0.001, -1, 4, "   0"},
      {12.375, -1, 5, "*****"},             // does not fit
      {1e300, -1, 20, "********************"},
      {std::nan(""), -1, 4, "****"},
  });
  EXPECT_EQ(format_fraction(1.75, 6), " 1 3/4");
}

TEST(ParseNumber, DecimalsAndFractions) {
  struct Case {
    const char* text;
    int length;
    double value;
  };
  // The length bounds the reading but may run past the end of the text, which then ends it.
  // Parsing stops at the first character that does not fit, so "1,234" gives 1. A zero denominator
  // drops just the fraction: "3 5/0" is 3. In "-0 1/2" the minus must be taken from the text,
  // since a whole part of zero cannot carry it.
  const Case cases[] = {
      {"12 3/8", 6, 12.375}, {"-2 1/4", 6, -2.25}, {"3/4", 3, 0.75},   {"-3/4", 4, -0.75},
      {"5/0", 3, 0},         {"3 5/0", 5, 3},      {"1/2   ", 6, 0.5}, {"  12 3/8  ", 10, 12.375},
      {"12  3/8", 7, 12.375}, {"-0 1/2", 6, -0.5}, {"12.5", 4, 12.5},  {"  -3.25xyz", 10, -3.25},
      {".5", 2, 0.5},        {"12345", 3, 123},    {"12.5", 20, 12.5}, {"abc", 3, 0},
      {"", 5, 0},            {"-", 1, 0},          {"inf", 3, 0},      {"nan", 3, 0},
      {"12", -1, 0},         {"1,234", 5, 1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(parse_number(c.text, c.length), c.value) << '"' << c.text << "\" " << c.length;
}

TEST(ParseCount, IgnoresBlanks) {
  struct Case {
    const char* text;
    int n;
    int value;
  };
  // Blanks are skipped even between digits, so "1 2" is 12. A number too large for an int stops at
  // the largest int instead of wrapping round.
  const Case cases[] = {{" 12", 3, 12}, {"1 2", 3, 12}, {"12345", 3, 123}, {"-5", 2, -5}, {"  ", 2, 0},
                        {"ab", 2, 0},   {"7", 5, 7},    {"99999999999", 11, std::numeric_limits<int>::max()},
                        {"12", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(parse_count(c.text, c.n), c.value) << '"' << c.text << '"';
}

// A record with one field of each kind.
constexpr std::size_t text_at = 0, date_at = 10, double_at = 18, i16_at = 26, float_at = 28;
// The fields lie end to end: text 0..9, date 10..17, double 18..25, 16-bit number 26..27 and float
// 28..31. The double is not on an 8-byte boundary, so the accessors must work at any offset.
constexpr std::size_t record_size = 32;

struct FieldCase {
  int code;
  std::size_t offset;
  int length;
  const char* typed;
  const char* shown;
  double stored;  // the double (or float) kept; ignored for text
};

// What is typed is stored, shown back, and storing the shown text again
// leaves the record as it was.
void expect_round_trips(const NumberSettings& s, std::initializer_list<FieldCase> cases) {
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " typed \"" << c.typed << '"');
    Bytes rec = blank_record(record_size);
    ASSERT_EQ(store_field(s, rec, c.offset, c.length, c.code, c.typed), 0);
    // Code 12 keeps a 4-byte float, so it is read and compared in single precision; reading eight
    // bytes at offset 28 would run past the record.
    if (c.code == 12) {
      EXPECT_FLOAT_EQ(get_f32(rec, c.offset), static_cast<float>(c.stored));
    } else if (c.code != 0) {
      EXPECT_NEAR(get_f64(rec, c.offset), c.stored, 1e-9);
    }
    const std::string shown = format_field(s, rec, c.offset, c.length, c.code);
    EXPECT_EQ(shown, c.shown);
    // Storing the shown text must give identical bytes. Otherwise a user who merely passes through
    // a field without changing it would alter the record.
    const Bytes before = rec;
    ASSERT_EQ(store_field(s, rec, c.offset, c.length, c.code, shown), 0);
    EXPECT_EQ(rec, before);
  }
}

TEST(FormatField, EveryCodeRoundTripsWithAMultiplier) {
  NumberSettings s;
  s.value_multiplier = 2.5;
  s.quantity_decimals = 3;
  // Codes 4, 6, 7, 10 and 11 are stored divided by the multiplier and shown multiplied by it: 100
  // typed is 100 / 2.5 = 40 stored. Codes 2, 5 and 12 keep the typed value.
  expect_round_trips(s, {
      {0, text_at, 10, "ACME CORP", "ACME CORP ", 0},
      {2, double_at, 8, "1234", "    1234", 1234},
      {4, double_at, 8, "100", "  100.00", 40},
      {5, double_at, 8, "12.125", "  12.125", 12.125},
      {6, double_at, 8, "12.5", "   12.50", 5},
      {7, double_at, 8, "250.5", "  250.50", 100.2},
      {10, double_at, 10, "1,234,567", " 1,234,567", 493826.8},
      {11, double_at, 8, "1.2345", "  1.2345", 0.4938},
      {12, float_at, 6, "12.25", " 12.25", 12.25},
  });
  s.price_decimals = -1;
  s.quantity_decimals = -1;
  // Fractions and the multiplier work together: 12 3/8 is 12.375, stored as 12.375 / 2.5 = 4.95
  // and shown as 12 3/8 again.
  expect_round_trips(s, {
      {6, double_at, 8, "12 3/8", "  12 3/8", 4.95},
      {5, double_at, 8, "-2 1/4", "  -2 1/4", -2.25},
  });
}

TEST(FormatField, DatesInEachDisplayOrder) {
  const char* shown[] = {"12/31/86", "31/12/86", "86/12/31"};
  for (int order = 0; order < 3; ++order) {
    NumberSettings s;
    s.date_order = order;
    Bytes rec = blank_record(record_size);
    ASSERT_EQ(store_field(s, rec, date_at, 8, 1, shown[order]), 0);
    // The record keeps month first whatever the display order, so changing the setting does not
    // touch stored data.
    EXPECT_EQ(get_text(rec, date_at, 8), "12/31/86") << order;
    EXPECT_EQ(format_field(s, rec, date_at, 8, 1), shown[order]);
    // an unparsable date changes nothing
    EXPECT_EQ(store_field(s, rec, date_at, 8, 1, "02/30/86"), -1);
    // 02/30/86 is invalid in all three orders: February has no 30th, and read the other two ways
    // it has month 30. The earlier date must survive.
    EXPECT_EQ(get_text(rec, date_at, 8), "12/31/86");
  }
}

TEST(FormatField, BlankFieldsAndTheFieldsThatAreNeverRead) {
  const NumberSettings s;
  Bytes rec = blank_record(record_size);
  // The expected width comes from display_width and not from the length passed in, because some
  // codes have a width of their own, such as 4 for code 8.
  for (int code = 0; code <= 12; ++code)
    EXPECT_EQ(format_field(s, rec, 0, 8, code), std::string(static_cast<std::size_t>(display_width(code, 8)), ' '))
        << code;

  put_f64(rec, double_at, 42.0);
  // These two codes show blanks even over a stored 42. Storing to them reports success yet changes
  // nothing, so a return of 0 does not prove that a value was written.
  for (int code : {3, 9}) {
    EXPECT_EQ(format_field(s, rec, double_at, 8, code), "        ");
    EXPECT_EQ(store_field(s, rec, double_at, 8, code, "5"), 0);
    EXPECT_EQ(get_f64(rec, double_at), 42.0);
  }
  // an all-blank entry blanks the stored bytes, and only those
  ASSERT_EQ(store_field(s, rec, double_at, 8, 7, "        "), 0);
  EXPECT_TRUE(field_is_blank(rec, 0, record_size));
  put_f64(rec, double_at, 42.0);
  // An empty entry counts as blank too. The length 12 is the display width here; the double itself
  // takes eight bytes.
  ASSERT_EQ(store_field(s, rec, double_at, 12, 2, ""), 0);
  EXPECT_TRUE(field_is_blank(rec, 0, record_size));
}

TEST(FormatField, WholeNumberFieldIsFourCharacters) {
  const NumberSettings s;
  Bytes rec = blank_record(record_size);
  put_i16(rec, i16_at, 42);
  // The length 2 is the size in the record, while the display is four wide. As the last check
  // shows, storing to code 8 returns 0 but keeps the old value.
  EXPECT_EQ(display_width(8, 2), 4);
  EXPECT_EQ(format_field(s, rec, i16_at, 2, 8), "  42");
  EXPECT_EQ(store_field(s, rec, i16_at, 2, 8, "7"), 0);
  EXPECT_EQ(get_i16(rec, i16_at), 42);
}

TEST(FormatField, ThousandsSeparators) {
  const NumberSettings s;
  struct Case {
    double value;
    int length;
    const char* shown;
  };
  // Separators give way before digits do: 1234567 needs nine characters with two commas, so in
  // eight it is shown without them. Stars appear only when the bare digits do not fit either.
  const Case cases[] = {
      {1234567890, 12, "1234,567,890"},  // at most two separators
      {999, 6, "   999"},
      {1000, 6, " 1,000"},
      {-1234567, 11, " -1,234,567"},
      {1234567, 8, " 1234567"},  // no room for them
      {1e9, 8, "********"},
  };
  for (const Case& c : cases) {
    Bytes rec = blank_record(record_size);
    put_f64(rec, double_at, c.value);
    EXPECT_EQ(format_field(s, rec, double_at, c.length, 10), c.shown) << c.value;
  }
}

TEST(FormatField, ZeroMultiplierCountsAsOne) {
  NumberSettings s;
  // Storing divides by the multiplier, so a zero used as it stands would give infinity; counted as
  // 1, it leaves 5 as 5.
  s.value_multiplier = 0;
  Bytes rec = blank_record(record_size);
  ASSERT_EQ(store_field(s, rec, double_at, 8, 7, "5"), 0);
  EXPECT_EQ(get_f64(rec, double_at), 5.0);
  EXPECT_EQ(format_field(s, rec, double_at, 8, 7), "    5.00");
}

TEST(FormatField, FieldsOutsideTheRecordAreRefused) {
  const NumberSettings s;
  Bytes rec = blank_record(record_size);
  // Bytes 24..31 are the last place where a double fits. They also make the tail of the record
  // non-blank, so the blanks expected at offset 28 come from the range check and not from an empty
  // field.
  put_f64(rec, 24, 1.0);
  const Bytes before = rec;
  EXPECT_EQ(format_field(s, rec, 28, 8, 2), "        ");  // a double would run past the end
  EXPECT_EQ(format_field(s, rec, 1000, 4, 0), "    ");
  EXPECT_EQ(store_field(s, rec, 28, 8, 2, "5"), -1);
  EXPECT_EQ(store_field(s, rec, 30, 4, 0, "ABCD"), -1);
  EXPECT_EQ(store_field(s, rec, 0, 8, 13, "5"), -1);
  EXPECT_EQ(store_field(s, rec, 0, 8, -1, "5"), -1);
  EXPECT_EQ(store_field(s, rec, 0, -2, 0, "5"), -1);
  EXPECT_EQ(store_field(s, rec, 20, 4, 12, "340282366920938463463374607431768211456000"), -1);  // > FLT_MAX
  EXPECT_EQ(rec, before);
}

TEST(CopyFields, CopiesTheMapOrNothing) {
  Bytes src = {'A', 'B', 'C', 'D', 'E', 'F'};
  Bytes dst = blank_record(6);
  // Each entry reads as destination, source, length: {0, 4, 2} puts the bytes at 4..5, E and F, at
  // the start. Byte 2 is not in the map and keeps its blank.
  const FieldCopy map[] = {{0, 4, 2}, {3, 0, 3}};
  ASSERT_EQ(copy_fields(dst, src, map), 0);
  EXPECT_EQ(dst, (Bytes{'E', 'F', ' ', 'A', 'B', 'C'}));

  // The first entry is valid and the second ends at 7 in a record of 6. The whole map must be
  // checked before copying starts, or the first entry would already have changed the target.
  const FieldCopy bad[] = {{0, 0, 1}, {5, 0, 2}};
  Bytes untouched = blank_record(6);
  EXPECT_EQ(copy_fields(untouched, src, bad), -1);
  EXPECT_EQ(untouched, blank_record(6));

  // within one record, overlapping
  const FieldCopy shift[] = {{1, 0, 5}};
  ASSERT_EQ(copy_fields(src, src, shift), 0);
  EXPECT_EQ(src, (Bytes{'A', 'A', 'B', 'C', 'D', 'E'}));
}

}  // namespace
}  // namespace orx
