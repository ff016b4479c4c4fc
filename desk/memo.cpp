// The memo pad: an empty note in the editable text window.
#include "desk/memo.h"

#include "core/options.h"
#include "ui/text_window.h"
#include "ui/help_topics.h"
#include "ui/state.h"

namespace orx {
namespace {
constexpr int memo_lines = 15;
constexpr int memo_width = 60;
}  // namespace

void memo_pad(UiState& s, int row, int /*col*/) {
  HelpTopicScope topic(s, memo_help_topic);
  TextLines lines(memo_lines);
  TextWindowLayout setup;
  setup.top_row = row;  // the text window picks its own column
  setup.height = memo_lines;
  setup.width = memo_width;
  setup.directory = without_blanks(s.settings.portfolio_dir + "*.MEM");
  setup.file_name = "MEMOPAD .MEM";
  setup.title = " MEMO PAD ";
  setup.footer = "<F3> Resize  <F2> Save  <Shift F2> Load  <ALT-W> PRINT";
  setup.key_set = memo_key_set();
  text_window(s, lines, setup);
}

}  // namespace orx
