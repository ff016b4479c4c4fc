#include "prices/prices_fixture.h"
