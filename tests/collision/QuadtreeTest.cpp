/*
 * Exercises the quadtree that sorts colliders into cells and forms the pairs worth testing for a
 * hit. The fixture builds a tree in the memory pool and initialises it over a square area; tests
 * then register colliders by pointer and look at cell indexes, cell lists or pairs. A collider
 * belongs to the smallest cell that holds its whole rect, and it pairs with colliders of the same
 * cell and of that cell's ancestors. Colliders must stay at their addresses while the tree lists
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <iterator>
#include <utility>
#include <vector>

#include "game/collision/BaseCollider.h"
#include "game/collision/LinearQuadtree.h"
#include "support/PoolFixture.h"

using namespace Game::Collision;

namespace {

// A collider of a fixed bounding rect; the tree needs nothing else.
class C_RectCollider : public C_BaseCollider {
public:
    explicit C_RectCollider(S_CollisionRect rect) : C_BaseCollider(nullptr), m_rect(rect) {}
    // The hit tests all answer false, yet pairs are expected below: pairs come from the cells
    // alone, not from shapes that touch.
    bool IsHit(C_BaseCollider&) override { return false; }
    bool IsHitQuadrangle(C_QuadrangleCollider&) override { return false; }
    bool IsHitBox2D(C_Box2DCollider&) override { return false; }
    void Resolve(C_BaseCollider&) override {}
    void ResolveQuadrangle(C_QuadrangleCollider&) override {}
    void ResolveBox2D(C_Box2DCollider&) override {}
    S_CollisionRect GetBoundingRect() const override { return m_rect; }
    void DebugDraw(Orvin::Draw::C_PrimitiveDrawer&, const Orvin::Math::S_Matrix4x4&,
                   const Orvin::Math::S_Matrix4x4&) override {}
    S_CollisionRect m_rect;
};

// The area is 8000 wide. Four halvings give 16 finest columns of 500 units, hence 256 finest
// cells, with indexes from 85 to 340.
const S_CollisionRect kArea{-4000, -4000, 4000, 4000};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class QuadtreeTest : public PoolFixture {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, because the tree lives in the
        // pool's memory. The tree's destructor is called by hand before that memory is given back.
        PoolFixture::SetUp();
        m_tree = Orvin::Memory::NewInPool<C_LinearQuadtree>();
        m_tree->Initialize(kArea);
    }
    void TearDown() override {
        m_tree->~C_LinearQuadtree();
        m_pool->Free(m_tree);
        PoolFixture::TearDown();
    }
    // The unordered pairs the tree forms, by collider.
    std::set<std::pair<C_BaseCollider*, C_BaseCollider*>> Pairs() {
        CollisionPairs pairs;
        m_tree->GetCollisionPairs(pairs);
        std::set<std::pair<C_BaseCollider*, C_BaseCollider*>> found;
        for (const S_CollisionPair& p : pairs) {
            // Ordering the two pointers gives (a, b) and (b, a) the same key, so a pair formed in
            // both directions fails the insert as well.
            auto key = std::minmax(p.m_first, p.m_second);
            // An EXPECT, since a gtest ASSERT returns without a value and cannot stand in a
            // function that returns a set.
            EXPECT_TRUE(found.insert(key).second) << "a pair formed twice";
        }
        return found;
    }
    C_LinearQuadtree* m_tree = nullptr;
};

// Level k starts at (4^k - 1) / 3.
constexpr std::uint32_t kLevelStart[] = {0, 1, 5, 21, 85};

}  // namespace

TEST_F(QuadtreeTest, CellPlacement) {
    struct Case {
        const char* what;
        S_CollisionRect rect;
        // Index of the smallest cell holding both corners. For {400, 100, 600, 200} the corners
        // fall in columns 8 and 9 of row 8, codes 192 and 193. They differ only in the last two
        // bits, so one level up holds both: 192 / 4 = 48 on level 3.
        std::uint32_t cell;
    };
    // Finest cells are 500 wide; column 8 starts at x = 0. Column 8, row 8 is
    // Morton code 0b11000000 = 192.
    const Case cases[] = {
        {"inside one finest cell", {100, 100, 200, 200}, kLevelStart[4] + 192},
        {"the area's first finest cell", {-4000, -4000, -3501, -3501}, kLevelStart[4] + 0},
        {"the area's last finest cell", {3600, 3600, 3999, 3999}, kLevelStart[4] + 255},
        {"across a finest border inside one level-3 cell", {400, 100, 600, 200}, kLevelStart[3] + 48},
        {"across the central lines", {-10, -10, 10, 10}, 0},
        {"across the vertical central line only", {-10, 100, 10, 200}, 0},
        {"one quarter of the area", {100, 100, 3900, 3900}, kLevelStart[1] + 3},
        {"the minimum corner left of the area", {-4600, 100, -3900, 200}, 0},
        {"the minimum corner just left of the area", {-4000.5f, 100, -3900, 200}, 0},
        {"the maximum corner at the area's edge", {3600, 3600, 4000, 3999}, 0},
        {"far outside", {1e30f, 1e30f, 2e30f, 2e30f}, 0},
        {"NaN", {kNaN, 100, 200, 200}, 0},
        {"infinite", {100, 100, kInf, 200}, 0},
    };
    // A rect not wholly inside the area answers 0, the root. The corner at -4000.5 shows why the
    // range has to be judged before converting to an integer: -0.5 / 500 truncates to column 0 and
    // would look inside. The upper limit 4000 itself already counts as outside.
    for (const Case& c : cases) EXPECT_EQ(m_tree->GetCellIndex(c.rect), c.cell) << c.what;
}

TEST_F(QuadtreeTest, HostileRectsGoToTheRootAndPairWithEverything) {
    C_RectCollider inside({100, 100, 200, 200});
    C_RectCollider corner({3600, 3600, 3999, 3999});
    C_RectCollider nan_rect({kNaN, kNaN, kNaN, kNaN});
    C_RectCollider outside({-9000, -9000, -8000, -8000});
    for (C_RectCollider* c : {&inside, &corner, &nan_rect, &outside}) m_tree->Register(c);
    EXPECT_EQ(m_tree->GetCellColliders(0).size(), 2u);
    const auto pairs = Pairs();
    // Four colliders could form six pairs. The two at the root meet each other and both leaves, 1
    // + 4 = 5; the sixth would join the two leaves, whose cells are not related.
    EXPECT_EQ(pairs.size(), 5u) << "each root collider with the other three, but not the two leaves";
    // The explicit type turns both addresses into the base pointers the set holds. std::minmax
    // returns references to these temporaries, so the result has to be used within this same
    // statement.
    EXPECT_FALSE(pairs.count(std::minmax<C_BaseCollider*>(&inside, &corner)));
}

TEST_F(QuadtreeTest, CellsAreMadeWithTheirAncestorsAndListsRunBackwards) {
    C_RectCollider first({100, 100, 200, 200});
    C_RectCollider second({150, 150, 160, 160});
    m_tree->Register(&first);
    m_tree->Register(&second);
    const std::uint32_t leaf = kLevelStart[4] + 192;
    // The parent of cell i is (i - 1) / 4. The leaf is 85 + 192 = 277, and the walk visits 277,
    // 69, 17 and 4, ending at the root.
    for (std::uint32_t i = leaf; i != 0; i = (i - 1) / 4) EXPECT_TRUE(m_tree->HasCell(i)) << i;
    EXPECT_TRUE(m_tree->HasCell(0));
    EXPECT_FALSE(m_tree->HasCell(leaf + 1));
    const auto listed = m_tree->GetCellColliders(leaf);
    ASSERT_EQ(listed.size(), 2u);
    // Registration puts a collider at the head of its cell's list, so the newest comes first. The
    // order of the pairs depends on this too.
    EXPECT_EQ(listed[0], &second);
    EXPECT_EQ(listed[1], &first);

    // A new pass empties the lists but keeps the cells.
    m_tree->Clear();
    EXPECT_TRUE(m_tree->HasCell(leaf));
    EXPECT_TRUE(m_tree->GetCellColliders(leaf).empty());
    EXPECT_TRUE(Pairs().empty());
}

TEST_F(QuadtreeTest, PairsFollowCellAncestry) {
    C_RectCollider root({-10, -10, 10, 10});
    C_RectCollider quarter({100, 100, 3900, 3900});
    C_RectCollider leaf_a({100, 100, 200, 200});
    C_RectCollider leaf_a2({300, 300, 400, 400});
    C_RectCollider sibling({501, 100, 502, 200});  // the next finest cell, touching distance
    C_RectCollider other_quarter({-200, -200, -100, -100});
    for (C_RectCollider* c : {&root, &quarter, &leaf_a, &leaf_a2, &sibling, &other_quarter}) m_tree->Register(c);

    const auto pairs = Pairs();
    auto paired = [&](C_BaseCollider* a, C_BaseCollider* b) { return pairs.count(std::minmax(a, b)) == 1; };
    EXPECT_TRUE(paired(&leaf_a, &leaf_a2)) << "same cell";
    EXPECT_TRUE(paired(&leaf_a, &quarter)) << "ancestor";
    EXPECT_TRUE(paired(&sibling, &quarter));
    EXPECT_FALSE(paired(&leaf_a, &sibling)) << "siblings never pair";
    EXPECT_FALSE(paired(&quarter, &other_quarter));
    EXPECT_FALSE(paired(&leaf_a, &other_quarter));
    for (C_RectCollider* c : {&quarter, &leaf_a, &leaf_a2, &sibling, &other_quarter}) {
        EXPECT_TRUE(paired(&root, c)) << "the root pairs with every collider";
    }
    // The root collider meets the five others. The other four pairs are the quarter with its three
    // leaves and the two leaves that share a cell.
    EXPECT_EQ(pairs.size(), 5u + 4u);
}

TEST_F(QuadtreeTest, MoreRegistrationsThanReservedKeepTheirLinks) {
    // Every collider in the same finest cell: all pairs among them.
    constexpr int kCount = C_LinearQuadtree::kReservedNodes + 50;
    // Built at full size before the first registration: the tree keeps addresses, and a vector
    // growing later would move the colliders away from them.
    Orvin::Vector<C_RectCollider> colliders(kCount, C_RectCollider({100, 100, 200, 200}));
    for (C_RectCollider& c : colliders) m_tree->Register(&c);
    const auto listed = m_tree->GetCellColliders(kLevelStart[4] + 192);
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(listed.front(), &colliders.back());
    EXPECT_EQ(listed.back(), &colliders.front());
}

TEST_F(QuadtreeTest, AnUninitialisedTreeHoldsNothing) {
    C_LinearQuadtree* tree = Orvin::Memory::NewInPool<C_LinearQuadtree>();
    C_RectCollider c({0, 0, 1, 1});
    // With no area set there is no cell to choose, so the collider has to be ignored. This second
    // tree is unknown to TearDown, hence its own destructor call and Free below.
    tree->Register(&c);
    CollisionPairs pairs;
    tree->GetCollisionPairs(pairs);
    EXPECT_TRUE(pairs.empty());
    tree->~C_LinearQuadtree();
    m_pool->Free(tree);
}

// The pairs handed to the collision tests are the tree's pairs whose kinds can
// meet, in the tree's order, whatever the mix of kinds and cells.
TEST_F(QuadtreeTest, TestablePairsAreTheKindMatchingPairsInOrder) {
    // Rects across the central lines (root), inside one quadrant (level 1), a
    // level-3 cell, and finest cells, each in several kinds, some kinds that
    // meet nothing (0, 4) among them.
    const S_CollisionRect rects[] = {
        {-10, -10, 10, 10},   {100, 100, 200, 200}, {400, 100, 600, 200},     {100, 100, 200, 200},
        {-10, -10, 10, 10},   {120, 130, 140, 150}, {2100, 2100, 2200, 2200}, {100, 1900, 2100, 2100},
        {-300, 100, -200, 200}, {450, 150, 550, 160}, {100, 100, 200, 200},   {-10, -10, 10, 10},
    };
    Orvin::Vector<C_RectCollider> colliders;
    colliders.reserve(std::size(rects) * 5);
    for (std::int32_t kind = 0; kind <= 4; ++kind) {
        for (const S_CollisionRect& rect : rects) {
            colliders.emplace_back(rect);
            // Over the five outer rounds each rect receives each kind from 0 to 4 once. The first
            // rect, for example, gets 1, 0, 4, 3, 2, from sizes 1, 13, 25, 37 and 49.
            colliders.back().m_kind = (kind * 7 + static_cast<std::int32_t>(colliders.size())) % 5;
        }
    }
    for (C_RectCollider& c : colliders) m_tree->Register(&c);

    const auto meet = [](const C_BaseCollider* a, const C_BaseCollider* b) {
        return (a->m_kind == COLLIDER_KIND_TERRAIN && b->m_kind == COLLIDER_KIND_TERRAIN) ||
               (a->m_kind == COLLIDER_KIND_ATTACK && b->m_kind == COLLIDER_KIND_DEFENSE) ||
               (a->m_kind == COLLIDER_KIND_DEFENSE && b->m_kind == COLLIDER_KIND_ATTACK);
    };
    for (int pass = 0; pass < 2; ++pass) {  // the second over reused scratch
        CollisionPairs all;
        m_tree->GetCollisionPairs(all);
        std::vector<std::pair<C_BaseCollider*, C_BaseCollider*>> expected;
        for (const S_CollisionPair& p : all) {
            // Filtering the full list keeps its order and the order within each pair, so the
            // comparison below is stricter than one of sets.
            if (meet(p.m_first, p.m_second)) expected.emplace_back(p.m_first, p.m_second);
        }
        std::vector<std::pair<C_BaseCollider*, C_BaseCollider*>> visited;
        m_tree->ForEachTestablePair([&](C_BaseCollider* a, C_BaseCollider* b) { visited.emplace_back(a, b); });
        // Guards against an empty success: two empty lists would compare equal and prove nothing.
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(visited, expected);
    }
}
