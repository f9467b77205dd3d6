#include "advertising/NuvikCrossAds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

#include "advertising/CatalogueReader.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/PngHeader.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/Leftovers.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UrlOpener.h"

std::vector<NuvikCrossAds::AdsStruct> NuvikCrossAds::adsVector;
std::array<std::unique_ptr<eng::FileDownloader>, NuvikCrossAds::kSlots> NuvikCrossAds::_downloader;
std::array<bool, NuvikCrossAds::kSlots> NuvikCrossAds::_isDownloading{};
std::array<std::pair<std::string, std::string>, NuvikCrossAds::kSlots> NuvikCrossAds::_slotPicture{};
std::string NuvikCrossAds::_jsonData;
std::string NuvikCrossAds::_requestURL;
std::string NuvikCrossAds::_platform;
std::string NuvikCrossAds::_packageName;
bool NuvikCrossAds::_isFailedDownload = false;
std::vector<std::pair<std::string, std::string>> NuvikCrossAds::_waitingPictures;
bool NuvikCrossAds::_catalogueWaiting = false;
bool NuvikCrossAds::_listedKnown = false;
std::vector<std::string> NuvikCrossAds::_listed;
int64_t NuvikCrossAds::_storageBudget = NuvikCrossAds::kStorageBudget;
std::atomic<int> NuvikCrossAds::_retryGeneration{0};
std::atomic<int> NuvikCrossAds::_retryThreads{0};
std::atomic<int> NuvikCrossAds::_retryWakeups{0};
std::atomic<bool> NuvikCrossAds::_retryWaiting{false};

namespace {

constexpr const char* kCatalogueFile = "internal/NUVAds.json";
constexpr const char* kCatalogueId = "NUVAds.json";

// A unit's picture: its name in place of the %s.
constexpr std::string_view kPictureFile = "unit_%s_ads.png";

std::string pictureFile(const std::string& unit) {
    const size_t at = kPictureFile.find("%s");
    return std::string(kPictureFile.substr(0, at)) + unit + std::string(kPictureFile.substr(at + 2));
}

// The unit whose picture the file is; empty for any other file.
std::string unitOfPictureFile(const std::string& file) {
    const size_t at = kPictureFile.find("%s");
    const std::string_view prefix = kPictureFile.substr(0, at), suffix = kPictureFile.substr(at + 2);
    if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    return file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
}

// What the files of `folder` hold together, leaving out `except` and the hidden temporary files
// of downloads still running.
int64_t folderBytes(const std::string& folder, const std::string& except) {
    namespace fs = std::filesystem;
    int64_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || name == except) continue;
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError)) {
            const uintmax_t size = entry.file_size(sizeError);
            if (!sizeError) total += int64_t(size);
        }
    }
    return total;
}

// Unit pictures are shown only as PNG of a size the game can hold: bytes of anything else (an
// error page, a truncated answer sent as 200, a header claiming a huge picture) never take the
// picture's name, so a unit is never counted as loaded without a picture to show; nor does a
// picture that would carry the pictures' folder over its budget. Runs on the download worker
// with the complete temporary file; downloads are checked one at a time there.
eng::FileDownloader::ContentCheck pictureCheck(const std::string& file, int64_t budget) {
    return [file, budget](const std::string& temp) {
        const eng::PngHeader header = eng::PngHeader::readFile(temp);
        if (!header.ok) return false;
        if (!header.fits(NuvikCrossAds::kMaxPictureSide)) {
            eng::Log::print("NuvikCrossAds: %s is %ux%u, larger than %ux%u, refused", file.c_str(),
                            header.width, header.height, NuvikCrossAds::kMaxPictureSide,
                            NuvikCrossAds::kMaxPictureSide);
            return false;
        }
        std::error_code ec;
        const int64_t own = int64_t(std::filesystem::file_size(temp, ec));
        const std::string folder = eng::Files::directoryOf(temp);
        const int64_t total = folderBytes(folder, file) + own;
        if (ec || total > budget) {
            eng::Log::print(
                "NuvikCrossAds: %s refused: the pictures' folder would hold %lld bytes, over its budget "
                "of %lld",
                file.c_str(), static_cast<long long>(total), static_cast<long long>(budget));
            return false;
        }
        return true;
    };
}

// A picture whose header claims more than a unit picture may have: never decoded.
bool claimsTooMuch(const std::string& path) {
    const eng::PngHeader header = eng::PngHeader::readFile(path);
    return header.ok && !header.fits(NuvikCrossAds::kMaxPictureSide);
}

std::string formatWithId(const char* pattern, int id, const std::string& text) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, id);
    return buf + text + "/android";
}

}  // namespace

std::string NuvikCrossAds::baseAddress() {
    return eng::BuildSettings::get("catalogue.base");
}

bool NuvikCrossAds::isSafeUnitName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool NuvikCrossAds::isShownUnit(const std::string& name) {
    for (const char* unit : kShownUnits)
        if (name == unit) return true;
    return false;
}

void NuvikCrossAds::setStorageBudget(int64_t bytes) {
    _storageBudget = bytes;
}

std::string NuvikCrossAds::picturePath(const std::string& name) {
    if (!isSafeUnitName(name)) return "";
    return eng::Files::writablePath() + "internal/" + pictureFile(name);
}

void NuvikCrossAds::initWithPackageName(const std::string& packageName) {
    _packageName = packageName;
    _platform = "android";
    _requestURL = baseAddress() + "cross/v2/ads_request/" + _packageName + "/" + _platform;
    // Downloads of killed runs left their partial files; a picture no catalogue names again
    // would keep its partial file for good.
    const int leftovers = eng::Leftovers::removeMarkedOfEndedProcesses(eng::Files::writablePath() + "internal/", ".part-");
    if (leftovers > 0) eng::Log::info("NuvikCrossAds: %d partial downloads of ended runs removed", leftovers);
    // A build without a catalogue service (an empty base address) requests and retries nothing;
    // the presentations answer from the pictures on disk, if any.
    if (baseAddress().empty()) return;
    downloadFailScheduler(&NuvikCrossAds::retryDownload, kRetryMilliseconds);
    downloadAds();
}

// The document as the download worker read it, for the success callback.
struct NuvikCrossAds::Parsed {
    bool done = false;
    std::string text;
    CatalogueReader::Result result;
};

void NuvikCrossAds::downloadAds() {
    const int i = getIdleDownloader();
    if (_isDownloading[i]) {
        // Every slot busy: the catalogue waits for the first one to come free.
        _catalogueWaiting = true;
        return;
    }
    _downloader[i] = std::make_unique<eng::FileDownloader>();
    eng::FileDownloader* d = _downloader[i].get();
    _isDownloading[i] = true;
    auto parsed = std::make_shared<Parsed>();
    // Reading a document of any size takes its time on the worker, not on a frame. An answer
    // that is not a catalogue (a 200 with an error page or a cut-off document) is refused: the
    // last good catalogue keeps its place and the download counts as failed, so the retry
    // thread asks again.
    d->setContentCheck([parsed](const std::string& temp) {
        parsed->text = eng::Files::readText(temp);
        parsed->result = CatalogueReader::read(parsed->text, kMaxElements, &NuvikCrossAds::isShownUnit);
        parsed->done = true;
        if (!parsed->result.ok)
            eng::Log::print("NuvikCrossAds: catalogue is not JSON (%s)", parsed->result.error.c_str());
        return parsed->result.ok;
    });
    d->setOnSuccess([i, parsed](const eng::DownloadTask&) {
        _isDownloading[i] = false;
        if (parsed->done) {
            _jsonData = std::move(parsed->text);
            applyCatalogue(*parsed);
        } else {
            _jsonData = eng::Files::readText(eng::Files::writablePath() + kCatalogueFile);
            parseAds();
        }
        startWaiting();
    });
    d->setOnError([i](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, const std::string&) {
        _isDownloading[i] = false;
        _isFailedDownload = true;
        startWaiting();
    });
    d->createDownloadFileTask(_requestURL, eng::Files::writablePath() + kCatalogueFile, kCatalogueId);
}

void NuvikCrossAds::retryDownload() {
    if (!_isFailedDownload) return;
    _isFailedDownload = false;
    downloadAds();
}

void NuvikCrossAds::downloadFailScheduler(std::function<void()> task, int milliseconds) {
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        // Exit handlers run in the reverse order of registration and of the construction of
        // function statics: touching the clock and the main queue first makes their states
        // outlive the handler.
        (void)eng::Clock::now();
        (void)eng::MainQueue::pending();
        std::atexit(endRetryThreadsAtExit);
    }
    const int generation = _retryGeneration.load();
    // Tasks of a thread from before a reset must not run in the next test's world.
    auto handOver = [task, generation] {
        if (generation == _retryGeneration.load()) task();
    };
    // The first run is handed over from the calling thread, before the first download starts,
    // so that it always runs ahead of that download's outcome; later runs follow each pause.
    eng::MainQueue::post(handOver);
    _retryWakeups.fetch_add(1);

    // Wake-ups are counted from this moment on the clock rather than from each wake-up, so a
    // thread that is slow to be scheduled does not push the later ones back.
    const double start = eng::Clock::now();
    const double pause = milliseconds / 1000.0;
    ++_retryThreads;
    std::thread([handOver, generation, start, pause] {
        for (long k = 1;; ++k) {
            _retryWaiting = true;
            const bool running = eng::Clock::sleepFor(start + k * pause - eng::Clock::now());
            _retryWaiting = false;
            if (!running || generation != _retryGeneration.load()) break;
            eng::MainQueue::post(handOver);
            _retryWakeups.fetch_add(1);
        }
        --_retryThreads;
    }).detach();
}

void NuvikCrossAds::parseAds() {
    Parsed parsed;
    parsed.result = CatalogueReader::read(_jsonData, kMaxElements, &NuvikCrossAds::isShownUnit);
    parsed.done = true;
    applyCatalogue(parsed);
}

void NuvikCrossAds::applyCatalogue(const Parsed& parsed) {
    const CatalogueReader::Result& r = parsed.result;
    if (!r.ok) {
        // Only parseAds gets here: a download's content check refuses such a document first.
        eng::Log::print("NuvikCrossAds: catalogue is not JSON (%s)", r.error.c_str());
        return;
    }
    if (r.elements > int(r.units.size()))
        eng::Log::print(
            "NuvikCrossAds: %d of %d catalogue elements skipped (units this game does not show, or "
            "past the first %d)",
            r.elements - int(r.units.size()), r.elements, kMaxElements);
    _listed.clear();
    // One picture per unit name, however often the catalogue names it: the newest element's
    // address, as the newest element is the unit (getAdIdByName).
    std::vector<std::pair<std::string, std::string>> pictures;
    for (const CatalogueReader::Unit& unit : r.units) {
        if (unit.hasPicture) {
            auto same = std::find_if(pictures.begin(), pictures.end(),
                                     [&](const auto& p) { return p.first == unit.ad.nameUnit; });
            if (same == pictures.end())
                pictures.emplace_back(unit.ad.nameUnit, unit.ad.urlImage);
            else
                same->second = unit.ad.urlImage;
        }
        adsVector.push_back(unit.ad);
        _listed.push_back(unit.ad.nameUnit);
    }
    for (const auto& [name, url] : pictures) downloadImage(name, url);
    _listedKnown = true;
    removeUnlistedPictures();
}

// Pictures of units the newest catalogue does not list would otherwise stay for good; so would
// downloads still waiting for them.
void NuvikCrossAds::removeUnlistedPictures() {
    namespace fs = std::filesystem;
    auto listed = [](const std::string& name) {
        return std::find(_listed.begin(), _listed.end(), name) != _listed.end();
    };
    _waitingPictures.erase(std::remove_if(_waitingPictures.begin(), _waitingPictures.end(),
                                          [&](const auto& w) { return !listed(w.first); }),
                           _waitingPictures.end());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(eng::Files::writablePath() + "internal", ec)) {
        const std::string unit = unitOfPictureFile(entry.path().filename().string());
        if (unit.empty() || listed(unit)) continue;
        std::error_code removeError;
        if (fs::remove(entry.path(), removeError))
            eng::Log::print("NuvikCrossAds: picture of %s removed (no longer in the catalogue)",
                            unit.c_str());
    }
}

void NuvikCrossAds::downloadImage(const std::string& name, const std::string& url) {
    // The name comes from the service and becomes part of a file name: anything but a plain
    // word could reach outside the pictures' folder.
    if (!isSafeUnitName(name)) {
        eng::Log::print("NuvikCrossAds: unit name not usable as a file name, picture skipped: \"%s\"",
                        name.c_str());
        return;
    }
    if (!eng::HttpClient::isAllowedUrl(url)) {
        eng::Log::print("NuvikCrossAds: picture of %s has no http(s) address, skipped", name.c_str());
        return;
    }
    for (int i = 0; i < kSlots; ++i)
        if (_isDownloading[i] && _slotPicture[i] == std::make_pair(name, url)) return;  // on its way already
    if (_isDownloading[getIdleDownloader()]) {
        // Every slot busy: it waits rather than abandon a running download. One waiting picture
        // per unit is enough: the newest address replaces an older one.
        for (auto& w : _waitingPictures)
            if (w.first == name) {
                w.second = url;
                return;
            }
        _waitingPictures.emplace_back(name, url);
        return;
    }
    startPicture(name, url);
}

void NuvikCrossAds::startPicture(const std::string& name, const std::string& url) {
    const int i = getIdleDownloader();
    _downloader[i] = std::make_unique<eng::FileDownloader>();
    eng::FileDownloader* d = _downloader[i].get();
    _isDownloading[i] = true;
    _slotPicture[i] = {name, url};
    const std::string file = pictureFile(name);
    d->setOnSuccess([i, name](const eng::DownloadTask& task) {
        _isDownloading[i] = false;
        _slotPicture[i] = {};
        // A catalogue read while it ran may no longer list the unit.
        if (_listedKnown && std::find(_listed.begin(), _listed.end(), name) == _listed.end())
            eng::Files::remove(task.storagePath);
        startWaiting();
    });
    d->setOnError([i](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, const std::string&) {
        _isDownloading[i] = false;
        _slotPicture[i] = {};
        startWaiting();
    });
    d->setContentCheck(pictureCheck(file, _storageBudget));
    d->createDownloadFileTask(url, eng::Files::writablePath() + "internal/" + file, file);
}

void NuvikCrossAds::startWaiting() {
    if (_catalogueWaiting && !_isDownloading[getIdleDownloader()]) {
        _catalogueWaiting = false;
        downloadAds();
    }
    while (!_waitingPictures.empty() && !_isDownloading[getIdleDownloader()]) {
        const auto next = _waitingPictures.front();
        _waitingPictures.erase(_waitingPictures.begin());
        startPicture(next.first, next.second);
    }
}

int NuvikCrossAds::getIdleDownloader() {
    for (int i = 0; i < kSlots; ++i)
        if (!_isDownloading[i]) return i;
    return 0;
}

int NuvikCrossAds::getAdIdByName(const std::string& name) {
    for (auto it = adsVector.rbegin(); it != adsVector.rend(); ++it)
        if (it->nameUnit == name) return it->idUnit;
    return 0;
}

bool NuvikCrossAds::isLoaded(const std::string& name) {
    // Without the service a picture left on disk by an earlier run leads nowhere: a click would
    // open nothing, so no presentation counts it.
    if (baseAddress().empty()) return false;
    const std::string path = picturePath(name);
    return !path.empty() && eng::Files::size(path) > 0 && !claimsTooMuch(path);
}

eng::Sprite* NuvikCrossAds::getSprite(const std::string& name) {
    eng::Sprite* sprite = nullptr;
    const std::string path = picturePath(name);
    if (!path.empty() && eng::Files::exists(path)) {
        // A picture downloaded again under the same name must be read again, not served from
        // the cache.
        eng::TextureCache::remove(path);
        if (claimsTooMuch(path)) {
            eng::Log::print("NuvikCrossAds: picture of %s claims more than %ux%u pixels, not shown",
                            name.c_str(), kMaxPictureSide, kMaxPictureSide);
        } else {
            sprite = eng::Sprite::create(path);
            if (!sprite) eng::Log::print("NuvikCrossAds: picture of %s cannot be read", name.c_str());
        }
    }
    if (!sprite) sprite = eng::Sprite::create();
    registerImpression(name);
    return sprite;
}

float NuvikCrossAds::fitScale(eng::Size picture, eng::Size frame) {
    if (!(picture.width > 0 && picture.height > 0 && frame.width > 0 && frame.height > 0)) return 1.0f;
    return std::min({1.0f, frame.width / picture.width, frame.height / picture.height});
}

void NuvikCrossAds::registerImpression(const std::string& name) {
    if (baseAddress().empty()) return;
    eng::HttpClient::get(baseAddress() +
                         formatWithId("cross/v2/ads_view/%d/", getAdIdByName(name), _packageName));
}

void NuvikCrossAds::open(const std::string& name) {
    if (baseAddress().empty()) return;
    eng::UrlOpener::open(baseAddress() +
                         formatWithId("cross/v2/ads_click/%d/", getAdIdByName(name), _packageName));
}

int NuvikCrossAds::retryWakeups() {
    return _retryWakeups.load();
}

bool NuvikCrossAds::isRetryThreadWaiting() {
    return _retryThreads.load() > 0 && _retryWaiting.load() && eng::Clock::sleepers() > 0;
}

void NuvikCrossAds::endRetryThreads(std::chrono::milliseconds limit) {
    eng::Clock::shutdown();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (_retryThreads.load() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// The retry thread sleeps on the engine's clock; a process that ends while it waits must wake
// it before the clock's state is destroyed, or the exit would wait on a dying condition.
void NuvikCrossAds::endRetryThreadsAtExit() {
    endRetryThreads(std::chrono::seconds(1));
}

void NuvikCrossAds::reset() {
    ++_retryGeneration;
    if (_retryThreads.load() > 0) {
        endRetryThreads(std::chrono::seconds(5));
        eng::Clock::reset();
    }
    _retryWakeups = 0;
    _retryWaiting = false;
    for (auto& d : _downloader) d.reset();
    _isDownloading.fill(false);
    _slotPicture.fill({});
    _waitingPictures.clear();
    _catalogueWaiting = false;
    _listedKnown = false;
    _listed.clear();
    _storageBudget = kStorageBudget;
    adsVector.clear();
    _jsonData.clear();
    _requestURL.clear();
    _platform.clear();
    _packageName.clear();
    _isFailedDownload = false;
}
