// The file layer.
#include "core/files.h"
