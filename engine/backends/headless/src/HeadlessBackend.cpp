#include "engine/headless/HeadlessBackend.h"

#include <cmath>

#include "engine/base/ExitPaths.h"
#include "engine/core/Director.h"

namespace eng {

HeadlessBackend::HeadlessBackend(Size window) : window_(window) {}

int HeadlessBackend::run() {
    return 0;
}

void HeadlessBackend::frames(int n) {
    // A caught signal ends a long wait at the next frame, as it ends the run.
    for (int i = 0; i < n && !Director::hasEnded() && !ExitPaths::caughtSignal(); ++i) Director::frame(kFrame);
}

void HeadlessBackend::advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(seconds > 0)) return;
    // Rounds to the nearest whole step, so a wait shorter than half of kFrame runs no frame.
    frames(static_cast<int>(std::llround(seconds / kFrame)));
}

}  // namespace eng
