#pragma once
// Runs the app in process on the headless backend, the way the binary does, with a writable
// folder of its own and the content service pointed at a loopback address. Everything the app
// keeps in static state is reset between runs, except what a real restart keeps: the files in
// the writable folder. The promotion catalogue is pointed at a loopback port where nothing
// listens, so a run needs no name lookup and no network.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ClosedPort.h"
#include "GameHarness.h"
#include "app/KipraApp.h"
#include "engine/core/Application.h"
#include "engine/core/View.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"

class ShellHarness : public GameHarness {
  public:
    explicit ShellHarness(const std::string& tag)
        : GameHarness(tempFolder("kb_shell_" + tag), tempFolder("kb_shell_" + tag)) {}
    ~ShellHarness() { stop(); }

    // A fresh process on the same writable folder.
    void start(const std::string& contentBase, eng::Size window = {1024, 768}, uint32_t seed = 1) {
        stop();
        resetWorld(seed);
        eng::BuildSettings::set("content.base", contentBase);
        eng::BuildSettings::set("catalogue.base", ClosedPort::base());
        eng::View::setWindowSize(window);
        makeBackend(window);
        app_ = KipraApp::create();
        ASSERT_TRUE(app_->onStart());
    }

    // The process ends: scenes, app and backend go, with the transfers and the open store;
    // the recorded events stay for the test to read.
    void stop() {
        if (!backend_) return;
        eng::Director::reset();
        eng::Director::setBackend(nullptr);
        app_.reset();
        backend_.reset();
        eng::HttpClient::reset();
        eng::SettingsStore::reset();
    }

    eng::Application& app() { return *app_; }
    const std::filesystem::path& dir() const { return writable_; }

  private:
    std::unique_ptr<eng::Application> app_;
};
