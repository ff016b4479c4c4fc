// The window layer.
#include "ui/window.h"
