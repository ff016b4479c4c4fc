// Record buffers: fixed-length byte strings with fields at fixed offsets.
//
// Every record of every data file is a Bytes buffer.  Fields are read and
// written only through these helpers, little-endian and unaligned; text
// fields are blank-padded.  Each record type names its fields with small
// accessors built on these (quantity_a(rec), set_next_lot(rec, n)); the
// offsets table beside them is the only place an offset appears.  A link
// of -1 means no record, in every file that keeps links.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orx {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;

// One field of a layout: where it starts and how many bytes it takes.
struct RecordField {
  std::size_t offset = 0;
  std::size_t width = 0;
};

// A link of -1 means no record, in every file that keeps links.
inline constexpr std::int16_t no_record = -1;

// A record of n blanks.
inline Bytes blank_record(std::size_t n) { return Bytes(n, ' '); }

inline std::int16_t get_i16(ByteView rec, std::size_t off) {
  return static_cast<std::int16_t>(rec[off] | (rec[off + 1] << 8));
}
inline void put_i16(ByteSpan rec, std::size_t off, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  rec[off] = static_cast<std::uint8_t>(u & 0xFF);
  rec[off + 1] = static_cast<std::uint8_t>(u >> 8);
}

inline std::int32_t get_i32(ByteView rec, std::size_t off) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | rec[off + i];
  return static_cast<std::int32_t>(u);
}
inline void put_i32(ByteSpan rec, std::size_t off, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i, u >>= 8) rec[off + i] = static_cast<std::uint8_t>(u & 0xFF);
}

inline double get_f64(ByteView rec, std::size_t off) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | rec[off + i];
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}
inline void put_f64(ByteSpan rec, std::size_t off, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i, u >>= 8) rec[off + i] = static_cast<std::uint8_t>(u & 0xFF);
}

inline float get_f32(ByteView rec, std::size_t off) {
  const auto u = static_cast<std::uint32_t>(get_i32(rec, off));
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
inline void put_f32(ByteSpan rec, std::size_t off, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  put_i32(rec, off, static_cast<std::int32_t>(u));
}

// Text fields: exactly len bytes, blank-padded on write, as stored on read.
inline std::string get_text(ByteView rec, std::size_t off, std::size_t len) {
  return std::string(reinterpret_cast<const char*>(rec.data() + off), len);
}
inline void put_text(ByteSpan rec, std::size_t off, std::size_t len, std::string_view text) {
  for (std::size_t i = 0; i < len; ++i)
    rec[off + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// True when every byte of the field is a blank.
inline bool field_is_blank(ByteView rec, std::size_t off, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i)
    if (rec[off + i] != ' ') return false;
  return true;
}

// The fields of a layout: each accessor of a record type is one of these
// at its RecordField.
inline std::string field_text(ByteView rec, RecordField f) { return get_text(rec, f.offset, f.width); }
inline void set_field_text(ByteSpan rec, RecordField f, std::string_view v) {
  put_text(rec, f.offset, f.width, v);
}
inline std::int16_t field_i16(ByteView rec, RecordField f) { return get_i16(rec, f.offset); }
inline void set_field_i16(ByteSpan rec, RecordField f, std::int16_t v) { put_i16(rec, f.offset, v); }
inline char field_char(ByteView rec, RecordField f) { return static_cast<char>(rec[f.offset]); }
inline void set_field_char(ByteSpan rec, RecordField f, char v) {
  rec[f.offset] = static_cast<std::uint8_t>(v);
}
// A number slot: a double in its first 8 bytes, blanks after it when the
// slot is wider.  A slot whose double is all blanks (a template's empty
// total, a record made elsewhere) reads as 0.
inline double field_f64(ByteView rec, RecordField f) {
  return field_is_blank(rec, f.offset, 8) ? 0.0 : get_f64(rec, f.offset);
}
inline void set_field_f64(ByteSpan rec, RecordField f, double v) {
  put_f64(rec, f.offset, v);
  for (std::size_t i = 8; i < f.width; ++i) rec[f.offset + i] = ' ';
}

}  // namespace orx
