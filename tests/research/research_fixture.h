// The research screens on a fresh System: the master-record fixture with
// the shipped profile form, a portfolio with securities, and helpers that
// put values into a profile's records.
#pragma once

#include <string>
#include <vector>

#include "core/record.h"
#include "core/text.h"
#include "portfolio/screens_fixture.h"
#include "research/profile.h"

namespace orx::test {

class ResearchTest : public ScreensTest {
 protected:
  ResearchTest() {
    copy_shipped("GIF.TXT");
    copy_shipped("SCREENIN.FRM");
    copy_shipped("RPT.INF");
  }
  static std::string pad7(std::string_view sym) { return padded(sym, 7); }
  int index_of(const std::string& sym) { return find_security(*s, pad7(sym)); }
  // The profile of a security as it is on disk.
  Profile profile_of(const std::string& sym) {
    Profile p;
    EXPECT_EQ(load_profile(*s, index_of(sym), p), 0) << sym;
    return p;
  }
  // Field values: a number or a text, by field number.
  struct Value {
    int field;
    double number;
  };
  static void put_values(Profile& p, const std::vector<Value>& values) {
    for (const Value& v : values) set_profile_value(p, v.field, v.number);
  }
  static void put_name(Profile& p, const std::string& name) {
    set_field_text(p.fundamental, fundamental_layout::company_name, name);
  }
  int profile_count_on_disk() {
    const std::string header = read("symbol.inf");
    return header.size() >= 10 ? get_i16(ByteView(reinterpret_cast<const std::uint8_t*>(header.data()), 10), 8)
                               : -2;
  }
};

}  // namespace orx::test
