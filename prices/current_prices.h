// Current prices as a posting changes them: the price a newer transaction
// leaves in the security's price.cur record (layout in core/price_record.h),
// and the alert calls a posting makes.  (A posting reads a price through
// read_current_price of portfolio/valuation.h.)
//
// The price screens and the alert list are built on the same record; until
// they are, the alert writer and the alert check do nothing.
#pragma once

#include <string_view>

#include "core/app/system.h"
#include "portfolio/records.h"

namespace orx {

// A posted transaction dated on or after the security's price date (or an
// unpriced security) makes its price and date the current ones.  1 when
// the record was rewritten, 0 when the price stays, -1 on a file error.
int update_price_from_posting(System& s, const SecurityRecord& security, double price,
                              std::string_view date);

// The alert limits given in a posting's account window for the symbol.
// The alert list is not kept yet: this writes nothing and returns 0.
int write_price_alert(System& s, std::string_view symbol, double high, double low);

// The alert check after a posting.  The alert list is not kept yet: this
// checks nothing.
void check_price_alerts(System& s);

}  // namespace orx
