#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/TextureNameList.h"
#include "support/PoolFixture.h"

namespace {

using TextureNameListTest = PoolFixture;

// The entries, each in brackets.
std::string Entries(const char* names) {
    std::string joined;
    for (const auto& entry : Game::Script::SplitTextureNames(names)) joined += "[" + std::string(entry.c_str()) + "]";
    return joined;
}

TEST_F(TextureNameListTest, EntriesAreTheTextsBetweenCommas) {
    const struct {
        const char* names;
        const char* entries;
    } cases[] = {
        {"tex_a,tex_b,tex_c", "[tex_a][tex_b][tex_c]"},
        {"longname,ab", "[longname][ab]"},  // the short entry alone
        {",tex_a", "[tex_a]"},              // one leading comma is stepped over
        {",,tex_a", "[][tex_a]"},
        {"tex_a,,tex_b", "[tex_a][][tex_b]"},
        {"tex_a,", "[tex_a][]"},
        {",", "[]"},
        {"a, b", "[a][ b]"},  // blanks belong to the entry
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Entries(c.names), c.entries) << (c.names != nullptr ? c.names : "(null)");
    }
}

TEST_F(TextureNameListTest, AtMostSixteenEntries) {
    std::string names;
    for (int i = 0; i < 17; ++i) names += (i > 0 ? "," : "") + std::to_string(i);
    const auto entries = Game::Script::SplitTextureNames(names.c_str());
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries.back(), "15");
    // Sixteen empty entries from a list of commas, and no more.
    EXPECT_EQ(Game::Script::SplitTextureNames(std::string(40, ',').c_str()).size(), 16u);
}

}  // namespace
