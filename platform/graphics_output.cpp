// libchafa turns the framebuffer's RGB into the protocol's bytes: one
// canvas of the target's cells, the picture stretched over it as a
// monitor stretches the mode over the screen.
#include "platform/graphics_output.h"

#include <chafa.h>

#include "platform/png_file.h"

namespace orx {

PixelProtocol protocol_from_setting(std::string_view v) {
  std::string l(v);
  // Only ASCII letters are folded, independent of the locale, so "Sixel" matches. "auto" needs no
  // test of its own, as it falls through to unknown.
  for (char& c : l) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (l == "none") return PixelProtocol::none;
  if (l == "symbols") return PixelProtocol::symbols;
  if (l == "sixel") return PixelProtocol::sixel;
  if (l == "kitty") return PixelProtocol::kitty;
  if (l == "iterm2") return PixelProtocol::iterm2;
  return PixelProtocol::unknown;
}

const char* protocol_name(PixelProtocol p) {
  switch (p) {
    case PixelProtocol::none: return "none";
    case PixelProtocol::symbols: return "symbols";
    case PixelProtocol::sixel: return "sixel";
    case PixelProtocol::kitty: return "kitty";
    case PixelProtocol::iterm2: return "iterm2";
    // unknown is written as "auto", which protocol_from_setting reads back as unknown.
    default: return "auto";
  }
}

namespace {
// The device-attributes reply: start and one past its end, or npos.
std::pair<std::size_t, std::size_t> find_da1(std::string_view a) {
  std::size_t at = 0;
  while ((at = a.find("\x1b[?", at)) != std::string_view::npos) {
    std::size_t i = at + 3;
    while (i < a.size() && ((a[i] >= '0' && a[i] <= '9') || a[i] == ';')) ++i;
    // Other sequences share the start ESC [ ?, such as ESC [ ? 25 h, so only digits and semicolons
    // ending in "c" count. A reply cut off before its "c" is not found yet.
    if (i < a.size() && a[i] == 'c') return {at, i + 1};
    ++at;
  }
  return {std::string_view::npos, std::string_view::npos};
}
}  // namespace

bool protocol_answers_complete(std::string_view answers) {
  return find_da1(answers).first != std::string_view::npos;
}

PixelProtocol protocol_from_answers(std::string_view a, std::string_view term_program) {
  // Kitty is tested first, so it wins over sixel when a terminal reports both. The 31 is the image
  // id sent in protocol_query.
  if (a.find("\x1b_Gi=31;OK") != std::string_view::npos) return PixelProtocol::kitty;
  const auto [from, to] = find_da1(a);
  if (from != std::string_view::npos) {
    // Drops the three opening bytes and the final "c": ESC [ ? 62 ; 4 c leaves "62;4". Whole
    // parameters are compared below, so 64 is not taken for 4.
    const std::string_view params = a.substr(from + 3, to - from - 4);
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = params.find(';', start);
      if (params.substr(start, semi - start) == "4") return PixelProtocol::sixel;
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
  }
  if (term_program == "iTerm.app" || term_program == "WezTerm") return PixelProtocol::iterm2;
  return PixelProtocol::symbols;
}

std::string strip_protocol_answers(std::string_view in) {
  std::string out(in);
  for (;;) {
    const std::size_t k = out.find("\x1b_G");
    if (k == std::string::npos) break;
    const std::size_t end = out.find("\x1b\\", k);
    if (end == std::string::npos) break;
    out.erase(k, end + 2 - k);
  }
  const auto [from, to] = find_da1(out);
  if (from != std::string::npos) out.erase(from, to - from);
  return out;
}

std::string render_picture(const GraphicsAdapter& g, PixelProtocol protocol, const PictureTarget& t) {
  if (protocol == PixelProtocol::none || protocol == PixelProtocol::unknown) return {};
  const RgbImage img = framebuffer_image(g);

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, t.cols, t.rows);
  chafa_canvas_config_set_cell_geometry(config, t.cell_width, t.cell_height);
  ChafaSymbolMap* symbols = nullptr;
  switch (protocol) {
    case PixelProtocol::sixel: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS); break;
    case PixelProtocol::kitty: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY); break;
    case PixelProtocol::iterm2: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2); break;
    default:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      // Only the symbols mode sets a canvas colour depth here: 1 << 24 selects true colour, 256
      // the indexed palette, and anything less 16 colours.
      chafa_canvas_config_set_canvas_mode(config, t.colors > 256   ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                  : t.colors >= 256 ? CHAFA_CANVAS_MODE_INDEXED_256
                                                                    : CHAFA_CANVAS_MODE_INDEXED_16);
      symbols = chafa_symbol_map_new();
      chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
      chafa_canvas_config_set_symbol_map(config, symbols);
      break;
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  // The last argument is the row stride in bytes: three per pixel, with no padding between rows.
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, img.rgb.data(), img.width, img.height, img.width * 3);
  // The default database belongs to libchafa and is not released here, unlike the info taken from
  // it.
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
  GString* text = chafa_canvas_print(canvas, info);

  // Each row of symbols starts at its own cell of the area; an image starts
  // at the area's first cell.
  const auto cup = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  std::string out = cup(t.top, t.left);
  out.reserve(text->len + static_cast<std::size_t>(t.rows) * 10);
  int row = 0;
  for (gsize i = 0; i < text->len; ++i) {
    const char c = text->str[i];
    // A plain newline would not return to the area's left edge, so a cursor move replaces it. With
    // top 3 and left 10 the first one becomes ESC [ 5 ; 11 H. Image protocols keep their bytes
    // unchanged.
    if (c == '\n' && protocol == PixelProtocol::symbols) {
      out += cup(t.top + ++row, t.left);
    } else {
      out += c;
    }
  }
  // Resets the colours so that later text does not inherit those of the last cell.
  out += "\x1b[0m";
  g_string_free(text, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  if (symbols) chafa_symbol_map_unref(symbols);
  chafa_canvas_config_unref(config);
  return out;
}

}  // namespace orx
