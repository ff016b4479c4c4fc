// libFuzzer target: any text as PROGRAM.DAT and as KVCONFIG.DAT.
//
// The text is written as both files in a temporary directory and read
// through the file layer (every dialog cancelled), then applied.  Checked:
// every field is within its range (a choice names one of its choices, a
// text fits its width), a line written from a field reads back as the
// same field, and the applied settings are within their ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "core/options.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace {

using namespace orx;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "options_fuzz: %s\n", what);
  std::abort();
}

// One directory for the whole run (removed at exit); each input rewrites
// its files.
const std::string& work_dir() {
  static const std::string* const dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orx-options-XXXXXX").string();
    require(::mkdtemp(tmpl.data()) != nullptr, "no temporary directory");
    std::ofstream(tmpl + "/DEVICES.DAT") << "C = " << tmpl << "\n";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(work_dir(), ec);
    });
    return new std::string(tmpl);
  }();
  return *dir;
}

void check_fields(std::span<const OptionField> fields) {
  for (const OptionField& f : fields) {
    if (f.is_text()) {
      require(f.value.size() <= static_cast<std::size_t>(f.width()),
              "a text is wider than its field");
    } else {
      require(f.current < f.choices, "a choice outside its field");
    }
    OptionField again = f;
    take_option_line(again, option_line(f));
    require(again.current == f.current, "a choice does not read back");
    require(!f.is_text() || again.value == f.value, "a text does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"/PROGRAM.DAT", "/KVCONFIG.DAT"})
    std::ofstream(work_dir() + name, std::ios::binary | std::ios::trunc) << text;

  VirtualClock clock;
  HeadlessFrontEnd front(&clock);
  Pc pc(front, clock, work_dir());
  CoreState s(pc);

  // PROGRAM.DAT first, while the PORTFOLIO directory is still the current one.
  if (read_program_options(s) == 0) {
    check_fields(s.options.program);
    const NumberSettings& n = s.numbers;
    require(n.price_decimals >= -1 && n.price_decimals <= 9, "price decimals");
    require(n.quantity_decimals >= -1 && n.quantity_decimals <= 9, "quantity decimals");
    require(n.date_order >= 0 && n.date_order <= 2, "date order");
    require(std::isfinite(n.value_multiplier), "value multiplier");
  }
  if (read_system_options(s) == 0) {
    check_fields(s.options.system);
    const Settings& st = s.settings;
    for (const std::string* dir :
         {&st.program_dir, &st.portfolio_dir, &st.price_dir, &st.help_dir, &st.report_dir})
      require(dir->size() <= 25 && dir->find(' ') == std::string::npos, "a directory");
    require(st.graphics_code >= 0 && st.graphics_code <= 4, "graphics code");
    require(st.printer_port >= 0 && st.printer_port <= 2, "printer port");
    require(st.graph_printer >= 0 && st.graph_printer <= 4, "chart printer");
  }
  return 0;
}
