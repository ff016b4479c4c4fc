// libFuzzer target: report definitions, field catalogues and field
// references from any bytes, each reference evaluated over a row and a
// reader of blank records; the bytes also as a worksheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/definition.h"
#include "reports/field_reference.h"
#include "reports/report_output.h"
#include "reports/worksheet_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  ReportsState r;
  parse_definition(r, lines);
  parse_catalogue(lines);
  NumberSettings numbers;
  const std::string row(row_buffer_bytes, '7');
  for (const std::string& l : lines) {
    ReferenceParse p = parse_reference(l);
    if (!p.root) continue;
    check_reference(*p.root);
    ReferenceContext c;
    c.numbers = &numbers;
    c.portfolio_code = "MAIN";
    c.row_buffer = row;
    c.read = [](const std::string&, long, int length) -> std::optional<Bytes> {
      return Bytes(static_cast<std::size_t>(length), ' ');
    };
    evaluate_reference(*p.root, c);
    reference_totaled(l);
    total_decimals(numbers, l);
  }
  well_formed_worksheet(text);
  unscramble_lines(text);
  return 0;
}
