#pragma once

// The fixture lives in the end-to-end support library (tests/support/e2e);
// this header keeps `#include "../ShellFixture.h"` working.
#include "../support/e2e/ShellFixture.h"
