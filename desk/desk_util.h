// Small helpers the desk utilities share.  Their busy flags are set through
// FlagScope of ui/keys.h, the one scope every layer uses.
#pragma once

#include "ui/keys.h"
