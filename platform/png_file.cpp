// libpng through its simplified API (png_image): no longjmp reaches our code.
#include "platform/png_file.h"

#include <png.h>

#include <cstring>

namespace orx {

RgbImage framebuffer_image(const GraphicsAdapter& a) {
  RgbImage img;
  img.width = a.width();
  img.height = a.height();
  // The buffer is sized once and filled in step with pixels(), which must therefore hold one
  // palette index for each position: pixel n lands in bytes 3n to 3n + 2.
  img.rgb.resize(static_cast<std::size_t>(img.width * img.height) * 3);
  std::size_t at = 0;
  for (const std::uint8_t p : a.pixels()) {
    const Rgb c = a.palette(p);
    img.rgb[at++] = c.r;
    img.rgb[at++] = c.g;
    img.rgb[at++] = c.b;
  }
  return img;
}

namespace {

// The colour-mapped image of the framebuffer and its colour map.
void describe(const GraphicsAdapter& a, PngShape shape, png_image& img, std::vector<std::uint8_t>& colormap) {
  // libpng needs the structure cleared, with its opaque pointer null, and the version set before
  // the first write call; otherwise it refuses the image.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(a.width());
  img.height = static_cast<png_uint_32>(png_height(a, shape));
  img.format = PNG_FORMAT_RGB_COLORMAP;
  // Pixels stay palette indices of one byte each, so the map needs an entry for each colour of the
  // mode. Entry i takes bytes 3i to 3i + 2: colour 2 fills bytes 6, 7 and 8.
  img.colormap_entries = static_cast<png_uint_32>(a.mode().colors);
  colormap.assign(static_cast<std::size_t>(a.mode().colors) * 3, 0);
  for (int i = 0; i < a.mode().colors; ++i) {
    const Rgb c = a.palette(i);
    colormap[static_cast<std::size_t>(i) * 3] = c.r;
    colormap[static_cast<std::size_t>(i) * 3 + 1] = c.g;
    colormap[static_cast<std::size_t>(i) * 3 + 2] = c.b;
  }
}

// The pixels of the PNG: the framebuffer's, or its rows repeated to the
// screen's height (each PNG row takes the picture row it lies over).
std::vector<std::uint8_t> shaped_pixels(const GraphicsAdapter& a, PngShape shape) {
  if (shape == PngShape::pixels) return a.pixels();
  const int w = a.width(), h = a.height(), out_h = png_height(a, shape);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(out_h));
  for (int j = 0; j < out_h; ++j) {
    // The division rounds down. With 320 x 200 shown on 240 rows, PNG rows 0 and 1 both take
    // picture row 0, row 2 takes row 1, and row 239 takes row 199, the last, so the index stays
    // below h.
    const auto row = a.pixels().begin() + static_cast<std::ptrdiff_t>(j * h / out_h) * w;
    out.insert(out.end(), row, row + w);
  }
  return out;
}

}  // namespace

int png_height(const GraphicsAdapter& a, PngShape shape) {
  // The screen height follows from the width alone: 640 gives 480, 320 gives 240. describe and
  // shaped_pixels both ask here, which keeps the declared height and the number of rows supplied
  // equal.
  return shape == PngShape::screen ? a.width() * 3 / 4 : a.height();
}

int encode_png(const GraphicsAdapter& a, std::vector<std::uint8_t>& out, std::string* why, PngShape shape) {
  png_image img;
  std::vector<std::uint8_t> colormap;
  describe(a, shape, img, colormap);
  const std::vector<std::uint8_t> pixels = shaped_pixels(a, shape);
  png_alloc_size_t size = 0;
  // Given a null buffer, libpng only works out the size of the finished PNG; the second call
  // writes into a buffer of that size. A row stride of 0 means rows packed without padding.
  if (png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, colormap.data()) == 0) {
    if (why) *why = img.message;
    png_image_free(&img);
    return -1;
  }
  out.assign(size, 0);
  if (png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, colormap.data()) == 0) {
    if (why) *why = img.message;
    png_image_free(&img);
    return -1;
  }
  out.resize(size);
  return 0;
}

int write_png(const GraphicsAdapter& a, const std::string& path, std::string* why, PngShape shape) {
  png_image img;
  std::vector<std::uint8_t> colormap;
  describe(a, shape, img, colormap);
  const std::vector<std::uint8_t> pixels = shaped_pixels(a, shape);
  if (png_image_write_to_file(&img, path.c_str(), 0, pixels.data(), 0, colormap.data()) == 0) {
    if (why) *why = img.message;
    png_image_free(&img);
    return -1;
  }
  return 0;
}

int read_png(const std::string& path, RgbImage& out, std::string* why) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&img, path.c_str()) == 0) {
    if (why) *why = img.message;
    return -1;
  }
  // Reading the header set the file's own format. It must be replaced before PNG_IMAGE_SIZE, which
  // computes from it, and before the pixels are read.
  img.format = PNG_FORMAT_RGB;
  RgbImage r;
  r.width = static_cast<int>(img.width);
  r.height = static_cast<int>(img.height);
  r.rgb.resize(PNG_IMAGE_SIZE(img));
  if (png_image_finish_read(&img, nullptr, r.rgb.data(), 0, nullptr) == 0) {
    if (why) *why = img.message;
    png_image_free(&img);
    return -1;
  }
  // The caller's picture is replaced only after a complete read; on failure it keeps its old
  // contents.
  out = std::move(r);
  return 0;
}

}  // namespace orx
