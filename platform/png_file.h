// PNG pictures of the graphics framebuffer: written for printing charts to
// a file and for tests to compare against committed snapshots, read back
// for those comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace orx {

// An RGB picture, row after row, 3 bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool operator==(const RgbImage&) const = default;
};

// The framebuffer's picture in its palette's colours.
RgbImage framebuffer_image(const GraphicsAdapter& adapter);

// How the framebuffer's pixels become the PNG's: one for one, or (screen)
// with the rows stretched to the 4:3 screen the mode filled, so that the
// PNG's pixels are square and a circle on the screen is a circle in it.
enum class PngShape { pixels, screen };
// The PNG's height for a shape: the mode's, or its width x 3/4.
int png_height(const GraphicsAdapter& adapter, PngShape shape);

// Writes an 8-bit palette PNG of the framebuffer to a Linux path; 0 or -1
// (with the reason in *why when given).
int write_png(const GraphicsAdapter& adapter, const std::string& linux_path, std::string* why = nullptr,
              PngShape shape = PngShape::pixels);
// The same PNG into memory (for a printer port, a terminal); 0 or -1.
int encode_png(const GraphicsAdapter& adapter, std::vector<std::uint8_t>& out, std::string* why = nullptr,
               PngShape shape = PngShape::pixels);
// Reads any PNG as RGB (palette, grey and alpha are expanded, alpha dropped);
// 0 or -1.
int read_png(const std::string& linux_path, RgbImage& out, std::string* why = nullptr);

}  // namespace orx
