// The framebuffer as the protocol's bytes.  Sixel and iTerm2 through
// libchafa: one canvas of the target's cells, the picture stretched over it
// as a monitor stretches the mode over the screen.  kitty: the picture as
// PNG.  Symbols: libchafa's choice of symbol and colours for each cell,
// and over them the characters of the text layer, written by us.
#include "platform/graphics_output.h"

#include <chafa.h>

#include <cstdio>

#include "platform/cp437.h"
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

namespace {

std::string cup(int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; }

// The terminal's colour nearest an RGB: 16 colours (the ANSI order: red
// is 1, blue 4), 256 (the 6x6x6 cube and the greys) or true colour.
int nearest_16(Rgb c) {
  // The adapters' sixteen colours in ANSI order.
  static constexpr Rgb ansi[16] = {
      {0, 0, 0},       {0xAA, 0, 0},    {0, 0xAA, 0},    {0xAA, 0x55, 0},   {0, 0, 0xAA},    {0xAA, 0, 0xAA},
      {0, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55},
      {0xFF, 0xFF, 0x55}, {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = c.r - ansi[i].r, dg = c.g - ansi[i].g, db = c.b - ansi[i].b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

int nearest_256(Rgb c) {
  const auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  const int r = level(c.r), g = level(c.g), b = level(c.b);
  return 16 + 36 * r + 6 * g + b;
}

void append_color(std::string& out, Rgb c, bool background, int colors) {
  char b[32];
  if (colors > 256) {
    std::snprintf(b, sizeof b, ";%d;2;%d;%d;%d", background ? 48 : 38, c.r, c.g, c.b);
  } else if (colors >= 256) {
    std::snprintf(b, sizeof b, ";%d;5;%d", background ? 48 : 38, nearest_256(c));
  } else {
    const int i = nearest_16(c);
    std::snprintf(b, sizeof b, ";%d", (background ? 40 : 30) + (i & 7) + (i >= 8 ? 60 : 0));
  }
  out += b;
}

Rgb unpack(guint32 packed) {
  return {static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed)};
}

// A grid of cells written row by row at the target, each row from its
// own first cell, a colour change only where the colours change.
struct CellWriter {
  explicit CellWriter(const PictureTarget& target) : t(target) {}
  const PictureTarget& t;
  std::string out;
  bool have = false;
  Rgb fg, bg;
  void row(int r) { out += cup(t.top + r, t.left); }
  void cell(char32_t ch, Rgb f, Rgb b) {
    if (!have || !(f == fg) || !(b == bg)) {
      out += "\x1b[0";
      append_color(out, f, false, t.colors);
      append_color(out, b, true, t.colors);
      out += 'm';
      fg = f;
      bg = b;
      have = true;
    }
    append_utf8(out, ch);
  }
  std::string done() {
    out += "\x1b[0m";
    return std::move(out);
  }
};

// Symbols: libchafa's Braille dots and blocks for the drawing, and the
// text layer's cells as characters over them.  none: the text layer over
// black.
std::string cells_picture(const GraphicsAdapter& g, const PictureTarget& t, bool drawing) {
  const std::vector<TextCell> text = g.text_cells(t.cols, t.rows);
  ChafaCanvas* canvas = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  if (drawing) {
    const RgbImage img = framebuffer_image(g);
    config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, t.cols, t.rows);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_canvas_mode(config, t.colors > 256    ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                : t.colors >= 256 ? CHAFA_CANVAS_MODE_INDEXED_256
                                                                  : CHAFA_CANVAS_MODE_INDEXED_16);
    symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_BLOCK |
                                                                       CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, img.rgb.data(), img.width, img.height, img.width * 3);
  }
  CellWriter w(t);
  w.out.reserve(static_cast<std::size_t>(t.cols * t.rows) * 8);
  for (int r = 0; r < t.rows; ++r) {
    w.row(r);
    for (int c = 0; c < t.cols; ++c) {
      const TextCell& tc = text[static_cast<std::size_t>(r * t.cols + c)];
      if (tc.use == TextCell::Use::character) {
        w.cell(tc.ch == 0 ? U' ' : cp437_to_unicode(tc.ch), tc.fg, tc.bg);
      } else if (tc.use == TextCell::Use::blank || canvas == nullptr) {
        w.cell(U' ', tc.fg, tc.use == TextCell::Use::blank ? tc.bg : Rgb{});
      } else {
        gint fg = 0, bg = 0;
        chafa_canvas_get_colors_at(canvas, c, r, &fg, &bg);
        // An empty Braille cell is a blank one.
        const gunichar ch = chafa_canvas_get_char_at(canvas, c, r);
        w.cell(ch == 0 || ch == 0x2800 ? U' ' : static_cast<char32_t>(ch), fg < 0 ? Rgb{} : unpack(static_cast<guint32>(fg)),
               bg < 0 ? Rgb{} : unpack(static_cast<guint32>(bg)));
      }
    }
  }
  if (canvas) chafa_canvas_unref(canvas);
  if (symbols) chafa_symbol_map_unref(symbols);
  if (config) chafa_canvas_config_unref(config);
  return w.done();
}

// kitty: the picture as PNG (f=100) in base64 chunks of 4096, shown over
// the target's cells, image 1 replaced each time, no answers asked for.
std::string kitty_picture(const GraphicsAdapter& g, const PictureTarget& t) {
  std::vector<std::uint8_t> png;
  if (encode_png(g, png, nullptr, PngShape::screen) != 0) return {};
  gchar* b64 = g_base64_encode(png.data(), png.size());
  const std::string_view data(b64);
  std::string out = cup(t.top, t.left);
  constexpr std::size_t chunk = 4096;
  for (std::size_t at = 0; at < data.size() || at == 0; at += chunk) {
    const bool more = at + chunk < data.size();
    out += "\x1b_G";
    if (at == 0)
      out += "a=T,f=100,i=1,q=2,C=1,c=" + std::to_string(t.cols) + ",r=" + std::to_string(t.rows) + ",";
    out += more ? "m=1;" : "m=0;";
    out += data.substr(at, chunk);
    out += "\x1b\\";
    if (!more) break;
  }
  g_free(b64);
  return out;
}

}  // namespace

std::string render_picture(const GraphicsAdapter& g, PixelProtocol protocol, const PictureTarget& t) {
  switch (protocol) {
    case PixelProtocol::unknown: return {};
    case PixelProtocol::none: return cells_picture(g, t, false);
    case PixelProtocol::symbols: return cells_picture(g, t, true);
    case PixelProtocol::kitty: return kitty_picture(g, t);
    default: break;
  }
  const RgbImage img = framebuffer_image(g);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, t.cols, t.rows);
  chafa_canvas_config_set_cell_geometry(config, t.cell_width, t.cell_height);
  chafa_canvas_config_set_pixel_mode(
      config, protocol == PixelProtocol::sixel ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_ITERM2);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, img.rgb.data(), img.width, img.height, img.width * 3);
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
  GString* text = chafa_canvas_print(canvas, info);
  // An image starts at the area's first cell.
  std::string out = cup(t.top, t.left);
  out.append(text->str, text->len);
  out += "\x1b[0m";
  g_string_free(text, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return out;
}

}  // namespace orx
