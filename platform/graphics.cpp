// The graphics adapter's framebuffer and primitives.  Lines are Bresenham's;
// arcs and pie slices walk the ellipse by angle in steps small enough that
// neighbouring points touch; a slice is filled span by span from the
// points inside both its radii and its arc.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orx {
namespace {

// A mode's place in the table must equal its index field: graphics_mode() looks it up by place,
// set_mode() switches on the field. Every colour count is a power of two that fills its bits per
// pixel, which Xor drawing and the byte packing below rely on.
constexpr std::array<GraphicsMode, graphics_mode_count> modes = {{
    {0, 320, 200, 4, 2, "CGA 320x200 4 colours"},
    {1, 640, 200, 2, 1, "CGA 640x200 2 colours"},
    {2, 640, 350, 16, 4, "EGA 640x350 16 colours"},
    {3, 640, 350, 4, 2, "EGA 640x350 monochrome"},
    {4, 720, 348, 2, 1, "Hercules 720x348"},
}};

// The EGA's power-on palette registers 0..15.
constexpr std::array<int, 16> ega_default_registers = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

const GraphicsMode& graphics_mode(int index) {
  // An index outside the table selects mode 0, so callers get a usable mode whatever they pass.
  if (index < 0 || index >= graphics_mode_count) index = 0;
  return modes[static_cast<std::size_t>(index)];
}

// Bits 0 to 2 add AAh to blue, green and red, and bits 3 to 5 add 55h to the same three. Value 20
// has bits 2 and 4 set, giving red AAh, green 55h and blue 0, a brown.
Rgb ega_color(int v) {
  const auto level = [&](int primary_bit, int secondary_bit) {
    return static_cast<std::uint8_t>(((v >> primary_bit) & 1) * 0xAA + ((v >> secondary_bit) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// mode_ needs a value before set_mode() compares against it. set_mode() also turns the picture on,
// so showing_ is put back to false afterwards.
GraphicsAdapter::GraphicsAdapter() : mode_(&modes[0]) { set_mode(0, true); showing_ = false; }

void GraphicsAdapter::set_mode(int index, bool clear_picture) {
  const GraphicsMode* m = &graphics_mode(index);
  const std::size_t size = static_cast<std::size_t>(m->width * m->height);
  // Choosing the current mode again without clear_picture keeps the pixels and the remembered
  // characters. Modes 2 and 3 have equal sizes, so the mode itself is compared as well as the
  // size.
  if (m != mode_ || pixels_.size() != size || clear_picture) {
    pixels_.assign(size, 0);
    texts_.clear();
  }
  mode_ = m;
  // The palette starts afresh on every call, even when the picture is kept; entries not set below
  // stay black.
  palette_ = {};
  switch (m->index) {
    case 0:  // palette 1, high intensity, background black
      palette_[1] = {0x55, 0xFF, 0xFF};
      palette_[2] = {0xFF, 0x55, 0xFF};
      palette_[3] = {0xFF, 0xFF, 0xFF};
      break;
    case 2:
      for (std::size_t i = 0; i < 16; ++i) palette_[i] = ega_color(ega_default_registers[i]);
      break;
    case 3:  // black, video, blink (shown as video), intensified
      palette_[1] = {0xAA, 0xAA, 0xAA};
      palette_[2] = {0xAA, 0xAA, 0xAA};
      palette_[3] = {0xFF, 0xFF, 0xFF};
      break;
    default:  // the two-colour modes
      palette_[1] = {0xFF, 0xFF, 0xFF};
      break;
  }
  showing_ = true;
  ++version_;
}

// Pixels, mode and palette survive the switch to text, so set_mode() with the same mode and no
// clearing brings the picture back.
void GraphicsAdapter::set_text_mode() {
  showing_ = false;
  ++version_;
}

void GraphicsAdapter::set_palette_register(int reg, int value) {
  if (reg < 0 || reg >= mode_->colors) return;
  // Pixels store colour numbers, so what is already drawn changes colour without a redraw. Only
  // the low six bits of the value count.
  palette_[static_cast<std::size_t>(reg)] = ega_color(value & 63);
  ++version_;
}

Rgb GraphicsAdapter::palette(int color) const {
  // The second modulo handles negative numbers: with 4 colours, -1 gives -1, then 3. Drawing
  // reduces its colours the same way.
  return palette_[static_cast<std::size_t>(((color % mode_->colors) + mode_->colors) % mode_->colors)];
}

int GraphicsAdapter::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return 0;
  return pixels_[static_cast<std::size_t>(y * mode_->width + x)];
}

void GraphicsAdapter::put_pixel(int x, int y, int color) {
  plot(x, y, color);
  ++version_;
}

// Clips to the screen, so callers may pass any coordinates. It leaves version_ alone: each public
// method that draws through it must raise version_ itself.
void GraphicsAdapter::plot(int x, int y, int color) {
  if (x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return;
  const int c = ((color % mode_->colors) + mode_->colors) % mode_->colors;
  std::uint8_t& p = pixels_[static_cast<std::size_t>(y * mode_->width + x)];
  // In Xor mode a second identical plot restores the pixel: 5 over 3 gives 6, and 5 over 6 gives 3
  // again. A shape must therefore plot a pixel once only, or it cancels itself there.
  p = static_cast<std::uint8_t>(draw_mode == DrawMode::Xor ? (p ^ c) : c);
}

// Fills directly, whatever draw_mode is, and forgets the remembered characters along with their
// pixels.
void GraphicsAdapter::clear(int color) {
  std::fill(pixels_.begin(), pixels_.end(),
            static_cast<std::uint8_t>(((color % mode_->colors) + mode_->colors) % mode_->colors));
  texts_.clear();
  ++version_;
}

void GraphicsAdapter::line(int x0, int y0, int x1, int y1, int color) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // dy is kept negative, so one error term serves all directions. From (0,0) to (3,1) err starts
  // at 2 and the points are (0,0), (1,0), (2,1) and (3,1), both ends included.
  int err = dx + dy;
  for (;;) {
    plot(x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  ++version_;
}

// Draws nothing when x0 is greater than x1, so callers order the ends first.
void GraphicsAdapter::hspan(int x0, int x1, int y, int color) {
  for (int x = x0; x <= x1; ++x) plot(x, y, color);
}

void GraphicsAdapter::rectangle(int x0, int y0, int x1, int y1, int color) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  hspan(x0, x1, y0, color);
  // The horizontal sides own the corners, and the tests for equal edges keep a flat or
  // one-pixel-wide rectangle from plotting a pixel twice, which Xor would undo.
  if (y1 != y0) hspan(x0, x1, y1, color);
  for (int y = y0 + 1; y < y1; ++y) {
    plot(x0, y, color);
    if (x1 != x0) plot(x1, y, color);
  }
  ++version_;
}

void GraphicsAdapter::fill_rect(int x0, int y0, int x1, int y1, int color, const FillPattern& pattern,
                                int background) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Clipping the loop bounds keeps a huge rectangle from costing time off the screen.
  for (int y = std::max(y0, 0); y <= std::min(y1, mode_->height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, mode_->width - 1); ++x) {
      // The pattern is tied to screen coordinates, not to the rectangle's corner, so adjoining
      // fills join without a seam. At x = 10 the bit tested is 80h >> 2 = 20h.
      const bool on = (pattern[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7))) != 0;
      if (on) plot(x, y, color);
      else if (background >= 0) plot(x, y, background);
    }
  ++version_;
}

namespace {

struct Point {
  int x, y;
};

// The ellipse's points from one angle to the other (degrees, counter-
// clockwise, screen up), neighbours at most one pixel apart.
std::vector<Point> arc_points(int cx, int cy, int rx, int ry, int from_deg, int to_deg) {
  while (to_deg < from_deg) to_deg += 360;
  // At least 1, since the step divides by it; two zero radii then give just the centre.
  const int r = std::max({rx, ry, 1});
  // Half a pixel at most along the larger radius, so rounding cannot leave a gap between
  // neighbouring points.
  const double step = 0.5 / r;  // radians
  const double a0 = from_deg * std::numbers::pi / 180.0, a1 = to_deg * std::numbers::pi / 180.0;
  std::vector<Point> pts;
  for (double a = a0;; a += step) {
    // The last step is cut to land exactly on the end angle, which pie_slice() needs for its
    // second radius.
    if (a > a1) a = a1;
    const Point p{cx + static_cast<int>(std::lround(rx * std::cos(a))),
                  cy - static_cast<int>(std::lround(ry * std::sin(a)))};
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    if (a >= a1) break;
  }
  return pts;
}

}  // namespace

void GraphicsAdapter::arc(int cx, int cy, int rx, int ry, int from_deg, int to_deg, int color) {
  for (const Point& p : arc_points(cx, cy, rx, ry, from_deg, to_deg)) plot(p.x, p.y, color);
  ++version_;
}

void GraphicsAdapter::pie_slice(int cx, int cy, int rx, int ry, int from_deg, int to_deg, int color,
                                const FillPattern* pattern) {
  // Both radii must be positive because the fill divides by them; the outline below is drawn in
  // any case.
  if (pattern != nullptr && rx > 0 && ry > 0) {
    int span = to_deg - from_deg;
    while (span < 0) span += 360;
    const double a0 = from_deg * std::numbers::pi / 180.0;
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double nx = static_cast<double>(x - cx) / rx, ny = static_cast<double>(cy - y) / ry;
        if (nx * nx + ny * ny > 1.0) continue;
        // The angle is taken after scaling by the radii, as arc_points() measures it, so the fill
        // meets the radii on an ellipse too. From 350 to 20 degrees the span is 30; a point at 10
        // degrees gives -340, then 20, and is filled.
        double a = std::atan2(ny, nx) - a0;
        while (a < 0) a += 2 * std::numbers::pi;
        if (span < 360 && a * 180.0 / std::numbers::pi > span) continue;
        if ((*pattern)[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7))) plot(x, y, color);
      }
  }
  const auto pts = arc_points(cx, cy, rx, ry, from_deg, to_deg);
  arc(cx, cy, rx, ry, from_deg, to_deg, color);
  // A full turn has no straight edges. Otherwise the arc's own end points are used, so the radii
  // meet it exactly.
  if (!pts.empty() && (to_deg - from_deg) % 360 != 0) {
    line(cx, cy, pts.front().x, pts.front().y, color);
    line(cx, cy, pts.back().x, pts.back().y, color);
  }
  ++version_;
}

// Only the set pixels are drawn; the background stays. Returns the x for a following character,
// gap included: two characters 8 wide at x = 10, with x_scale 2 and spacing 1, return 44.
int GraphicsAdapter::text(int x, int y, const std::string& cp437, const Font& font, int color,
                          const FontOptions& opt) {
  const int sx = opt.magnified ? std::max(opt.x_scale, 1) : 1;
  const int sy = opt.magnified ? std::max(opt.y_scale, 1) : 1;
  const int gap = opt.magnified ? std::max(opt.spacing, 0) : 0;
  const int text_x = x;
  const int fg = ((color % mode_->colors) + mode_->colors) % mode_->colors;
  int index = 0;
  for (const char c : cp437) {
    const int ch = static_cast<unsigned char>(c);
    for (int gy = 0; gy < font.height; ++gy)
      for (int gx = 0; gx < font.width; ++gx)
        if (font.set(ch, gx, gy))
          for (int dy = 0; dy < sy; ++dy)
            for (int dx = 0; dx < sx; ++dx) plot(x + gx * sx + dx, y + gy * sy + dy, color);
    TextChar t;
    t.x = x;
    t.y = y;
    t.w = font.width * sx;
    t.h = font.height * sy;
    t.text_x = text_x;
    t.index = index++;
    t.count = static_cast<int>(cp437.size());
    t.ch = static_cast<std::uint8_t>(ch);
    t.fg = static_cast<std::uint8_t>(fg);
    // Must follow the drawing, because the cell is read back from the framebuffer.
    remember_char(std::move(t));
    x += font.width * sx + gap;
  }
  ++version_;
  return x;
}

// The cell as drawn, its background the commonest colour of its pixels
// other than the text's.
void GraphicsAdapter::remember_char(TextChar t) {
  if (draw_mode == DrawMode::Xor) return;  // a cursor, not text
  std::array<int, 16> count{};
  t.cell.reserve(static_cast<std::size_t>(t.w * t.h));
  for (int y = t.y; y < t.y + t.h; ++y)
    for (int x = t.x; x < t.x + t.w; ++x) {
      // Pixels off the screen read as 0, so a clipped character still has a full w by h cell, in
      // the order standing() compares it.
      const int p = pixel(x, y);
      t.cell.push_back(static_cast<std::uint8_t>(p));
      if (p != t.fg) ++count[static_cast<std::size_t>(p & 15)];
    }
  // A tie goes to the lowest colour number, and a cell wholly in the text colour gets background
  // 0.
  t.bg = static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
  // The same character drawn again where it stands replaces itself.
  std::erase_if(texts_, [&](const TextChar& o) {
    return o.x == t.x && o.y == t.y && o.w == t.w && o.h == t.h && o.cell == t.cell;
  });
  texts_.push_back(std::move(t));
  constexpr std::size_t most_kept = 8192;
  // Only characters since drawn over are dropped, so the list can stay above the limit while all
  // of them still stand.
  if (texts_.size() > most_kept) std::erase_if(texts_, [&](const TextChar& o) { return !standing(o); });
}

// Lets the drawing methods ignore texts_: anything that alters one pixel of a cell makes its
// character fail here.
bool GraphicsAdapter::standing(const TextChar& t) const {
  std::size_t i = 0;
  for (int y = t.y; y < t.y + t.h; ++y)
    for (int x = t.x; x < t.x + t.w; ++x)
      if (pixel(x, y) != t.cell[i++]) return false;
  return true;
}

std::vector<TextCell> GraphicsAdapter::text_cells(int cols, int rows) const {
  std::vector<TextCell> out(static_cast<std::size_t>(std::max(0, cols * rows)));
  if (cols <= 0 || rows <= 0) return out;
  // Cells may be a fraction of a pixel high: 348 lines over 25 rows are 13.92 each.
  const double cw = static_cast<double>(width()) / cols, ch = static_cast<double>(height()) / rows;
  const auto at = [&](int col, int row) -> TextCell* {
    if (col < 0 || row < 0 || col >= cols || row >= rows) return nullptr;
    return &out[static_cast<std::size_t>(row * cols + col)];
  };
  std::vector<const TextChar*> shown;
  for (const TextChar& t : texts_)
    if (standing(t)) shown.push_back(&t);
  // The character's middle decides its row: with 8-line cells, an 8-line character at y = 11 is in
  // row 1, at y = 12 in row 2.
  const auto row_of = [&](const TextChar& t) { return static_cast<int>((t.y + t.h / 2.0) / ch); };
  // A text's pixels that its characters, one a cell, do not cover are blank.
  for (const TextChar* t : shown) {
    const int row = row_of(*t);
    // All blanks are laid before any character, or a neighbour's blank could wipe out a character
    // already placed.
    for (int col = static_cast<int>(t->x / cw); col <= static_cast<int>((t->x + t->w - 1) / cw); ++col)
      if (TextCell* c = at(col, row)) *c = {TextCell::Use::blank, ' ', palette(t->fg), palette(t->bg)};
  }
  for (const TextChar* t : shown) {
    // From the cell of the first character on, but never past the cell of
    // the text's last pixel (720 pixels over 80 cells are 9 a cell).
    const int first = static_cast<int>((t->text_x + std::min<double>(t->w, cw) / 2) / cw);
    const int last = static_cast<int>((t->text_x + t->count * t->w - 1) / cw);
    // Eighty characters 8 wide from x = 80 on 720 pixels and 80 columns have first = 9 and last =
    // 79; starting at 9 would push the end off the grid, so the start moves back to 0.
    const int col = std::min(first, std::max(0, last - t->count + 1)) + t->index;
    if (TextCell* c = at(col, row_of(*t))) *c = {TextCell::Use::character, t->ch, palette(t->fg), palette(t->bg)};
  }
  return out;
}

std::size_t GraphicsAdapter::memory_size() const {
  return static_cast<std::size_t>(mode_->bytes_per_row()) * static_cast<std::size_t>(mode_->height);
}

std::uint8_t GraphicsAdapter::memory_byte(std::size_t offset) const {
  if (offset >= memory_size()) return 0;
  const int bpp = mode_->bits_per_pixel;
  const int per_byte = 8 / bpp;
  const std::size_t first = offset * static_cast<std::size_t>(per_byte);
  unsigned v = 0;
  // The leftmost pixel takes the highest bits: at 2 bits each, pixels 1, 2, 3, 0 make 6Ch. Offsets
  // run through the rows from the top without banks, so 81 in mode 0 begins at x = 4 of row 1.
  for (int i = 0; i < per_byte; ++i) v = (v << bpp) | (pixels_[first + static_cast<std::size_t>(i)] & ((1u << bpp) - 1));
  return static_cast<std::uint8_t>(v);
}

// The inverse of memory_byte(): it replaces all the pixels of the byte, whatever draw_mode is, and
// ignores offsets past the end.
void GraphicsAdapter::set_memory_byte(std::size_t offset, std::uint8_t value) {
  if (offset >= memory_size()) return;
  const int bpp = mode_->bits_per_pixel;
  const int per_byte = 8 / bpp;
  const std::size_t first = offset * static_cast<std::size_t>(per_byte);
  for (int i = 0; i < per_byte; ++i)
    pixels_[first + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((value >> (bpp * (per_byte - 1 - i))) & ((1u << bpp) - 1));
  ++version_;
}

}  // namespace orx
