// The window layer.  (Being built.)
#pragma once

namespace orx {

struct WindowTable {};

}  // namespace orx
