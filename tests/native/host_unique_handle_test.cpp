/*
 * Checks the owner template through fake close functions that append each handle they get to one
 * shared list. Most tests build their owners in an inner scope, look at the list while the owners
 * live, and look again once the destructors have run, so its content and order show which closes
 * happened and when. The fixture empties the list before a test, because it outlives them. The
 * static_asserts settle the copy, move and conversion rules at compile time.
 */
#include "host/unique_handle.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// Records every close so a test can see each handle closed exactly once.
std::vector<int> gClosed;

// The function is a template argument of the owner and so cannot carry state of its own; that is
// why the record is a variable at namespace level.
void CloseFake(int h) noexcept { gClosed.push_back(h); }
// A close call with a result, as most C ones have; the owner drops it.
int CloseFakeWithResult(int h) noexcept {
    gClosed.push_back(h);
    return 0;
}

// Every owner is a CloseTraits alias, so the fakes are too.
using UniqueFake = UniqueHandle<CloseTraits<int, CloseFake, -1>>;
using UniqueZeroInvalid = UniqueHandle<CloseTraits<int, CloseFakeWithResult>>;

struct Resource {
    int id;
};
// Reads through the pointer, so the Resource must outlive its owner, and a close of null would be
// undefined behaviour instead of a recorded entry.
void CloseResource(Resource* r) noexcept { gClosed.push_back(r->id); }
using UniqueResource = UniqueHandle<CloseTraits<Resource*, CloseResource>>;

class UniqueHandleTest : public testing::Test {
  protected:
    void SetUp() override { gClosed.clear(); }
};

static_assert(!std::is_copy_constructible_v<UniqueFake>);
static_assert(!std::is_copy_assignable_v<UniqueFake>);
static_assert(std::is_nothrow_move_constructible_v<UniqueFake>);
static_assert(std::is_nothrow_move_assignable_v<UniqueFake>);
// is_convertible covers implicit conversions only. EXPECT_TRUE(h) still compiles, as it
// initialises a bool directly, which an explicit conversion allows.
static_assert(!std::is_convertible_v<UniqueFake, bool>, "no implicit conversion");
static_assert(!std::is_convertible_v<UniqueFake, int>);
static_assert(CloseTraits<int, CloseFake, -1>::Invalid() == -1);
static_assert(CloseTraits<int, CloseFake>::Invalid() == 0, "the invalid value defaults to the type's zero");
static_assert(CloseTraits<Resource*, CloseResource>::Invalid() == nullptr);
static_assert(std::is_same_v<UniqueResource::Handle, Resource*>);

TEST_F(UniqueHandleTest, ClosesItsHandleOnceWhenItGoesOutOfScope) {
    {
        UniqueFake h(7);
        EXPECT_TRUE(h);
        EXPECT_EQ(h.get(), 7);
        EXPECT_TRUE(gClosed.empty());
    }
    EXPECT_EQ(gClosed, std::vector<int>{7});
}

TEST_F(UniqueHandleTest, EmptyOwnerClosesNothing) {
    {
        UniqueFake h;
        EXPECT_FALSE(h);
        EXPECT_EQ(h.get(), -1);
        UniqueFake invalid(-1);
        EXPECT_FALSE(invalid);
    }
    EXPECT_TRUE(gClosed.empty());
}

TEST_F(UniqueHandleTest, MoveConstructionTransfersOwnership) {
    {
        UniqueFake a(3);
        UniqueFake b(std::move(a));
        EXPECT_FALSE(a); // NOLINT(bugprone-use-after-move): the moved-from state is the point
        EXPECT_EQ(b.get(), 3);
        EXPECT_TRUE(gClosed.empty());
    }
    EXPECT_EQ(gClosed, std::vector<int>{3});
}

TEST_F(UniqueHandleTest, MoveAssignmentClosesTheOldHandleAndTakesTheNewOne) {
    {
        UniqueFake a(1);
        UniqueFake b(2);
        b = std::move(a);
        EXPECT_EQ(gClosed, std::vector<int>{2});
        EXPECT_FALSE(a); // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(b.get(), 1);
    }
    // The 2 comes from the assignment and the 1 from the end of the scope, where a, emptied by the
    // move, adds nothing.
    EXPECT_EQ(gClosed, (std::vector<int>{2, 1}));
}

TEST_F(UniqueHandleTest, SelfMoveAssignmentKeepsTheHandle) {
    {
        UniqueFake a(5);
        UniqueFake& alias = a;
        // Source and target are one object here. An assignment that closed its old handle before
        // looking at the source would record 5 too early.
        a = std::move(alias);
        EXPECT_EQ(a.get(), 5);
        EXPECT_TRUE(gClosed.empty());
    }
    EXPECT_EQ(gClosed, std::vector<int>{5});
}

TEST_F(UniqueHandleTest, ResetClosesTheOldHandleAndHoldsTheNewOne) {
    UniqueFake h(10);
    h.reset(11);
    EXPECT_EQ(gClosed, std::vector<int>{10});
    EXPECT_EQ(h.get(), 11);
    h.reset();
    EXPECT_EQ(gClosed, (std::vector<int>{10, 11}));
    EXPECT_FALSE(h);
    h.reset();
    EXPECT_EQ(gClosed.size(), 2u);
}

TEST_F(UniqueHandleTest, ReleaseHandsTheHandleOverWithoutClosingIt) {
    {
        UniqueFake h(20);
        EXPECT_EQ(h.release(), 20);
        EXPECT_FALSE(h);
        // A second release yields the invalid value instead of 20 again, so ownership leaves only
        // once.
        EXPECT_EQ(h.release(), -1);
    }
    EXPECT_TRUE(gClosed.empty());
}

TEST_F(UniqueHandleTest, PutClosesWhatIsHeldAndReceivesTheNewHandle) {
    {
        UniqueFake h(30);
        int* slot = h.put();
        EXPECT_EQ(gClosed, std::vector<int>{30});
        // The slot is already invalid when the caller gets it, so a call that fails without
        // writing leaves an empty owner, not the closed 30.
        EXPECT_EQ(*slot, -1);
        *slot = 31; // as a C call fills its out-parameter
        EXPECT_EQ(h.get(), 31);
    }
    EXPECT_EQ(gClosed, (std::vector<int>{30, 31}));
}

TEST_F(UniqueHandleTest, TheDefaultInvalidValueIsZeroAndOnlyItIsNeverClosed) {
    {
        UniqueZeroInvalid zero;
        EXPECT_FALSE(zero);
        EXPECT_EQ(zero.get(), 0);
        // This owner's invalid value is 0, which makes -1 an ordinary handle that must be closed.
        UniqueZeroInvalid minusOne(-1);
        EXPECT_TRUE(minusOne) << "only the traits' invalid value is empty";
        UniqueZeroInvalid explicitZero(0);
        EXPECT_FALSE(explicitZero);
    }
    EXPECT_EQ(gClosed, std::vector<int>{-1});
}

TEST_F(UniqueHandleTest, APointerOwnerClosesThroughItsFunctionOnceAndNullNever) {
    // Declared outside the inner scope because the close at its end still reads id.
    Resource first{41};
    {
        UniqueResource none;
        EXPECT_FALSE(none);
        EXPECT_EQ(none.get(), nullptr);
        UniqueResource held(&first);
        UniqueResource moved(std::move(held));
        EXPECT_FALSE(held); // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(moved.get(), &first);
        EXPECT_TRUE(gClosed.empty());
    }
    EXPECT_EQ(gClosed, std::vector<int>{41});
}

} // namespace
