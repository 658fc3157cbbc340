#include "support/UIScenario.h"

#include <Vex/UI/UIMultiLayout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::V2;

namespace {

// A child that asks for `size` and is shown at once.
UIWidget* Child(const V2& size, const V2& greed = V2(0, 0)) {
  return CreateUIWidget()->Resize(size, true)->SetGreed(greed)->SetVisible(true, true);
}

// A group of the layout holding the children, shown at once and allotted
// `size` (it does not expand to its content).
UIWidget* Group(UILayout layout, const V2& size, const std::vector<UIWidget*>& children) {
  UIWidget* group = CreateUIWidget()->SetLayout(layout)->SetClips(false)->SetVisible(true, true)->Resize(size, true);
  group->SetMinSize(Vex::V2(0, 0))->SetExpandable(false, false);
  for (UIWidget* child : children) group->Add(child);
  return group;
}

// A child that takes no space still adds no spacing, whether it is hidden or
// of zero height.
TEST(UILayoutScenario, AVerticalListRequestsTheHeightsAndSpacingOfTheChildrenThatTakeSpace) {
  struct Case {
    const char* what;
    std::vector<float> heights;
    int hidden; // index of a child of height 10 hidden, or -1
    float spacing;
    V2 padding;
    float height;
  };
  const Case cases[] = {
      {"20, 0 and 30", {20, 0, 30}, -1, 5, V2(0, 0), 55},
      {"20, hidden and 30", {20, 10, 30}, 1, 5, V2(0, 0), 55},
      {"20 and 30", {20, 30}, -1, 5, V2(0, 0), 55},
      {"hidden first", {10, 20, 30}, 0, 5, V2(0, 0), 55},
      {"three with spacing 2 and padding 3", {20, 10, 30}, -1, 2, V2(3, 3), 70},
      {"nothing that takes space, padding 4", {0}, -1, 5, V2(4, 4), 8},
  };
  for (const Case& c : cases) {
    UIScenario s;
    std::vector<UIWidget*> children;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
      children.push_back(Child(V2(40, c.heights[i])));
      if (static_cast<int>(i) == c.hidden) children.back()->SetVisible(false, true);
    }
    UIWidget* list = s.Add(Group(UILayoutVertical, V2(100, 100), children));
    list->SetSpacing(c.spacing)->SetPadding(c.padding)->SetExpandable(true, true);
    s.Frame();
    EXPECT_EQ(list->base->minSize.y, c.height) << c.what;
    // Across the list the widest child counts, also one that takes no space.
    EXPECT_EQ(list->base->minSize.x, 40 + 2 * c.padding.x) << c.what;
  }
}

// The measuring pass reads the target opacity, the placing pass the current
// one: a child fading in counts in the request at once but moves the cursor
// only once its opacity is above 0.01.
TEST(UILayoutScenario, AFadingInChildIsMeasuredAtOnceAndPlacedOnceItShows) {
  UIScenario s;
  UIWidget* fading = CreateUIWidget()->Resize(V2(40, 10), true)->SetGreed(V2(0, 0));
  UIWidget* last = Child(V2(40, 30));
  UIWidget* list = s.Add(Group(UILayoutVertical, V2(100, 100), {Child(V2(40, 20)), fading, last}));
  list->SetExpandable(true, true);
  s.Frame();
  EXPECT_EQ(list->base->minSize.y, 20 + 5 + 10 + 5 + 30);
  EXPECT_EQ(list->parent->GetOffset(last).y, 25);
  s.Frame(); // opacity 1 - e^(-0.1), about 0.095
  EXPECT_EQ(list->parent->GetOffset(last).y, 40);
}

TEST(UILayoutScenario, ContentMinimumAndNotExpandingAxesKeepTheRequestedSize) {
  UIScenario s;
  UIWidget* list = s.Add(Group(UILayoutVertical, V2(100, 100), {Child(V2(40, 20))}));
  list->SetMinSize(V2(60, 10))->SetExpandable(true, true);
  s.Frame();
  EXPECT_EQ(list->base->minSize, V2(60, 20));
  list->SetExpandable(false, true)->Resize(V2(7, 7), false)->SetMinSize(V2(0, 0));
  s.Frame();
  EXPECT_EQ(list->base->minSize, V2(7, 20));
}

// The second pass gives a hidden child its greed share but the cursor does
// not move by it: the child after it sits where it would without it.
TEST(UILayoutScenario, AHiddenChildStillGetsItsGreedShareWithoutMovingTheCursor) {
  UIScenario s;
  UIWidget* a = Child(V2(20, 10), V2(1, 0));
  UIWidget* hidden = Child(V2(20, 10), V2(1, 0))->SetVisible(false, true);
  UIWidget* b = Child(V2(20, 10), V2(1, 0));
  UIWidget* row = s.Add(Group(UILayoutHorizontal, V2(105, 10), {a, hidden, b}));
  row->SetSpaceFilling(true);
  s.Frame();
  // Inner 105, content 20 + 5 + 20 = 45, share 60 / 2 = 30 per unit of greed.
  EXPECT_EQ(a->base->maxSize, V2(50, 10));
  EXPECT_EQ(hidden->base->maxSize, V2(30, 10));
  EXPECT_EQ(b->base->maxSize, V2(50, 10));
  EXPECT_EQ(row->parent->GetOffset(a), V2(0, 0));
  EXPECT_EQ(row->parent->GetOffset(hidden), V2(50, 0));
  EXPECT_EQ(row->parent->GetOffset(b), V2(55, 0));
}

TEST(UILayoutScenario, LeftOverSpaceIsSharedByGreed) {
  struct Case {
    UILayout layout;
    float greedA, greedB;
    float lengthA, lengthB;
  };
  // Requests 30 and 45 along the layout, spacing 5: 100 pixels left over in 180.
  const Case cases[] = {{UILayoutHorizontal, 1, 3, 55, 120}, {UILayoutHorizontal, 1, 1, 80, 95},
                        {UILayoutHorizontal, 0, 2, 30, 145}, {UILayoutHorizontal, 0, 0, 30, 45},
                        {UILayoutVertical, 1, 3, 55, 120},   {UILayoutVertical, 0, 2, 30, 145}};
  for (const Case& c : cases) {
    UIScenario s;
    const unsigned axis = c.layout == UILayoutHorizontal ? 0 : 1;
    const auto along = [axis](float length, float across) { return axis == 0 ? V2(length, across) : V2(across, length); };
    UIWidget* a = Child(along(30, 10), along(c.greedA, 0));
    UIWidget* b = Child(along(45, 10), along(c.greedB, 0));
    UIWidget* group = s.Add(Group(c.layout, along(180, 10), {a, b}));
    group->SetSpaceFilling(true);
    s.Frames(2);
    EXPECT_EQ(a->base->maxSize[axis], c.lengthA) << c.layout << ": " << c.greedA << " " << c.greedB;
    EXPECT_EQ(b->base->maxSize[axis], c.lengthB) << c.layout << ": " << c.greedA << " " << c.greedB;
    EXPECT_EQ(group->parent->GetOffset(b)[axis], c.lengthA + 5) << c.layout << ": " << c.greedA << " " << c.greedB;
    if (c.greedA > 0) {
      EXPECT_EQ(a->GetSize()[axis], c.lengthA);
    }
  }
  // Without space filling nothing is shared.
  UIScenario s;
  UIWidget* a = Child(V2(30, 10), V2(1, 0));
  s.Add(Group(UILayoutHorizontal, V2(180, 10), {a}));
  s.Frame();
  EXPECT_EQ(a->base->maxSize.x, 30);
}

// A child with greed 0 on the cross axis is allotted the whole inner cross
// size, keeps its requested size and sits where its justification says.
TEST(UILayoutScenario, CrossAxisJustificationPlacesTheRequestedSizeInsideTheAllotment) {
  struct Case {
    int justify;
    float y;
  };
  const Case cases[] = {{0, 2}, {1, 32}, {2, 62}, {9, 62}};
  for (const Case& c : cases) {
    UIScenario s;
    UIWidget* child = Child(V2(20, 10))->Justify(0, c.justify)->SetMargin(V2(1, 2));
    UIWidget* row = s.Add(Group(UILayoutHorizontal, V2(100, 74), {child}));
    s.Frames(2);
    EXPECT_EQ(child->base->maxSize, V2(20, 70)) << c.justify;
    EXPECT_EQ(child->GetSize(), V2(20, 10)) << c.justify;
    EXPECT_EQ(row->parent->GetOffset(child), V2(1, c.y)) << c.justify;
  }
}

TEST(UILayoutScenario, AStackPlacesEveryChildOverTheSameAreaAndAFreeLayoutKeepsOffsets) {
  UIScenario s;
  UIWidget* a = Child(V2(20, 10))->Center();
  UIWidget* b = Child(V2(30, 30), V2(1, 1));
  UIWidget* stack = s.Add(Group(UILayoutStack, V2(100, 50), {a, b}));
  stack->SetPadding(V2(5, 5));
  s.Frames(2);
  EXPECT_EQ(stack->parent->GetOffset(a), V2(5 + 35, 5 + 15));
  EXPECT_EQ(stack->parent->GetOffset(b), V2(5, 5));
  EXPECT_EQ(b->GetSize(), V2(90, 40));
  UIWidget* c = Child(V2(10, 10));
  UIWidget* free = s.Add(Group(UILayoutFree, V2(100, 100), {}));
  free->Add(c, V2(33, 44));
  s.Frame();
  EXPECT_EQ(free->parent->GetOffset(c), V2(33, 44));
  free->SetChildOffset(c, V2(1, 2));
  free->SetChildOffset(a, V2(9, 9)); // not a child: ignored
  EXPECT_EQ(free->parent->GetOffset(c), V2(1, 2));
  EXPECT_EQ(free->parent->GetOffset(a), V2(0, 0));
}

TEST(UILayoutScenario, ChildrenAreUpdatedLastToFirstAfterAStableSortByZ) {
  UIScenario s;
  Calls calls;
  UIWidget* group = s.Add(Group(UILayoutVertical, V2(100, 100), {}));
  const char* names[] = {"a", "b", "c", "d"};
  const int zs[] = {2, 0, 2, 1};
  for (int i = 0; i < 4; ++i) group->Add(Child(V2(10, 10))->SetZ(zs[i])->SetOnUpdate(RecordWidget(calls, names[i])));
  s.Frame();
  EXPECT_EQ(calls.names, (std::vector<std::string>{"c", "a", "d", "b"}));
  EXPECT_EQ(group->GetChild(0)->base->z, 0);
}

// Content shorter than the frame springs back to 0; scrolled past the end it
// springs back to -scrollMax, at rate 30.
TEST(UILayoutScenario, ScrollTargetsSpringBackIntoRange) {
  struct Case {
    float content; // total height of the children
    float target;
    float goal;
  };
  const Case cases[] = {{50, -40, 0}, {50, 30, 0}, {300, -500, -200}, {300, 20, 0}, {300, -120, -120}};
  for (const Case& c : cases) {
    UIScenario s;
    s.host.frameTime = 0.02f;
    UIWidget* list = s.Add(Group(UILayoutVertical, V2(50, 100), {Child(V2(10, c.content))}));
    list->SetExpandable(true, false)->MakeScrollable();
    list->scrollable->scrollTarget = c.target;
    s.Frame();
    const float k = 1 - std::exp(-30 * 0.02f);
    EXPECT_EQ(list->scrollable->scrollMax, c.content > 100 ? c.content - 100 : 0) << c.content;
    EXPECT_FLOAT_EQ(list->scrollable->scrollTarget, c.target + (c.goal - c.target) * k) << c.content << " " << c.target;
    // The child is allotted its full length along the scroll axis.
    EXPECT_EQ(list->GetChild(0)->base->maxSize.y, c.content);
  }
}

TEST(UILayoutScenario, TheScrollOffsetIsRoundedAndMovesTheChildrenAlongTheLayoutAxis) {
  struct Case {
    UILayout layout;
    float scroll;
    V2 offset;
  };
  const Case cases[] = {{UILayoutVertical, -10.4f, V2(0, -10)}, {UILayoutVertical, -10.5f, V2(0, -10)},
                        {UILayoutVertical, -10.6f, V2(0, -11)}, {UILayoutHorizontal, -3.5f, V2(-3, 0)},
                        {UILayoutStack, -8, V2(0, 0)},          {UILayoutFree, -8, V2(0, 0)}};
  for (const Case& c : cases) {
    UIWidget* w = CreateUIWidget()->SetLayout(c.layout);
    EXPECT_EQ(w->parent->GetScrollOffset(w), V2(0, 0));
    w->MakeScrollable()->scrollable->scroll = c.scroll;
    EXPECT_EQ(w->parent->GetScrollOffset(w), c.offset) << c.layout << " " << c.scroll;
    delete w;
  }
  UIScenario s;
  s.host.frameTime = 0;
  PaintedWidget* painted = new PaintedWidget();
  painted->Resize(V2(10, 300), true)->SetVisible(true, true);
  UIWidget* list = s.Add(Group(UILayoutVertical, V2(50, 100), {painted}), V2(0, 20));
  list->SetExpandable(true, false)->MakeScrollable();
  list->scrollable->scroll = list->scrollable->scrollTarget = -40;
  s.Frame();
  EXPECT_EQ(painted->paintings.back().info.min, V2(0, -20));
}

// --- The dock

TEST(UILayoutScenario, DockedWidgetsGoToTheTwelvePlacesAroundTheOwner) {
  struct Case {
    int location;
    V2 offset;
  };
  // Owner 100 x 60 at (200, 100), docked widget 20 x 10, padding (4, 7).
  const Case cases[] = {{0, V2(104, 50)},  {1, V2(104, 25)},  {2, V2(104, 0)},   {3, V2(80, -17)},
                        {4, V2(40, -17)},  {5, V2(0, -17)},   {6, V2(-24, 0)},   {7, V2(-24, 25)},
                        {8, V2(-24, 50)},  {9, V2(0, 67)},    {10, V2(40, 67)},  {11, V2(80, 67)},
                        {12, V2(0, 0)},    {-1, V2(0, 0)}};
  for (const Case& c : cases) {
    UIScenario s;
    PaintedWidget* docked = new PaintedWidget();
    docked->Resize(V2(20, 10), true)->SetVisible(true, true);
    UIWidget* owner = s.Add(Child(V2(100, 60)), V2(200, 100));
    owner->Dock(docked, static_cast<UIDockLocation>(c.location))->SetDockPadding(V2(4, 7));
    s.Frame();
    EXPECT_EQ(owner->dock->entries[0].offset, c.offset) << c.location;
    EXPECT_EQ(docked->paintings.back().info.min, V2(200, 100) + c.offset) << c.location;
    EXPECT_EQ(docked->base->maxSize, V2(20, 10));
  }
  UIWidget* w = CreateUIWidget()->Dock(CreateUIWidget(), UIDockBelowLeft)->SetDockPadding(V2(1, 2));
  EXPECT_EQ(UIDock::Placement(UIDockBelowLeft, V2(3, 3), V2(10, 10), w->dock->padding), V2(0, 12));
  delete w;
}

TEST(UILayoutScenario, RemovingADockedWidgetMayReorderTheOthersRemovingAChildNever) {
  UIWidget* owner = CreateUIWidget();
  UIWidget* docked[4];
  UIWidget* children[4];
  for (int i = 0; i < 4; ++i) {
    owner->Dock(docked[i] = CreateUIWidget(), UIDockAboveLeft);
    owner->Add(children[i] = CreateUIWidget());
  }
  owner->dock->Remove(docked[1]);
  owner->Remove(children[1]);
  ASSERT_EQ(owner->dock->entries.size(), 3u);
  EXPECT_EQ(owner->dock->entries[0].widget, docked[0]);
  EXPECT_EQ(owner->dock->entries[1].widget, docked[3]);
  EXPECT_EQ(owner->dock->entries[2].widget, docked[2]);
  EXPECT_EQ(owner->GetChild(0), children[0]);
  EXPECT_EQ(owner->GetChild(1), children[2]);
  EXPECT_EQ(owner->GetChild(2), children[3]);
  EXPECT_EQ(docked[1]->GetParentWidget(), nullptr);
  EXPECT_EQ(children[1]->GetParentWidget(), nullptr);
  owner->dock->Remove(children[0]); // not docked: ignored
  owner->Remove(docked[0]);         // not a child: ignored
  EXPECT_EQ(owner->dock->entries.size(), 3u);
  EXPECT_EQ(owner->GetChildren(), 3u);
  EXPECT_EQ(children[0]->GetParentWidget(), owner);
  EXPECT_EQ(docked[0]->GetParentWidget(), owner);
  delete docked[1];
  delete children[1];
  delete owner;
}

// Docks draw within the window, not within their owner's clipping ancestors.
TEST(UILayoutScenario, DockedWidgetsStayVisibleOutsideAClippingAncestor) {
  UIScenario s;
  s.host.windowSize = V2(400, 300);
  UIWidget* frame = s.Add(Child(V2(50, 50))->SetClips(true)->SetLayout(UILayoutFree), V2(10, 10));
  PaintedWidget* inner = new PaintedWidget();
  inner->Resize(V2(10, 10), true)->SetVisible(true, true);
  PaintedWidget* docked = new PaintedWidget();
  docked->Resize(V2(30, 30), true)->SetVisible(true, true);
  PaintedWidget* outside = new PaintedWidget();
  outside->Resize(V2(10, 10), true)->SetVisible(true, true);
  frame->Add(inner, V2(0, 0))->Add(outside, V2(60, 0));
  inner->Dock(docked, UIDockRightTop);
  s.Frame();
  ASSERT_EQ(docked->paintings.size(), 1u);
  EXPECT_EQ(docked->paintings[0].info.min, V2(25, 10));
  EXPECT_EQ(docked->paintings[0].clipMin, V2(0, 0));
  EXPECT_EQ(docked->paintings[0].clipMax, V2(400, 300));
  EXPECT_EQ(inner->paintings[0].clipMax, V2(60, 60));
  EXPECT_TRUE(outside->paintings.empty());
}

// The last docked widget is updated first (it takes the mouse first); z
// does not reorder a dock.
TEST(UILayoutScenario, ADockUpdatesItsWidgetsLastToFirstWithoutSortingThem) {
  UIScenario s;
  Calls calls;
  UIWidget* owner = s.Add(Child(V2(10, 10)));
  UIWidget* docked[3];
  const char* names[] = {"a", "b", "c"};
  const int zs[] = {5, 0, -3};
  for (int i = 0; i < 3; ++i)
    owner->Dock(docked[i] = Child(V2(5, 5))->SetZ(zs[i])->SetOnUpdate(RecordWidget(calls, names[i])), UIDockBelowLeft);
  s.Frames(2);
  EXPECT_EQ(calls.names, (std::vector<std::string>{"c", "b", "a", "c", "b", "a"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(owner->dock->entries[i].widget, docked[i]) << i;
}

TEST(UILayoutScenario, ADockRemovesItsFadedWidgetsAndPassesNoDeleteOn) {
  UIScenario s;
  s.host.frameTime = 0.5f;
  UIWidget* owner = s.Add(Child(V2(10, 10)));
  UIWidget* stays = Child(V2(5, 5));
  UIWidget* goes = Child(V2(5, 5));
  owner->Dock(stays, UIDockBelowLeft)->Dock(goes, UIDockBelowRight);
  goes->Delete();
  s.Frames(10);
  ASSERT_EQ(owner->dock->entries.size(), 1u);
  EXPECT_EQ(owner->dock->entries[0].widget, stays);
  s.host.frameTime = 0.01f; // the owner fades over many frames
  owner->Delete();
  s.Frame();
  ASSERT_EQ(s.root->GetChildren(), 1u);
  EXPECT_FALSE(stays->deleted);
}

// --- Changes from callbacks during the child loop

struct Mutator {
  UIWidget* group = nullptr;
  UIWidget* added = nullptr;
  UIWidget* target = nullptr; // where "remove and move" puts the first child
  UIWidget* moved = nullptr;
  std::string action;
  int runs = 0;
  void Run(UIWidget*) {
    if (runs++ > 0) return;
    if (action == "remove and delete") {
      UIWidget* first = group->GetChild(0);
      group->Remove(first);
      delete first;
    }
    if (action == "remove and move") {
      moved = group->GetChild(0);
      group->Remove(moved);
      target->Add(moved);
    }
    if (action == "clear") group->Clear();
    if (action == "remove") group->Remove(group->GetChild(0));
    if (action == "clear and add") group->Clear()->Add(added = Child(V2(5, 5)));
    if (action == "add") group->Add(added = Child(V2(5, 5)));
  }
};

// Clear and Remove from a callback during the parent's update take effect
// once the child loop ends, as adds do; the widget being updated stays alive.
TEST(UILayoutScenario, ClearRemoveAndAddFromACallbackWaitForTheEndOfTheChildLoop) {
  struct Case {
    const char* action;
    unsigned childrenAfter;
    bool firstUpdated; // the first child (visited last) was updated in that frame
  };
  // A child removed in the loop is the caller's (who may destroy it) and is
  // not visited by it after that.
  const Case cases[] = {{"clear", 0, true},  {"remove", 2, false},         {"clear and add", 1, true},
                        {"add", 4, true},    {"remove and delete", 2, false}, {"remove and move", 2, false}};
  for (const Case& c : cases) {
    for (bool toRoot : {false, true}) {
      UIScenario s;
      Calls calls;
      Mutator mutator;
      mutator.action = c.action;
      UIWidget* group = s.Add(Group(UILayoutVertical, V2(100, 100), {}));
      // A widget moved to a sibling, or to the root whose own loop is running,
      // belongs to its new holder.
      mutator.target = toRoot ? s.root.Get() : s.Add(Group(UILayoutVertical, V2(100, 100), {}));
      mutator.group = group;
      UIWidget* first = Child(V2(5, 5))->SetOnUpdate(RecordWidget(calls, "first"));
      group->Add(first)->Add(Child(V2(5, 5)));
      group->Add(Child(V2(5, 5))->SetOnUpdate(Generic<void, UIWidget*>(&mutator, &Mutator::Run)));
      UIWidget* removed = std::string(c.action) == "remove" ? first : nullptr;
      s.Frame();
      EXPECT_EQ(group->GetChildren(), c.childrenAfter) << c.action;
      EXPECT_EQ(calls.Count("first"), c.firstUpdated ? 1 : 0) << c.action;
      if (mutator.added) {
        EXPECT_EQ(group->GetChild(group->GetChildren() - 1), mutator.added) << c.action;
        EXPECT_EQ(mutator.added->GetParentWidget(), group);
      }
      if (removed) {
        EXPECT_EQ(removed->GetParentWidget(), nullptr);
        delete removed;
      }
      if (mutator.moved) {
        EXPECT_EQ(mutator.moved->GetParentWidget(), mutator.target) << c.action << " " << toRoot;
        EXPECT_EQ(mutator.target->GetChild(mutator.target->GetChildren() - 1), mutator.moved) << c.action;
      }
      s.Frame();
    }
  }
}

// --- The screen frame

TEST(UIMultiLayoutTest, GetIsNullOnAnEmptyStackAndAFrameDestroyedBelowTheTopLeavesIt) {
  EXPECT_EQ(UIMultiLayout::Get(), nullptr);
  UIMultiLayout::Pop();
  EXPECT_EQ(UIMultiLayout::Get(), nullptr);
  UIMultiLayout* below = CreateUIMultiLayout()->Push();
  UIMultiLayout* top = CreateUIMultiLayout()->Push();
  EXPECT_EQ(UIMultiLayout::Get(), top);
  delete below->GetRoot();
  EXPECT_EQ(UIMultiLayout::Get(), top);
  UIMultiLayout::Pop();
  EXPECT_EQ(UIMultiLayout::Get(), nullptr);
  // A frame pushed twice leaves no trace either.
  UIMultiLayout* other = CreateUIMultiLayout()->Push();
  top->Push()->Push();
  delete top->GetRoot();
  EXPECT_EQ(UIMultiLayout::Get(), other);
  UIMultiLayout::Pop();
  EXPECT_EQ(UIMultiLayout::Get(), nullptr);
  delete other->GetRoot();
}

TEST(UIMultiLayoutTest, TheFrameLaysOutBarsCentreAndSideAreas) {
  UIScenario s;
  s.host.windowSize = V2(400, 300);
  UIMultiLayout* frame = CreateUIMultiLayout();
  UIWidget* root = frame->GetRoot();
  EXPECT_EQ(root->parent->layout, UILayoutVertical);
  EXPECT_EQ(root->parent->spacing, 0);
  EXPECT_EQ(root->base->z, 2);
  EXPECT_EQ(root->GetChildren(), 3u);
  EXPECT_EQ(root->GetChild(0), frame->GetTop());
  EXPECT_EQ(root->GetChild(1), frame->GetCenter());
  EXPECT_EQ(root->GetChild(2), frame->GetBottom());
  EXPECT_EQ(frame->GetCenter()->GetChild(0), frame->GetLeft());
  EXPECT_EQ(frame->GetCenter()->GetChild(1), frame->GetRight());
  EXPECT_EQ(frame->GetLeft()->base->justify, V2(0, 0.5f));
  EXPECT_EQ(frame->GetRight()->base->justify, V2(1, 0.5f));
  EXPECT_EQ(frame->GetLeft()->base->margin, V2(10, 10));
  EXPECT_EQ(frame->GetLeft()->base->greed, V2(0, 1));
  EXPECT_EQ(frame->GetTop()->base->greed, V2(1, 0));
  root->Resize(V2(400, 300), true)->SetGreed(V2(0, 0));
  s.Add(root);
  frame->GetTop()->Add(Child(V2(50, 20)));
  frame->GetBottom()->Add(Child(V2(50, 30)));
  frame->GetRight()->Add(Child(V2(40, 40)));
  for (UIWidget* area : {frame->GetTop(), frame->GetCenter(), frame->GetBottom(), frame->GetLeft(), frame->GetRight()})
    area->SetVisible(true, true);
  s.Frames(3);
  EXPECT_EQ(root->parent->GetOffset(frame->GetCenter()), V2(0, 20));
  EXPECT_EQ(root->parent->GetOffset(frame->GetBottom()), V2(0, 270));
  EXPECT_EQ(frame->GetCenter()->GetSize(), V2(400, 250));
  EXPECT_EQ(frame->GetCenter()->parent->GetOffset(frame->GetRight()), V2(400 - 10 - 40, 10));
  EXPECT_EQ(frame->GetRight()->GetSize(), V2(40, 230));
  frame->Rebuild();
  EXPECT_NE(frame->GetTop(), nullptr);
  EXPECT_EQ(root->GetChildren(), 3u);
  EXPECT_EQ(frame->GetTop()->GetChildren(), 0u);
  EXPECT_EQ(frame->GetRight()->GetChildren(), 0u);
}

} // namespace
