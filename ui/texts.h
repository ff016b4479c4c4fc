// Every numbered screen string (a line of screen.inf) and help topic (a
// topic of HELP.INF) the program shows, named once, with the screen that
// shows it.  Code uses these names, never the numbers.
//
// An entry is X(space, name, first, count, use, shown_on): the constant
// orx::space::name is `first`, and the entry covers the strings first ..
// first + count - 1 (a layout drawn in two strings, a menu's items read as
// first + i).  `use` says what the shipped file must hold there:
//   text    each string of the entry holds text;
//   blank   the string is empty on purpose (the program draws nothing);
//   shared  text, and the number is knowingly covered by another entry too
//           (a name for one item of a run, or a run with a deliberately
//           blank line in it).
// A number covered by two entries that are not all `shared` or `blank` is
// a fault (a text taken over from another screen); so is a blank string
// that no `blank` entry covers.  One text shown on several screens keeps
// one name.  tests/ui/texts_test.cpp holds both to the shipped
// files and scans the sources for bare numbers.
//
// A new text takes a number no entry covers (of the free strings past the
// last one in use), never one another screen shows; a new help topic is
// appended at the end of HELP.INF and named here.
//
// The spaces `help_topics` and `desk_string` are inline: their names are
// used unqualified in the namespace orx.
#pragma once

namespace orx {

// Both inline spaces have to be declared here, ahead of the expansions near the end, because the
// constant macro opens each space with a plain namespace. C++ takes inline from the first
// declaration: a later plain reopening keeps it, whereas a namespace first opened plain cannot be
// made inline afterwards. Without this line help_topics would come out as an ordinary namespace,
// and code in orx that writes memo_help_topic unqualified would no longer compile. The topics
// filed under the spaces topic and help_topic_of are not covered by this: they are reached as
// topic::zoom or help_topic_of::type_table.
inline namespace help_topics {}
// The members of this space and of help_topics are all visible directly in orx, so together they
// behave as one pool of names. Give a new entry a name that neither space has and that orx itself
// does not declare: the duplicate would still compile where it is defined, but every unqualified
// use of it would be ambiguous. The other string spaces are ordinary namespaces, which is why
// short names such as working or selected can live there; they must be written with their space,
// as in ui_string::working.
inline namespace desk_string {}

// clang-format off
#define ORX_SCREEN_TEXTS(X) \
  /* message boxes and prompts every subsystem shows */ \
  X(ui_string, press_to_return, 154, 1, text, "second line of the no-graphics box and of the history entry's delete confirmation") \
  X(ui_string, title_prompt, 156, 1, text, "title screen and report page pause: space for help, any other key to go on") \
  X(ui_string, press_a_key, 157, 1, text, "second line of most message boxes") \
  X(ui_string, continue_cancel_keys, 167, 1, text, "key line of the list search box and of the price and history forms") \
  X(ui_string, find_title, 160, 1, text, "list search box: title") \
  X(ui_string, find_prompt, 161, 1, text, "list search box: the search field's caption") \
  X(ui_string, working, 184, 1, text, "working notice (print, import, year end, reports, schedules): first line") \
  X(ui_string, working_stop, 185, 1, text, "working notice: second line, Esc stops") \
  X(ui_string, memo_saved, 200, 1, text, "memo pad: the memo was saved") \
  X(ui_string, memo_not_saved, 201, 1, text, "memo pad: the memo could not be saved") \
  X(ui_string, memo_too_long, 202, 1, text, "text window: the file was cut at its line limit") \
  X(ui_string, not_a_real_date, 410, 1, text, "a date field: an impossible date typed (02/30/26)") \
  X(ui_string, date_needed, 411, 1, text, "a form's date field left blank where a date is needed") \
  X(ui_string, name_with_path, 490, 1, text, "a typed file name refused: it holds a path") \
  X(ui_string, name_with_drive, 491, 1, text, "a typed file name refused: it names a drive") \
  X(ui_string, name_leading_up, 492, 1, text, "a typed file name refused: it leads out of its directory") \
  X(ui_string, name_with_pattern, 493, 1, text, "a typed file name refused: it holds a pattern") \
  /* start-up and the main loop */ \
  X(app_string, system_options, 142, 2, text, "system options screen: layout") \
  X(app_string, display_options, 144, 2, text, "display options screen: layout") \
  X(app_string, printer_options, 146, 2, text, "printer options screen: layout") \
  X(app_string, title_first_prompt, 169, 1, text, "title screen: the first pause") \
  X(app_string, title_layout, 171, 1, text, "title screen: layout") \
  X(app_string, portfolios_title, 172, 1, text, "F5 portfolio list: top-line title") \
  X(app_string, security_profile_title, 173, 1, text, "F6 security profile: top-line title") \
  X(app_string, security_types_title, 174, 1, text, "F7 security types: top-line title") \
  X(app_string, securities_title, 175, 1, text, "F8 security list: top-line title") \
  X(app_string, quick_price_view_title, 176, 1, text, "F9 quick price view: top-line title") \
  X(app_string, include_types_title, 177, 1, text, "Shift-F7 types include: top-line title") \
  X(app_string, holdings_title, 178, 1, text, "Shift-F8 holdings: top-line title") \
  X(app_string, include_portfolios_title, 179, 1, text, "Shift-F5 portfolios include: top-line title") \
  X(app_string, main_key_help, 180, 1, text, "bottom line of the main menu and of the on-line session") \
  X(app_string, no_graphics, 233, 1, text, "message box: a chart chosen without graphics") \
  X(app_string, export_written, 554, 1, text, "Reports, export: where the journal and CSV files were written") \
  X(app_string, export_files, 555, 1, text, "Reports, export: the names of the files written") \
  X(app_string, export_here, 556, 1, text, "Reports, export: the directory when REPORT is the data directory") \
  X(app_string, export_failed, 557, 1, text, "Reports, export: the files could not be written") \
  /* portfolios, securities, transactions, cash registers */ \
  X(screen_line, entry_headings, 100, 6, text, "transaction entry: the entry line's headings by heading set") \
  X(screen_line, lot_headings, 106, 1, text, "transaction entry and lot selection: lot headings") \
  X(screen_line, entry_keys, 109, 1, text, "transaction entry: key line") \
  X(screen_line, selection_keys, 110, 1, text, "lot selection: key line") \
  X(screen_line, account_labels, 111, 1, text, "transaction entry: the account and alert fields' labels") \
  X(screen_line, cash_descriptions, 119, 9, text, "cash register: descriptions of the posted transactions by code") \
  X(screen_line, cash_headings, 138, 1, text, "cash register: column headings") \
  X(screen_line, year_end_no_cut_off, 412, 1, text, "year end: run without a ticked cut-off") \
  X(screen_line, year_end_cut_off_not_a_date, 413, 1, text, "year end: the cut-off is not a date") \
  X(screen_line, negative_price, 414, 1, text, "transaction entry: a price below zero refused") \
  X(screen_line, quantity_too_large, 415, 1, text, "transaction entry: a quantity its field shows only as stars") \
  X(screen_line, price_too_large, 416, 1, text, "transaction entry: a price its field shows only as stars") \
  X(screen_line, commission_too_large, 417, 1, text, "transaction entry: a commission its field shows only as stars") \
  X(screen_line, amount_too_large, 418, 1, text, "transaction entry: an amount its field shows only as stars") \
  X(screen_line, cash_keys, 139, 1, text, "cash register: key line") \
  X(screen_line, history_headings, 140, 1, text, "transaction history: column headings") \
  X(screen_line, history_keys, 141, 1, text, "transaction history: key line") \
  X(screen_line, cash_confirm_delete, 152, 1, text, "cash register: Alt-D delete confirmation") \
  X(screen_line, history_dialog_headings, 153, 1, text, "transaction history: the change dialogue's headings") \
  X(screen_line, history_dialog_keys, 367, 1, text, "transaction history: the change dialogue's key line") \
  X(screen_line, blank_portfolio_code, 209, 1, text, "portfolio form: blank code") \
  X(screen_line, bad_portfolio_type, 210, 1, text, "portfolio form: bad type") \
  X(screen_line, no_current_portfolio, 211, 1, text, "message box: no portfolio chosen") \
  X(screen_line, duplicate_symbol, 212, 1, text, "security form and price history entry: the symbol is taken") \
  X(screen_line, unknown_type, 213, 1, text, "security form: type not in the type table") \
  X(screen_line, blank_symbol, 214, 1, text, "security form: blank symbol") \
  X(screen_line, split_labels, 216, 1, text, "splits and stock dividends: the field labels") \
  X(screen_line, bad_code, 218, 1, text, "transaction entry: unknown code") \
  X(screen_line, code_not_for_type, 219, 1, text, "transaction entry: code not for this type") \
  X(screen_line, quantity_over_holding, 220, 1, text, "transaction entry: quantity over the holding") \
  X(screen_line, zero_quantity, 221, 1, text, "transaction entry: zero quantity") \
  X(screen_line, no_lots_selected, 222, 1, text, "transaction entry: no lot selected") \
  X(screen_line, quantity_over_lots, 223, 1, text, "transaction entry: quantity over the selected lots") \
  X(screen_line, no_such_portfolio, 224, 1, text, "transaction entry: transfer to an unknown portfolio") \
  X(screen_line, lot_not_closable, 225, 1, text, "transaction entry: the lot cannot be closed by this code") \
  X(screen_line, no_accounts, 226, 1, text, "account list: no accounts yet") \
  X(screen_line, realized_gain, 227, 1, text, "transaction entry: the realized gain line") \
  X(screen_line, split_keys, 230, 1, text, "splits and stock dividends: key line") \
  X(screen_line, import_form, 231, 1, text, "transaction import: form layout") \
  X(screen_line, current_security, 232, 1, text, "security list: the current security cannot be deleted") \
  X(screen_line, security_table_full, 237, 1, text, "security form: list full") \
  X(screen_line, portfolio_table_full, 238, 1, text, "portfolio form: list full") \
  X(screen_line, account_table_full, 239, 1, text, "account form and transaction entry: list or file full") \
  X(screen_line, duplicate_account, 240, 1, text, "account form: code taken") \
  X(screen_line, unknown_account, 276, 1, text, "transaction import: the account code names no account") \
  X(screen_line, import_stopped, 420, 1, text, "transaction import: an earlier import of the file stopped part-way") \
  X(screen_line, import_go_on, 421, 1, text, "transaction import: go on after it or start again") \
  X(screen_line, portfolio_list_layout, 310, 1, text, "portfolio list: layout") \
  X(screen_line, security_list_layout, 311, 1, text, "security list: layout") \
  X(screen_line, account_list_layout, 312, 1, text, "account list: layout") \
  X(screen_line, select_keys, 313, 1, text, "portfolio and security lists: first key line") \
  X(screen_line, maintain_keys, 314, 1, text, "portfolio, security and account lists: second key line") \
  X(screen_line, account_keys, 315, 1, text, "account list: first key line") \
  X(screen_line, include_keys, 316, 1, text, "include-flag mode: first key line") \
  X(screen_line, include_done_keys, 317, 1, text, "include-flag mode: second key line") \
  X(screen_line, portfolio_form, 319, 1, text, "portfolio form: layout") \
  X(screen_line, security_form, 321, 1, text, "security form: layout") \
  X(screen_line, account_form, 322, 1, text, "account form: layout") \
  X(screen_line, type_grid_layout, 323, 1, text, "portfolio type table: layout") \
  X(screen_line, holding_list_layout, 325, 1, text, "holdings list: layout") \
  X(screen_line, holding_list_totals, 558, 1, text, "holdings list: the labels of the portfolio's totals under the list") \
  X(screen_line, changed_account_exists, 326, 1, text, "account form: the changed code is taken") \
  X(screen_line, type_list_layout, 327, 1, text, "security type pick list: layout") \
  X(screen_line, confirm_delete, 336, 1, text, "master lists: delete confirmation") \
  X(screen_line, confirm_delete_keys, 338, 1, text, "master lists: delete confirmation's second line") \
  X(screen_line, no_cash_register, 339, 1, text, "account list: no cash register") \
  X(screen_line, no_security_screen, 340, 1, text, "pending security screens") \
  X(screen_line, duplicate_portfolio, 341, 1, text, "portfolio form: code taken") \
  X(screen_line, blank_account, 342, 1, text, "account form: blank code") \
  X(screen_line, no_holdings, 343, 1, text, "holdings list: nothing held") \
  X(screen_line, choose_some, 349, 1, text, "type table: the SOME choice") \
  X(screen_line, choose_all, 351, 1, text, "type table: the ALL choice") \
  X(screen_line, choose_none, 356, 1, text, "type table: the NONE choice") \
  /* prices, price history, alerts, hot lists */ \
  X(price_string, alerts_title, 28, 1, text, "price alerts: title") \
  X(price_string, alerts_headings, 29, 1, text, "price alerts: column headings") \
  X(price_string, alerts_keys, 30, 1, text, "price alerts: key line") \
  X(price_string, quote_headings, 107, 1, text, "price list and on-line quotes: column headings") \
  X(price_string, quote_rules, 108, 1, text, "price list and on-line quotes: the rule under the headings") \
  X(price_string, history_list_layout, 117, 1, text, "price history list: layout") \
  X(price_string, history_entry_layout, 118, 1, text, "price history entry: layout") \
  X(price_string, price_labels, 132, 6, text, "price entry: labels by price group") \
  X(price_string, history_confirm_delete, 151, 1, text, "price history entry: Alt-D delete confirmation") \
  X(price_string, history_start_prompt, 168, 1, text, "price history entry: the start date's prompt") \
  X(price_string, no_securities_selected, 206, 1, text, "price list and on-line session: nothing selected") \
  X(price_string, high_last_low, 207, 1, text, "price entry: high, last and low disagree") \
  X(price_string, not_a_security, 215, 1, text, "hot lists, price history entry and cash register: unknown or listed symbol") \
  X(price_string, prices_copied, 217, 1, text, "price history: the current prices were copied") \
  X(price_string, index_type_only, 228, 1, text, "price history entry: the market index must be of type OI") \
  X(price_string, copying_prices, 229, 1, text, "price history: copying the current prices") \
  X(price_string, trading_date_weekday, 246, 1, text, "trading date and history dates: not a weekday from 1987") \
  X(price_string, dates_out_of_order, 247, 1, text, "price history dates: first after second") \
  X(price_string, later_start_drops, 263, 1, text, "price history entry: a later start drops days") \
  X(price_string, import_title, 550, 1, text, "price import: the file picker's title") \
  X(price_string, import_progress, 551, 1, text, "price import: the progress box (securities done of all)") \
  X(price_string, import_unreadable, 552, 1, text, "price import: the chosen file cannot be read") \
  X(price_string, import_report_title, 553, 1, text, "price import: the title of the report window") \
  /* on-line sessions, modem, log-on */ \
  X(online_string, modem_labels, 148, 1, text, "modem configuration window: frame and labels") \
  X(online_string, modem_options, 149, 1, text, "modem configuration window: the option texts") \
  X(online_string, no_previous_quotes, 208, 1, text, "on-line session: no previous quotes") \
  X(online_string, capture_extension, 494, 1, text, "terminal capture prompt: the extension is given") \
  X(online_string, entering_quotes, 262, 1, text, "session status: entering the quote system") \
  X(online_string, port_unusable, 265, 1, text, "session status: the serial port cannot be used") \
  X(online_string, initialising, 266, 1, text, "session status: initialising the modem") \
  X(online_string, dialling, 267, 1, text, "session status: dialling a service") \
  X(online_string, dial_manually, 268, 1, text, "session status: dial this number by hand") \
  X(online_string, no_connection, 269, 1, text, "session status: no connection") \
  X(online_string, hang_up_failed, 270, 1, text, "session status: the hang-up failed") \
  X(online_string, hang_up_retry, 271, 1, text, "session status: retrying the hang-up") \
  X(online_string, connecting, 272, 1, text, "session status: connecting through the network") \
  X(online_string, selecting_library, 273, 1, text, "session status and history download: selecting the library") \
  X(online_string, sending_symbols, 274, 1, text, "session status: sending the symbols") \
  X(online_string, logging_off, 275, 1, text, "session status: logging off") \
  X(online_string, line_hardware, 460, 1, text, "modem monitor: the line holds 7 data bits and even parity") \
  X(online_string, line_software_parity, 461, 1, text, "modem monitor: the parity bit is made in software over 8 bits") \
  X(online_string, port_failed_why, 462, 1, text, "session failure: the serial port cannot be opened, with the reason") \
  X(online_string, modem_silent, 463, 1, text, "session failure: the modem does not answer a command") \
  X(online_string, call_no_carrier, 464, 1, text, "session failure: the call was answered NO CARRIER") \
  X(online_string, call_timed_out, 465, 1, text, "session failure: no connection within the time") \
  X(online_string, password_refused, 466, 1, text, "session failure: the password was refused") \
  X(online_string, far_silent, 467, 1, text, "session failure: the far end fell silent") \
  X(online_string, far_garbage, 468, 1, text, "session failure: the far end's answer was not the one waited for") \
  X(online_string, far_flood, 469, 1, text, "session failure: a received line longer than the buffer") \
  X(online_string, line_dropped, 470, 1, text, "session failure: the line dropped") \
  X(online_string, cancelled_hanging_up, 471, 1, text, "session status and failure: Esc, hanging up") \
  X(online_string, hang_up_gave_up, 472, 1, text, "session status, terminal and DOWNLOAD.MSG: the modem did not hang up") \
  X(online_string, password_needs_key, 473, 1, text, "password prompt before a session: the stored password cannot be opened") \
  X(online_string, password_type_again, 474, 1, text, "password prompt before a session: type it again") \
  X(online_string, messages_left_out, 475, 1, text, "DOWNLOAD NEWS & ERRORS viewer: the oldest messages did not fit") \
  X(online_string, internet_labels, 560, 2, text, "INTERNET settings window: labels and key line") \
  X(online_string, internet_asking, 562, 1, text, "internet quote request status: the host asked") \
  X(online_string, internet_esc_stops, 563, 1, text, "internet quote request status: Esc stops it") \
  X(online_string, internet_no_template, 564, 1, text, "DOWNLOAD.MSG: no internet quote source is set") \
  X(online_string, internet_cannot_connect, 565, 1, text, "DOWNLOAD.MSG: the internet quote source cannot be reached") \
  X(online_string, internet_http_status, 566, 1, text, "DOWNLOAD.MSG: the internet quote source answered an HTTP error status") \
  X(online_string, internet_timed_out, 567, 1, text, "DOWNLOAD.MSG: the internet quote source did not answer in time") \
  X(online_string, internet_not_quotes, 568, 1, text, "DOWNLOAD.MSG: the internet quote source's answer is not CSV quotes") \
  X(online_string, internet_empty, 569, 1, text, "DOWNLOAD.MSG: the internet quote source answered nothing") \
  X(online_string, internet_no_price, 570, 1, text, "DOWNLOAD.MSG: an asked security has no price in the answer") \
  X(online_string, internet_stopped, 571, 1, text, "DOWNLOAD.MSG: the internet request was stopped with Esc") \
  X(online_string, internet_template_refused, 572, 1, text, "DOWNLOAD.MSG: the URL template cannot be used") \
  X(online_string, internet_too_long, 573, 1, text, "DOWNLOAD.MSG: the internet answer was too long") \
  X(online_string, internet_failed, 574, 1, text, "DOWNLOAD.MSG: the internet request failed otherwise") \
  X(online_string, internet_timeout_range, 575, 1, text, "INTERNET settings window: a time-out out of range") \
  X(online_string, internet_proxy_refused, 576, 1, text, "INTERNET settings window: a proxy that is not host:port") \
  X(online_string, internet_kept_later, 577, 1, text, "DOWNLOAD.MSG: securities whose price.cur held a later day") \
  X(online_string, internet_rows_unread, 578, 1, text, "DOWNLOAD.MSG: rows of the internet answer that could not be read") \
  X(online_string, internet_not_saved, 579, 1, text, "INTERNET settings window: the proxy password cannot be protected") \
  /* reports */ \
  X(report_string, layout_keys, 93, 1, text, "report layout editor: key line") \
  X(report_string, layout_finish_keys, 94, 1, text, "report layout editor: second key line") \
  X(report_string, grouping_keys, 95, 1, text, "report grouping levels: key line") \
  X(report_string, no_level_one, 131, 1, text, "report grouping levels: level 1 missing") \
  X(report_string, option_list_keys, 189, 1, text, "report option lists: key line") \
  X(report_string, column_overlaps, 203, 1, text, "report layout editor: overlapping column") \
  X(report_string, column_too_far, 204, 1, text, "report layout editor: column past 250") \
  X(report_string, inside_column, 205, 1, text, "report layout editor: a position inside a column") \
  X(report_string, no_column, 236, 1, text, "report layout editor: no column placed") \
  X(report_string, page_pause, 366, 1, text, "report output: the page pause") \
  X(report_string, nothing_to_show, 235, 1, text, "report writer and transaction history: nothing to show") \
  X(report_string, no_start_date, 440, 1, text, "report option lists and report titles: a blank start date, no lower bound") \
  X(std_report_string, holdings_by_portfolio, 181, 1, text, "standard reports: definition name") \
  X(std_report_string, holdings_gains, 182, 1, text, "standard reports: definition name") \
  X(std_report_string, portfolio_label, 186, 1, text, "standard reports: label") \
  X(std_report_string, income, 187, 1, text, "standard reports: definition name") \
  X(std_report_string, reinvestments, 188, 1, text, "standard reports: definition name") \
  X(std_report_string, transactions, 190, 1, text, "standard reports: definition name") \
  X(std_report_string, realized_gains, 191, 1, text, "standard reports: definition name") \
  X(std_report_string, holdings_by_security, 192, 1, text, "standard reports: definition name") \
  X(std_report_string, security_label, 193, 1, text, "standard reports: label") \
  X(std_report_string, price_label, 194, 1, text, "standard reports: label") \
  X(std_report_string, price_history, 195, 1, text, "standard reports: definition name") \
  X(std_report_string, history_list, 196, 1, text, "standard reports: the history list file") \
  X(std_report_string, history_slots, 197, 1, text, "standard reports: the history prices file") \
  X(std_report_string, no_history, 441, 1, text, "daily price history report: no security's history is kept") \
  /* research */ \
  X(research_string, no_securities, 199, 1, text, "security profile: no securities") \
  X(research_string, unsaved, 241, 1, text, "security profile: changes not saved") \
  X(research_string, no_company_name, 242, 1, text, "security profile: no company name") \
  X(research_string, scanning, 243, 1, text, "screening: the security being scanned") \
  X(research_string, selected, 244, 1, text, "screening: the count selected") \
  X(research_string, match_mode, 245, 1, text, "screening: any or all criteria") \
  X(research_string, criteria_captions, 248, 14, text, "screening: the criteria's captions") \
  /* charts */ \
  X(chart_string, kind_menu, 277, 8, shared, "chart kind menu: title, prompt, kinds A-F") \
  X(chart_string, kind_name_e, 283, 1, shared, "chart titles: the comparison kind") \
  X(chart_string, kind_name_f, 284, 1, shared, "chart titles: the relative strength kind") \
  X(chart_string, composition_window, 285, 13, text, "composition settings: title, A-K, keys") \
  X(chart_string, value_window, 298, 6, text, "chart values: title, A-D, keys") \
  X(chart_string, style_window, 304, 6, text, "price chart style: title, A-D, keys") \
  X(chart_string, first_date_invalid, 352, 1, text, "chart period: bad first date") \
  X(chart_string, first_date_weekend, 353, 1, text, "chart period: first date on a weekend") \
  X(chart_string, last_date_invalid, 354, 1, text, "chart period: bad last date") \
  X(chart_string, last_date_weekend, 355, 1, text, "chart period: last date on a weekend") \
  X(chart_string, first_value_missing, 357, 1, text, "chart data: no value at the first period") \
  X(chart_string, value_too_large, 358, 1, text, "chart data: value too large") \
  X(chart_string, no_value, 359, 1, text, "chart data: every value zero") \
  X(chart_string, value_not_positive, 360, 1, text, "chart data: values must be above zero") \
  X(chart_string, last_before_first, 361, 1, text, "chart period: last before first") \
  X(chart_string, no_group, 362, 1, text, "chart data: no group passes") \
  X(chart_string, too_many_groups, 363, 1, text, "chart data: more than 16 groups") \
  X(chart_string, one_period, 364, 1, text, "chart data: fewer than two periods") \
  X(chart_string, no_common_range, 365, 1, text, "chart data: no dates in common") \
  X(chart_string, series_without_dates, 510, 1, text, "chart data: a series file's rows start with no date (after its name)") \
  X(chart_string, group_not_positive, 511, 1, text, "chart data: the group (a short position) whose value is not above zero") \
  X(workspace_string, average_window, 329, 7, text, "chart workspace: moving average window") \
  X(workspace_string, average_periods, 344, 1, text, "chart workspace: periods out of range") \
  X(workspace_string, not_available, 345, 4, text, "chart workspace: NOT AVAILABLE window") \
  X(workspace_string, picture_saved, 512, 1, text, "chart workspace: W saved the picture (%s: its file)") \
  X(workspace_string, picture_not_saved, 513, 1, text, "chart workspace: W could not save the picture (%s: why)") \
  /* desk: planning calculators */ \
  X(desk_string, worksheet_layout_strings, 31, 2, text, "dollar cost averaging worksheet: layout") \
  X(desk_string, schedule_template_strings, 35, 10, shared, "systematic withdrawal schedule: print templates") \
  X(desk_string, schedule_blank_line, 39, 1, blank, "systematic withdrawal schedule: the empty line under the rates") \
  X(desk_string, schedule_end_blank_line, 43, 1, blank, "systematic withdrawal schedule: the empty line before the fixed case") \
  X(desk_string, growth_layout_strings, 45, 2, text, "growth of a lump sum: layout") \
  X(desk_string, present_value_layout_strings, 47, 2, text, "present value: layout") \
  X(desk_string, gross_up_layout_strings, 49, 2, text, "taxable equivalent yield: layout") \
  X(desk_string, withdrawal_layout_string, 51, 1, text, "systematic withdrawal: layout") \
  X(desk_string, analysis_layout_strings, 52, 2, text, "analysis of purchases: layout") \
  X(desk_string, worksheet_keys_string, 158, 1, text, "dollar cost averaging worksheet: key line") \
  X(desk_string, worksheet_title_string, 159, 1, text, "dollar cost averaging worksheet: title") \
  X(desk_string, planning_item_strings, 162, 5, text, "planning calculators menu: the items")

// Rows have the same six arguments as the screen strings, so one generator macro serves both
// lists. The numbers count topics, not strings, and the two ranges overlap: 28 is help_history
// here and price_string::alerts_title above. Both come out as plain int, so the compiler does not
// notice one passed for the other. The numbers also have gaps (6 to 8, 13, 16 to 19, 60 to 62);
// the highest named is 72. Each row but the last ends in a backslash, so a row added at the end
// needs one put on the row before it, and a note between rows must be a block comment, since a
// line comment would swallow the rows after it.
#define ORX_HELP_TOPICS(X) \
  X(help_topics, system_help_topic, 0, 1, text, "system options") \
  X(help_topics, printer_help_topic, 1, 1, text, "printer options") \
  X(help_topics, display_help_topic, 2, 1, text, "display options") \
  X(help_topics, memo_help_topic, 3, 1, text, "memo pad") \
  X(help_topics, calculator_help_topic, 4, 1, text, "calculator") \
  X(help_topics, directory_help_topic, 5, 1, text, "file directory") \
  X(help_topics, alt_o_help_topic, 9, 1, text, "Alt-O: the help topics' list") \
  X(help_topics, entry_help_topic, 10, 1, text, "transaction entry") \
  X(help_topics, lots_help_topic, 11, 1, text, "lot selection") \
  X(help_topics, split_help_topic, 12, 1, text, "splits and stock dividends") \
  X(help_topics, cash_help_topic, 14, 1, text, "cash register") \
  X(help_topics, history_help_topic, 15, 1, text, "transaction history") \
  X(help_topics, help_alerts, 20, 1, text, "price alerts") \
  X(help_topics, help_selprice, 21, 1, text, "price selection") \
  X(help_topics, help_price_information, 22, 1, text, "price information") \
  X(help_topics, help_online_service, 23, 1, text, "on-line service") \
  X(help_topics, help_trading_date, 24, 1, text, "trading date") \
  X(help_topics, modem_help_topic, 25, 1, text, "modem configuration") \
  X(help_topics, help_quick_quotes, 26, 1, text, "quick quotes") \
  X(help_topics, help_setup, 27, 1, text, "price history set-up") \
  X(help_topics, help_history, 28, 1, text, "price history entry") \
  X(help_topics, help_automatic_update, 29, 1, text, "automatic update") \
  X(help_topics, help_online_session, 30, 1, text, "on-line session") \
  X(help_topics, report_options_topic, 31, 1, text, "standard reports' options") \
  X(help_topics, writer_options_topic, 32, 1, text, "report writer's options") \
  X(help_topics, layout_topic, 33, 1, text, "report layout editor") \
  X(help_topics, codes_topic, 34, 1, text, "report writer: codes") \
  X(help_topics, grouping_topic, 35, 1, text, "report grouping levels") \
  X(help_topics, charts_menu_topic, 36, 1, text, "charts menu: about charts") \
  X(help_topics, trend_analysis_topic, 37, 1, text, "charts menu: about trend analysis") \
  X(help_topics, help_profile, 38, 1, text, "security profile") \
  X(help_topics, help_screening, 39, 1, text, "security screening") \
  X(help_topics, planning_help_topic, 40, 1, text, "planning calculators menu and growth calculator") \
  X(help_topics, present_value_help_topic, 41, 1, text, "present value calculator") \
  X(help_topics, gross_up_help_topic, 42, 1, text, "taxable equivalent yield calculator") \
  X(help_topics, worksheet_help_topic, 43, 1, text, "dollar cost averaging worksheet") \
  X(help_topics, withdrawal_help_topic, 44, 1, text, "systematic withdrawal calculator") \
  X(help_topics, help_hot_lists, 45, 1, text, "hot lists") \
  X(help_topics, help_hot_list_work, 46, 1, text, "working with a hot list") \
  X(help_topics, help_load_hot_list, 47, 1, text, "loading a hot list") \
  X(help_topics, workspace_help_topic, 48, 1, text, "chart workspace, and the command keys in graphics") \
  X(topic, composition, 49, 1, text, "chart composition settings") \
  X(topic, kinds, 50, 1, text, "chart kind menu") \
  X(topic, values, 51, 1, text, "chart values") \
  X(topic, style, 52, 1, text, "price chart style") \
  X(topic, period, 53, 1, text, "chart period") \
  X(topic, average, 54, 1, text, "chart workspace: moving average") \
  X(topic, zoom, 55, 1, text, "chart workspace: zoom") \
  X(topic, note, 56, 1, text, "chart workspace: note") \
  X(topic, print, 57, 1, text, "chart workspace: print") \
  X(topic, securities, 58, 1, text, "chart securities") \
  X(help_topics, main_menu_help_topic, 59, 1, text, "main menu and the command keys in text mode") \
  X(help_topics, year_end_help_topic, 63, 1, text, "year-end processing") \
  X(help_topics, import_help_topic, 64, 1, text, "transaction import") \
  X(help_topics, getting_started_topic, 65, 1, text, "getting started, offered at the title screen") \
  X(help_topic_of, portfolio_list, 66, 1, text, "portfolio list") \
  X(help_topic_of, security_list, 67, 1, text, "security list") \
  X(help_topic_of, account_list, 68, 1, text, "account list") \
  X(help_topic_of, type_table, 69, 1, text, "portfolio type table") \
  X(help_topic_of, holding_list, 70, 1, text, "holdings list") \
  X(help_topic_of, include_mode, 71, 1, text, "include-flag mode") \
  X(help_topics, returns_report_topic, 72, 1, text, "returns report")
// clang-format on

// Each entry reopens its space; the two inline ones stay inline (a plain
// reopening of an inline namespace keeps it inline, which clang reports).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winline-namespace-reopened-noninline"
#endif
// Only space, name and first reach the compiler; count, use and shown_on are dropped.
// X(desk_string, planning_item_strings, 162, 5, ...) becomes desk_string::planning_item_strings =
// 162, and nothing in the constant says that the run ends at 166, so code that adds an index must
// keep it to 0 to 4. Overlapping numbers compile too: schedule_template_strings covers 35 to 44
// and schedule_blank_line is 39. A name repeated within one space is a redefinition and does fail.
// The constants are inline so that each source including this header shares one definition.
#define ORX_TEXT_CONSTANT(space, name, first, count, use, shown_on) \
  namespace space {                                                \
  inline constexpr int name = first;                               \
  }
// Passing the generator's name as X applies it once to every row, each row opening and closing its
// own namespace; that is why rows of different spaces may be mixed and why no semicolon follows.
// The expansion has to stay inside orx and after the two inline declarations, or the constants
// land in the wrong scope. The preprocessor joins a whole list into one line, so an error in a
// row, such as a repeated name, is reported here as well as, or instead of, at the row. Only the
// generator is undefined afterwards: both lists remain defined, so a source that includes this
// header can expand them with a macro of its own and read the count and use columns.
ORX_SCREEN_TEXTS(ORX_TEXT_CONSTANT)
ORX_HELP_TOPICS(ORX_TEXT_CONSTANT)
#undef ORX_TEXT_CONSTANT
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace orx
