// The opcodes of the worksheet records that the report writer writes and
// the readers read; the records' layouts are given beside each
// (worksheet_writer.h, worksheet_reader.h).
#pragma once

#include <cstdint>

namespace orx::worksheet_opcode {
inline constexpr std::uint16_t end_of_file = 1;
inline constexpr std::uint16_t active_range = 6;
inline constexpr std::uint16_t integer_cell = 13;
inline constexpr std::uint16_t number_cell = 14;
inline constexpr std::uint16_t label_cell = 15;
inline constexpr std::uint16_t formula_cell = 16;
// Inside a formula: an integer constant (then its 16-bit value), the date
// function of the three values before it, and the end of the formula.
inline constexpr std::uint8_t integer_constant = 0x05;
inline constexpr std::uint8_t date_function = 0x36;
inline constexpr std::uint8_t formula_end = 0x03;
}  // namespace orx::worksheet_opcode
