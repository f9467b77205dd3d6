// The unpacker's counters after a failure: they stop at the entry that failed, on every run,
// also when the failure is the writing thread's and comes after the next entries were read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "ZipFixture.h"

namespace {

class UnzipCountersTest : public ServicesFixture {};

TEST_F(UnzipCountersTest, CountersStopAtTheFailedEntryEveryTime) {
    struct Case {
        const char* what;
        int failing;  // 1-based
        // Makes entry `failing` fail in `folder`.
        void (*block)(const std::string& folder);
        bool nested;
    };
    const Case cases[] = {
        {"a folder stands at a file's name (the writer cannot create it)", 4,
         [](const std::string& folder) { fs::create_directories(folder + "f04"); }, false},
        {"a file stands where an entry's folder must be", 4,
         [](const std::string& folder) { writeFile(folder + "d04", "in the way"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZipFixture::Entry> entries;
        for (int i = 1; i <= 16; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, c.nested ? "d%02d/x" : "f%02d", i);
            entries.push_back({name, std::string(100, char('a' + i))});
        }
        const std::string archive = ZipFixture::build(entries);
        for (int run = 0; run < 40; ++run) {
            SCOPED_TRACE(run);
            fs::remove_all(writable);
            fs::create_directories(writable);
            c.block(writable);
            writeFile(writable + "dat.zip", archive);
            EXPECT_FALSE(NuvikRes::unzipFile(writable + "dat.zip", true, ""));
            EXPECT_FALSE(NuvikRes::getUnzIsDone());
            EXPECT_EQ(NuvikRes::unzTotal.load(), 16);
            ASSERT_EQ(NuvikRes::unzProcessed.load(), c.failing);
            EXPECT_EQ(NuvikRes::getUnzipProgress(), "(4/16)");
            EXPECT_TRUE(fs::exists(writable + "dat.zip"));
        }
    }
}

}  // namespace
