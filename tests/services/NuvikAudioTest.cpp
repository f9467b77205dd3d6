/*
 * Drives the static NuvikAudio functions through simulated frames and checks which file each call
 * resolves to, which ids stay listed and which volumes the player gets. A test writes short tones
 * under the resource root, makes its calls, advances time with frames(), then reads the recorded
 * "sound" events, the player or the log. The audio layer, director, queue, clock and player keep
 * state between calls, so the fixture resets them on both sides of a test.
 */
#include <cstdlib>
#include <functional>

#include "ServicesFixture.h"
#include "app/GlobalVar.h"
#include "engine/audio/Audio.h"
#include "engine/audio/HeadlessAudioPlayer.h"
#include "engine/base/Clock.h"
#include "engine/base/MainQueue.h"
#include "engine/core/Engine.h"
#include "services/NuvikAudio.h"
#include "services/PlayEffect.h"

namespace {

// Seconds per simulated frame. A duration of d seconds takes d * 60 frames: 0.2 s is 12 frames,
// and 0.06 s is 3.6, so it is reached in the fourth.
constexpr double kFrame = 1.0 / 60.0;

class NuvikAudioTest : public ServicesFixture {
  protected:
    // The base set-up runs before root is read to build R. The scene is made only after the resets
    // and the view sizes, so it starts on clean state.
    void SetUp() override {
        ServicesFixture::SetUp();
        eng::Director::reset();
        eng::MainQueue::reset();
        eng::Clock::reset();
        eng::Audio::reset();
        NuvikAudio::reset();
        // In the tests below 0 selects the folder voices_id and 1 selects voices_en; 2 has no
        // folder.
        GlobalVar::language = 0;
        R = root + "/R/";
        NuvikRes::respath = R;  // long enough: the store is not asked
        eng::View::setWindowSize({1024, 768});
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
        scene = eng::Scene::create();
        eng::Director::runFirstScene(scene);
        // Drops what starting the scene recorded, so a test's own events are the first in the
        // list.
        eng::EventStream::clearRecorded();
    }
    // Mirrors SetUp: the audio layer is reset before the player it uses, and the base tear-down
    // comes last.
    void TearDown() override {
        NuvikAudio::reset();
        eng::Director::reset();
        eng::MainQueue::reset();
        eng::Audio::reset();
        eng::Clock::reset();
        GlobalVar::language = 0;
        ServicesFixture::TearDown();
    }

    // A real OGG tone under the resource root.
    void tone(const std::string& rel, double seconds = 0.2) {
        // sox does not create folders, so a nested name such as sfx/melodi/3.ogg needs its parent
        // made first.
        fs::create_directories(fs::path(R + rel).parent_path());
        // The path stands in single quotes for the shell, so `rel` must not contain one. sox takes
        // the output format from the extension, and its messages are discarded, which leaves the
        // exit status as the only sign of failure.
        const std::string cmd = "sox -q -n -r 22050 -c 1 '" + R + rel + "' synth " + std::to_string(seconds) +
                                " sine 440 2>/dev/null";
        // A fatal assertion returns from this helper only. The calling test runs on, so a failed
        // sox run can bring further failures after this one.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << rel;
    }
    void frames(int n) {
        // The frames run back to back without waiting, so a 5 s tone costs no real time.
        for (int i = 0; i < n; ++i) eng::Director::frame(kFrame);
    }
    // The "play" sound events since the last clear, as their paths.
    std::vector<std::string> played() {
        // Keeps the recorded order and holds music and effects alike; other operations, such as
        // preload and uncache, are filtered out.
        std::vector<std::string> out;
        for (const auto& e : eng::EventStream::recorded("sound"))
            if (e["op"] == "play") out.push_back(e["path"]);
        return out;
    }

    // Ends in a slash, so full paths are made by plain concatenation.
    std::string R;
    // The running scene; fades and actions need a node in it to receive frame updates.
    eng::Scene* scene = nullptr;
};

TEST_F(NuvikAudioTest, EffectUnderTheRootStaysListedUntilItEnds) {
    tone("sfx/touch.ogg", 0.2);
    const int id = NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(played(), std::vector<std::string>{R + "sfx/touch.ogg"});
    EXPECT_EQ(NuvikAudio::_EffectsID, std::vector<int32_t>{id});
    // 6 frames are 0.1 s, half of the tone, so the id must still be listed. The next 12 bring the
    // total to 0.3 s.
    frames(6);
    EXPECT_EQ(NuvikAudio::_EffectsID, std::vector<int32_t>{id});
    frames(12);  // past 0.2 s: the finish notice removed it
    EXPECT_TRUE(NuvikAudio::_EffectsID.empty());
}

// With auto language on, a sound is looked for under the root and in the voice folder of the
// current language, which is inserted after "sfx/". If neither has it, the call returns -1 and
// logs.
TEST_F(NuvikAudioTest, SoundResolutionTable) {
    tone("sfx/voices_id/touch.ogg");
    tone("sfx/voices_en/bendera/1/2/3.ogg");
    tone("sfx/star.ogg");
    struct Case {
        int language;
        bool autoLanguage;
        const char* path;
        std::string file;  // "" = not played
    };
    // The last row has no file on disk: with auto language off, the root path goes to the player
    // unchecked and its play event is still recorded. That is why the played branch below compares
    // the path and not the id.
    const Case cases[] = {
        {0, true, "sfx/star", R + "sfx/star.ogg"},
        {0, true, "sfx/touch", R + "sfx/voices_id/touch.ogg"},
        {1, true, "sfx/bendera/1/2/3", R + "sfx/voices_en/bendera/1/2/3.ogg"},
        {0, true, "sfx/bendera/1/2/3", ""},  // only the English voice exists
        {2, true, "sfx/touch", ""},          // no folder for another language
        {0, false, "sfx/absent", R + "sfx/absent.ogg"},
    };
    for (const auto& c : cases) {
        GlobalVar::language = c.language;
        NuvikAudio::setAutoLanguage(c.autoLanguage);
        // Events and log lines pile up, so without clearing, an earlier row's refusal or play
        // could satisfy this one.
        eng::EventStream::clearRecorded();
        eng::Log::clear();
        const int id = NuvikAudio::playEffect(c.path, 1.f, false, false);
        const auto paths = played();
        if (c.file.empty()) {
            EXPECT_EQ(id, -1) << c.path;
            EXPECT_TRUE(paths.empty()) << c.path;
            EXPECT_TRUE(eng::Log::contains("path/format SALAH!")) << c.path;
        } else {
            // Fatal, because paths[0] is read next; a failure here also skips the remaining rows.
            ASSERT_EQ(paths.size(), 1u) << c.path;
            EXPECT_EQ(paths[0], c.file) << c.path;
        }
    }
}

// A quiz asks for its missing voice at every question: the log names the sound and the places
// looked in once, not a bare line each time.
TEST_F(NuvikAudioTest, AMissingSoundIsNamedOnce) {
    GlobalVar::language = 0;
    eng::Log::clear();
    // 14 calls for one name, through both ways of playing, must share a single log line. The
    // different name after the loop adds the second, which shows that the silence is kept per
    // sound.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(NuvikAudio::playEffect("sfx/bendera/9/9/9", 1.f, false, false), -1);
        EXPECT_EQ(NuvikAudio::playVoice("sfx/bendera/9/9/9", false), -1);
    }
    EXPECT_EQ(NuvikAudio::playEffect("sfx/bendera/9/9/8", 1.f, false, false), -1);
    std::vector<std::string> said;
    for (const std::string& line : eng::Log::lines())
        if (line.find("path/format SALAH!") != std::string::npos) said.push_back(line);
    // Fatal, because said[0] and said[1] are read below.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find(R + "sfx/bendera/9/9/9.ogg"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(R + "sfx/voices_id/bendera/9/9/9.ogg"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("sfx/bendera/9/9/8.ogg"), std::string::npos) << said[1];
}

// No tone is made here: getNewPath builds the voice path by text alone, whether or not the file
// exists. With auto language on, "touch.ogg" and "ab" both end in exactly one ".ogg". getFullPath
// adds only the extension, neither root nor voice folder.
TEST_F(NuvikAudioTest, NewPathAndFullPath) {
    GlobalVar::language = 1;
    EXPECT_EQ(NuvikAudio::getNewPath("sfx/bendera/1/2/3.ogg"), R + "sfx/voices_en/bendera/1/2/3.ogg");
    GlobalVar::language = 0;
    EXPECT_EQ(NuvikAudio::getNewPath("sfx/touch.ogg"), R + "sfx/voices_id/touch.ogg");
    EXPECT_EQ(NuvikAudio::getNewPath("sfx/ab"), R + "sfx/voices_id/ab.ogg");
    NuvikAudio::setAutoLanguage(false);  // the extension is kept then
    EXPECT_EQ(NuvikAudio::getNewPath("sfx/touch.ogg"), R + "sfx/voices_id/touch.ogg.ogg");
    EXPECT_EQ(NuvikAudio::getFullPath("sfx/x"), "sfx/x.ogg");
}

// The tone exists, so the -1 results can come only from the switch and not from a failed lookup.
TEST_F(NuvikAudioTest, EffectSwitchSilencesAllButDirectPaths) {
    tone("sfx/touch.ogg");
    NuvikAudio::setEffectEnabled(false);
    EXPECT_FALSE(NuvikAudio::isEffectEnabled());
    EXPECT_EQ(NuvikAudio::playEffect("sfx/touch", 1.f, false, false), -1);
    EXPECT_EQ(NuvikAudio::playVoice("sfx/touch", false), -1);
    // A sound that is switched off returns -1 like a missing one but must not be logged as
    // missing.
    EXPECT_FALSE(eng::Log::contains("path/format SALAH!"));
    EXPECT_TRUE(played().empty());
    // A direct path lies with the app: relative to the asset root, no root, no switch.
    const std::string cmd = "sox -q -n -r 22050 -c 1 '" + assets + "splash.ogg' synth 0.1 sine 300";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_GT(NuvikAudio::playEffect("splash", 1.f, false, true), 0);
    EXPECT_EQ(played(), std::vector<std::string>{"splash.ogg"});
    NuvikAudio::setEffectEnabled(true);
    // The default given is false, so true can come only from the stored setting.
    EXPECT_TRUE(eng::SettingsStore::getBool("EFFECT", false));
}

TEST_F(NuvikAudioTest, StopPauseResumeTheList) {
    NuvikAudio::stopAllEffects();  // empty: nothing
    NuvikAudio::pauseAllEffects();
    // Looks at all sound events, not just "play": with an empty list, stop and pause must not
    // reach the player.
    EXPECT_TRUE(eng::EventStream::recorded("sound").empty());

    tone("sfx/a.ogg", 1.0);
    tone("sfx/b.ogg", 1.0);
    const int a = NuvikAudio::playEffect("sfx/a", 1.f, false, false);
    const int b = NuvikAudio::playEffectLoop("sfx/b", false);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    NuvikAudio::pauseAllEffects();
    EXPECT_TRUE(eng::Audio::player().isPaused(a));
    EXPECT_TRUE(eng::Audio::player().isPaused(b));
    // Pausing keeps the ids listed, which is how resumeAllEffects can find them again.
    EXPECT_EQ(NuvikAudio::_EffectsID.size(), 2u);
    NuvikAudio::resumeAllEffects();
    EXPECT_FALSE(eng::Audio::player().isPaused(a));
    // stop() takes the id off the list at once; no frame has to run first.
    NuvikAudio::stop(a);
    EXPECT_EQ(NuvikAudio::_EffectsID, std::vector<int32_t>{b});
    EXPECT_FALSE(eng::Audio::player().isPlaying(a));
    // 120 frames are 2 s, twice the length of the tone, so without looping b would have ended and
    // left the list.
    frames(120);  // the looped one stays
    EXPECT_EQ(NuvikAudio::_EffectsID, std::vector<int32_t>{b});
    NuvikAudio::stopAllEffects();
    EXPECT_TRUE(NuvikAudio::_EffectsID.empty());
    EXPECT_FALSE(eng::Audio::player().isPlaying(b));
    NuvikAudio::removeEffect(12345);  // absent: nothing
}

TEST_F(NuvikAudioTest, StopAllBeforeTheFinishNoticeLeavesTheListEmpty) {
    tone("sfx/a.ogg", 0.05);
    tone("sfx/b.ogg", 1.0);
    NuvikAudio::playEffect("sfx/a", 1.f, false, false);
    // 0.1 s of frames for a 0.05 s tone, so the finish notice has already removed a.
    frames(6);  // a ended
    EXPECT_EQ(NuvikAudio::_EffectsID.size(), 0u);
    const int b = NuvikAudio::playEffect("sfx/b", 1.f, false, false);
    NuvikAudio::stopAllEffects();
    const int c = NuvikAudio::playEffect("sfx/b", 1.f, false, false);
    // 70 frames are about 1.17 s, enough for the 1 s tone of c to end.
    frames(70);  // b was stopped (no notice); c ends by itself
    EXPECT_TRUE(NuvikAudio::_EffectsID.empty());
    // c gets an id of its own although b has stopped, so a notice for one cannot remove the other.
    EXPECT_NE(b, c);
}

TEST_F(NuvikAudioTest, MusicSwitchAndThemes) {
    tone("sfx/theme.ogg", 2.0);
    tone("sfx/gameplay1.ogg", 2.0);
    tone("sfx/gameplay.ogg", 2.0);
    NuvikAudio::playMainTheme();
    const int theme = NuvikAudio::getBGMID();
    ASSERT_GT(theme, 0);
    EXPECT_TRUE(NuvikAudio::isBackgroundMusicPlaying());
    // Music starts are recorded as "sound" events too, marked by their "music" and "loop" fields.
    const auto sounds = eng::EventStream::recorded("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back()["path"], R + "sfx/theme.ogg");
    EXPECT_EQ(sounds.back()["music"], true);
    EXPECT_EQ(sounds.back()["loop"], true);

    // Repeated because a single call could not show that the arguments 1, 1 give the same theme
    // every time.
    for (int i = 0; i < 5; ++i) {
        eng::EventStream::clearRecorded();
        NuvikAudio::playGameTheme(1, 1);
        EXPECT_EQ(played(), std::vector<std::string>{R + "sfx/gameplay1.ogg"});
    }
    // Starting a game theme must stop the main theme; otherwise both would sound together.
    EXPECT_FALSE(eng::Audio::player().isPlaying(theme));
    NuvikAudio::playGameTheme();
    EXPECT_EQ(played().back(), R + "sfx/gameplay.ogg");

    // Stopped first to bring the id to -1, so the -1 further down shows that the switched-off
    // themes started nothing.
    NuvikAudio::stopBackgroundMusic();
    EXPECT_EQ(NuvikAudio::getBGMID(), -1);
    NuvikAudio::setMusicEnabled(false);
    eng::EventStream::clearRecorded();
    NuvikAudio::playMainTheme();
    NuvikAudio::playGameTheme(2);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(NuvikAudio::getBGMID(), -1);
    // The switch gates the themes only.
    NuvikAudio::playBackgroundMusic("sfx/theme", false);
    EXPECT_GT(NuvikAudio::getBGMID(), 0);
}

// -1 stands for "no music", the same value that stopBackgroundMusic leaves.
TEST_F(NuvikAudioTest, MissingMusicKeepsTheInvalidId) {
    NuvikAudio::playBackgroundMusic("sfx/none", true);
    EXPECT_EQ(NuvikAudio::getBGMID(), -1);
    EXPECT_FALSE(NuvikAudio::isBackgroundMusicPlaying());
}

// Settings are clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0. The second argument decides
// whether sounds already playing change as well or only the setting does.
TEST_F(NuvikAudioTest, VolumesClampAndApply) {
    tone("sfx/theme.ogg", 2.0);
    tone("sfx/a.ogg", 2.0);
    NuvikAudio::setMusicsVolume(1.5f, true);
    EXPECT_FLOAT_EQ(NuvikAudio::getMusicsVolume(), 1.0f);
    NuvikAudio::playBackgroundMusic("sfx/theme", true);
    NuvikAudio::setMusicsVolume(0.25f, true);
    EXPECT_FLOAT_EQ(eng::Audio::player().volume(NuvikAudio::getBGMID()), 0.25f);
    const int a = NuvikAudio::playEffect("sfx/a", 0.8f, false, false);
    NuvikAudio::setEffectsVolume(-0.2f, false);
    EXPECT_FLOAT_EQ(NuvikAudio::getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(eng::Audio::player().volume(a), 0.8f);  // not applied
    NuvikAudio::setEffectsVolume(0.5f, true);
    EXPECT_FLOAT_EQ(eng::Audio::player().volume(a), 0.5f);
}

// A fade moves the volume every 0.06 s. The step count is duration / 0.06, cut to a whole number
// and at least 1; the size of a step is the volume distance divided by that count.
TEST_F(NuvikAudioTest, FadeInStepsOfSixHundredths) {
    tone("sfx/theme.ogg", 5.0);
    NuvikAudio::playBackgroundMusic("sfx/theme", true);
    const int music = NuvikAudio::getBGMID();
    // 0.03 / 0.06 truncates to 0 steps, raised to 1: straight to the target after 0.06 s.
    NuvikAudio::setVolume(scene, 0.03f, 0.0f);
    EXPECT_EQ(NuvikAudio::totalUpdate, 1);
    EXPECT_FLOAT_EQ(NuvikAudio::difPerUpdate, 1.0f);
    // 2 frames are 0.033 s, before the first step, so the volume is untouched; 4 more make 0.1 s.
    frames(2);
    EXPECT_FLOAT_EQ(eng::Audio::player().volume(music), 1.0f);
    frames(4);
    EXPECT_FLOAT_EQ(eng::Audio::player().volume(music), 0.0f);

    // Up again over 0.3 s: five steps of 0.2.
    NuvikAudio::setVolume(scene, 0.3f, 1.0f);
    EXPECT_EQ(NuvikAudio::totalUpdate, 5);
    EXPECT_NEAR(NuvikAudio::difPerUpdate, 0.2f, 1e-6);
    // 5 frames are 0.083 s, after the step at 0.06 s and before the one at 0.12 s.
    frames(5);  // first step lands after 0.06 s
    EXPECT_NEAR(eng::Audio::player().volume(music), 0.2f, 1e-5);
    // Runs well past the fifth step at 0.3 s, to show that the volume then stays at the target.
    frames(30);
    EXPECT_NEAR(eng::Audio::player().volume(music), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(NuvikAudio::getMusicsVolume(), 1.0f);  // the fade leaves the setting alone
}

// The fade is tied to the node given to setVolume. Removing that node ends it, and the music keeps
// the volume of the last step instead of jumping to the target.
TEST_F(NuvikAudioTest, FadeStopsWithItsLayer) {
    tone("sfx/theme.ogg", 5.0);
    NuvikAudio::playBackgroundMusic("sfx/theme", true);
    auto* layer = eng::Layer::create();
    scene->addChild(layer);
    NuvikAudio::setVolume(layer, 0.6f, 0.0f);
    // 0.6 s gives 10 steps of 0.1. After 8 frames, 0.133 s, two have landed: 1 - 0.2 = 0.8.
    frames(8);  // two steps (0.06 and 0.12)
    const float afterTwo = eng::Audio::player().volume(NuvikAudio::getBGMID());
    EXPECT_NEAR(afterTwo, 0.8f, 1e-5);
    layer->removeFromParent();
    // 60 frames are 1 s, longer than the whole fade, so a surviving fade would have reached 0.
    frames(60);
    EXPECT_NEAR(eng::Audio::player().volume(NuvikAudio::getBGMID()), afterTwo, 1e-6);
}

TEST_F(NuvikAudioTest, MelodyListAndNotes) {
    writeFile(R + "song.json", R"({"song": [3, 1, 2]})");
    writeFile(R + "bad.json", "{song: nope");
    writeFile(R + "nosong.json", R"({"notes": [9]})");
    // A file that does not parse and one without "song" add nothing and keep what is loaded, so
    // only the two loads of song.json count.
    NuvikAudio::setButtonMelodyData(R + "song.json");
    NuvikAudio::setButtonMelodyData(R + "bad.json");
    NuvikAudio::setButtonMelodyData(R + "nosong.json");
    NuvikAudio::setButtonMelodyData(R + "song.json");  // appended, index kept
    EXPECT_EQ(NuvikAudio::_arrMelody, (std::vector<int32_t>{3, 1, 2, 3, 1, 2}));

    tone("sfx/melodi/3.ogg");
    tone("sfx/melodi/1.ogg");
    tone("sfx/touch.ogg");
    writeFile(R + "sfx/melodi/2.mp3", "not checked for content");
    NuvikAudio::playButtonEffect();  // note 3
    NuvikAudio::playButtonEffect();  // note 1
    // Each note found moves the index on by one, so after two presses it points at the third
    // entry.
    EXPECT_EQ(NuvikAudio::_idxArrMelody, 2);
    EXPECT_EQ(played(), (std::vector<std::string>{R + "sfx/melodi/3.ogg", R + "sfx/melodi/1.ogg"}));
    // Note 2 exists only as .mp3: found, handed to the player as found (which refuses it
    // here, so nothing plays), and the index moves on.
    NuvikAudio::playButtonEffect();
    EXPECT_EQ(NuvikAudio::_idxArrMelody, 3);

    NuvikAudio::_arrMelody = {7};
    NuvikAudio::_idxArrMelody = 5;  // past the end: back to 0
    eng::EventStream::clearRecorded();
    NuvikAudio::playButtonEffect();  // no file for note 7: the touch sound, index stays
    EXPECT_EQ(played(), std::vector<std::string>{R + "sfx/touch.ogg"});
    EXPECT_EQ(NuvikAudio::_idxArrMelody, 0);
}

TEST_F(NuvikAudioTest, PreloadAndUnloadResolveLikePlaying) {
    tone("sfx/voices_id/hello.ogg");
    NuvikAudio::preloadEffect("sfx/hello", false);
    NuvikAudio::unloadEffect("sfx/hello", false);
    // A name that resolves to no file must leave no event, which is why exactly two are expected.
    NuvikAudio::preloadEffect("sfx/nowhere", false);
    std::vector<std::string> ops;
    for (const auto& e : eng::EventStream::recorded("sound"))
        ops.push_back(std::string(e["op"]) + " " + std::string(e["path"]));
    EXPECT_EQ(ops, (std::vector<std::string>{"preload " + R + "sfx/voices_id/hello.ogg",
                                             "uncache " + R + "sfx/voices_id/hello.ogg"}));
}

TEST_F(NuvikAudioTest, PlayEffectActionPlaysWhenItRuns) {
    tone("sfx/star.ogg", 0.5);
    PlayEffect* action = PlayEffect::create("sfx/star", false, false);
    EXPECT_EQ(action->path(), "sfx/star");
    // clone() and reverse() carry over the path and the direct flag. Neither result is run, so
    // neither may add to the single play expected below.
    PlayEffect* copy = action->clone();
    PlayEffect* back = action->reverse();
    EXPECT_EQ(copy->path(), "sfx/star");
    EXPECT_EQ(back->directPath(), false);
    scene->runAction(eng::Sequence::create({eng::Delay::create(0.1f), action}));
    // 3 frames are 0.05 s, inside the 0.1 s delay; 5 more make 0.133 s, past it.
    frames(3);
    EXPECT_TRUE(played().empty());
    frames(5);
    EXPECT_EQ(played(), std::vector<std::string>{R + "sfx/star.ogg"});
    EXPECT_EQ(NuvikAudio::_EffectsID.size(), 1u);
}

TEST_F(NuvikAudioTest, MaxStreamLimitsEffects) {
    tone("sfx/a.ogg", 1.0);
    NuvikAudio::setMaxStream(2);
    EXPECT_GT(NuvikAudio::playEffect("sfx/a", 1.f, false, false), 0);
    EXPECT_GT(NuvikAudio::playEffect("sfx/a", 1.f, false, false), 0);
    // No frames run between the calls, so both earlier sounds still hold their streams and the
    // third start is refused with -1.
    EXPECT_EQ(NuvikAudio::playEffect("sfx/a", 1.f, false, false), -1);
    EXPECT_EQ(NuvikAudio::_EffectsID.size(), 2u);  // a refused start is not listed
}

TEST_F(NuvikAudioTest, DurationWithoutHostIsZero) {
    EXPECT_FLOAT_EQ(NuvikAudio::getDuration("sfx/touch"), 0.f);
}

}  // namespace

// The music steps back for voices: every sound found in the voice-language folder (names,
// prompts, titles) is marked as one, in either language and through every way of playing it;
// effects under the root, sounds lying with the app and melody notes are not.
TEST_F(NuvikAudioTest, SoundsFromTheLanguageFolderAreVoices) {
    tone("sfx/voices_id/bendera/1/1/1.ogg");
    tone("sfx/voices_en/bendera/1/1/1.ogg");
    tone("sfx/voices_id/quest.ogg");
    tone("sfx/touch.ogg");
    struct Case {
        const char* what;
        int language;
        // A std::function and not a plain function pointer, because the last case captures `this`
        // to reach R.
        std::function<int()> play;
        bool voice;
    };
    const std::vector<Case> cases = {
        {"a name in Indonesian", 0, [] { return NuvikAudio::playEffect("sfx/bendera/1/1/1", 1.0f, false, false); }, true},
        {"a name in English", 1, [] { return NuvikAudio::playEffect("sfx/bendera/1/1/1", 1.0f, false, false); }, true},
        {"a prompt through playVoice", 0, [] { return NuvikAudio::playVoice("sfx/quest", false); }, true},
        {"an effect", 0, [] { return NuvikAudio::playEffect("sfx/touch", 1.0f, false, false); }, false},
        {"an effect given directly", 0, [this] { return NuvikAudio::playEffect(R + "sfx/touch", 1.0f, false, true); }, false},
    };
    for (const Case& c : cases) {
        GlobalVar::language = c.language;
        const int id = c.play();
        // Fatal, because isVoice needs the id of a sound that did start.
        ASSERT_GT(id, 0) << c.what;
        EXPECT_EQ(eng::Audio::player().isVoice(id), c.voice) << c.what;
        // Ends this case's sound so that it does not run on into the next one.
        NuvikAudio::stopAllEffects();
    }
}
