/*
 * Checks a table that keeps its entries in one sorted run of unique keys, using strings as keys.
 * One test fills it out of order and probes the positions the search reports, the next covers
 * lookup and removal, and the last stores shared handles as values and follows their reference
 * counts through insertion, copying out, growth and removal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/utility/AssociativeVector.h"
#include "engine/utility/SharedPtr.h"
#include "support/PoolFixture.h"

using Orvin::String;
using Orvin::Utility::C_AssociativeVector;
using Orvin::Utility::C_SharedPtr;
using Orvin::Utility::MakeShared;

namespace {

using Table = C_AssociativeVector<String, int>;

std::vector<String> Keys(const Table& t) {
    std::vector<String> keys;
    for (const auto& entry : t) keys.push_back(entry.first);
    return keys;
}

}  // namespace

TEST_F(PoolFixture, AssociativeVectorInsertKeepsKeysSortedAndTheFirstValue) {
    Table t;
    t.Insert("player", 1);
    EXPECT_EQ(t.Size(), 1u);
    t.Insert("enemy", 2);        // smaller than every key: goes first
    t.Insert("playerShot", 3);   // the prefix sorts first
    t.Insert("play", 4);
    t.Insert("", 5);
    t.Insert("zz", 6);
    t.Insert("player", 99);      // existing key: unchanged
    EXPECT_EQ(Keys(t), (std::vector<String>{"", "enemy", "play", "player", "playerShot", "zz"}));
    EXPECT_EQ(*t.FindValue("player"), 1);

    // The index is the number of keys smaller than the probe, whether or not the probe is present.
    // "pla" comes after "" and "enemy", giving 2, and "zzz" comes after all six keys, giving 6,
    // one past the last entry.
    const struct { const char* key; std::size_t index; bool found; } cases[] = {
        {"", 0, true},      {"a", 1, false},         {"enemy", 1, true}, {"pla", 2, false},
        {"player", 3, true}, {"playerS", 4, false},  {"q", 5, false},    {"zzz", 6, false},
    };
    for (const auto& c : cases) {
        const auto at = t.LowerBound(c.key);
        EXPECT_EQ(at.m_index, c.index) << c.key;
        EXPECT_EQ(at.m_found, c.found) << c.key;
    }
    EXPECT_EQ(Table().LowerBound("x").m_index, 0u);
    EXPECT_FALSE(Table().LowerBound("x").m_found);
}

TEST_F(PoolFixture, AssociativeVectorFindAndErase) {
    Table t;
    for (const char* k : {"c", "a", "d", "b"}) t.Insert(k, k[0]);
    int out = -1;
    // A miss leaves the output as it was, and a null output asks only whether the key is there.
    EXPECT_FALSE(t.Find("e", &out));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(t.Find("b", nullptr));
    EXPECT_TRUE(t.Find("c", &out));
    EXPECT_EQ(out, 'c');
    // Erasing an absent key changes nothing.
    t.Erase("zz");
    t.Erase("b");
    t.Erase("a");
    EXPECT_EQ(Keys(t), (std::vector<String>{"c", "d"}));
    EXPECT_EQ(t.FindValue("a"), nullptr);
}

TEST_F(PoolFixture, AssociativeVectorHandlesAreCountedThroughTheTable) {
    C_AssociativeVector<String, C_SharedPtr<int>> t;
    C_SharedPtr<int> first = MakeShared<int>(1);
    t.Insert("k", first);
    t.Insert("k", MakeShared<int>(2));  // dropped; the first stays
    EXPECT_EQ(first.GetReferenceCount(), 2);
    C_SharedPtr<int> out = MakeShared<int>(3);
    ASSERT_TRUE(t.Find("k", &out));
    EXPECT_EQ(out, first);
    // The three are first, the table's entry and out.
    EXPECT_EQ(first.GetReferenceCount(), 3);
    // Growing the table many times over keeps every handle where it belongs.
    for (int i = 0; i < 200; ++i) t.Insert(String("n") + std::to_string(i).c_str(), MakeShared<int>(i));
    EXPECT_EQ(**t.FindValue("n137"), 137);
    t.Erase("k");
    EXPECT_EQ(first.GetReferenceCount(), 2);
}
