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

// Writes an 8-bit palette PNG of the framebuffer to a Linux path; 0 or -1
// (with the reason in *why when given).
int write_png(const GraphicsAdapter& adapter, const std::string& linux_path, std::string* why = nullptr);
// The same PNG into memory (for a printer port); 0 or -1.
int encode_png(const GraphicsAdapter& adapter, std::vector<std::uint8_t>& out, std::string* why = nullptr);
// Reads any PNG as RGB (palette, grey and alpha are expanded, alpha dropped);
// 0 or -1.
int read_png(const std::string& linux_path, RgbImage& out, std::string* why = nullptr);

}  // namespace orx
