#pragma once
// The one way back to a fresh process for the in-process tests: every static holder of the
// engine and the game that has a reset(), in an order that lets each one end cleanly. A holder
// with a reset() that is missing here keeps state from one test (or one simulated run) into the
// next.
#include "advertising/NuvikAds.h"
#include "advertising/NuvikCrossAds.h"
#include "advertising/NuvikCrossAdsDialog.h"
#include "advertising/NuvikCrossAdsInterstitial.h"
#include "advertising/NuvikCrossAdsTargets.h"
#include "app/GlobalVar.h"
#include "app/HostLifecycle.h"
#include "app/Words.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/ActionManager.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FontMetrics.h"
#include "engine/core/PictureDecoder.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureBudget.h"
#include "engine/core/TextureCache.h"
#include "engine/core/View.h"
#include "engine/base/ExitPaths.h"
#include "engine/headless/Launcher.h"
#include "engine/jni/Jni.h"
#include "engine/platform/AlertBox.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "engine/platform/UrlOpener.h"
#include "games/GameRandom.h"
#include "learning/CustomVar.h"
#include "menus/SceneMenuTargets.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"
#include "services/TexturePackReader.h"

class GameStatics {
  public:
    GameStatics() = delete;

    static void reset() {
        // Threads first: the catalogue's retry thread (ending it resets the clock) and every
        // HTTP transfer, so that nothing of the last run reaches the next one.
        NuvikCrossAds::reset();
        eng::HttpClient::reset();
        // The scenes, while the action, timer and listener tables they use still exist.
        eng::Director::reset();
        eng::AlertOverlay::reset();
        eng::Director::setBackend(nullptr);
        eng::ExitPaths::reset();
        eng::ActionManager::reset();
        eng::Scheduler::reset();
        eng::EventDispatcher::reset();
        eng::AutoreleasePool::reset();

        // The game's holders, before the engine parts they use.
        NuvikCrossAdsDialog::reset();
        NuvikCrossAdsInterstitial::reset();
        NuvikCrossAdsTargets::reset();
        NuvikAds::reset();
        SceneMenuTargets::reset();
        GlobalVar::reset();
        Words::reset();
        CustomVar::reset();
        GameRandom::reset();
        HostLifecycle::reset();
        NuvikAudio::reset();
        NuvikRes::reset();
        TexturePackReader::reset();
        NuvikUserData::reset();

        // The engine's.
        eng::Audio::reset();
        eng::TextureCache::reset();
        eng::TextureBudget::reset();
        eng::PictureDecoder::stop();
        eng::SpriteFrameCache::reset();
        eng::FontMetrics::reset();
        eng::AssetPaths::reset();
        eng::View::reset();
        eng::Launcher::reset();
        eng::SettingsStore::reset();
        eng::BuildSettings::reset();
        eng::Files::reset();
        eng::UrlOpener::reset();
        eng::AlertBox::reset();
        eng::Platform::reset();
        eng::SharedRandom::reset();
        eng::Jni::reset();
        eng::MainQueue::reset();
        eng::Clock::reset();
        eng::EventStream::reset();
        eng::Log::clear();
    }
};
