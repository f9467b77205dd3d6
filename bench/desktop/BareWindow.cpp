// The limit for the game's window start: a bare SDL program that opens a window of the game's
// size, with the renderer the game would pick there (the software one where GL would rasterise on
// the CPU, as under Xvfb), and shows one picture. It writes the same first-present mark as the
// game (KB_FIRST_PRESENT_FILE) and then waits to be ended, so that both are timed alike.
//
//   bench_bare_window PICTURE.png [WIDTHxHEIGHT]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "engine/sdl/FirstPresentMark.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_bare_window PICTURE.png [WIDTHxHEIGHT]\n");
        return 2;
    }
    int w = 1024, h = 768;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    const bool software = !SDL_getenv("SDL_RENDER_DRIVER");
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!r) return 1;
    SDL_Texture* t = IMG_LoadTexture(r, argv[1]);
    if (!t) {
        std::fprintf(stderr, "bench_bare_window: %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
    eng::FirstPresentMark::write();
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEvent(&e) && e.type == SDL_QUIT) break;
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
