// The promotion catalogue document. Picture downloads it asks for are refused when their file
// cannot be made (and would go through a proxy address where nothing listens), so no input
// reaches another host.
// Checks: the one-pass reader keeps what reading the whole document with eng::JsonReader would
// (the same verdict, the same units in order); only units the game shows are kept, at most
// NuvikCrossAds::kMaxElements of them; a
// unit whose name is not fit for a file gets no picture path; every picture path lies in the
// pictures' folder; every name gives the id of its newest unit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "advertising/CatalogueReader.h"
#include "advertising/NuvikCrossAds.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/JsonReader.h"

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
    {
        const CatalogueReader::Result read = CatalogueReader::read(
            NuvikCrossAds::_jsonData, NuvikCrossAds::kMaxElements, &NuvikCrossAds::isShownUnit);
        const eng::JsonParseResult whole = eng::JsonReader::parse(NuvikCrossAds::_jsonData);
        if (read.ok != whole.ok)
            fuzz::fail("the one-pass reader and the whole document disagree on validity");
        std::vector<CatalogueReader::Unit> expected;
        int n = 0;
        for (const eng::Json& e : eng::JsonReader::getArray(whole.value, "ads")) {
            if (n++ >= NuvikCrossAds::kMaxElements) break;
            CatalogueReader::Unit u;
            u.ad.idUnit = static_cast<int32_t>(eng::JsonReader::getInt(e, "id_unit", 0));
            u.ad.nameUnit = eng::JsonReader::getString(e, "name_unit");
            u.hasPicture = eng::JsonReader::has(e, "url_image");
            u.ad.urlImage = u.hasPicture ? eng::JsonReader::getString(e, "url_image") : "";
            if (NuvikCrossAds::isShownUnit(u.ad.nameUnit)) expected.push_back(u);
        }
        bool same = expected.size() == read.units.size();
        for (size_t i = 0; same && i < expected.size(); ++i) {
            const auto &a = expected[i], &b = read.units[i];
            same = a.ad.idUnit == b.ad.idUnit && a.ad.nameUnit == b.ad.nameUnit &&
                   a.ad.urlImage == b.ad.urlImage && a.hasPicture == b.hasPicture;
        }
        if (whole.ok && !same)
            fuzz::fail("the one-pass reader keeps other units than the whole document gives");
    }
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
