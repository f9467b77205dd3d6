/*
 * Runs the Director in fixed steps of kFrame when a caller asks for frames; run() has no loop of
 * its own and returns 0 at once.
 */
#include "engine/headless/HeadlessBackend.h"

#include <cmath>

#include "engine/core/Director.h"

namespace eng {

HeadlessBackend::HeadlessBackend(Size window) : window_(window) {}

int HeadlessBackend::run() {
    return 0;
}

void HeadlessBackend::frames(int n) {
    for (int i = 0; i < n && !Director::hasEnded(); ++i) Director::frame(kFrame);
}

void HeadlessBackend::advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(seconds > 0)) return;
    // Rounds to the nearest whole step, so a wait shorter than half of kFrame runs no frame.
    frames(static_cast<int>(std::llround(seconds / kFrame)));
}

}  // namespace eng
