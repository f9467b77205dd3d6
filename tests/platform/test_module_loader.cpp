// Loading a module of the program from several places: a place without the file says nothing,
// the first file that is there but cannot be loaded says why (the library it lacks), and with no
// file anywhere the module is named as not installed.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ModuleLoader.h"

namespace fs = std::filesystem;

namespace {

class ModuleLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kb-modules-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        broken = (dir / "broken.so").string();
        std::ofstream(broken) << "not a shared object";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string absent(const char* name) const { return (dir / "absent" / name).string(); }
    fs::path dir;
    std::string broken;
};

TEST_F(ModuleLoaderTest, SaysTheRealReasonOrLoads) {
    struct Case {
        const char* what;
        std::vector<std::string> places;
        bool loads;
        std::string whyHas;     // part of the reason
        std::string whyHasNot;  // never in the reason
    };
    const std::string needsGone = buildpaths::needsGoneModule;  // links a library that is not on any path
    const std::string good = buildpaths::goodModule;
    const std::vector<Case> cases = {
        {"no file anywhere", {absent("web.so"), absent("web2.so")}, false, "web.so is not installed", "absent/"},
        {"a missing place, then a module without its library", {absent("web.so"), needsGone}, false,
         "libkb_test_gone.so", "web.so"},
        {"the module's own place is not in the reason", {needsGone}, false, "cannot open shared object file",
         needsGone},
        {"a broken file comes first", {broken, needsGone}, false, "", "libkb_test_gone.so"},
        {"a missing place, then a good module", {absent("web.so"), good}, true, "", "web.so"},
        {"a broken file, then a good module", {broken, good}, true, "", "broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::ModuleLoad r = eng::loadModule(c.places);
        EXPECT_EQ(r.handle != nullptr, c.loads) << r.why;
        if (c.loads) {
            EXPECT_EQ(r.why, "");
        } else {
            EXPECT_NE(r.why, "");
        }
        if (!c.whyHas.empty()) {
            EXPECT_NE(r.why.find(c.whyHas), std::string::npos) << r.why;
        }
        EXPECT_EQ(r.why.find(c.whyHasNot), std::string::npos) << r.why;
        if (r.handle) ::dlclose(r.handle);
    }
}

}  // namespace
