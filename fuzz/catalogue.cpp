// The promotion catalogue document. Picture downloads it asks for are refused when their file
// cannot be made (and would go through a proxy address where nothing listens), so no input
// reaches another host.
// Checks: only units the game shows are kept, at most NuvikCrossAds::kMaxElements of them; a
// unit whose name is not fit for a file gets no picture path; every picture path lies in the
// pictures' folder; every name gives the id of its newest unit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "advertising/NuvikCrossAds.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = [] {
        ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
        ::setenv("all_proxy", "http://127.0.0.1:9", 1);
        ::unsetenv("NO_PROXY");
        ::unsetenv("no_proxy");
        eng::Files::setWritablePath(fuzz::scratch() + "data/");
        // A plain file where the pictures' folder would go: every picture download is refused
        // when its file cannot be made, before any transfer starts. A transfer would cost a
        // connection attempt on the HTTP worker thread per picture, on another core, which no
        // check here looks at.
        fuzz::writeFile(fuzz::scratch() + "data/internal", "", 0);
        return true;
    }();
    (void)prepared;
    const std::string folder = eng::Files::writablePath() + "internal/unit_";
    NuvikCrossAds::_jsonData.assign(reinterpret_cast<const char*>(data), size);
    NuvikCrossAds::parseAds();
    if (NuvikCrossAds::adsVector.size() > size_t(NuvikCrossAds::kMaxElements))
        fuzz::fail("more units kept than elements read");
    for (const NuvikCrossAds::AdsStruct& unit : NuvikCrossAds::adsVector) {
        if (!NuvikCrossAds::isShownUnit(unit.nameUnit)) fuzz::fail("a unit no presentation shows was kept");
        const std::string path = NuvikCrossAds::picturePath(unit.nameUnit);
        if (path.empty() != !NuvikCrossAds::isSafeUnitName(unit.nameUnit))
            fuzz::fail("picture path given to a name unfit for a file, or refused to a fit one");
        if (!path.empty() &&
            (path.compare(0, folder.size(), folder) != 0 || path.find("..") != std::string::npos))
            fuzz::fail("picture path outside the pictures' folder");
        // The newest element of a name gives its id.
        int32_t newest = 0;
        for (const auto& other : NuvikCrossAds::adsVector)
            if (other.nameUnit == unit.nameUnit) newest = other.idUnit;
        if (NuvikCrossAds::getAdIdByName(unit.nameUnit) != newest) fuzz::fail("unit not found by its name");
    }
    NuvikCrossAds::reset();
    eng::HttpClient::reset();
    eng::MainQueue::reset();
    fuzz::forgetLog();
    return 0;
}
