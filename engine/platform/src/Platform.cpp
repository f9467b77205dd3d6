/*
 * Holds one process-wide mode in an atomic, so threads can read and set it without a lock; reset
 * restores the initial Headless.
 */
#include "engine/platform/Platform.h"

#include <atomic>

#include "kb/BuildConfig.h"

namespace eng {
namespace {
std::atomic<Platform::Mode> g_mode{Platform::Mode::Headless};
}

void Platform::setMode(Mode mode) {
    g_mode.store(mode);
}
Platform::Mode Platform::mode() {
    return g_mode.load();
}
const char* Platform::version() {
    return kb::build::kVersion;
}
void Platform::reset() {
    g_mode.store(Mode::Headless);
}

}  // namespace eng
