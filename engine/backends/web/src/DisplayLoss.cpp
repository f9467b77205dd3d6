#include "engine/sdl/DisplayLoss.h"

namespace eng {

// The page's canvas has no display connection to lose.
void DisplayLoss::watch() {}

}  // namespace eng
