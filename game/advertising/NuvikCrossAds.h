#pragma once
// The catalogue of the maker's other apps that this app promotes. At start-up the catalogue
// service is asked which promotion units apply to this package; each unit's picture is
// downloaded into the writable folder and the presentations (side panel, exit dialog,
// full-screen promotion) ask for pictures by unit name. Every picture handed out is reported
// to the service as a view; a click opens the service's click address in the system.
//
// A failed catalogue download is retried by a background thread that wakes every 25 s on the
// engine's clock (virtual on the headless backend) and only hands retryDownload to the main
// thread. Everything else (downloads, callbacks, parsing, the presentations' calls) runs on the
// main thread, so nothing here takes a lock.
//
// The document may be of any size: it is read on the download's worker thread, without being
// built in memory, before the success callback runs on the main thread, and only the units the
// presentations show (kShownUnits) among the first kMaxElements elements are kept. A download
// that finds every slot busy waits for a free one; none is abandoned for another. A successful
// catalogue removes the pictures of units it does not list.
//
// Unit names arrive from the service and become file names: only names of 1 to 64 letters,
// digits, "_" and "-" are used for a file. Picture addresses must be http or https. A picture
// takes its name only when its header says PNG of at most kMaxPictureSide pixels on a side and
// the pictures' folder ("internal/") stays within its storage budget with it; a picture on disk
// whose header claims more is neither counted as loaded nor decoded.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Size.h"

namespace eng {
class FileDownloader;
class Sprite;
}  // namespace eng

class NuvikCrossAds {
  public:
    NuvikCrossAds() = delete;

    struct AdsStruct {
        int32_t idUnit = 0;
        std::string nameUnit;
        std::string urlImage;
    };

    static constexpr int kSlots = 25;
    static constexpr int kRetryMilliseconds = 25000;
    static constexpr int kMaxElements = 256;
    static constexpr uint32_t kMaxPictureSide = 2048;
    static constexpr int64_t kStorageBudget = int64_t(64) << 20;
    // The units the presentations ask for: the side panel's four icons and the full-size
    // promotion in each language.
    static constexpr std::array<const char*, 6> kShownUnits = {"icon_ads1", "icon_ads2",   "icon_ads3",
                                                               "icon_ads4", "exit_ads_id", "exit_ads_en"};

    static std::vector<AdsStruct> adsVector;
    static std::array<std::unique_ptr<eng::FileDownloader>, kSlots> _downloader;
    static std::array<bool, kSlots> _isDownloading;
    // The unit and address of the picture each slot downloads (empty for the catalogue).
    static std::array<std::pair<std::string, std::string>, kSlots> _slotPicture;
    static std::string _jsonData;
    static std::string _requestURL;
    static std::string _platform;
    static std::string _packageName;
    static bool _isFailedDownload;

    // Once per process, from start-up: remembers the package, builds the request address,
    // starts the retry thread and the first catalogue download.
    static void initWithPackageName(const std::string& packageName);
    static void downloadAds();
    static void retryDownload();
    // A detached thread that hands `task` to the main thread at once and then after every pause
    // of `milliseconds` on the engine's clock, for the life of the process.
    static void downloadFailScheduler(std::function<void()> task, int milliseconds);
    static void parseAds();
    static void downloadImage(const std::string& name, const std::string& url);
    static int getIdleDownloader();
    static int getAdIdByName(const std::string& name);
    static bool isLoaded(const std::string& name);
    static eng::Sprite* getSprite(const std::string& name);
    // The scale (at most 1) that fits a unit's picture of `picture` size into the `frame` its
    // presentation gives it: the service's pictures come in any size, and one drawn at its own
    // (2048 x 2048) would cover the whole menu. 1 for an empty picture or frame.
    static float fitScale(eng::Size picture, eng::Size frame);
    static void registerImpression(const std::string& name);
    static void open(const std::string& name);

    // Writable folder + "internal/unit_<name>_ads.png"; empty for a name not fit for a file.
    static std::string picturePath(const std::string& name);
    static bool isSafeUnitName(const std::string& name);
    static bool isShownUnit(const std::string& name);
    // What the files of "internal/" may hold together once a picture has taken its name
    // (kStorageBudget until changed; tests use a small one). The catalogue itself is always kept.
    static void setStorageBudget(int64_t bytes);

    // Times the retry thread has handed its task to the main thread since reset (tests step the
    // virtual clock and wait for the thread to catch up before the next frame).
    static int retryWakeups();
    // True while the retry thread of this run waits for its next wake-up on the clock.
    static bool isRetryThreadWaiting();

    // Back to the state at process start (tests). A running retry thread is ended first; doing
    // so shuts the engine clock down for a moment and resets it (time back to 0).
    static void reset();

  private:
    static std::string baseAddress();
    struct Parsed;
    // Main thread: a read catalogue joins the catalogue, its pictures are asked for, and pictures
    // of units it does not list go.
    static void applyCatalogue(const Parsed& parsed);
    static void removeUnlistedPictures();
    // Starts what waited for a slot, as long as slots are free.
    static void startWaiting();
    static void startPicture(const std::string& name, const std::string& url);
    static std::vector<std::pair<std::string, std::string>> _waitingPictures;  // name, address
    static bool _catalogueWaiting;
    static bool _listedKnown;                 // a catalogue has been read in this run
    static std::vector<std::string> _listed;  // the unit names it listed
    static int64_t _storageBudget;
    // Shuts the clock down and waits (real time, at most `limit`) until no retry thread runs.
    static void endRetryThreads(std::chrono::milliseconds limit);
    // At exit: a thread caught between its wake-up and its post must be done before the main
    // queue it posts to is destroyed.
    static void endRetryThreadsAtExit();
    static std::atomic<int> _retryGeneration;
    static std::atomic<int> _retryThreads;
    static std::atomic<int> _retryWakeups;
    static std::atomic<bool> _retryWaiting;
};
