/*
 * Settles the launch options in three steps that stop at the first refusal: setting names, then
 * the asset folder, then the data folder. The data folder comes last because its check may create
 * folders on disk, which happens only once the other two have passed. An empty folder option
 * passes unchanged; a given one is rewritten in place as an absolute path, even when the check
 * then refuses it. The sentence is written only on refusal.
 */
#include "app/StartOptionsCheck.h"

#include <filesystem>

#include "engine/platform/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

// The folders every asset tree of the game holds (pictures, sounds, fonts, data files).
constexpr const char* kTreeFolders[] = {"gfx", "sfx", "fonts", "internal/data"};

std::string absolute(const std::string& dir) {
    std::error_code ec;
    const fs::path made = fs::absolute(dir, ec);
    // Normalising works on the text alone, so the folder need not exist yet: "saves/../data" under
    // /work becomes "/work/data". If making the path absolute fails, the name is kept as given.
    return ec ? dir : made.lexically_normal().string();
}

bool checkSettings(const eng::LaunchOptions& o, std::string& sentence) {
    for (const auto& [name, value] : o.settings) {
        if (eng::BuildSettings::isKnown(name)) continue;
        std::string known;
        for (const std::string& n : eng::BuildSettings::names()) known += (known.empty() ? "" : ", ") + n;
        sentence = "--set names \"" + name + "\", which is not a setting of the game (known: " + known + ").";
        return false;
    }
    return true;
}

bool checkAssets(eng::LaunchOptions& o, std::string& sentence) {
    if (o.assetsDir.empty()) return true;
    o.assetsDir = absolute(o.assetsDir);
    std::error_code ec;
    if (!fs::is_directory(o.assetsDir, ec)) {
        sentence = "--assets names " + o.assetsDir + ", which is not a folder.";
        return false;
    }
    for (const char* folder : kTreeFolders) {
        if (fs::is_directory(fs::path(o.assetsDir) / folder, ec)) continue;
        sentence = "--assets names " + o.assetsDir + ", which holds no asset tree of the game (no " + folder +
                   "/ in it).";
        return false;
    }
    return true;
}

bool checkDataDir(eng::LaunchOptions& o, std::string& sentence) {
    if (o.dataDir.empty()) return true;
    o.dataDir = absolute(o.dataDir);
    std::error_code ec;
    if (fs::exists(o.dataDir, ec) && !fs::is_directory(o.dataDir, ec)) {
        sentence = "--data-dir names " + o.dataDir + ", which is a file, not a folder.";
        return false;
    }
    if (!fs::is_directory(o.dataDir, ec)) {
        fs::create_directories(o.dataDir, ec);
        // ec still carries the reason from create_directories; with no error but no folder either,
        // the sentence ends in "not a folder".
        if (ec || !fs::is_directory(o.dataDir)) {
            sentence = "--data-dir names " + o.dataDir + ", a folder that cannot be created (" +
                       (ec ? ec.message() : std::string("not a folder")) + ").";
            return false;
        }
    }
    return true;
}

}  // namespace

bool StartOptionsCheck::settle(eng::LaunchOptions& options, std::string& sentence) {
    return checkSettings(options, sentence) && checkAssets(options, sentence) &&
           checkDataDir(options, sentence);
}
