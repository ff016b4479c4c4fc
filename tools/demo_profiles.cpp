// The demo profiles: typed into the profile's records through the fields'
// input conversions, recalculated and saved like the profile screen does.
#include "tools/demo_profiles.h"

#include <charconv>

#include "core/numbers.h"
#include "portfolio/master_files.h"
#include "research/profile.h"

namespace orx::demo {

namespace {

int fail(const SourceRecord& r, std::string_view what, std::string& error) {
  error = located(r, what);
  return -1;
}

// The profile of one symbol from its lines [first, last).
int add_one(System& s, const std::vector<SourceRecord>& recs, std::size_t first, std::size_t last,
            std::string& error) {
  std::string symbol_text = recs[first].field(0);
  symbol_text.resize(7, ' ');
  const int index = find_security(s, symbol_text);
  if (index < 0) return fail(recs[first], "no such security in securities.txt", error);
  Profile p;
  // The profile starts from what load_profile returns, so a field that no source line names enters
  // the recalculation with its loaded value.
  if (load_profile(s, index, p) < 0) return fail(recs[first], "the profile cannot be read", error);
  for (std::size_t i = first; i < last; ++i) {
    const SourceRecord& r = recs[i];
    if (r.fields.size() > 3) return fail(r, "more than 3 fields", error);
    const std::string& number = r.field(1);
    int n = 0;
    // from_chars stops at the first character that is no digit, so the end is compared as well:
    // 12x would otherwise count as field 12. The range is tested before profile_field is asked for
    // the number.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc() || end != number.data() + number.size() || n < 2 || n > profile_field_count ||
        n == company_name_mirror)
      return fail(r, "field must be a profile field number from 2 to 96 (not 6)", error);
    const ProfileField& f = profile_field(n);
    const std::string& value = r.field(2);
    if (value.size() > static_cast<std::size_t>(f.length))
      return fail(r, "value longer than " + std::to_string(f.length), error);
    if (store_field(s.numbers, profile_record_of(p, n), static_cast<std::size_t>(f.offset), f.length,
                    profile_format(f), value) < 0)
      return fail(r, "value does not fit the field", error);
  }
  // Recalculation waits until the last line is stored, since a ratio may rest on fields from
  // several lines.
  recalculate_profile(p);
  switch (save_profile(s, p)) {
    case ProfileSave::saved: return 0;
    case ProfileSave::no_company_name: return fail(recs[first], "figures without a company name (field 26)", error);
    case ProfileSave::failed: break;
  }
  return fail(recs[first], "the profile cannot be saved", error);
}

}  // namespace

int add_profiles(System& s, const std::vector<SourceRecord>& recs, std::string& error) {
  // Each turn takes one run of neighbouring lines with the same symbol: symbols A, A, B give the
  // ranges 0 to 2 and 2 to 3, the end not included. A symbol that comes back later forms a new
  // run, whose profile is loaded and saved again.
  for (std::size_t first = 0; first < recs.size();) {
    std::size_t last = first + 1;
    while (last < recs.size() && recs[last].field(0) == recs[first].field(0)) ++last;
    if (add_one(s, recs, first, last, error) < 0) return -1;
    first = last;
  }
  return 0;
}

}  // namespace orx::demo
