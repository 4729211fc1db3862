#include <gtest/gtest.h>

#include "engine/utility/Deleter.h"
#include "engine/utility/SharedPtr.h"
#include "engine/utility/UniquePtr.h"
#include "support/PoolFixture.h"

using namespace Orvin::Utility;

namespace {

struct S_Base {
    explicit S_Base(int* destroyed) : m_destroyed(destroyed) {}
    virtual ~S_Base() { ++*m_destroyed; }
    int* m_destroyed;
};

struct S_Derived : S_Base {
    S_Derived(int* destroyed, int* derived_destroyed) : S_Base(destroyed), m_derived_destroyed(derived_destroyed) {}
    ~S_Derived() override { ++*m_derived_destroyed; }
    int* m_derived_destroyed;
};

struct S_Node {
    S_Node(int value, int* destroyed) : m_value(value), m_destroyed(destroyed) {}
    ~S_Node() { ++*m_destroyed; }
    int m_value;
    int* m_destroyed;
    C_SharedPtr<S_Node> m_next;
};

struct S_CountingDeleter {
    static int s_calls;
    void operator()(S_Base* p) const {
        ++s_calls;
        S_DefaultDeleter<S_Base>()(p);
    }
};
int S_CountingDeleter::s_calls = 0;

}  // namespace

TEST_F(PoolFixture, SharedHandleSelfAssignmentAndSingleDestruction) {
    int destroyed = 0;
    C_SharedPtr<S_Base> a = MakeShared<S_Base>(&destroyed);
    C_SharedPtr<S_Base>& alias = a;
    a = alias;
    a = std::move(alias);
    EXPECT_EQ(destroyed, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.GetReferenceCount(), 1);

    C_SharedPtr<S_Base> b = a;
    C_SharedPtr<S_Base> c;
    c = b;
    b = std::move(c);  // both already hold the block: one reference goes
    EXPECT_EQ(a.GetReferenceCount(), 2);
    a.Reset();
    EXPECT_EQ(destroyed, 0);
    b.Reset();
    EXPECT_EQ(destroyed, 1);
    b.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PoolFixture, AssigningFromWhatTheOldObjectOwnsKeepsItAlive) {
    int destroyed = 0;
    C_SharedPtr<S_Node> head = MakeShared<S_Node>(1, &destroyed);
    head->m_next = MakeShared<S_Node>(2, &destroyed);
    head->m_next->m_next = MakeShared<S_Node>(3, &destroyed);
    head = head->m_next;  // the old head and its reference to node 2 go here
    EXPECT_EQ(destroyed, 1);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->m_value, 2);
    EXPECT_EQ(head.GetReferenceCount(), 1);
    head = C_SharedPtr<S_Node>(head->m_next);
    EXPECT_EQ(head->m_value, 3);
    EXPECT_EQ(destroyed, 2);
    head.Reset();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(PoolFixture, BaseHandlesShareTheBlockAndDestroyThroughTheVirtualDestructor) {
    int base = 0, derived = 0;
    C_SharedPtr<S_Derived> d = MakeShared<S_Derived>(&base, &derived);
    C_SharedPtr<S_Base> b = d;
    EXPECT_EQ(b, d);
    EXPECT_EQ(d.GetReferenceCount(), 2);
    d.Reset();
    b.Reset();
    EXPECT_EQ(base, 1);
    EXPECT_EQ(derived, 1);

    S_CountingDeleter::s_calls = 0;
    S_Base* raw = Orvin::Memory::NewInPool<S_Derived>(&base, &derived);
    C_SharedPtr<S_Base> wrapped = MakeSharedWithDeleter<S_Base, S_CountingDeleter>(raw);
    C_SharedPtr<S_Base> copy = wrapped;
    wrapped.Reset();
    EXPECT_EQ(S_CountingDeleter::s_calls, 0);
    copy.Reset();
    EXPECT_EQ(S_CountingDeleter::s_calls, 1);
    EXPECT_EQ(derived, 2);
}

TEST_F(PoolFixture, UniqueHandleAndDefaultDeleter) {
    { C_UniquePtr<S_Base> nothing; }  // destroys nothing, frees nothing
    S_DefaultDeleter<S_Base>()(nullptr);

    int destroyed = 0, derived = 0;
    {
        C_UniquePtr<S_Base> u(Orvin::Memory::NewInPool<S_Derived>(&destroyed, &derived));
        u.Reset(Orvin::Memory::NewInPool<S_Base>(&destroyed));
        EXPECT_EQ(derived, 1);
        EXPECT_EQ(destroyed, 1);
        C_UniquePtr<S_Base> moved = std::move(u);
        EXPECT_FALSE(u);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);

    // The deleter gives the block back: the next allocation of its class reuses it.
    S_Base* p = Orvin::Memory::NewInPool<S_Base>(&destroyed);
    S_DefaultDeleter<S_Base>()(p);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(m_pool->Allocate(sizeof(S_Base)), static_cast<void*>(p));
}
