// The line editor and record-field editing.
#include "ui/edit.h"

#include "ui/state.h"

namespace orx {

KeyCode edit_line(UiState&, int, int, int, int&, EditType, bool, bool, std::string&, char,
                  std::uint8_t, std::string_view, std::string_view) {
  return key::esc;
}

EditType edit_type_for_format(int format_code) {
  switch (format_code) {
    case 0: return EditType::any;
    case 1: return EditType::date;
    case 2: return EditType::integer;
    default: return EditType::number;
  }
}

KeyCode edit_record_field(UiState&, int, int, int, std::size_t, int, int, int, ByteSpan,
                          std::string_view, bool, bool, int&, int, int) {
  return key::esc;
}

}  // namespace orx
