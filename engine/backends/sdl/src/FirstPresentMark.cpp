/*
 * Writes the monotonic clock in nanoseconds to the file named by an environment variable,
 * replacing its content; an unset or empty variable means no file.
 */
#include "engine/sdl/FirstPresentMark.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>

namespace eng {

void FirstPresentMark::write() {
    const char* path = SDL_getenv("KB_FIRST_PRESENT_FILE");
    if (!path || !*path) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
    }
}

}  // namespace eng
