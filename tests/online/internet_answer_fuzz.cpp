// libFuzzer target: an internet quote source's answer and its settings
// from any bytes.  The bytes are read as the answer's lines (through the
// CSV quote reader), and as a URL template, suffix words and a time-out,
// whose URLs must all come out as http or https addresses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/internet.h"
#include "platform/http.h"
#include "prices/price_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  for (int order = 0; order < 3; ++order) {
    const ParsedPriceFile parsed = parse_price_file(lines, "", order);
    for (const ImportedPrice& p : parsed.rows)
      if (p.date.size() != 8 || !(p.close > 0)) __builtin_trap();
  }
  InternetSettings v;
  v.url_template = lines[0];
  v.suffixes = lines.size() > 1 ? lines[1] : "";
  if (!suffixes_problem(v.suffixes).empty()) v.suffixes.clear();
  static_cast<void>(timeout_seconds(text));
  const std::vector<QuoteRequest> list = {make_quote_request(text.substr(0, 7), "S "),
                                          make_quote_request("BRAMGW", "M ")};
  std::string problem;
  for (const QuoteUrl& u : quote_urls(v, list, &problem))
    if (!is_web_url(u.url)) __builtin_trap();
  return 0;
}
