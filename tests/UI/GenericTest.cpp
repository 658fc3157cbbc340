/*
 * Exercises Generic, a callable handle that wraps a constant, a pointer to a live variable, a free
 * function or a member function with its object, the last two optionally with a bound final
 * argument. Later tests use Counted, whose static count of live objects shows when a handle
 * clones, hands over or frees what it owns. That count and gCalls are shared between tests, so
 * each test that reads one resets it first. Calling an empty handle ends the program, so that case
 * runs in a child process.
 */
#include <Vex/UI/Generic.h>
#include <Vex/Vector.h>

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

struct Widget {
  std::string name;
};

class Handler : public Managed {
public:
  // Returns the running total, not the argument: 3 and then 4 give 3 and 7. A handle that worked
  // on a copy of the Handler would leave the original total at 0.
  int Add(int x) { return total += x; }
  int Get() const { return total; }
  float Ratio() { return 0.5f; }
  // std::to_string writes a float with six decimals, so 1.5f is recorded as 1.500000.
  void Clicked(Tuple2<Widget*, float> event) { clicks.push_back(event.a->name + "@" + std::to_string(event.b)); }
  std::string Tagged(Widget* widget, const std::string& tag) { return widget->name + ":" + tag; }
  // The factor arrives by reference, so a handle that binds a temporary such as 3 must store the
  // value itself until the call.
  int Scaled(const int& factor) { return total * factor; }

  int total = 0;
  std::vector<std::string> clicks;
};

class Derived : public Handler {};

int Twice(int x) { return 2 * x; }
bool Yes() { return true; }
// Adds up the lengths of the words, not their number: "one" and "three" give 3 + 5 = 8.
int Sum(const std::vector<std::string>& words) {
  int length = 0;
  for (const std::string& word : words) length += static_cast<int>(word.size());
  return length;
}
int Offset(int x, const int& by) { return x + by; }

std::vector<std::string> gCalls;
void Note(Widget* widget) { gCalls.push_back(widget->name); }

TEST(Generic, EveryKindYieldsWhatItWraps) {
  Handler handler;
  Widget widget{"ok"};

  EXPECT_EQ(Generic<float>(0.5f)(), 0.5f);
  EXPECT_EQ(Generic<std::string>("label")(), "label");
  EXPECT_EQ((Generic<int, int>(7)(3)), 7);  // a constant ignores the argument
  EXPECT_EQ((Generic<Widget*>(&widget)()), &widget);
  const Vex::V3 red = Generic<Vex::V3>(Vex::V3(1, 0, 0))();
  EXPECT_EQ(red.x, 1.0f);
  EXPECT_EQ(red.y, 0.0f);

  Generic<int, int> add(&handler, &Handler::Add);
  EXPECT_EQ(add(3), 3);
  EXPECT_EQ(add(4), 7);
  EXPECT_EQ(Generic<int>(static_cast<const Handler*>(&handler), &Handler::Get)(), 7);
  EXPECT_EQ(Generic<int>(&handler, &Handler::Get)(), 7);  // a const member through a plain pointer
  EXPECT_EQ(Generic<float>(&handler, &Handler::Ratio)(), 0.5f);
  // The total is 7 after the two Add calls above, so the bound factor 3 gives 21. Moving those
  // calls changes this result.
  EXPECT_EQ(Generic<int>(&handler, &Handler::Scaled, 3)(), 21);
  // The caller supplies the first parameter and the handle fills in the last one, the tag.
  EXPECT_EQ((Generic<std::string, Widget*>(&handler, &Handler::Tagged, std::string("t"))(&widget)), "ok:t");

  EXPECT_EQ((Generic<int, int>(&Twice)(21)), 42);
  EXPECT_TRUE(Generic<bool>(&Yes)());
  EXPECT_EQ((Generic<int, int>(&Offset, 10)(5)), 15);

  gCalls.clear();
  Generic<void, Widget*> note(&Note);
  note(&widget);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"ok"}));

  Generic<void, Tuple2<Widget*, float>> clicked(&handler, &Handler::Clicked);
  clicked(Tuple2<Widget*, float>{&widget, 1.5f});
  EXPECT_EQ(handler.clicks, (std::vector<std::string>{"ok@1.500000"}));
}

TEST(Generic, MemberFunctionsOfABaseWorkOnADerivedObject) {
  Derived derived;
  // &Handler::Add is a member of the base while the object pointer is a Derived*, so the handle
  // has to accept two different classes.
  Generic<int, int> add(&derived, &Handler::Add);
  add(5);
  EXPECT_EQ(derived.total, 5);
}

TEST(Generic, APointerGenericFollowsItsVariable) {
  float volume = 0.25f;
  Generic<float> live(&volume);
  EXPECT_EQ(live(), 0.25f);
  volume = 0.75f;
  EXPECT_EQ(live(), 0.75f);
  // Copying duplicates the pointer, not the value seen at that moment: the copy is made at 0.75
  // and still reads the later 1. The variable must therefore outlive every such handle.
  const Generic<float> copy(live);
  volume = 1;
  EXPECT_EQ(copy(), 1.0f);

  std::string text = "before";
  Generic<std::string> label(&text);
  text = "after";
  EXPECT_EQ(label(), "after");
}

// A kind that counts its live objects, to see what the handle frees.
struct Counted : GenericType<int> {
  explicit Counted(int value_) : value(value_) { ++alive; }
  // Counts copies too. The implicit copy constructor would skip the increment while the destructor
  // still decrements, and the count would end below zero.
  Counted(const Counted& other) : GenericType<int>(), value(other.value) { ++alive; }
  ~Counted() override { --alive; }
  // Lets a handle that only knows GenericType<int> copy the full Counted object.
  GenericType<int>* Clone() const override { return new Counted(*this); }
  int Call() const override { return value; }
  int value;
  static int alive;
};
int Counted::alive = 0;

TEST(Generic, CopiesCloneAndNeverShareAnObject) {
  Counted::alive = 0;
  {
    // The handle takes ownership of the raw pointer: nothing here deletes it, yet the count is
    // back at 0 after the block.
    Generic<int> first(new Counted(1));
    Generic<int> second(first);
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_NE(first.GetObject(), second.GetObject());
    Generic<int> third(new Counted(3));
    // Three objects exist before this line; the assignment adds a clone of the first and frees the
    // old one, so 3 + 1 - 1 leaves 3.
    third = first;
    EXPECT_EQ(Counted::alive, 3);  // the old object of `third` is gone
    EXPECT_EQ(third(), 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(Generic, AssigningAHandleToItselfKeepsItsObject) {
  Counted::alive = 0;
  Generic<int> handle(new Counted(5));
  const GenericType<int>* object = handle.GetObject();
  Generic<int>& same = handle;
  // Freeing the old object before cloning the source would read freed memory here, because both
  // are the same object.
  handle = same;
  EXPECT_EQ(handle.GetObject(), object);
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(handle(), 5);
}

TEST(Generic, AssigningAnEmptyHandleFreesTheOldObject) {
  Counted::alive = 0;
  Generic<int> handle(new Counted(5));
  handle = Generic<int>();
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_FALSE(handle);
  const Generic<int> empty;
  // There is no object to clone, so copying has to cope with null and give another empty handle.
  const Generic<int> copy(empty);
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(Generic, MovingHandsTheObjectOverWithoutCloning) {
  Counted::alive = 0;
  Generic<int> source(new Counted(8));
  Generic<int> target(std::move(source));
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(target(), 8);
  EXPECT_TRUE(source.IsEmpty());  // a moved-from handle is empty
}

TEST(Generic, ACopyOwnsItsOwnBoundContainer) {
  // Allocated on the heap so that it can be destroyed before its copy is called.
  Generic<int>* first = new Generic<int>(&Sum, std::vector<std::string>{"one", "three"});
  const Generic<int> second(*first);
  EXPECT_EQ((*first)(), 8);
  delete first;
  // Freed with the first copy, the first container is gone; the second lives on.
  EXPECT_EQ(second(), 8);
  Generic<int> third = second;
  EXPECT_EQ(third(), 8);

  Handler handler;
  handler.total = 2;
  // The handle owns the bound 4 but only points to the handler, which must outlive the copy. The
  // result is 2 * 4 = 8.
  Generic<int>* bound = new Generic<int>(&handler, &Handler::Scaled, 4);
  const Generic<int> boundCopy(*bound);
  delete bound;
  EXPECT_EQ(boundCopy(), 8);
}

TEST(Generic, CallingAnEmptyHandleStopsTheProgram) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("runtime_probe"), "generic-empty"}, home.Options());
  EXPECT_EQ(run.status, 3);
  // The assert report is written under the sandbox home, so it can be read after the child has
  // ended.
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find(" File : src/engine/Vex/AutoPtr\n Statement : !\"Attempt to access null autopointer\"\n"),
            std::string::npos)
      << report;
}

TEST(Managed, HandlersChainThroughNext) {
  Handler first;
  Handler second;
  EXPECT_EQ(first.next, nullptr);
  second.next = &first;
  EXPECT_EQ(second.next, &first);
}

} // namespace
