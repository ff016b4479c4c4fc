// The year-end screen: the option list of yearend.inf, the checks of its
// cut-off date, the working notice while clear_year runs (year_end.cpp),
// and after a failure the master lists read again and their damage shown.
#include <string>

#include "system/system.h"
#include "core/options.h"
#include "portfolio/master_files.h"
#include "portfolio/screen_common.h"
#include "portfolio/year_end.h"
#include "reports/option_list.h"
#include "ui/help_topics.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace orx {

int year_end(System& s) {
  ReportChoices chosen;
  {
    HelpTopicScope help(s, year_end_help_topic);
    chosen = option_list_window(s, without_blanks(s.settings.portfolio_dir + "yearend.inf"));
  }
  if (chosen.key == -1) return -1;  // the option list could not be read: it said why
  if (chosen.key == key::esc) return 27;
  // The cut-off is the as-of date of its line, when that is ticked.
  if (!chosen.date_line_ticked) {
    message_box_wait(s, screen_line::year_end_no_cut_off, ui_string::press_a_key);
    return 0;
  }
  if (!chosen.dates.valid()) {
    message_box_wait(s, screen_line::year_end_cut_off_not_a_date, ui_string::press_a_key);
    return 0;
  }
  const int box = message_box(s, screen_string(s, ui_string::working), screen_string(s, ui_string::working_stop));
  const int result = clear_year(s, chosen.dates.to);
  close_message_box(s, box);
  if (result < 0) {
    // The unit rolled back: the tables follow the files again (a list the
    // read finds damaged refuses its changes from now on).
    if (load_master_lists(s) == 0) show_master_damage(s);
  }
  return result;
}

}  // namespace orx
