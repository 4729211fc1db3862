#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "game/collision/Box2DCollider.h"
#include "support/LuaObjectFixture.h"

using Game::Object::C_Object;
using Game::Object::FindObject;
using Game::Object::ObjectHandle;
using Vector3 = C_Object::Vector3;

namespace {

// A small class tree like the game's: two classes under a common base, one
// class below them that answers as its base, one that has its own identity.
class C_FigureObject : public C_TestObject {
    TALVIRA_RTTI(C_FigureObject, C_Object)
};
class C_HeroObject : public C_FigureObject {
    TALVIRA_RTTI(C_HeroObject, C_FigureObject)
};
class C_FoeObject : public C_FigureObject {
    TALVIRA_RTTI(C_FoeObject, C_FigureObject)
};
class C_PlainFigureObject : public C_FigureObject {};

// Records, inside its own constructor, what its handle resolves to.
class C_SelfFindingObject : public C_TestObject {
public:
    C_SelfFindingObject() { m_found_in_constructor = FindObject(GetHandle()); }
    C_Object* m_found_in_constructor = nullptr;
};

void ExpectVector(const Vector3& actual, float x, float y, float z) {
    EXPECT_FLOAT_EQ(actual.m_x, x);
    EXPECT_FLOAT_EQ(actual.m_y, y);
    EXPECT_FLOAT_EQ(actual.m_z, z);
}

using ObjectTest = PoolFixture;

TEST_F(ObjectTest, ANewObjectStartsWithTheDocumentedFields) {
    const TestObjectPtr object = MakeTestObject();
    ExpectVector(object->GetLocalScale(), 1, 1, 1);
    ExpectVector(object->GetLocalPosition(), 0, 0, 0);
    ExpectVector(object->GetLocalRotation(), 0, 0, 0);
    ExpectVector(object->GetInputForce(), 0, 0, 0);
    ExpectVector(object->GetExternalInfluence(), 0, 0, 0);
    ExpectVector(object->GetPushDisplacement(), 0, 0, 0);
    ExpectVector(object->GetLastPushDisplacement(), 0, 0, 0);
    EXPECT_EQ(object->m_type, Game::Object::NONE);
    EXPECT_TRUE(object->m_id.empty());
    EXPECT_TRUE(object->m_is_existence);
    EXPECT_EQ(object->m_existence_frame, 0u);
    EXPECT_FALSE(object->m_is_gravity_effect);
    EXPECT_FALSE(object->m_is_ground);
    EXPECT_TRUE(object->m_is_external_influence);
    EXPECT_TRUE(object->m_is_reset_force);
    EXPECT_TRUE(object->m_is_parent_transform);
    EXPECT_EQ(object->GetParent(), nullptr);
    EXPECT_TRUE(object->GetChildHandles().empty());
    EXPECT_TRUE(object->m_colliders.empty());
    EXPECT_TRUE(object->m_terrain_colliders.empty());
    EXPECT_TRUE(object->m_state_machine.GetCurrentState().empty());
    EXPECT_TRUE(object->m_state_machine.GetResidentStates().Empty());
    for (int i = 0; i < C_Object::kGeneralVariableCount; ++i) EXPECT_EQ(object->GetGeneralVariable(i), 0);
}

TEST_F(ObjectTest, IdentityIsTheAddressOfEachClassConstant) {
    const auto hero = Orvin::Utility::MakeShared<C_HeroObject>();
    const auto plain = Orvin::Utility::MakeShared<C_PlainFigureObject>();
    const TestObjectPtr bare = MakeTestObject();

    EXPECT_TRUE(hero->IsKindOf(C_HeroObject::s_rtti));
    EXPECT_TRUE(hero->IsKindOf(C_FigureObject::s_rtti));
    EXPECT_TRUE(hero->IsKindOf(C_Object::s_rtti));
    EXPECT_FALSE(hero->IsKindOf(C_FoeObject::s_rtti));
    EXPECT_EQ(hero->GetRTTI(), C_HeroObject::s_rtti);

    // A class without a constant of its own answers as its base.
    EXPECT_TRUE(plain->IsKindOf(C_FigureObject::s_rtti));
    EXPECT_EQ(plain->GetRTTI(), C_FigureObject::s_rtti);
    EXPECT_FALSE(bare->IsKindOf(C_FigureObject::s_rtti));
    EXPECT_EQ(bare->GetRTTI(), C_Object::s_rtti);

    // The same text elsewhere is not the class.
    char copy[sizeof(C_Object::s_rtti)];
    std::memcpy(copy, C_Object::s_rtti, sizeof(copy));
    EXPECT_FALSE(hero->IsKindOf(copy));
    EXPECT_FALSE(hero->IsKindOf("C_Object"));
    EXPECT_FALSE(hero->IsKindOf(nullptr));
    const Orvin::RTTI::C_RTTI root_only;
    EXPECT_FALSE(root_only.IsKindOf(C_Object::s_rtti));
    EXPECT_EQ(root_only.GetRTTI(), nullptr);

    EXPECT_EQ(Game::Object::FindObjectOfKind<C_FigureObject>(hero->GetHandle()), hero.Get());
    EXPECT_EQ(Game::Object::FindObjectOfKind<C_FoeObject>(hero->GetHandle()), nullptr);
}

TEST_F(ObjectTest, GlobalTransformsFollowTheParentChain) {
    const TestObjectPtr root = MakeTestObject();
    const TestObjectPtr parent = MakeTestObject();
    const TestObjectPtr child = MakeTestObject();
    ASSERT_TRUE(root->AddChild(parent.Get()));
    ASSERT_TRUE(parent->AddChild(child.Get()));
    root->m_local_position = Vector3(1000, 0, 5);
    parent->m_local_position = Vector3(100, 0, 0);
    parent->m_local_scale = Vector3(2, 4, 1);
    parent->m_local_rotation = Vector3(0.5f, 0, 1);
    root->m_local_rotation = Vector3(0.25f, 0, 0);
    child->m_local_position = Vector3(10, 0, 0);
    child->m_local_scale = Vector3(0.5f, 0.5f, 1);
    child->m_local_rotation = Vector3(0, 0.125f, 0);

    // The parent's scale and rotation do not act on the offset; the parent's own
    // flag is not consulted.
    parent->m_is_parent_transform = false;
    ExpectVector(child->GetGlobalPosition(), 1110, 0, 5);
    ExpectVector(child->GetGlobalScale(), 1, 2, 1);
    ExpectVector(child->GetGlobalRotation(), 0.75f, 0.125f, 1);

    // The object's own flag off: its local position, while rotation and scale
    // still combine the whole chain.
    child->m_is_parent_transform = false;
    ExpectVector(child->GetGlobalPosition(), 10, 0, 0);
    ExpectVector(child->GetGlobalScale(), 1, 2, 1);
    ExpectVector(child->GetGlobalRotation(), 0.75f, 0.125f, 1);
}

TEST_F(ObjectTest, HandlesAreNeverGivenTwiceAndDieWithTheirObject) {
    ObjectHandle first = 0;
    {
        const TestObjectPtr object = MakeTestObject();
        first = object->GetHandle();
        EXPECT_NE(first, 0u);
        EXPECT_EQ(FindObject(first), object.Get());
    }
    EXPECT_EQ(FindObject(first), nullptr);
    const TestObjectPtr next = MakeTestObject();
    EXPECT_GT(next->GetHandle(), first);
    EXPECT_EQ(FindObject(0), nullptr);

    const auto self_finding = Orvin::Utility::MakeShared<C_SelfFindingObject>();
    EXPECT_EQ(self_finding->m_found_in_constructor, self_finding.Get());
}

TEST_F(ObjectTest, HandlesAboveTwoToTheThirtyFirstWorkAndZeroIsSkipped) {
    Game::Object::SetNextObjectHandleForTest(0xFFFFFFFEu);
    const TestObjectPtr a = MakeTestObject();
    const TestObjectPtr b = MakeTestObject();
    const TestObjectPtr c = MakeTestObject();
    EXPECT_EQ(a->GetHandle(), 0xFFFFFFFEu);
    EXPECT_EQ(b->GetHandle(), 0xFFFFFFFFu);
    EXPECT_NE(c->GetHandle(), 0u);
    EXPECT_EQ(FindObject(0xFFFFFFFFu), b.Get());
    // Handles still in use are not given again after the counter runs round.
    Game::Object::SetNextObjectHandleForTest(c->GetHandle());
    const TestObjectPtr d = MakeTestObject();
    EXPECT_NE(d->GetHandle(), c->GetHandle());
    EXPECT_EQ(FindObject(c->GetHandle()), c.Get());
}

// Handles need not be consecutive (the counter may be set, and runs round):
// handles strided so that many share a place in the table, dying in
// scattered order, still each name their own object or nothing.
TEST_F(ObjectTest, StridedHandlesThatCrowdTogetherStillResolve) {
    // The inverse of the golden-ratio multiplier modulo 2^32: handles this far
    // apart are neighbours in a multiplicatively hashed table.
    std::uint32_t crowding = 2654435769u;
    for (int i = 0; i < 5; ++i) crowding *= 2u - 2654435769u * crowding;
    for (const std::uint32_t stride : {crowding, 1024u, 65536u, 3u * crowding}) {
        SCOPED_TRACE(stride);
        std::vector<TestObjectPtr> objects;
        std::vector<ObjectHandle> dead;
        for (std::uint32_t k = 0; k < 600; ++k) {
            Game::Object::SetNextObjectHandleForTest(0x10000000u + k * stride);
            objects.push_back(MakeTestObject());
        }
        std::uint32_t step = stride;
        for (int round = 0; round < 4; ++round) {
            for (TestObjectPtr& object : objects) {
                step = step * 1664525u + 1013904223u;
                if (object && (step >> 16) % 3 == 0) {
                    dead.push_back(object->GetHandle());
                    object = TestObjectPtr();
                }
            }
            for (const TestObjectPtr& object : objects) {
                if (object) {
                    ASSERT_EQ(FindObject(object->GetHandle()), object.Get());
                }
            }
            for (const ObjectHandle handle : dead) ASSERT_EQ(FindObject(handle), nullptr);
        }
    }
}

TEST_F(ObjectTest, LinksToADestroyedObjectAreNoLinks) {
    const TestObjectPtr child = MakeTestObject();
    const TestObjectPtr survivor = MakeTestObject();
    child->m_local_position = Vector3(1, 2, 3);
    child->m_id = "child";
    {
        const TestObjectPtr parent = MakeTestObject();
        parent->m_local_position = Vector3(100, 0, 0);
        ASSERT_TRUE(parent->AddChild(child.Get()));
        ExpectVector(child->GetGlobalPosition(), 101, 2, 3);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    ExpectVector(child->GetGlobalPosition(), 1, 2, 3);

    {
        const TestObjectPtr doomed = MakeTestObject();
        doomed->m_id = "child";
        ASSERT_TRUE(survivor->AddChild(doomed.Get()));
        ASSERT_TRUE(survivor->AddChild(child.Get()));
        EXPECT_EQ(survivor->FindChild("child"), doomed.Get());
    }
    EXPECT_EQ(survivor->FindChild("child"), child.Get());
}

TEST_F(ObjectTest, ChildListsKeepTheirDeliberateLooseness) {
    const TestObjectPtr first_parent = MakeTestObject();
    const TestObjectPtr second_parent = MakeTestObject();
    const TestObjectPtr child = MakeTestObject();
    ASSERT_TRUE(first_parent->AddChild(child.Get()));
    ASSERT_TRUE(first_parent->AddChild(child.Get()));
    ASSERT_TRUE(second_parent->AddChild(child.Get()));
    EXPECT_EQ(first_parent->GetChildHandles().size(), 2u);
    EXPECT_EQ(child->GetParent(), second_parent.Get());

    EXPECT_TRUE(first_parent->RemoveChild(child.Get()));
    EXPECT_EQ(first_parent->GetChildHandles().size(), 1u);
    second_parent->RemoveAllChilds();
    EXPECT_TRUE(second_parent->GetChildHandles().empty());
    EXPECT_EQ(child->GetParent(), second_parent.Get());
    EXPECT_FALSE(second_parent->RemoveChild(child.Get()));

    // SetParent touches no list.
    ASSERT_TRUE(child->SetParent(first_parent.Get()));
    EXPECT_TRUE(second_parent->GetChildHandles().empty());
    ASSERT_TRUE(child->SetParent(nullptr));
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(ObjectTest, LinksThatWouldCloseACycleAreRefused) {
    const TestObjectPtr a = MakeTestObject();
    const TestObjectPtr b = MakeTestObject();
    const TestObjectPtr c = MakeTestObject();
    ASSERT_TRUE(a->AddChild(b.Get()));
    ASSERT_TRUE(b->AddChild(c.Get()));

    EXPECT_FALSE(a->AddChild(a.Get()));
    EXPECT_FALSE(c->AddChild(a.Get()));   // through the parents
    EXPECT_FALSE(a->SetParent(c.Get()));
    EXPECT_FALSE(a->SetParent(a.Get()));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(c->GetChildHandles().size(), 0u);

    // Parent links and child lists can disagree; a cycle through either is refused.
    const TestObjectPtr d = MakeTestObject();
    ASSERT_TRUE(c->SetParent(nullptr));  // c is still listed under b
    EXPECT_FALSE(c->AddChild(a.Get()));  // a -> b -> c -> a through the lists
    ASSERT_TRUE(a->RemoveChild(b.Get()));  // b still names a as its parent
    EXPECT_FALSE(b->AddChild(a.Get()));  // a's parent would become b: b -> a -> b
    EXPECT_TRUE(c->AddChild(d.Get()));
    EXPECT_EQ(b->GetParent(), a.Get());
    EXPECT_EQ(a->GetParent(), nullptr);
}

// Each level lists its child four times: a search that followed every entry
// would never end.
TEST_F(ObjectTest, TheCycleCheckSearchesAChildListedManyTimesOnce) {
    std::vector<TestObjectPtr> chain;
    chain.push_back(MakeTestObject());
    for (int level = 1; level < 24; ++level) {
        chain.push_back(MakeTestObject());
        for (int copy = 0; copy < 4; ++copy) ASSERT_TRUE(chain[level - 1]->AddChild(chain[level].Get()));
    }
    const TestObjectPtr outsider = MakeTestObject();
    EXPECT_TRUE(outsider->AddChild(chain.front().Get()));
    EXPECT_FALSE(chain.back()->AddChild(chain.front().Get()));
}

TEST_F(ObjectTest, GeneralVariablesOutsideTheSixteenAreNeitherWrittenNorRead) {
    const TestObjectPtr object = MakeTestObject();
    for (int i = 0; i < C_Object::kGeneralVariableCount; ++i) object->SetGeneralVariable(i, 100 + i);
    for (const int index : {-1, 16, 1000, -2147483647 - 1}) {
        object->SetGeneralVariable(index, 7);
        EXPECT_EQ(object->GetGeneralVariable(index), 0) << index;
    }
    for (int i = 0; i < C_Object::kGeneralVariableCount; ++i) EXPECT_EQ(object->GetGeneralVariable(i), 100 + i);
}

}  // namespace

// The collision pass keeps the objects whose collider lists have ever held an
// entry and trusts that record until some list is filled for the first time:
// every way of filling a list that never held one must be counted, and nothing
// else need be.
TEST_F(ObjectTest, AColliderListCountsOnlyItsFirstFilling) {
    using Game::Object::C_ColliderList;
    const auto collider = Game::Collision::MakeBox2DCollider(nullptr);
    const std::uint64_t before = C_ColliderList::GetFirstFillCount();
    C_ColliderList pushed;
    EXPECT_FALSE(pushed.HasEverHeld());
    pushed.push_back(collider);
    pushed.clear();
    pushed.push_back(collider);
    pushed.erase(pushed.begin());
    EXPECT_TRUE(pushed.HasEverHeld());
    EXPECT_EQ(C_ColliderList::GetFirstFillCount(), before + 1);

    C_ColliderList source;
    source.push_back(collider);
    C_ColliderList assigned;
    assigned = source;
    C_ColliderList moved;
    moved = std::move(source);
    C_ColliderList empty_copy;
    empty_copy = C_ColliderList();
    EXPECT_TRUE(assigned.HasEverHeld());
    EXPECT_TRUE(moved.HasEverHeld());
    EXPECT_FALSE(empty_copy.HasEverHeld());
    EXPECT_EQ(C_ColliderList::GetFirstFillCount(), before + 4);
}
