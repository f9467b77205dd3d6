#include "advertising/NuvikCrossAds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/JsonReader.h"
#include "engine/platform/UrlOpener.h"

std::vector<NuvikCrossAds::AdsStruct> NuvikCrossAds::adsVector;
std::array<std::unique_ptr<eng::FileDownloader>, NuvikCrossAds::kSlots> NuvikCrossAds::_downloader;
std::array<bool, NuvikCrossAds::kSlots> NuvikCrossAds::_isDownloading{};
std::string NuvikCrossAds::_jsonData;
std::string NuvikCrossAds::_requestURL;
std::string NuvikCrossAds::_platform;
std::string NuvikCrossAds::_packageName;
bool NuvikCrossAds::_isFailedDownload = false;
std::atomic<int> NuvikCrossAds::_retryGeneration{0};
std::atomic<int> NuvikCrossAds::_retryThreads{0};
std::atomic<int> NuvikCrossAds::_retryWakeups{0};
std::atomic<bool> NuvikCrossAds::_retryWaiting{false};

namespace {

constexpr const char* kCatalogueFile = "internal/NUVAds.json";
constexpr const char* kCatalogueId = "NUVAds.json";

// Unit pictures are shown only as PNG: bytes of anything else (an error page, a truncated
// answer sent as 200) never take the picture's name, so a unit is never counted as loaded
// without a picture to show.
bool startsLikePng(const std::string& path) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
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

std::string NuvikCrossAds::picturePath(const std::string& name) {
    if (!isSafeUnitName(name)) return "";
    return eng::Files::writablePath() + "internal/unit_" + name + "_ads.png";
}

void NuvikCrossAds::initWithPackageName(const std::string& packageName) {
    _packageName = packageName;
    _platform = "android";
    _requestURL = baseAddress() + "cross/v2/ads_request/" + _packageName + "/" + _platform;
    // A build without a catalogue service (an empty base address) requests and retries nothing;
    // the presentations answer from the pictures on disk, if any.
    if (baseAddress().empty()) return;
    downloadFailScheduler(&NuvikCrossAds::retryDownload, kRetryMilliseconds);
    downloadAds();
}

void NuvikCrossAds::downloadAds() {
    const int i = getIdleDownloader();
    _downloader[i] = std::make_unique<eng::FileDownloader>();
    eng::FileDownloader* d = _downloader[i].get();
    _isDownloading[i] = true;
    d->setOnSuccess([i](const eng::DownloadTask&) {
        _isDownloading[i] = false;
        _jsonData = eng::Files::readText(eng::Files::writablePath() + kCatalogueFile);
        parseAds();
    });
    d->setOnError([i](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, const std::string&) {
        _isDownloading[i] = false;
        _isFailedDownload = true;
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
    const eng::JsonParseResult parsed = eng::JsonReader::parse(_jsonData);
    if (!parsed.ok) {
        eng::Log::print("NuvikCrossAds: catalogue is not JSON (%s)", parsed.error.c_str());
        return;
    }
    const eng::Json& ads = eng::JsonReader::getArray(parsed.value, "ads");
    for (const eng::Json& element : ads) {
        AdsStruct entry;
        entry.idUnit = static_cast<int32_t>(eng::JsonReader::getInt(element, "id_unit", 0));
        entry.nameUnit = eng::JsonReader::getString(element, "name_unit");
        if (eng::JsonReader::has(element, "url_image")) {
            entry.urlImage = eng::JsonReader::getString(element, "url_image");
            downloadImage(entry.nameUnit, entry.urlImage);
        }
        adsVector.push_back(entry);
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
    const int i = getIdleDownloader();
    _downloader[i] = std::make_unique<eng::FileDownloader>();
    eng::FileDownloader* d = _downloader[i].get();
    _isDownloading[i] = true;
    d->setOnSuccess([i](const eng::DownloadTask&) { _isDownloading[i] = false; });
    d->setOnError([i](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, const std::string&) {
        _isDownloading[i] = false;
    });
    d->setContentCheck(startsLikePng);
    const std::string file = "unit_" + name + "_ads.png";
    d->createDownloadFileTask(url, eng::Files::writablePath() + "internal/" + file, file);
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
    const std::string path = picturePath(name);
    return !path.empty() && eng::Files::size(path) > 0;
}

eng::Sprite* NuvikCrossAds::getSprite(const std::string& name) {
    eng::Sprite* sprite = nullptr;
    const std::string path = picturePath(name);
    if (!path.empty() && eng::Files::exists(path)) {
        // A picture downloaded again under the same name must be read again, not served from
        // the cache.
        eng::TextureCache::remove(path);
        sprite = eng::Sprite::create(path);
        if (!sprite) eng::Log::print("NuvikCrossAds: picture of %s cannot be read", name.c_str());
    }
    if (!sprite) sprite = eng::Sprite::create();
    registerImpression(name);
    return sprite;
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
    adsVector.clear();
    _jsonData.clear();
    _requestURL.clear();
    _platform.clear();
    _packageName.clear();
    _isFailedDownload = false;
}
