/*
 * Exercises the shared and unique handles and their deleters on pool memory. The helper types
 * report each destruction through a counter owned by the test, so a lost, early or double
 * destruction shows as a wrong number. The tests move from one handle type to conversions between
 * derived and base handles, and then to a base that does not lie at the start of its object. Where
 * returning memory matters, a test allocates the same size again and expects the same address.
 */
#include <gtest/gtest.h>

#include "engine/utility/Deleter.h"
#include "engine/utility/SharedPtr.h"
#include "engine/utility/UniquePtr.h"
#include "support/PoolFixture.h"

using namespace Orvin::Utility;

namespace {

// The count lives outside the object because it is read after the object is gone, so the integer
// must outlive every handle to it.
struct S_Base {
    explicit S_Base(int* destroyed) : m_destroyed(destroyed) {}
    virtual ~S_Base() { ++*m_destroyed; }
    int* m_destroyed;
};

// Destroying one raises both counters. If only the base counter rose, the deletion would have
// bypassed the virtual destructor.
struct S_Derived : S_Base {
    S_Derived(int* destroyed, int* derived_destroyed) : S_Base(destroyed), m_derived_destroyed(derived_destroyed) {}
    ~S_Derived() override { ++*m_derived_destroyed; }
    int* m_derived_destroyed;
};

// The destructor body counts the node before m_next is released, so dropping the last handle to a
// chain counts its nodes from the front.
struct S_Node {
    S_Node(int value, int* destroyed) : m_value(value), m_destroyed(destroyed) {}
    ~S_Node() { ++*m_destroyed; }
    int m_value;
    int* m_destroyed;
    C_SharedPtr<S_Node> m_next;
};

// The deleter is chosen by type, so its call count is static and has to be set to zero before a
// test uses it. It passes the pointer on to the default deleter, which still destroys the object.
struct S_CountingDeleter {
    static int s_calls;
    void operator()(S_Base* p) const {
        ++s_calls;
        S_DefaultDeleter<S_Base>()(p);
    }
};
int S_CountingDeleter::s_calls = 0;

// Two polymorphic bases: the second lies at a non-zero offset in the whole object.
struct S_First {
    virtual ~S_First() = default;
    int m_first = 1;
};
struct S_Second {
    virtual ~S_Second() = default;
    int m_second = 2;
};
struct S_Both : S_First, S_Second {
    explicit S_Both(int* destroyed) : m_destroyed(destroyed) {}
    ~S_Both() override { ++*m_destroyed; }
    int* m_destroyed;
};

}  // namespace

TEST_F(PoolFixture, SharedHandleSelfAssignmentAndSingleDestruction) {
    int destroyed = 0;
    C_SharedPtr<S_Base> a = MakeShared<S_Base>(&destroyed);
    C_SharedPtr<S_Base>& alias = a;
    // The sole reference is on both sides here. Releasing it before taking the new one would
    // destroy the object.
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
    // The right-hand handle is a member of the node being given up, so the reference to node 2
    // must be secured before node 1 is destroyed. Afterwards head alone holds node 2, hence the
    // count of 1.
    head = head->m_next;  // the old head and its reference to node 2 go here
    EXPECT_EQ(destroyed, 1);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->m_value, 2);
    EXPECT_EQ(head.GetReferenceCount(), 1);
    // The temporary holds node 3 while node 2 goes, which brings the destroyed count to 2.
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
    // The pointer is already an S_Base* when it is wrapped, so only the virtual destructor can
    // reach the derived part. The derived count ends at 2, one from the handles above and one from
    // here.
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
        // Replacing the object destroys the old S_Derived, which raises both counters to 1. The
        // new S_Base shares the first counter and brings it to 2 when the scope ends.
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

TEST_F(PoolFixture, BaseHandlesPointAtTheirBaseAndShareOneCount) {
    int destroyed = 0;
    struct Case {
        const char* what;
        C_SharedPtr<S_Both> whole;
    } cases[] = {
        {"made in one block", MakeShared<S_Both>(&destroyed)},
        {"wrapped with a deleter",
         MakeSharedWithDeleter<S_Both, S_DefaultDeleter<S_Both>>(Orvin::Memory::NewInPool<S_Both>(&destroyed))},
    };
    // Both cases add to the same counter, so the expected total carries over from one to the next.
    int expected_destroyed = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_Both* object = c.whole.Get();
        // The address checks below would prove nothing if the second base lay at offset zero.
        ASSERT_NE(static_cast<void*>(static_cast<S_Second*>(object)), static_cast<void*>(object));

        C_SharedPtr<S_First> first = c.whole;
        C_SharedPtr<S_Second> second;
        second = c.whole;
        EXPECT_EQ(first.Get(), static_cast<S_First*>(object));
        EXPECT_EQ(second.Get(), static_cast<S_Second*>(object));
        EXPECT_EQ(second->m_second, 2);
        EXPECT_EQ(first->m_first, 1);
        EXPECT_EQ(c.whole.GetReferenceCount(), 3);
        EXPECT_EQ(second, c.whole);

        // Copies and moves of a base handle keep the base's address.
        C_SharedPtr<S_Second> copy = second;
        C_SharedPtr<S_Second> moved = std::move(copy);
        EXPECT_EQ(moved.Get(), static_cast<S_Second*>(object));
        // The four are whole, first, second and moved, as copy gave its reference away.
        EXPECT_EQ(second.GetReferenceCount(), 4);

        c.whole.Reset();
        first.Reset();
        second.Reset();
        EXPECT_EQ(destroyed, expected_destroyed);
        moved.Reset();  // the last handle is one of the second base
        EXPECT_EQ(destroyed, ++expected_destroyed);
    }
}

TEST_F(PoolFixture, DeletingThroughASecondBaseGivesBackTheWholeBlock) {
    int destroyed = 0;
    S_Both* object = Orvin::Memory::NewInPool<S_Both>(&destroyed);
    {
        // The handle holds an address inside the block, not its start. Giving back that address
        // unadjusted would not return the block that the allocation below expects.
        C_UniquePtr<S_Second> unique(object);
        EXPECT_EQ(unique.Get(), static_cast<S_Second*>(object));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m_pool->Allocate(sizeof(S_Both)), static_cast<void*>(object));

    // The check above keeps the earlier block allocated, so this object lives in another one.
    object = Orvin::Memory::NewInPool<S_Both>(&destroyed);
    C_SharedPtr<S_Second> wrapped = MakeSharedWithDeleter<S_Second, S_DefaultDeleter<S_Second>>(object);
    EXPECT_EQ(wrapped.Get(), static_cast<S_Second*>(object));
    wrapped.Reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(m_pool->Allocate(sizeof(S_Both)), static_cast<void*>(object));
}
