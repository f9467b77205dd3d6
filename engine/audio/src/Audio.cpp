/*
 * Holds the one active player and the path resolver in a static built on first use. Asking for a
 * player creates the time-keeping one if none is set, so player() always has something to return.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/HeadlessAudioPlayer.h"
#include "engine/audio/NullAudioPlayer.h"
#include "engine/core/AssetPaths.h"

namespace eng {
namespace {

struct State {
    std::unique_ptr<AudioPlayer> player;
    Audio::Resolver resolver;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

AudioPlayer& Audio::player() {
    State& s = state();
    if (!s.player) s.player = std::make_unique<HeadlessAudioPlayer>();
    return *s.player;
}

void Audio::setPlayer(std::unique_ptr<AudioPlayer> player) {
    State& s = state();
    // end() works through virtual hooks, so it has to run while the old player is still a whole
    // object.
    if (s.player) s.player->end();
    s.player = player ? std::move(player) : std::make_unique<NullAudioPlayer>();
}

void Audio::setResolver(Resolver resolver) {
    state().resolver = std::move(resolver);
}

std::string Audio::resolve(const std::string& path) {
    const State& s = state();
    if (path.empty() || path.front() == '/') return path;
    return s.resolver ? s.resolver(path) : AssetPaths::resolve(path);
}

void Audio::reset() {
    State& s = state();
    if (s.player) s.player->end();
    s.player = std::make_unique<HeadlessAudioPlayer>();
    s.resolver = nullptr;
}

}  // namespace eng
