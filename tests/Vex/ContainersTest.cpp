/*
 * Checks who owns what in the Vex containers and smart pointers. Arrays and vectors copy deeply,
 * an AutoPtr hands its object over when copied or assigned, a Reference shares it through a count
 * inside the object, and a Pointer leaves it alone. The ownership tests pass a local counter to
 * Tracked, which raises it on construction and lowers it on destruction, so the counter has to be
 * declared before the owners that may outlive a statement. The last test fixes when changes to a
 * locked list take effect.
 */
#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/BaseVector.h>
#include <Vex/LockableVector.h>
#include <Vex/Pointer.h>
#include <Vex/Reference.h>
#include <Vex/Stack.h>

#include <gtest/gtest.h>

#include <utility>

using namespace Vex;

namespace {

TEST(Array, DefaultIsEmpty) {
  Array<uchar> bytes;
  EXPECT_EQ(bytes.data, nullptr);
  EXPECT_EQ(bytes.size, 0u);
}

TEST(Array, CopyIsIndependent) {
  Array<uchar> original(4);
  for (uint i = 0; i < 4; ++i) original[i] = static_cast<uchar>(i + 1);
  Array<uchar> copy(original);
  Array<uchar> assigned;
  assigned = original;
  copy[0] = 99;
  assigned[1] = 98;
  EXPECT_EQ(original[0], 1);
  EXPECT_EQ(original[1], 2);
  EXPECT_NE(copy.data, original.data);
  EXPECT_EQ(copy.size, 4u);
  EXPECT_EQ(assigned[0], 1);
}

TEST(Array, SelfAssignmentKeepsTheContents) {
  Array<int> values(3);
  values[2] = 7;
  int* before = values.data;
  Array<int>& alias = values;
  values = alias;
  EXPECT_EQ(values.data, before);
  EXPECT_EQ(values[2], 7);
}

// A changed count gives fresh zeroed elements, so the 5 is gone even though the array grew. The
// same count keeps both buffer and contents, and 0 gives the null pointer of an empty array.
TEST(Array, ResizingDiscardsTheContents) {
  Array<int> values(2);
  values[0] = 5;
  values.Resize(3);
  EXPECT_EQ(values.size, 3u);
  EXPECT_EQ(values[0], 0);
  int* kept = values.data;
  values.Resize(3);  // same count: nothing happens
  EXPECT_EQ(values.data, kept);
  values.Resize(0);
  EXPECT_EQ(values.data, nullptr);
}

// Counts its living instances, so tests see deletions.
struct Tracked : RefCounted {
  // Keeps the pointer, so the counter must outlive the object: the destructor writes through it.
  explicit Tracked(int* living) : living(living) { ++*living; }
  ~Tracked() override { --*living; }
  int* living;
};

TEST(AutoPtr, AssigningMovesAndDeletesWhatTheTargetHeld) {
  int living = 0;
  AutoPtr<Tracked> first(new Tracked(&living));
  AutoPtr<Tracked> second(new Tracked(&living));
  Tracked* moved = first.Get();
  second = first;
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), moved);
  EXPECT_EQ(living, 1);
  AutoPtr<Tracked> copied(second);
  EXPECT_EQ(second.Get(), nullptr);
  EXPECT_EQ(copied.Get(), moved);
  // Assigning a raw pointer deletes the object held so far: the count goes from 1 to 2 with the
  // new object and back to 1.
  copied = new Tracked(&living);
  EXPECT_EQ(living, 1);
}

TEST(AutoPtr, DestructionDeletes) {
  int living = 0;
  { AutoPtr<Tracked> owner(new Tracked(&living)); }
  EXPECT_EQ(living, 0);
}

TEST(Reference, CopiedTwiceReleasedThreeTimesDeletesOnceAtTheLast) {
  int living = 0;
  Tracked* object = new Tracked(&living);
  // The handles live on the heap so that the test can end each one at a chosen moment.
  auto* first = new Reference<Tracked>(object);
  auto* second = new Reference<Tracked>(*first);
  auto* third = new Reference<Tracked>(*second);
  EXPECT_EQ(object->GetReferenceCount(), 3);
  delete first;
  delete second;
  EXPECT_EQ(living, 1);
  EXPECT_EQ(object->GetReferenceCount(), 1);
  delete third;
  EXPECT_EQ(living, 0);
}

TEST(Reference, AssignmentReleasesTheOldObject) {
  int living = 0;
  Reference<Tracked> reference(new Tracked(&living));
  reference = new Tracked(&living);
  EXPECT_EQ(living, 1);
  Reference<Tracked> same(reference);
  same = reference;  // the same object: the count stays
  EXPECT_EQ(reference->GetReferenceCount(), 2);
  reference = nullptr;
  same = nullptr;
  EXPECT_EQ(living, 0);
}

TEST(Pointer, OwnsNothing) {
  int living = 0;
  {
    // This object is on the stack, so a Pointer that deleted it would both drop the count early
    // and free memory that did not come from new.
    Tracked object(&living);
    { Pointer<Tracked> pointer(&object); }
    EXPECT_EQ(living, 1);
  }
  EXPECT_EQ(living, 0);
}

TEST(Stack, HoldsOneHundredElementsLastOnTop) {
  Stack<int> stack;
  for (int i = 0; i < 100; ++i) stack.Push(i);
  EXPECT_EQ(stack.Size(), 100u);
  EXPECT_EQ(stack.Top(), 99);
  stack.Pop();
  EXPECT_EQ(stack.Top(), 98);
}

TEST(BaseVector, GrowsAndKeepsItems) {
  BaseVector<int> vector;
  for (int i = 0; i < 50; ++i) vector.Append(i * 2);
  BaseVector<int> copy(vector);
  copy[0] = -1;
  EXPECT_EQ(vector.Size(), 50u);
  EXPECT_EQ(vector[0], 0);
  EXPECT_EQ(vector[49], 98);
  EXPECT_EQ(copy[0], -1);
}

TEST(LockableVector, ChangesWhileLockedWaitForUnlock) {
  LockableVector<int> list;
  list.Add(1);
  list.Add(2);
  list.Lock();
  int visited = 0;
  // While locked, Remove and Add are only noted: the loop sees 1 and 2, and the list still starts
  // with 1. Unlock applies them, leaving 11 and 12.
  for (int value : list) {
    ++visited;
    list.Remove(value);
    list.Add(value + 10);
  }
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 1);
  list.Unlock();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 11);
  EXPECT_EQ(list[1], 12);
  EXPECT_FALSE(list.IsLocked());
}

} // namespace
