/*
 * Checks which player the audio front end hands out and how it turns relative names into files.
 * One test walks through the default player, a custom resolver, the null player and the fallback
 * to the asset root. The player, resolver and root are shared static state, so the steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include "OggFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"

namespace {

TEST(AudioSelection, DefaultKeepsTimeNullMutesResolverMapsRelativePaths) {
    eng::Audio::reset();
    EXPECT_STREQ(eng::Audio::player().name(), "headless");
    testing_audio::OggFixture files;
    const std::string file = files.tone("tone.ogg", 0.3);
    ASSERT_FALSE(file.empty());

    // The resolver refers to the local fixture, so it must be dropped by the reset below before
    // the fixture dies.
    eng::Audio::setResolver([&](const std::string& p) { return files.dir() + "/" + p; });
    EXPECT_EQ(eng::Audio::resolve("tone.ogg"), file);
    EXPECT_EQ(eng::Audio::resolve("/abs/x.ogg"), "/abs/x.ogg");
    EXPECT_GT(eng::Audio::player().play("tone.ogg"), 0);
    EXPECT_NEAR(eng::Audio::player().duration("tone.ogg"), 0.3, 0.001);

    eng::Audio::setPlayer(nullptr);
    EXPECT_STREQ(eng::Audio::player().name(), "null");
    EXPECT_EQ(eng::Audio::player().play("tone.ogg"), eng::AudioPlayer::kInvalidId);
    EXPECT_TRUE(eng::Audio::player().playingIds().empty());

    eng::Audio::reset();
    EXPECT_STREQ(eng::Audio::player().name(), "headless");
    // Without a resolver of its own, sound follows the asset tree of pictures and fonts.
    eng::AssetPaths::setRoot(files.dir());
    EXPECT_EQ(eng::Audio::resolve("tone.ogg"), file);
    EXPECT_GT(eng::Audio::player().play("tone.ogg"), 0);
    // The folder does not exist, so the play fails; echo is off around it to keep the expected log
    // line from the terminal.
    eng::AssetPaths::setRoot(files.dir() + "/elsewhere");
    eng::Log::setEchoToStderr(false);
    EXPECT_EQ(eng::Audio::player().play("tone.ogg"), eng::AudioPlayer::kInvalidId);
    eng::Log::setEchoToStderr(true);
    eng::AssetPaths::reset();
}

}  // namespace
