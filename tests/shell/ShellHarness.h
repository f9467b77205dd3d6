#pragma once
// The harness lives in tests/support; this path stays for the suites that still include it here.
#include "../support/ShellHarness.h"
