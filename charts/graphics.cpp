// The graphics device layer over the PC's graphics adapter.  A suspend
// keeps the first 4096 bytes of the picture's memory, which the text
// screen then overwrites with its cells, and a resume with restore copies
// them back: the picture comes back byte for byte.
#include "charts/graphics.h"

#include <cctype>
#include <string>

#include "core/files.h"
#include "core/text.h"
#include "ui/window.h"

namespace orx {
namespace {

constexpr int adapter_cga = 0, adapter_ega_color = 1, adapter_ega_mono = 2, adapter_hercules = 3;

// Signature and flag go out as one vector value, so the flag is never stored without the signature
// beside it.
void set_mailbox_flag(System& s, std::uint16_t flag) {
  s.pc.vectors.set(0x64, {mailbox_signature, flag});
}

// Mode index 2 (EGA colour): the workspace's palette registers.
void load_workspace_palette(System& s) {
  // Both callers run this straight after set_mode; every other mode index returns with the
  // registers untouched.
  if (s.charts.mode_index != 2) return;
  s.pc.graphics.set_palette_register(1, 25);
  s.pc.graphics.set_palette_register(2, 62);
  s.pc.graphics.set_palette_register(3, 31);
  s.pc.graphics.set_palette_register(15, 63);
}

// The size test comes first because the subtraction is unsigned and would wrap for a name shorter
// than the tail.
bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void init_graphics_state(System& s) {
  set_mailbox_flag(s, 0);
  s.pc.vectors.set(0x63, {0, 0});
}

int load_font(System& s, int slot, std::string_view name) {
  if (slot < 0 || slot > 7) return -1;
  FontSlot& f = s.charts.fonts[static_cast<std::size_t>(slot)];
  // A filled slot is never replaced: a second load returns -2 and leaves the font and its options
  // as they were.
  if (f.rom || f.font) return -2;
  const std::string u = upper(name);
  if (u == "IBMROM") {
    f.rom = true;
    f.options = {};
    return 0;
  }
  DataFile file;
  set_file_name(file, s.settings.program_dir, name);
  const std::int64_t length = file_length(s, file, true);
  if (length < 0 || length > 1 << 20) return -3;
  if (open_read(s, file, true) != 0) return -3;
  std::string bytes;
  // The whole file is read as record 0 of one record as long as the file. An empty file skips the
  // read and hands its reader an empty string.
  if (length > 0) {
    file.record_length = static_cast<int>(length);
    const auto all = read_record(s, file, 0, true);
    if (!all) {
      release_file(s, file);
      return -3;
    }
    bytes.assign(all->begin(), all->end());
  }
  release_file(s, file);
  Font font;
  bool ok = false;
  // The kind follows from the end of the upper-cased name, so "micprint.fy" goes to the FY reader.
  // The slot is filled only after a reader succeeds; a failed load leaves it empty for another
  // try.
  if (ends_with(u, "FY") || ends_with(u, "FYI")) ok = read_fy_font(bytes, font);
  else if (ends_with(u, "SET")) ok = read_set_font(bytes, font);
  else if (ends_with(u, "ESI")) ok = read_esi_font(bytes, font);
  if (!ok) return -4;
  f.font = std::move(font);
  f.options = {};
  return 0;
}

int set_font_options(System& s, int slot, int flag, int a, int b, int c) {
  if (slot < 0 || slot > 7) return -1;
  FontSlot& f = s.charts.fonts[static_cast<std::size_t>(slot)];
  if (!f.rom && !f.font) return -2;
  // Rejected before anything is stored, so a bad flag changes no setting. A negative flag passes
  // and keeps the magnification.
  if (flag > 1) return -3;
  if (flag >= 0) f.options.magnified = flag == 1;
  if (a >= 0) f.options.x_scale = a;
  if (b >= 0) f.options.y_scale = b;
  if (c >= 0) f.options.spacing = c;
  return 0;
}

const Font& slot_font(const System& s, int slot) {
  if (slot >= 0 && slot <= 7) {
    const FontSlot& f = s.charts.fonts[static_cast<std::size_t>(slot)];
    if (f.font) return *f.font;
  }
  // An empty slot or one out of range ends here too, not just slot 0. The height picks the cell:
  // 200 rows take the 8x8 font, 348 and up the 8x14.
  return s.pc.graphics.height() >= 348 ? rom_font_8x14() : rom_font_8x8();
}

void install_graphics_driver(System& s) {
  GraphicsDriver& d = s.charts.driver;
  // Each call puts mode_index back to the adapter's default, so a mode the user chose must be
  // applied after it, as chart_screens does.
  d.adapter = s.settings.graphics_code;
  switch (d.adapter) {
    case adapter_cga:
      d.segment = 0xB800;
      d.bytes_per_row = 80;
      s.charts.mode_index = 0;
      break;
    case adapter_ega_color:
    case adapter_ega_mono:
      d.segment = 0xA000;
      d.bytes_per_row = 80;
      s.charts.mode_index = d.adapter == adapter_ega_color ? 2 : 3;
      break;
    case adapter_hercules:
      d.segment = 0xB000;
      d.bytes_per_row = 90;
      s.charts.mode_index = 4;
      break;
    default:
      d = GraphicsDriver{};
      break;
  }
}

void enter_graphics(System& s) {
  GraphicsAdapter& g = s.pc.graphics;
  g.set_mode(s.charts.mode_index, true);
  load_workspace_palette(s);
  g.draw_mode = DrawMode::Set;
  const Font& font = slot_font(s, 0);
  const int top = g.mode().colors - 1;
  g.text(8, 1, "Portfolio:", font, top);
  const std::string right = "Graphs/Charts";
  // Right-aligned with an 8-pixel margin: 13 characters of 8 pixels on a 640-pixel picture start
  // at 640 - 8 - 104 = 528.
  g.text(g.width() - 8 - font.width * static_cast<int>(right.size()), 1, right, font, top);
  g.line(0, font.height + 2, g.width() - 1, font.height + 2, top);
  s.charts.saved_text_area.clear();
  s.charts.graphics_active = true;
  set_mailbox_flag(s, 1);
}

void leave_graphics(System& s) {
  if (s.pc.graphics.showing()) s.pc.graphics.set_text_mode();
  s.charts.graphics_active = false;
  s.charts.saved_text_area.clear();
  set_mailbox_flag(s, 0);
}

void suspend_graphics(System& s) {
  // A second suspend without a resume must stop here, or it would save text cells over the kept
  // picture bytes.
  if (!s.charts.graphics_active) return;
  GraphicsAdapter& g = s.pc.graphics;
  std::vector<std::uint8_t>& saved = s.charts.saved_text_area;
  saved.assign(saved_text_area_bytes, 0);
  // The copy has to come before set_text_mode and the loop that writes blank cells over the same
  // bytes.
  for (std::size_t i = 0; i < saved.size(); ++i) saved[i] = g.memory_byte(i);
  g.set_text_mode();
  // Text mode writes its 80x25 cells (character, attribute) into the
  // memory the picture began with.
  for (std::size_t i = 0; i < saved.size(); ++i) g.set_memory_byte(i, (i & 1) ? 0x07 : 0x20);
  if (s.charts.driver.adapter == adapter_hercules) set_mailbox_flag(s, 0);
  s.pc.video.scroll_up(0, 0, VideoMemory::rows - 1, VideoMemory::cols - 1, 0, 0x07);
  s.charts.graphics_active = false;
  ++s.charts.suspends;
}

void resume_graphics(System& s, bool restore_picture) {
  GraphicsAdapter& g = s.pc.graphics;
  std::vector<std::uint8_t>& saved = s.charts.saved_text_area;
  // The bytes go back before the mode is set; set_mode gets false here, where enter_graphics
  // passes true for a cleared picture.
  if (restore_picture)
    for (std::size_t i = 0; i < saved.size(); ++i) g.set_memory_byte(i, saved[i]);
  g.set_mode(s.charts.mode_index, false);
  load_workspace_palette(s);
  if (s.charts.driver.adapter == adapter_hercules) set_mailbox_flag(s, 1);
  if (restore_picture) saved.clear();
  s.charts.graphics_active = true;
}

bool poll_resume_request(System& s) {
  if (s.pc.vectors.get(0x63) != FarPointer{0xFFFF, 0xFFFF}) return false;
  resume_graphics(s, false);
  // Resetting the vector makes one request count once; otherwise the next poll would resume again.
  s.pc.vectors.set(0x63, {0, 0});
  return true;
}

void leave_graphics_mailbox(System& s) { s.pc.vectors.set(0x64, {0, 0}); }

}  // namespace orx
