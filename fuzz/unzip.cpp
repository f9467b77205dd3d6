// Archive extraction. The input is written as an archive into a box folder that already holds a
// link to a folder outside and a dangling link pointing outside, beside a sentinel folder; after
// the extraction nothing outside the box may have appeared or changed, and no new link may
// exist anywhere.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/Files.h"
#include "services/NuvikRes.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> namesUnder(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec))
        out.insert(it->path().string());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path root = fuzz::scratch();
    const fs::path box = root / "box", outside = root / "outside";
    static const bool prepared = [&] {
        fs::create_directories(outside / "keep");
        fuzz::writeFile((outside / "keep/sentinel.txt").string(), "s", 1);
        eng::Files::setWritablePath((root / "data").string());
        return true;
    }();
    (void)prepared;
    std::error_code ec;
    fs::remove_all(box, ec);
    fs::create_directories(box);
    fs::create_symlink(outside / "keep", box / "linked", ec);
    fs::create_symlink(outside / "made-through-dangling", box / "dangling", ec);
    const std::set<std::string> before = namesUnder(outside);

    const std::string zip = (box / "in.zip").string();
    fuzz::writeFile(zip, data, size);
    NuvikRes::unzipFile(zip, false, "fuzz-password");

    if (namesUnder(outside) != before) fuzz::fail("extraction changed the folder outside the box");
    struct stat st {};
    if (stat((outside / "keep/sentinel.txt").c_str(), &st) != 0 || st.st_size != 1)
        fuzz::fail("sentinel file outside the box was changed");
    for (fs::recursive_directory_iterator it(box, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p == box / "linked" || p == box / "dangling") continue;
        if (fs::is_symlink(fs::symlink_status(p))) fuzz::fail("extraction created a link");
    }
    fuzz::forgetLog();
    return 0;
}
