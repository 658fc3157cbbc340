#include "support/AssertReport.h"
#include "support/UIScenario.h"

#include <Vex/UI/UIManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::V2;

namespace {

// A manager whose root is a scenario's tree: what the toolkit opens on the
// top manager (tooltips) lands there.
class TreeManager : public UIManager {
public:
  explicit TreeManager(UIWidget* root_ = nullptr) : root(root_) {}
  void Update(Vex::uint) override {}
  const char* GetName() const override { return "TreeManager"; }
  void Add(UIWidget* widget) override {
    added.push_back(widget);
    if (root) root->Add(widget);
  }
  void Remove(UIWidget* widget) override { root->Remove(widget); }
  UIWidget* GetKeyFocus() override { return nullptr; }
  UIWidget* GetMouseFocus() override { return nullptr; }

  UIWidget* root;
  std::vector<UIWidget*> added;
};

// --- The stack of managers

TEST(UIManagerStack, TheFirstManagerGoesOnTheStackAndPushAndPopWorkOnTheTop) {
  TreeManager first;
  EXPECT_EQ(UIManager::Get(), &first);
  TreeManager second;
  EXPECT_EQ(UIManager::Get(), &first);
  EXPECT_EQ(second.Push(), &second);
  EXPECT_EQ(UIManager::Get(), &second);
  EXPECT_EQ(second.Pop(), &second);
  EXPECT_EQ(UIManager::Get(), &first);
  EXPECT_EQ(first.Pop(), &first);
  // The stack is empty: the next manager made goes on it.
  TreeManager third;
  EXPECT_EQ(UIManager::Get(), &third);
}

// A manager destroyed below the top leaves the stack wherever it stands, as
// often as it was pushed: the managers above it and below it keep their order.
TEST(UIManagerStack, AManagerDestroyedBelowTheTopLeavesTheStack) {
  struct Case {
    const char* name;
    std::vector<int> pushes; // managers 0 (made first, so already on the stack), 1, 2, in this order
    int destroyed;
    std::vector<int> popped; // the stack from the top down, afterwards
  };
  const Case cases[] = {
      {"the bottom below one", {1}, 0, {1}},
      {"the middle", {1, 2}, 1, {2, 0}},
      {"pushed twice, under and over another", {1, 0, 2}, 0, {2, 1}},
      {"the top", {1, 2}, 2, {1, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TreeManager> managers[3];
    for (auto& m : managers) m.reset(new TreeManager());
    for (int i : c.pushes) managers[i]->Push();
    managers[c.destroyed].reset();
    for (int expected : c.popped) {
      ASSERT_EQ(UIManager::Get(), managers[expected].get()) << c.name;
      managers[expected]->Pop();
    }
    // Nothing is left: a new manager goes on the stack (one left behind
    // would be taken for the top, freed).
    TreeManager fresh;
    EXPECT_EQ(UIManager::Get(), &fresh) << c.name;
    fresh.Pop();
  }
}

TEST(UIManagerStack, MisuseIsABrokenInvariant) {
  const InvariantCase cases[] = {
      {"manager-get-empty", "src/engine/Vex/Stack", "27", "elements.size()"},
      {"manager-pop-not-top", "src/engine/UI/Manager", "40", "gActive.back() == this"},
      {"manager-pop-empty", "src/engine/UI/Manager", "40", "gActive.back() == this"},
      {"manager-push-101", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"tooltip-empty-builder", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
  };
  ExpectInvariantReports("ui_probe", cases);
}

// --- Tooltips

// Builds a label-sized widget, or nothing, and counts the calls.
struct Builder {
  int calls = 0;
  bool builds = true;
  V2 size = V2(60, 20);
  bool listens = false;
  UIWidget* Build() {
    ++calls;
    if (!builds) return nullptr;
    UIWidget* content = Placed(CreateUIWidget(), size);
    return listens ? content->MakeMouseListener() : content;
  }
};

// A scenario whose top manager adds to the scenario's tree, with frames of
// a quarter second, and a widget with a tooltip (at (100, 100), 100 x 50
// unless asked otherwise) under the mouse.
struct TooltipScene {
  explicit TooltipScene(const V2& position = V2(100, 100), const V2& size = V2(100, 50), bool listens = false)
      : manager(scene.root.Get()) {
    scene.host.frameTime = 0.25f;
    owner = Placed(CreateUIWidget(), size);
    if (listens) owner->MakeMouseListener();
    scene.Add(owner, position);
    owner->MakeTooltip(Generic<UIWidget*>(&builder, &Builder::Build));
    scene.MoveMouse(position.x + 50, position.y + 20);
  }
  UIWidget* Shown() { return owner->tooltip->shown; }

  UIScenario scene;
  TreeManager manager;
  Builder builder;
  UIWidget* owner;
};

class UITooltipTest : public testing::Test, public TooltipScene {};

TEST_F(UITooltipTest, ShowsAfterThreeQuartersOfASecondOfHoverAndTheDelayRestartsAfterAMoveOff) {
  struct Step {
    V2 mouse;
    int frames;
    bool shown; // afterwards
  };
  const Step steps[] = {
      {V2(150, 120), 2, false}, // 0.5 s
      {V2(50, 50), 1, false},   // off: the count starts again
      {V2(150, 120), 2, false}, // 0.5 s again (1 s in all)
      {V2(150, 120), 1, true},  // 0.75 s
      {V2(150, 120), 3, true},
      {V2(400, 400), 1, false}, // off: hidden in the first frame
  };
  UIWidget* first = nullptr;
  for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    scene.MoveMouse(s.mouse.x, s.mouse.y);
    scene.Frames(s.frames);
    EXPECT_EQ(Shown() != nullptr, s.shown) << "step " << i;
    if (Shown() && !first) first = Shown();
  }
  EXPECT_EQ(builder.calls, 1);
  ASSERT_EQ(manager.added.size(), 1u);
  EXPECT_EQ(manager.added[0], first);
  EXPECT_TRUE(first->deleted);
  EXPECT_EQ(owner->tooltip->hoverTime, 0);
}

TEST_F(UITooltipTest, TheContainerIsAStackBesideTheMouseInFront) {
  scene.Frames(3);
  UIWidget* shown = Shown();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->GetChildren(), 1u);
  EXPECT_EQ(shown->parent->layout, UILayoutStack);
  EXPECT_FALSE(shown->parent->clips);
  EXPECT_EQ(shown->base->z, 8);
  EXPECT_EQ(shown->base->greed, V2(0, 0));
  EXPECT_EQ(shown->base->justify, V2(0, 0));
  EXPECT_EQ(shown->GetPosition(), V2(160, 110));
  EXPECT_EQ(shown->GetParentWidget(), scene.root.Get());
}

TEST_F(UITooltipTest, ANullBuilderShowsNothingAndIsAskedAgainEveryFrameOfTheHover) {
  builder.builds = false;
  scene.Frames(2);
  EXPECT_EQ(builder.calls, 0);
  scene.Frames(4); // 0.75, 1, 1.25, 1.5 s
  EXPECT_EQ(builder.calls, 4);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_TRUE(manager.added.empty());
  builder.builds = true;
  scene.Frame();
  EXPECT_EQ(builder.calls, 5);
  EXPECT_NE(Shown(), nullptr);
}

// The shown container lies over the owner (at the mouse + (10, -10)); with
// the mouse on both, the container takes the mouse focus.
TEST(UITooltip, TheMouseOnTheShownTooltipKeepsItAndAnotherWidgetInFrontHidesIt) {
  struct Case {
    const char* name;
    bool tooltipListens;
    bool coverInFront; // a listener of the tree over the owner, in front
    bool kept;
  };
  const Case cases[] = {
      {"the tooltip takes the mouse", true, false, true},
      {"the tooltip takes no mouse", false, false, true},
      {"another widget in front takes the mouse", false, true, false},
  };
  for (const Case& c : cases) {
    TooltipScene t(V2(100, 100), V2(100, 50), true);
    t.builder.listens = c.tooltipListens;
    if (c.coverInFront) t.scene.Add(Placed(CreateUIWidget()->MakeMouseListener(), V2(30, 30))->SetZ(9), V2(165, 115));
    t.scene.Frames(3);
    UIWidget* shown = t.Shown();
    ASSERT_NE(shown, nullptr) << c.name;
    // Onto the container (160, 110) to (220, 130), still over the owner.
    t.scene.MoveMouse(170, 125);
    t.scene.Frame();
    EXPECT_EQ(t.Shown() == shown, c.kept) << c.name;
    EXPECT_EQ(shown->deleted, !c.kept) << c.name; // still there: it fades out in the next frame
    t.scene.Frame();
    EXPECT_EQ(t.Shown() == shown, c.kept) << c.name;
  }
}

TEST(UITooltip, TheContainerIsKeptInsideTheWindowWithItsCornerWinning) {
  struct Case {
    V2 mouse;
    V2 size;
    V2 position;
  };
  // The window is 800 x 640; the owner is moved under the mouse.
  const Case cases[] = {
      {V2(300, 300), V2(60, 20), V2(310, 290)},   // inside: beside the mouse
      {V2(790, 300), V2(60, 20), V2(740, 290)},   // near the right edge: shifted left
      {V2(300, 5), V2(60, 20), V2(310, 0)},       // near the top: shifted down
      {V2(790, 630), V2(60, 20), V2(740, 620)},   // the lower right corner
      {V2(300, 300), V2(1000, 20), V2(0, 290)},   // wider than the window: at 0
      {V2(300, 300), V2(1000, 900), V2(0, 0)},    // larger than the window
  };
  for (const Case& c : cases) {
    TooltipScene t(c.mouse - V2(10, 2), V2(20, 20));
    t.builder.size = c.size;
    t.scene.MoveMouse(c.mouse.x, c.mouse.y);
    t.scene.Frames(6);
    ASSERT_NE(t.Shown(), nullptr) << c.mouse;
    EXPECT_EQ(t.Shown()->GetPosition(), c.position) << c.mouse << " " << c.size;
  }
}

// The hover holds with the mouse on the edges of the clip rectangle and of
// the widget; one pixel outside the clip (the widget reaching past it) it is lost.
TEST(UITooltip, TheHoverHoldsOnTheEdgesOfTheClipAndOfTheWidget) {
  struct Case {
    V2 mouse;
    bool shown;
  };
  const Case cases[] = {
      {V2(100, 120), true},  {V2(200, 120), true},  {V2(150, 100), true},
      {V2(150, 150), true},  {V2(150, 151), false}, {V2(201, 120), false},
  };
  for (const Case& c : cases) {
    TooltipScene t(V2(100, 100), V2(100, 50));
    // A clipping frame over the widget's rectangle (the widget, in it at
    // (0, 0), is taller than the frame).
    t.scene.root->Remove(t.owner);
    UIWidget* frame = t.scene.Add(Placed(CreateUIWidget(), V2(100, 50)), V2(100, 100));
    frame->SetLayout(UILayoutFree)->SetClips(true)->Add(t.owner->Resize(V2(101, 80), true));
    t.scene.MoveMouse(c.mouse.x, c.mouse.y);
    t.scene.Frames(4);
    EXPECT_EQ(t.Shown() != nullptr, c.shown) << c.mouse;
  }
}

TEST_F(UITooltipTest, DestroyingTheComponentDeletesTheShownContainer) {
  scene.Frames(3);
  UIWidget* shown = Shown();
  ASSERT_NE(shown, nullptr);
  owner->RemoveTooltip();
  EXPECT_TRUE(shown->deleted);
  // The container fades out and is destroyed without the tooltip.
  scene.Frames(20);
  EXPECT_EQ(scene.root->GetChildren(), 1u);
}

// The container can go before the tooltip (with the manager's root, say):
// the tooltip forgets it and, the hover lasting, shows a new one.
TEST_F(UITooltipTest, AContainerDestroyedFirstIsForgotten) {
  scene.Frames(3);
  UIWidget* shown = Shown();
  ASSERT_NE(shown, nullptr);
  scene.root->Remove(shown);
  delete shown;
  EXPECT_EQ(Shown(), nullptr);
  scene.Frame();
  EXPECT_NE(Shown(), nullptr);
  EXPECT_EQ(builder.calls, 2);
}

} // namespace
