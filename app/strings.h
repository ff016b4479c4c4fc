// The screen strings (numbered lines of screen.inf) that start-up and the
// main loop show, named in one place.
#pragma once

namespace orx::app_string {

inline constexpr int return_prompt = 154;    // second line of the no-graphics box
inline constexpr int title_prompt = 156;     // the second pause: space for help, else go on
inline constexpr int title_first_prompt = 169;  // the title screen's pause: any key goes on
inline constexpr int press_a_key = 157;      // second line of most message boxes
inline constexpr int title_layout = 171;     // the title screen
inline constexpr int main_key_help = 180;    // bottom line of the main menu
inline constexpr int no_graphics = 233;      // a chart chosen without graphics

// Titles of the main-menu function keys' screens.
inline constexpr int portfolios_title = 172;          // F5
inline constexpr int security_profile_title = 173;    // F6
inline constexpr int security_types_title = 174;      // F7
inline constexpr int securities_title = 175;          // F8
inline constexpr int quick_price_view_title = 176;    // F9
inline constexpr int include_types_title = 177;       // Shift-F7
inline constexpr int holdings_title = 178;            // Shift-F8
inline constexpr int include_portfolios_title = 179;  // Shift-F5

}  // namespace orx::app_string
