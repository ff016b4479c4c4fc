// Every save of a file the user's data lives in, killed at each of its
// writes on a fresh installation's data directory: after the restart every
// file is byte for byte as before the save or as after it.  (The hot-list
// screens have their own sweep beside their tests.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "charts/chart_data.h"
#include "core/options.h"
#include "online/modem_settings.h"
#include "platform/headless.h"
#include "platform/secret.h"
#include "prices/alerts.h"
#include "prices/history.h"
#include "reports/definition.h"
#include "reports/option_list.h"
#include "reports/report_writer.h"
#include "ui/keys.h"
#include "ui/text_window.h"
#include "ui/window.h"
#include "support/kill_rerun.h"
#include "support/system_fixture.h"

namespace orx::test {
namespace {

SystemSetup installation() {
  SystemSetup u;
  u.fresh_installation = true;
  u.steps = step::recover | step::display | step::strings | step::capacities | step::master_lists;
  return u;
}

TEST(SavesUnderAKill, EveryFileIsAsBeforeOrAsAfter) {
  struct Case {
    const char* what;
    std::function<bool(System&)> save;
    std::function<void(TestSystem&)> prepare = [](TestSystem&) {};
  } cases[] = {
      {"a report definition",
       [](System& s) {
         if (load_definition(s, "HOLDPORT.DEF") != 0) return false;
         s.reports.titles[0] = "SAVED UNDER A KILL";
         return save_definition(s, "HOLDPORT.DEF") == 0;
       }},
      {"MODEM.DAT",
       [](System& s) {
         read_modem_settings(s);
         s.online.services[1].values[ServiceSettings::phone_number] = "555-0199";
         return write_modem_settings(s) == 0;
       },
       // No password: a protected one is written under a fresh nonce each
       // time, so no two saves are alike byte for byte.
       [](TestSystem& t) {
         std::string text = t.read("MODEM.DAT");
         for (std::size_t at = 0; (at = text.find("SECRET\n", at)) != std::string::npos;)
           text.erase(at, 6);
         t.write("MODEM.DAT", text);
       }},
      {"KVCONFIG.DAT",
       [](System& s) {
         if (read_system_options(s) != 0) return false;
         s.options.system[system_field::help_dir].value = "HELP\\";
         return write_system_options(s) == 0;
       }},
      {"PROGRAM.DAT",
       [](System& s) {
         if (read_program_options(s) != 0) return false;
         OptionField& f = s.options.program[program_field::price_decimals];
         if (f.is_text()) f.value = f.value == "3" ? "2" : "3";
         else f.current = f.current == 0 ? 1 : 0;
         return write_program_options(s) == 0;
       }},
      {"gswindow.dat",
       [](System& s) {
         s.charts.composition.grouping = 2;
         s.charts.composition.file_name = "GROUPS";
         return write_composition_settings(s) == 0;
       }},
      {"an alert added",
       [](System& s) {
         Bytes a = new_alert_record();
         put_text(a, alert_layout::symbol.offset, alert_layout::symbol.width, "AAA");
         return load_alerts(s) == 0 && append_alert(s, a) == 0;
       }},
      {"an alert deleted",
       [](System& s) { return load_alerts(s) == 0 && delete_alert(s, 0) == 0; },
       [](TestSystem& t) {
         for (const char* sym : {"AAA", "BBB", "CCC"}) {
           Bytes a = new_alert_record();
           put_text(a, alert_layout::symbol.offset, alert_layout::symbol.width, sym);
           ASSERT_EQ(append_alert(*t.s, a), 0);
         }
       }},
      {"a memo over an old one, by the memo pad's F2",
       [](System& s) {
         TextLines lines = {"a memo saved", "under a kill"};
         TextWindowLayout setup;
         setup.height = 15;
         setup.width = 60;
         setup.directory = "*.MEM";
         setup.file_name = "MEMOPAD .MEM";
         setup.key_set = memo_key_set();
         HeadlessFrontEnd& front = static_cast<HeadlessFrontEnd&>(s.pc.front());
         front.press(key::f2).press(key::enter).press(' ').press(key::esc);
         text_window(s, lines, setup);
         return true;
       },
       [](TestSystem& t) { t.write("MEMOPAD.MEM", "the old memo\n"); }},
      {"an option list written back by F2",
       [](System& s) {
         HeadlessFrontEnd& front = static_cast<HeadlessFrontEnd&>(s.pc.front());
         front.type("b").press(key::f2).press(key::esc);  // the second report kind, saved
         return option_list_window(s, report_file_name(s, "rwriter.inf")).key == key::esc;
       }},
      {"the history set-up",
       [](System& s) {
         const std::optional<HistoryHeader> h = read_history_header(s);
         return h && write_history_header(s, HistoryHeader{h->count, 300}) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSystem t(installation());
    // The protection key is made once, by the first run of the program, in
    // the user's configuration directory.
    std::string why;
    ASSERT_TRUE(SecretKey::load_or_create(modem_key_dir(t.s->pc.devices, t.s->pc.start_dir()), why))
        << why;
    c.prepare(t);
    t.restart();
    const int kills = for_each_kill_before_or_after(t, c.save);
    EXPECT_GE(kills, 2);
  }
}

}  // namespace
}  // namespace orx::test
