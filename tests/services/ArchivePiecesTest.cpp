/*
 * Checks two helpers for archives on strings alone, without a disk. reveal() takes out the first
 * marker that starts at one of the positions 0 to 19,999, or else drops the first six bytes;
 * isContained() tells whether an entry name is accepted as staying inside its folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/ArchiveDisguise.h"
#include "services/ArchiveEntryPath.h"

namespace {

std::string filler(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

TEST(ArchiveDisguise, RemovesFirstMarkerInsideTheSearchWindow) {
    const std::string zip = "PK\x03\x04" + filler(300);
    std::string disguised = zip;
    disguised.insert(100, "MARK42");
    disguised += "MARK42";  // a later occurrence stays
    EXPECT_EQ(ArchiveDisguise::reveal(disguised, "MARK42"), zip + "MARK42");
}

// 30,006 bytes go in and 30,000 come out with the marker still inside: the six are gone from the
// front instead.
TEST(ArchiveDisguise, MarkerBeyondTheWindowDropsTheFirstSixBytes) {
    std::string content = filler(30000);
    content.insert(25000, "MARK42");
    const std::string revealed = ArchiveDisguise::reveal(content, "MARK42");
    EXPECT_EQ(revealed, content.substr(6));
}

TEST(ArchiveDisguise, MarkerStartingAtTheLastSearchedPosition) {
    std::string content = filler(19999);
    content += "MARK42";  // starts at 19999, the last position searched
    EXPECT_EQ(ArchiveDisguise::reveal(content, "MARK42"), filler(19999));
    std::string later = filler(20000) + "MARK42";  // starts at 20000: not searched
    EXPECT_EQ(ArchiveDisguise::reveal(later, "MARK42"), later.substr(6));
}

TEST(ArchiveDisguise, ShortAndEmptyContent) {
    EXPECT_EQ(ArchiveDisguise::reveal("", "MARK42"), "");
    // Fewer than six bytes leave nothing.
    EXPECT_EQ(ArchiveDisguise::reveal("abc", "MARK42"), "");
    EXPECT_EQ(ArchiveDisguise::reveal("MARK42", "MARK42"), "");
    // A partial marker at the very end is not an occurrence.
    EXPECT_EQ(ArchiveDisguise::reveal("xxxxxxxMARK4", "MARK42"), "xMARK4");
}

TEST(ArchiveEntryPath, HostileAndOrdinaryNames) {
    struct Case {
        const char* name;
        bool contained;
    };
    // Dots count only as a whole path part: `a..b` passes, while `a/..` is refused although it
    // would not climb above the folder. Backslashes count as separators.
    const Case cases[] = {
        {"Resources/gfx/a.png", true},
        {"Resources/", true},
        {"a..b/c", true},
        {"./a", true},
        {"../x", false},
        {"/etc/x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"..", false},
        {"a\\..\\..\\x", false},
        {"\\x", false},
        {"C:/x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiveEntryPath::isContained(c.name), c.contained) << c.name;
    // Given its length, the string keeps the zero byte and the `..` behind it; a check that
    // stopped at the zero would see only `a`.
    EXPECT_FALSE(ArchiveEntryPath::isContained(std::string("a\0/../x", 7)));
}

}  // namespace
