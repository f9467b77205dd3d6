#pragma once
// The driver's in-process suites: the engine's holders reset around each test, the event stream
// recorded, the probe screen running, and one line at a time parsed and run on a headless backend.
#include <gtest/gtest.h>

#include <string>

#include "ProbeScenes.h"
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/View.h"
#include "engine/headless/Driver.h"
#include "engine/headless/Launcher.h"

class DriverFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::reset();
        eng::View::reset();
        eng::Clock::reset();
        eng::EventStream::reset();
        eng::Launcher::reset();
        eng::Log::setEchoToStderr(false);
        eng::EventStream::startRecording();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::EventStream::reset();
        eng::Launcher::reset();
        eng::Clock::reset();
    }
    // A malformed line fails the test and runs nothing.
    bool run(const std::string& line) {
        eng::Driver::Command c;
        bool skip = false;
        std::string error;
        if (!eng::Driver::parse(line, c, skip, error)) {
            ADD_FAILURE() << line << ": " << error;
            return false;
        }
        return driver.run(c);
    }

    eng::HeadlessBackend backend;
    eng::Driver driver{backend};
};
