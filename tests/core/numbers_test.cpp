#include "core/numbers.h"

#include <gtest/gtest.h>

namespace orx {
namespace {

TEST(Numbers, HeaderCompiles) { EXPECT_EQ(format_number(NumberSettings{}, 1.0, 2, 0), ""); }

}  // namespace
}  // namespace orx
