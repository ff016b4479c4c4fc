// The history downloads: one session with an on-line service that asks
// for the daily prices of a date range for every entry of a list and
// stores each day the service delivers in the entry's slot for it.
//
// The dialogue of each service once it is logged on:
//
// Dow Jones: "//HQ\r" (the securities) or "//DJA\r" (the market index,
// type "OI"), answered by "QUERY" (ready) or "FORMAT" (refused: asked once
// more, then the session ends).  Then for each entry the pages "%s P%d\r"
// (symbol, page 1, 2, ...), newest days first: a heading that names "VOL"
// (close, high, low and volume follow) or only "LOW" (no volume, the
// averages), a line a day "mm/dd/yy  HIGH  LOW  CLOSE  [VOLUME]", and the
// page's end, character 30.  A heading with "INVALID" on the first page
// is a symbol the service does not know; on a later page the history has
// run out.  The pages stop once a page reaches back to the range's start.
//
// CompuServe: "GO MQINT\r" at the "!" prompt, "200\r" (the daily history)
// at "face:", then at each "Symbol:" prompt "%s,d,%ld,%ld\r": the symbol
// and the range as YYMMDD numbers.  The request comes back, then a line a
// day "YYMMDD VOLUME HIGH LOW CLOSE" up to the next prompt; a line with
// "I&Q" is the service's error.
//
// Warner: "WARNERC.FINLIB\r", the range "%ld,%ld,d\r" (YYMMDD numbers),
// the item selection (its first step waits 60 seconds while the host sets
// up the download), every symbol and a CR, the range confirmed (CR, "?"),
// the collection ("\r\r\r", "END*", "UE:", "?"), then a line a day of each
// symbol in the layout of its quotes (symbol, close, high, low, volume in
// tens, YYMMDD; the last price and date alone for bonds and funds),
// "NA,NA,NA" for an unknown symbol, and "DOWNLOAD COMPLETE" at the end.
//
// A day is stored when it lies in the range and in the entry's kept
// range; the entry's last date moves on to the latest day stored.  What
// cannot be used goes to DOWNLOAD.MSG as the quote sessions write it; a
// break lists the entries not processed from the one it interrupted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/system.h"
#include "prices/history.h"

namespace orx {

// One day as a service delivered it.
struct DownloadedDay {
  std::string date;  // mm/dd/yy
  HistoryDay values;
};

// A date "mm/dd/yy" as the services' number YYMMDD (0 for no date), and back.
long history_date_number(std::string_view date);
std::optional<std::string> history_date_of_number(std::string_view digits);

// The day lines of the three services: nothing when the line is no day.
std::optional<DownloadedDay> parse_dow_jones_day(std::string_view line, bool with_volume);
std::optional<DownloadedDay> parse_compuserve_day(std::string_view line);
// Warner: the type index of the entry the line's symbol names.
std::optional<DownloadedDay> parse_warner_day(int type_index, std::string_view line);

// What a session did.
struct DownloadResult {
  int session = -1;     // end_session: 0 completed, -2 connected but not completed, -1 never connected
  int days_stored = 0;
};

// One download session with the service (0 Dow Jones, 1 CompuServe, 2
// Warner) in the session windows: dial, log on, ask for every entry, hang
// up.  DOWNLOAD.MSG is made anew for it.  The entries' last dates are
// updated in `entries` as in the file.
DownloadResult history_download_session(System& s, int service, std::vector<HistoryEntry>& entries,
                                        const std::string& from, const std::string& to);

}  // namespace orx
