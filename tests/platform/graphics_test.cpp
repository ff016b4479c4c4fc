// The graphics adapter: one picture per mode against a committed PNG
// snapshot, the byte view of video memory, the fonts and their files, the
// mailbox vectors.  ORX_UPDATE_SNAPSHOTS=1 rewrites the snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "platform/vectors.h"

namespace orx {
namespace {

namespace fs = std::filesystem;

// The environment variable wins over the path built in at compile time, so the tests can run
// against a source tree in another place.
fs::path snapshot_dir() {
  const char* src = std::getenv("ORX_SOURCE_DIR");
  return fs::path(src ? src : ORX_SOURCE_DIR_DEFAULT) / "tests" / "platform" / "snapshots";
}

// The process id in the name keeps test runs at the same time apart. Creating a directory that
// already exists is no error, so this can be called repeatedly.
fs::path temp_dir() {
  fs::path d = fs::temp_directory_path() / ("orx-graphics-" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// Lines, a patterned and a solid fill, an arc, a pie slice and text, laid
// out by the mode's size.
void draw_test_picture(GraphicsAdapter& g) {
  // The highest colour number is one less than the count: 15 in the 16-colour mode, 1 in a
  // two-colour mode.
  const int w = g.width(), h = g.height(), top = g.mode().colors - 1;
  // The modes with 348 or 350 lines get the 14-line face, those with 200 lines the 8-line one.
  const Font& font = h >= 348 ? rom_font_8x14() : rom_font_8x8();
  g.rectangle(0, 0, w - 1, h - 1, top);
  g.line(0, 0, w - 1, h - 1, 1 % g.mode().colors);
  g.line(w - 1, 0, 0, h - 1, top);
  // The remainder keeps the colour in range. In a two-colour mode 2 becomes 0, so this fill draws
  // in the background colour there.
  g.fill_rect(10, h / 2, w / 4, h - 10, 2 % g.mode().colors, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
  g.fill_rect(w - w / 4, h / 2, w - 10, h - 10, top);
  g.arc(w / 2, h / 2, w / 6, h / 5, 0, 180, top);
  // One bit in four is set and moves one place right on each row, which makes diagonal stripes.
  const FillPattern hatch = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
  g.pie_slice(w / 2, h / 2 + h / 8, w / 8, h / 8, 200, 320, 1, &hatch);
  g.text(8, 8, "Graphs/Charts 0123", font, top);
  g.text(8, 8 + font.height + 2, "Portfolio: agjpqy", font, 1);
}

TEST(GraphicsAdapter, each_mode_draws_the_snapshot_picture) {
  // Being set is enough, whatever the value.
  const bool update = std::getenv("ORX_UPDATE_SNAPSHOTS") != nullptr;
  for (int m = 0; m < graphics_mode_count; ++m) {
    SCOPED_TRACE(m);
    GraphicsAdapter g;
    g.set_mode(m, true);
    if (m == 2) {  // the workspace's palette
      g.set_palette_register(1, 25);
      g.set_palette_register(2, 62);
      g.set_palette_register(3, 31);
      g.set_palette_register(15, 63);
    }
    draw_test_picture(g);
    const fs::path snap = snapshot_dir() / ("mode" + std::to_string(m) + ".png");
    // An update run goes on to read the new file back and compare it, so it also checks what it
    // has just written.
    if (update) {
      ASSERT_EQ(write_png(g, snap.string()), 0);
    }
    RgbImage want;
    std::string why;
    ASSERT_EQ(read_png(snap.string(), want, &why), 0) << why;
    EXPECT_EQ(want.width, g.width());
    EXPECT_EQ(want.height, g.height());
    // The comparison is of RGB colours after the palette, so a wrong palette register fails here
    // even if the pixel numbers are right.
    EXPECT_TRUE(want == framebuffer_image(g)) << "differs from " << snap;
    // What we write reads back as the same picture.
    const fs::path out = temp_dir() / "out.png";
    ASSERT_EQ(write_png(g, out.string()), 0);
    RgbImage back;
    ASSERT_EQ(read_png(out.string(), back), 0);
    EXPECT_TRUE(back == want);
  }
}

TEST(GraphicsAdapter, modes_sizes_and_palettes) {
  struct Case {
    int mode, width, height, colors, bytes_per_row;
  };
  // Bytes per row follow from the bits a pixel needs: 320 pixels of 2 bits take 80 bytes, 640 of 4
  // bits take 320, and 720 of 1 bit take 90.
  for (const Case c : {Case{0, 320, 200, 4, 80}, Case{1, 640, 200, 2, 80}, Case{2, 640, 350, 16, 320},
                       Case{3, 640, 350, 4, 160}, Case{4, 720, 348, 2, 90}}) {
    const GraphicsMode& m = graphics_mode(c.mode);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.colors, c.colors);
    EXPECT_EQ(m.bytes_per_row(), c.bytes_per_row);
  }
  // The low three bits add 0xAA to blue, green and red, the next three add 0x55 in the same order.
  // 25 is 011001 in binary: blue gets 0xAA + 0x55 = 0xFF, green 0x55 and red nothing.
  EXPECT_EQ(ega_color(25), (Rgb{0x00, 0x55, 0xFF}));
  EXPECT_EQ(ega_color(62), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(ega_color(63), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ega_color(20), (Rgb{0xAA, 0x55, 0x00}));  // the EGA's brown
}

TEST(GraphicsAdapter, xor_twice_leaves_the_picture_and_clipping_is_silent) {
  GraphicsAdapter g;
  g.set_mode(2, true);
  draw_test_picture(g);
  // This is a copy, so later drawing does not change it.
  const auto before = g.pixels();
  g.draw_mode = DrawMode::Xor;
  g.line(0, 100, 639, 100, 15);
  g.line(320, 0, 320, 349, 15);
  EXPECT_NE(g.pixels(), before);
  // The lines cross at (320, 100), where the pixel is changed once by each. Repeating both cancels
  // every change, there too.
  g.line(0, 100, 639, 100, 15);
  g.line(320, 0, 320, 349, 15);
  EXPECT_EQ(g.pixels(), before);
  // Without going back to Set, colour 3 over the frame's 15 would give 12, and the last check
  // would fail.
  g.draw_mode = DrawMode::Set;
  g.line(-50, -50, 2000, 2000, 3);
  g.fill_rect(-10, -10, 5000, 5, 3);
  g.put_pixel(-1, 0, 3);
  // A pixel outside the picture reads as 0, and the write to it was dropped.
  EXPECT_EQ(g.pixel(-1, 0), 0);
  EXPECT_EQ(g.pixel(639, 0), 3);
}

TEST(GraphicsAdapter, memory_bytes_pack_pixels_high_bits_first) {
  GraphicsAdapter g;
  g.set_mode(0, true);  // 2 bits a pixel
  g.put_pixel(0, 0, 3);
  g.put_pixel(3, 0, 1);
  // Pixels 3, 0, 0, 1 pack as 11 00 00 01, which is 0xC1.
  EXPECT_EQ(g.memory_byte(0), 0xC1);
  // 0x1B is 00 01 10 11. Offset 80 is the start of row 1 because rows follow each other directly
  // in this view, 80 bytes each.
  g.set_memory_byte(80, 0x1B);  // row 1: pixels 0, 1, 2, 3
  EXPECT_EQ(g.pixel(0, 1), 0);
  EXPECT_EQ(g.pixel(1, 1), 1);
  EXPECT_EQ(g.pixel(2, 1), 2);
  EXPECT_EQ(g.pixel(3, 1), 3);
  EXPECT_EQ(g.memory_size(), 16000u);
  g.set_mode(4, true);
  EXPECT_EQ(g.memory_size(), 90u * 348u);
  g.set_memory_byte(90 * 348, 0xFF);  // past the end: ignored
  EXPECT_EQ(g.memory_byte(90 * 348), 0);
  // A mode set without clearing keeps what memory holds.
  g.put_pixel(5, 5, 1);
  g.set_text_mode();
  EXPECT_FALSE(g.showing());
  g.set_mode(4, false);
  EXPECT_TRUE(g.showing());
  EXPECT_EQ(g.pixel(5, 5), 1);
}

// The characters of a row of the text layer ('.' where the picture shows,
// '_' a blank cell).
std::string text_row(const GraphicsAdapter& g, int row, int cols = 80, int rows = 25) {
  const std::vector<TextCell> cells = g.text_cells(cols, rows);
  std::string out;
  for (int c = 0; c < cols; ++c) {
    const TextCell& t = cells[static_cast<std::size_t>(row * cols + c)];
    out += t.use == TextCell::Use::character ? static_cast<char>(t.ch) : t.use == TextCell::Use::blank ? '_' : '.';
  }
  return out;
}

TEST(GraphicsAdapter, the_text_layer_follows_the_pixels_of_each_character) {
  GraphicsAdapter g;
  g.set_mode(2, true);
  g.text(16, 29, "Closes", rom_font_8x14(), 15);  // cells 2.. of row 2
  EXPECT_EQ(text_row(g, 2).substr(0, 10), "..Closes..");
  EXPECT_EQ(g.text_cells(80, 25)[2 * 80 + 2].fg, (Rgb{0xFF, 0xFF, 0xFF}));

  // A window over the first three letters hides them; putting its pixels
  // back shows them again.
  std::vector<std::uint8_t> under;
  for (int y = 20; y < 50; ++y)
    for (int x = 0; x < 40; ++x) under.push_back(static_cast<std::uint8_t>(g.pixel(x, y)));
  g.fill_rect(0, 20, 39, 49, 0);
  g.text(0, 29, "Ok", rom_font_8x14(), 15);
  EXPECT_EQ(text_row(g, 2).substr(0, 10), "Ok...ses..");
  std::size_t i = 0;
  for (int y = 20; y < 50; ++y)
    for (int x = 0; x < 40; ++x) g.put_pixel(x, y, under[i++]);
  EXPECT_EQ(text_row(g, 2).substr(0, 10), "..Closes..");

  // Drawing the same text again keeps one copy; a cleared picture none.
  const std::size_t kept = g.text_layer_size();
  g.text(16, 29, "Closes", rom_font_8x14(), 15);
  EXPECT_EQ(g.text_layer_size(), kept);
  g.clear();
  EXPECT_EQ(text_row(g, 2).substr(0, 10), "..........");

  // 320 pixels over 80 cells: the characters follow each other from the
  // first, the rest of the text's pixels blank.
  g.set_mode(0, true);
  g.text(8, 8, "Jan", rom_font_8x8(), 3);
  EXPECT_EQ(text_row(g, 1).substr(0, 10), "..Jan___..");
  // 720 pixels: 9 a cell; a text at the right edge stays whole.
  g.set_mode(4, true);
  g.text(720 - 8 - 13 * 8, 1, "Graphs/Charts", rom_font_8x14(), 1);
  EXPECT_EQ(text_row(g, 0).substr(66), ".Graphs/Charts");
}

TEST(Fonts, rom_faces_draw_printable_characters) {
  const Font& small = rom_font_8x8();
  const Font& tall = rom_font_8x14();
  EXPECT_EQ(small.height, 8);
  EXPECT_EQ(tall.height, 14);
  // The range leaves out the space, which must be blank, and the control codes.
  for (int ch = 33; ch < 127; ++ch) {
    int set = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) set += small.set(ch, x, y);
    EXPECT_GT(set, 2) << "character " << ch << " is blank";
  }
  for (int y = 0; y < 14; ++y) EXPECT_FALSE(tall.set(' ', 3, y));
  // The underscore lies on the last row of the small face but on the last but one of the tall
  // face, row 12 of 0 to 13.
  EXPECT_TRUE(small.set('_', 0, 7));
  EXPECT_TRUE(tall.set('_', 0, 12));
  EXPECT_FALSE(small.set(200, 0, 0));
}

TEST(Fonts, file_readers_accept_their_layout_and_refuse_damage) {
  Font f;
  EXPECT_TRUE(read_fy_font("; a test font\nFY 3 2\nCHAR 65\n#.#\n.#.\n", f));
  EXPECT_EQ(f.width, 3);
  EXPECT_TRUE(f.set('A', 0, 0));
  EXPECT_FALSE(f.set('A', 1, 0));
  EXPECT_TRUE(f.set('A', 1, 1));
  // Kept to show that a refused file leaves the rows of the font already loaded as they were.
  const Font kept = f;
  // In order: no header, no height, a missing row, a character above 255, an unknown pixel sign,
  // rows before any CHAR, and a width that is too large.
  for (const char* bad : {"", "FY 3\n", "FY 3 2\nCHAR 65\n#.#\n", "FY 3 2\nCHAR 300\n#.#\n.#.\n",
                          "FY 3 2\nCHAR 65\n#x#\n.#.\n", "FY 3 2\n#.#\n", "FY 40 2\n"}) {
    EXPECT_FALSE(read_fy_font(bad, f)) << bad;
    EXPECT_EQ(f.rows, kept.rows);
  }
  // This layout has no header, so the height comes from the size: 2560 / 256 = 10 rows. The 255
  // bytes tried below do not divide into 256 characters.
  std::string set(256 * 10, '\0');
  // Row 2 of character 65 is byte 652. The top and bottom bits of 0x81 are columns 0 and 7.
  set[65 * 10 + 2] = static_cast<char>(0x81);
  EXPECT_TRUE(read_set_font(set, f));
  EXPECT_EQ(f.height, 10);
  EXPECT_TRUE(f.set('A', 0, 2));
  EXPECT_TRUE(f.set('A', 7, 2));
  EXPECT_FALSE(read_set_font(std::string(255, '\0'), f));
  // After four leading bytes each row is a 16-bit word, low byte first: 0, 0x80 is 0x8000, column
  // 0, and 0, 0x40 is 0x4000, column 1. Dropping the last byte below cuts the second row in half.
  std::string esi = {10, 2, 'B', 1, 0, static_cast<char>(0x80), 0, 0x40};
  EXPECT_TRUE(read_esi_font(esi, f));
  EXPECT_EQ(f.width, 10);
  EXPECT_TRUE(f.set('B', 0, 0));
  EXPECT_TRUE(f.set('B', 1, 1));
  esi.pop_back();
  EXPECT_FALSE(read_esi_font(esi, f));
  EXPECT_TRUE(read_esi_font(std::string{4, 1, 'C', 1, 0, 0x18}, f));  // columns 3 and 4 of a 4-wide font
  EXPECT_EQ(f.rows['C'], 0x1000) << "bits right of the width are dropped";
}

TEST(InterruptVectors, words_live_in_the_mailbox_file) {
  const fs::path dir = temp_dir() / "vec";
  fs::create_directories(dir);
  // A file left in place would hide what an unset vector reads as.
  fs::remove(dir / InterruptVectors::file_name);
  InterruptVectors v(dir.string());
  EXPECT_EQ(v.get(0x64), (FarPointer{0, 0}));
  v.set(0x64, {0x5A51, 1});
  v.set(0x63, {0, 0});
  std::ifstream in(dir / InterruptVectors::file_name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Each vector takes four bytes, 0x63 first, each word low byte first, so 0x5A51 is stored as
  // "QZ". The length is given because the text contains zero bytes.
  EXPECT_EQ(bytes, std::string("\0\0\0\0QZ\1\0", 8));
  // A companion's write is seen at the next read.
  std::ofstream(dir / InterruptVectors::file_name, std::ios::binary) << std::string("\xFF\xFF\xFF\xFFQZ\1\0", 8);
  EXPECT_EQ(v.get(0x63), (FarPointer{0xFFFF, 0xFFFF}));
  EXPECT_EQ(v.get(0x21), (FarPointer{}));
}

}  // namespace
}  // namespace orx
