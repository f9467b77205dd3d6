/*
 * Gives each test its own folder tree under /tmp and points the engine's static path holders at
 * it. SetUp() makes the folders before it hands their paths out, then seeds the random source and
 * starts event recording; TearDown() resets the holders and deletes the tree. Because that state
 * is static, a derived fixture must run this SetUp() first and apply its own settings afterwards.
 */
#pragma once
// A temporary asset root and writable folder with a fresh settings store, for the services'
// tests. Every static holder the services use is reset on both ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"
#include "services/TexturePackReader.h"

namespace fs = std::filesystem;

class ServicesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kb-services-XXXXXX";
        // mkdtemp() replaces the X's in place, so the template has to be a writable array and not
        // a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Both folder paths end in a slash, since tests append file names to them directly.
        assets = root + "/assets/";
        writable = root + "/data/";
        fs::create_directories(assets);
        fs::create_directories(writable);
        eng::Files::setAssetRoot(assets);
        eng::AssetPaths::setRoot(assets);
        eng::Files::setWritablePath(writable);
        eng::SettingsStore::setFilePath(writable + "settings.sqlite");
        eng::SharedRandom::seed(12345);
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::EventStream::startRecording();
        NuvikUserData::reset();
        resetRes();
    }

    void TearDown() override {
        NuvikRes::reset();
        eng::AutoreleasePool::drain();
        TexturePackReader::reset();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::AssetPaths::reset();
        eng::EventStream::reset();
        eng::SettingsStore::reset();
        eng::Files::reset();
        eng::BuildSettings::reset();
        NuvikUserData::reset();
        resetRes();
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        fs::remove_all(root, ec);
    }

    static void resetRes() { NuvikRes::reset(); }

    static void writeFile(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root, assets, writable;
};
