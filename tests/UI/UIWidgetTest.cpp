/*
 * Exercises the widget classes in two ways. The first tests call setters and accessors on bare
 * widgets and read their components directly. The scenario tests build a small tree under a root,
 * place the mouse, press keys or the button, and run frames. Each frame updates and then draws the
 * tree, so input set before a frame shows its effects in it or in the next one. Handlers append to
 * a call log, painted widgets keep the parameters of their drawings, and the recording host keeps
 * the scissor rectangles, and the checks read those records along with the shared state. Many
 * expected values follow from exponential easing, so the frame time is part of a test's input.
 */
#include "support/UIScenario.h"

#include <Vex/Button.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace VexTest;
using Vex::V2;
using Vex::V3;

namespace {

// Keeps the derived pointer type, so a test can read `paintings` after chaining calls that return
// a plain UIWidget.
PaintedWidget* Painted(const V2& size) { return Placed(new PaintedWidget(), size); }

// A clickable widget that records its clicks and hovers under `name`.
UIWidget* Clickable(Calls& calls, const std::string& name, const V2& size) {
  // Click and hover get different log names, because hover is recorded once per frame while a
  // click is recorded once per press and release.
  return Placed(CreateUIWidget(), size)->SetOnClick(Record(calls, name + " click"))->SetOnHover(Record(calls, name + " hover"));
}

// The silent engine, keeping the name and volume of every sound played.
class RecordingSoundEngine : public SoundEngineNullImpl {
public:
  // Kept in the order of playing, so a test can compare the whole sequence.
  std::vector<std::pair<std::string, float>> played;
  // Records first and then defers to the silent engine for the returned Sound. The flag is passed
  // on but not recorded.
  Sound* Play(const std::string& name, float volume, int flag) override {
    played.emplace_back(name, volume);
    return SoundEngineNullImpl::Play(name, volume, flag);
  }
};

// --- Geometry and appearance

TEST(UIWidgetTest, ContainsIncludesEveryEdge) {
  // Resizing with true makes the size effective at once; no frame runs here to apply it. The
  // rectangle then spans (10, 20) to (40, 60).
  UIWidget* w = CreateUIWidget()->SetPosition(V2(10, 20))->Resize(V2(30, 40), true);
  struct Case {
    V2 p;
    bool inside;
  };
  // All four corners count as inside, and a hundredth of a unit beyond any one side is outside.
  const Case cases[] = {{V2(10, 20), true},     {V2(40, 60), true},    {V2(40, 20), true},    {V2(10, 60), true},
                        {V2(25, 40), true},     {V2(9.99f, 40), false}, {V2(40.01f, 40), false}, {V2(25, 19.99f), false},
                        {V2(25, 60.01f), false}};
  for (const Case& c : cases) EXPECT_EQ(w->Contains(c.p), c.inside) << c.p;
  delete w;
}

// On each axis 0 gives 0, 1 gives 0.5 and any other number gives 1, so both 7 and -1 land at the
// far end.
TEST(UIWidgetTest, JustifyMapsZeroOneAndAnythingElse) {
  UIWidget* w = CreateUIWidget();
  struct Case {
    int h, v;
    V2 justify;
  };
  const Case cases[] = {{0, 0, V2(0, 0)}, {1, 1, V2(0.5f, 0.5f)}, {2, 0, V2(1, 0)}, {7, -1, V2(1, 1)}, {0, 2, V2(0, 1)}};
  for (const Case& c : cases) EXPECT_EQ(w->Justify(c.h, c.v)->base->justify, c.justify) << c.h << " " << c.v;
  // Center overwrites both axes: the (1, 0) set just before leaves no trace.
  EXPECT_EQ(w->Justify(UIJustifyEnd, UIJustifyStart)->Center()->base->justify, V2(0.5f, 0.5f));
  delete w;
}

TEST(UIWidgetTest, FromNDCMapsTheCornersAndDockCenterCentresInTheWindow) {
  RecordingHost host;
  // DockCenter takes the window size from the host, so it has to be set before that call.
  host.windowSize = V2(800, 600);
  UIWidget* w = CreateUIWidget()->Resize(V2(200, 100), true);
  // NDC has y pointing up while widget coordinates have it pointing down, so the top left corner
  // (-1, 1) becomes (0, 0). For (0, 0.5): x = (0 + 1) / 2 * 200 = 100 and y = (1 - 0.5) / 2 * 100
  // = 25.
  EXPECT_EQ(w->FromNDC(V2(-1, 1)), V2(0, 0));
  EXPECT_EQ(w->FromNDC(V2(1, -1)), V2(200, 100));
  EXPECT_EQ(w->FromNDC(V2(0, 0.5f)), V2(100, 25));
  // Half of what the window leaves free: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
  EXPECT_EQ(w->DockCenter()->GetPosition(), V2(300, 250));
  delete w;
}

TEST(UIWidgetTest, ResizeSetsTheRequestTheAllotmentAndTheSizeOnlyWhenNow) {
  // With false only the minimum and maximum are written, and the size stays at the (1, 1) of a new
  // widget until a layout runs.
  UIWidget* w = CreateUIWidget()->Resize(V2(30, 40), false);
  EXPECT_EQ(w->base->minSize, V2(30, 40));
  EXPECT_EQ(w->base->maxSize, V2(30, 40));
  EXPECT_EQ(w->GetSize(), V2(1, 1));
  EXPECT_EQ(w->Resize(V2(5, 6), true)->GetSize(), V2(5, 6));
  // Once there is a parent component, Resize writes the request to its contentMin as well as to
  // the base.
  w->MakeParent()->Resize(V2(7, 8), false);
  EXPECT_EQ(w->parent->contentMin, V2(7, 8));
  // SetMinSize on such a widget goes to contentMin alone: the base still holds the (7, 8) of the
  // Resize before it.
  EXPECT_EQ(w->SetMinSize(V2(9, 9))->parent->contentMin, V2(9, 9));
  EXPECT_EQ(w->base->minSize, V2(7, 8));
  delete w;
}

// Visibility: the target opacity and the multipliers of the widget and its
// ancestors; a multiplier of exactly 0.1 hides.
TEST(UIWidgetTest, OpacityMultipliersAtAndAboveOneTenthAndTheAncestors) {
  struct Case {
    float childMult, parentMult;
    float childTarget, parentTarget;
    bool visible;
  };
  // The multiplier limit is strict, and it applies to the parent's multiplier as it does to the
  // child's own. The targets only have to be above zero: 0 hides, while 0.01 under a parent at 0.5
  // still counts as visible.
  const Case cases[] = {{0.1f, 1, 1, 1, false},  {0.11f, 1, 1, 1, true},   {1, 0.1f, 1, 1, false}, {1, 0.11f, 1, 1, true},
                        {1, 1, -1, 1, false},     {1, 1, 1, -1, false},     {1, 1, 0, 1, false},     {1, 1, 0.01f, 0.5f, true}};
  for (const Case& c : cases) {
    UIWidget* parent = CreateUIWidget()->SetOpacityMult(c.parentMult)->SetOpacity(c.parentTarget, true);
    UIWidget* child = CreateUIWidget()->SetOpacityMult(c.childMult)->SetOpacity(c.childTarget, true);
    parent->Add(child);
    EXPECT_EQ(child->IsVisible(), c.visible) << c.childMult << " " << c.parentMult << " " << c.childTarget << " "
                                             << c.parentTarget;
    // Deleting the parent destroys the child with it, so the child must not be deleted separately.
    delete parent;
  }
  UIWidget* parent = CreateUIWidget()->SetOpacityMult(0.5f)->SetOpacity(0.8f, true);
  UIWidget* child = CreateUIWidget()->SetOpacity(0.25f, true);
  parent->Add(child);
  // The child's own opacity times the parent's opacity and the parent's multiplier: 0.25 * 0.8 *
  // 0.5 = 0.1.
  EXPECT_FLOAT_EQ(child->GetOpacity(), 0.25f * 0.8f * 0.5f);
  // Hiding sets the target to -1, and showing again sets it to 1. The 0.25 from before is not
  // restored.
  EXPECT_FALSE(child->ToggleVisible()->IsVisible());
  EXPECT_EQ(child->base->opacityTarget, -1);
  EXPECT_EQ(child->ToggleVisible()->base->opacityTarget, 1);
  // Without the second argument only the target changes and the current opacity remains for the
  // fade; with it the opacity jumps to the target.
  EXPECT_EQ(child->SetVisible(false, false)->base->opacity, 0.25f);
  EXPECT_EQ(child->SetVisible(false, true)->base->opacity, -1);
  delete parent;
}

TEST(UIWidgetTest, ComponentsAreMadeOnceAndRemovedAndTheSettersThatCreateThem) {
  UIWidget* w = CreateUIWidget();
  // There is no drawable yet, and the colour then reads as white.
  EXPECT_EQ(w->GetColor(), V3(1, 1, 1));
  w->MakeDraggable(3, w);
  UIDraggable* first = w->draggable.Get();
  // Making an existing component again without arguments returns the same object and keeps its
  // type and payload.
  EXPECT_EQ(w->MakeDraggable()->draggable.Get(), first);
  EXPECT_EQ(first->type, 3);
  EXPECT_EQ(first->payload, w);
  EXPECT_TRUE(first->snapBack);
  EXPECT_EQ(w->RemoveDraggable()->draggable.Get(), nullptr);
  // Removing a component that is already gone is allowed and changes nothing.
  EXPECT_EQ(w->RemoveDraggable()->draggable.Get(), nullptr);
  EXPECT_FALSE(w->IsToggled());
  // Setting the colour creates the toggleable, but leaves it switched off.
  w->SetToggleColor(V3(0, 1, 0));
  ASSERT_TRUE(w->toggleable);
  EXPECT_FALSE(w->IsToggled());
  // From here on the checks pin the defaults that other tests build on, such as the dock padding
  // of 5 and key listeners that need the mouse over them.
  EXPECT_EQ(w->MakeDroppable()->droppable->type, -1);
  EXPECT_TRUE(w->MakeKeyListener()->keyListener->needsHover);
  EXPECT_EQ(w->MakeDock()->dock->padding, V2(5, 5));
  EXPECT_EQ(w->SetCursor(nullptr, Vex::V4(1, 0, 0, 0.5f))->cursor->color, Vex::V4(1, 0, 0, 0.5f));
  w->MakeParent();
  EXPECT_EQ(w->parent->layout, UILayoutStack);
  EXPECT_EQ(w->parent->spacing, 5);
  EXPECT_TRUE(w->parent->clips && w->parent->expandX && w->parent->expandY);
  EXPECT_FALSE(w->parent->spaceFilling);
  w->MakeDrawable()->SetColor(V3(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(w->GetColor(), V3(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(w->GetChildren(), 0u);
  // An index past the end gives null, also on a parent without children.
  EXPECT_EQ(w->GetChild(0), nullptr);
  delete w;
}

TEST(UIWidgetTest, EveryComponentIsMadeOnceAndRemovedWithoutTouchingTheOthers) {
  struct Case {
    const char* name;
    // The pointer type without parameters selects the matching overload where a Make function also
    // has one that takes arguments.
    UIWidget* (UIWidget::*make)();
    UIWidget* (UIWidget::*remove)();
    // The components have unrelated types, so the address is compared as a plain const void*. The
    // lambdas capture nothing, which lets them convert to function pointers.
    const void* (*slot)(const UIWidget*);
  };
  const Case cases[] = {
      {"base", &UIWidget::MakeBase, &UIWidget::RemoveBase, [](const UIWidget* w) -> const void* { return w->base.Get(); }},
      {"parent", &UIWidget::MakeParent, &UIWidget::RemoveParent,
       [](const UIWidget* w) -> const void* { return w->parent.Get(); }},
      {"dock", &UIWidget::MakeDock, &UIWidget::RemoveDock, [](const UIWidget* w) -> const void* { return w->dock.Get(); }},
      {"draggable", &UIWidget::MakeDraggable, &UIWidget::RemoveDraggable,
       [](const UIWidget* w) -> const void* { return w->draggable.Get(); }},
      {"drawable", &UIWidget::MakeDrawable, &UIWidget::RemoveDrawable,
       [](const UIWidget* w) -> const void* { return w->drawable.Get(); }},
      {"droppable", &UIWidget::MakeDroppable, &UIWidget::RemoveDroppable,
       [](const UIWidget* w) -> const void* { return w->droppable.Get(); }},
      {"key binding", &UIWidget::MakeKeyBinding, &UIWidget::RemoveKeyBinding,
       [](const UIWidget* w) -> const void* { return w->keyBinding.Get(); }},
      {"key listener", &UIWidget::MakeKeyListener, &UIWidget::RemoveKeyListener,
       [](const UIWidget* w) -> const void* { return w->keyListener.Get(); }},
      {"mouse listener", &UIWidget::MakeMouseListener, &UIWidget::RemoveMouseListener,
       [](const UIWidget* w) -> const void* { return w->ml.Get(); }},
      {"occluder", &UIWidget::MakeOccluder, &UIWidget::RemoveOccluder,
       [](const UIWidget* w) -> const void* { return w->occluder.Get(); }},
      {"scrollable", &UIWidget::MakeScrollable, &UIWidget::RemoveScrollable,
       [](const UIWidget* w) -> const void* { return w->scrollable.Get(); }},
      {"toggleable", &UIWidget::MakeToggleable, &UIWidget::RemoveToggleable,
       [](const UIWidget* w) -> const void* { return w->toggleable.Get(); }},
      {"tooltip", &UIWidget::MakeTooltip, &UIWidget::RemoveTooltip,
       [](const UIWidget* w) -> const void* { return w->tooltip.Get(); }},
      {"cursor", &UIWidget::MakeCustomCursor, &UIWidget::RemoveCustomCursor,
       [](const UIWidget* w) -> const void* { return w->cursor.Get(); }},
  };
  UIWidget* w = CreateUIWidget();
  // All the components are made on one widget before the first is removed, so each removal happens
  // while others are still present.
  for (const Case& c : cases) {
    (w->*c.make)();
    const void* made = c.slot(w);
    EXPECT_NE(made, nullptr) << c.name;
    // The second call must return the object of the first; a replacement would have a new address
    // while the old one still lives.
    EXPECT_EQ(c.slot((w->*c.make)()), made) << c.name;
  }
  for (const Case& c : cases) {
    if (c.slot(w) == w->base.Get()) continue; // the others need the base; it goes last
    EXPECT_EQ(c.slot((w->*c.remove)()), nullptr) << c.name;
    // The second removal meets an empty slot and must leave it empty.
    EXPECT_EQ(c.slot((w->*c.remove)()), nullptr) << c.name;
    EXPECT_NE(w->base.Get(), nullptr) << c.name;
  }
  // Only the base is left at this point: a slot is null exactly when its name is not "base".
  for (const Case& c : cases) EXPECT_EQ(c.slot(w) == nullptr, std::string(c.name) != "base") << c.name;
  EXPECT_EQ(w->RemoveBase()->base.Get(), nullptr);
  // The base is put back so that the widget is not destroyed without one.
  w->MakeBase();
  delete w;
}

TEST(UIWidgetTest, TheTreeAccessorsFollowTheParentWidgets) {
  UIWidget* root = CreateUIGroupY();
  UIWidget* a = CreateUIWidget();
  UIWidget* b = CreateUIWidget();
  UIWidget* docked = CreateUIWidget();
  root->Add(a)->Add(b);
  // A docked widget has b as its parent widget, and GetRoot climbs through the dock, yet it is not
  // one of the children that GetChildren counts.
  b->Dock(docked, UIDockBelowCenter);
  EXPECT_EQ(root->GetChildren(), 2u);
  EXPECT_EQ(root->GetChild(1), b);
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_EQ(docked->GetParentWidget(), b);
  EXPECT_EQ(docked->GetRoot(), root);
  EXPECT_EQ(root->GetRoot(), root);
  // Remove detaches the widget without destroying it. Ownership passes to the caller, here until
  // `a` is added again below.
  root->Remove(a);
  EXPECT_EQ(a->GetParentWidget(), nullptr);
  EXPECT_EQ(root->GetChildren(), 1u);
  // onAdd hears of each child added from then on.
  Calls calls;
  root->parent->onAdd = RecordWidget(calls, "added");
  root->Add(a);
  EXPECT_EQ(calls.names, std::vector<std::string>{"added"});
  // A widget that is added again goes to the end, so it now comes after b.
  EXPECT_EQ(root->GetChild(1), a);
  delete root;
}

// A handler on a managed list that records its destruction.
struct Farewell : Managed {
  // Holds the log by reference, so the log has to outlive every widget that owns one of these
  // handlers.
  Farewell(std::vector<std::string>& log_, const std::string& name_) : log(log_), name(name_) {}
  ~Farewell() override { log.push_back(name); }
  std::vector<std::string>& log;
  std::string name;
};

// The managed handlers go front to back, then the components in reverse
// order of their slots: the dock (with its widgets) before the parent (with
// its children).
TEST(UIWidgetTest, DestroyingAWidgetEndsItsHandlersFrontToBackThenItsComponentsInReverse) {
  // Declared before the widgets, because their destruction writes to it.
  std::vector<std::string> log;
  UIWidget* w = CreateUIWidget();
  UIWidget* child = CreateUIWidget();
  UIWidget* docked = CreateUIWidget();
  child->AddManaged(new Farewell(log, "child"));
  docked->AddManaged(new Farewell(log, "docked"));
  w->Add(child)->Dock(docked, UIDockBelowLeft);
  // AddManaged puts each handler at the front of the list, so the one added last is destroyed
  // first.
  w->AddManaged(new Farewell(log, "back"))->AddManaged(new Farewell(log, "front"));
  delete w;
  EXPECT_EQ(log, (std::vector<std::string>{"front", "back", "docked", "child"}));
}

// --- Toggles, key bindings, key listeners

TEST(UIWidgetScenario, ClicksTogglesAndKeyBindingsFlipTheToggleEachTimeWithItsCallback) {
  UIScenario s;
  // The scenario's engine is cleared before the recording one is constructed. The recording engine
  // is never handed to anything, yet the clicks below reach it.
  s.sound = nullptr;
  RecordingSoundEngine sounds;
  Calls calls;
  Vex::SingleKey button(Vex::Key::T);
  UIWidget* w = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(10, 10));
  w->MakeMouseListener()->MakeToggleable(Generic<void, UIToggleEvent>(&calls, &Calls::Toggled, "t"));
  // The cast gives the Generic exactly the Vex::Button* it yields, rather than a SingleKey*.
  w->MakeKeyBinding(Generic<Vex::Button*>(static_cast<Vex::Button*>(&button)));
  s.MoveMouse(20, 20);
  s.Click();
  EXPECT_TRUE(w->IsToggled());
  s.Click();
  EXPECT_FALSE(w->IsToggled());
  // A key binding acts on a hidden widget that the mouse is not over.
  w->SetVisible(false, true);
  s.MoveMouse(500, 500);
  s.Frame(0, {Vex::Key::T});
  // A frame without the key follows the press. The toggle is still on afterwards, so letting go
  // does not flip it a second time.
  s.Frame();
  EXPECT_TRUE(w->IsToggled());
  // The toggle is already on, so this call runs no callback. The five events are two from the
  // clicks, one from the key, one from SetToggled(false) and one from Toggle.
  w->SetToggled(true);
  w->SetToggled(false);
  w->Toggle();
  EXPECT_EQ(calls.names, (std::vector<std::string>{"t on", "t off", "t on", "t off", "t on"}));
  // Only the clicks click, by the state they leave.
  EXPECT_EQ(sounds.played, (std::vector<std::pair<std::string, float>>{{"ui/click_on.wav", 0.5f},
                                                                     {"ui/click_off.wav", 0.5f}}));
}

TEST(UIWidgetScenario, KeyListenersTakeTheKeysWhileHoveredUnlessTheyNeedNoHover) {
  UIScenario s;
  Calls calls;
  UIWidget* hovered = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(0, 0));
  hovered->MakeKeyListener(Generic<void, UIKeyEvent>(&calls, &Calls::Key, "hovered"));
  s.MoveMouse(10, 10);
  // Both keys of one frame are delivered, in the order in which they were pressed.
  s.Frame(0, {Vex::Key::A, Vex::Key::B});
  EXPECT_TRUE(hovered->HasKeyFocus());
  EXPECT_EQ(s.state.keyFocus, hovered);
  s.MoveMouse(300, 300);
  // The mouse has left, so C reaches nobody and is missing from the log at the end.
  s.Frame(0, {Vex::Key::C});
  EXPECT_FALSE(hovered->HasKeyFocus());
  UIWidget* anywhere = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(100, 0));
  anywhere->MakeKeyListener(Generic<void, UIKeyEvent>(&calls, &Calls::Key, "anywhere"));
  // The mouse is still at (300, 300), outside this widget, so D can only arrive because the hover
  // condition is turned off.
  anywhere->keyListener->needsHover = false;
  s.Frame(0, {Vex::Key::D});
  EXPECT_TRUE(anywhere->HasKeyFocusR());
  // The root has no key focus itself; the R variant also looks at the widgets below it.
  EXPECT_TRUE(s.root->HasKeyFocusR());
  EXPECT_EQ(calls.names, (std::vector<std::string>{"hovered " + std::to_string(Vex::Key::A),
                                                   "hovered " + std::to_string(Vex::Key::B),
                                                   "anywhere " + std::to_string(Vex::Key::D)}));
}

// --- Mouse focus

TEST(UIWidgetScenario, OnlyTheFrontMostOfTwoOverlappingSiblingsGetsTheClickAndTheHover) {
  // The second pass puts the later sibling behind, which shows that z decides and not the order of
  // adding.
  for (int frontZ : {1, -1}) {
    UIScenario s;
    Calls calls;
    UIWidget* back = s.Add(Clickable(calls, "back", V2(100, 100)), V2(0, 0));
    UIWidget* front = s.Add(Clickable(calls, "front", V2(100, 100)), V2(50, 50));
    front->SetZ(frontZ);
    // The two widgets overlap from (50, 50) to (100, 100), so the mouse is over both.
    s.MoveMouse(75, 75);
    s.Click();
    const std::string first = frontZ > 0 ? "front" : "back";
    const std::string second = frontZ > 0 ? "back" : "front";
    EXPECT_EQ(calls.Count(first + " click"), 1) << frontZ;
    // Click runs two frames, one with the button down and one after its release, and the hover
    // handler runs in each.
    EXPECT_EQ(calls.Count(first + " hover"), 2) << frontZ;
    EXPECT_EQ(calls.Count(second + " click"), 0) << frontZ;
    EXPECT_EQ(calls.Count(second + " hover"), 0) << frontZ;
    EXPECT_EQ(s.state.lastMouseFocus, frontZ > 0 ? front : back);
    // The root counts as focused only through its descendant, so the R variant is true and the
    // plain one false.
    EXPECT_TRUE(s.root->HasMouseFocusR() && !s.root->HasMouseFocus()) << frontZ;
    EXPECT_FALSE((frontZ > 0 ? back : front)->HasMouseFocusR()) << frontZ;
    // The local position is relative to where the layout placed the widget.
    EXPECT_EQ(calls.positions[0], frontZ > 0 ? V2(25, 25) : V2(75, 75));
    // Two frames of hover at rate 10.
    EXPECT_FLOAT_EQ((frontZ > 0 ? front : back)->ml->hover, 1 - std::exp(-10.0f * 2 / 60));
    // The hidden sibling's hover value does not even begin to rise, although the mouse lies within
    // its rectangle.
    EXPECT_EQ((frontZ > 0 ? back : front)->ml->hover, 0);
  }
}

TEST(UIWidgetScenario, ReleasingTheButtonReachesEveryListenerAndClicksMissDeletedWidgets) {
  UIScenario s;
  Calls calls;
  // A release goes to every listener, wherever the mouse is and whether or not the widget is
  // visible, so a widget can end a press that began on it after the mouse has left.
  UIWidget* under = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(0, 0))->SetOnRelease(Record(calls, "under"));
  s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(300, 300))->SetOnRelease(Record(calls, "away"));
  s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(400, 300))->SetVisible(false, true)->SetOnRelease(Record(calls, "hidden"));
  s.MoveMouse(10, 10);
  s.Click();
  EXPECT_EQ(calls.Count("under"), 1);
  EXPECT_EQ(calls.Count("away"), 1);
  EXPECT_EQ(calls.Count("hidden"), 1);
  // Attached only after the first click, so that one cannot be counted. A widget marked by Delete
  // takes no further clicks even while it is still fading.
  under->SetOnClick(Record(calls, "click"));
  under->Delete();
  s.Click();
  EXPECT_EQ(calls.Count("click"), 0);
}

TEST(UIWidgetScenario, TheMouseMustLieInsideTheClipRectangle) {
  UIScenario s;
  Calls calls;
  // The frame has to stay 50 by 50 while its child is 100 by 100, so that part of the child lies
  // outside the clip.
  UIWidget* frame = s.Add(Placed(CreateUIWidget(), V2(50, 50))->SetClips(true)->SetExpandable(false, false), V2(0, 0));
  frame->Add(Placed(CreateUIWidget(), V2(100, 100))->SetOnClick(Record(calls, "inside")), V2(0, 0));
  // The docked widget is drawn outside its clipping ancestor but takes no
  // mouse there: its listener tests the ancestor's clip rectangle.
  UIWidget* child = frame->GetChild(0);
  child->Dock(Placed(CreateUIWidget(), V2(20, 20))->SetOnClick(Record(calls, "docked")), UIDockBelowLeft);
  // Three clicks: (40, 40) is inside both child and clip; (60, 60) is inside the child only; (10,
  // 110) is on the docked widget, which starts at y = 105 after the dock's padding of 5, but
  // outside the clip.
  s.MoveMouse(40, 40);
  s.Click();
  s.MoveMouse(60, 60);
  s.Click();
  s.MoveMouse(10, 110);
  s.Click();
  EXPECT_EQ(calls.names, (std::vector<std::string>{"inside"}));
}

// The mouse is tested where the containers place a widget: the group's own
// offset, its scroll offset and the dock's places, with the group's own
// listener after its children and docked widgets.
TEST(UIWidgetScenario, ListenersTakeTheMouseWhereTheirContainersPlaceThem) {
  UIScenario s;
  // With no time passing nothing eases, so the scroll offset set below holds for all the frames.
  s.host.frameTime = 0;
  Calls calls;
  UIWidget* group = s.Add(Placed(CreateUIWidget(), V2(100, 100))->SetLayout(UILayoutFree)->SetClips(false), V2(100, 100));
  group->SetExpandable(false, false)->SetPosition(V2(30, 0))->SetOnClick(Record(calls, "group"));
  group->Add(Placed(CreateUIWidget(), V2(20, 20))->SetOnClick(Record(calls, "child")), V2(10, 10));
  group->Dock(Placed(CreateUIWidget(), V2(20, 20))->SetOnClick(Record(calls, "right")), UIDockRightTop);
  group->Dock(Placed(CreateUIWidget(), V2(20, 20))->SetOnClick(Record(calls, "below")), UIDockBelowLeft);
  UIWidget* list = s.Add(Placed(CreateUIGroupY(), V2(50, 50))->SetExpandable(false, false)->SetClips(true), V2(0, 300));
  list->MakeScrollable();
  list->Add(Placed(CreateUIWidget(), V2(40, 200))->SetOnClick(Record(calls, "scrolled")));
  // Scroll and target are set together, so the list starts out at rest at -100.
  list->scrollable->scroll = list->scrollable->scrollTarget = -100;
  struct Case {
    V2 mouse;
    const char* name;
    V2 local;
  };
  // The group's slot is at (100, 100) and its offset of (30, 0) puts it at (130, 100). Its child
  // is then at (140, 110), and the docked widgets lie 5 beyond its edges, at (235, 100) and (130,
  // 205). The group's own click is measured from the slot: 135 - 100 = 35. The scrolled widget
  // starts at 300 - 100 = 200, hence 305 - 200 = 105.
  const Case cases[] = {{V2(150, 120), "child", V2(10, 10)},  {V2(245, 110), "right", V2(10, 10)},
                        {V2(140, 215), "below", V2(10, 10)},  {V2(135, 120), "group", V2(35, 20)},
                        {V2(5, 305), "scrolled", V2(5, 105)}, {V2(5, 250), "", V2()},
                        {V2(125, 120), "", V2()}};
  for (const Case& c : cases) {
    // Cleared for each row, because the checks look at the first position and the whole list of
    // names.
    calls.names.clear();
    calls.positions.clear();
    s.MoveMouse(c.mouse.x, c.mouse.y);
    s.Click();
    // An empty name means that nobody is clicked: (5, 250) is on the scrolled widget but above the
    // list's clip, and (125, 120) is in the group's slot but left of the offset group.
    EXPECT_EQ(calls.names, c.name[0] ? std::vector<std::string>{c.name} : std::vector<std::string>{}) << c.mouse;
    if (!calls.positions.empty()) {
      EXPECT_EQ(calls.positions[0], c.local) << c.mouse;
    }
  }
}

TEST(UIWidgetScenario, WheelScrollsTheScrollableUnderTheMouseTowardsItsTarget) {
  UIScenario s;
  s.host.frameTime = 0.1f;
  UIWidget* w = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(0, 0))->MakeScrollable();
  s.MoveMouse(10, 10);
  s.Frame(-2);
  // Each wheel unit moves the target by 25, so -2 gives -50. The scroll follows at rate 10, and
  // 0.1 seconds cover 1 - e^-1 of the way, about -31.6.
  EXPECT_FLOAT_EQ(w->scrollable->scrollTarget, -50);
  EXPECT_FLOAT_EQ(w->scrollable->scroll, -50 * (1 - std::exp(-1.0f)));
  EXPECT_EQ(s.state.scrollFocus, w);
  s.MoveMouse(300, 300);
  s.Frame(-2);
  // The wheel turns again with the mouse elsewhere, so the target stays. The easing goes on
  // regardless and reaches about -43.2.
  EXPECT_FLOAT_EQ(w->scrollable->scrollTarget, -50);
  EXPECT_FLOAT_EQ(w->scrollable->scroll, -50 * (1 - std::exp(-2.0f)));
}

// --- Drag and drop

TEST(UIWidgetScenario, ADragStartsInTheFrameAfterThePressAndSnapsBackOnRelease) {
  UIScenario s;
  Calls calls;
  UIWidget* w = s.Add(Placed(CreateUIWidget(), V2(40, 40)), V2(0, 0))->SetPosition(V2(10, 10));
  w->MakeDraggable(1, nullptr)->SetOnHover(Record(calls, "hover"))->SetOnDown(Record(calls, "down"));
  s.MoveMouse(20, 20);
  s.SetButton(true);
  s.Frame();
  // In the frame of the press the widget is only marked as dragging. The state takes it up, and it
  // starts to move, one frame later.
  EXPECT_TRUE(w->IsDragging());
  EXPECT_EQ(s.state.dragged, nullptr);
  EXPECT_EQ(w->GetPosition(), V2(10, 10));
  s.MoveMouse(120, 70);
  s.Frame();
  EXPECT_EQ(s.state.dragged, w);
  // The mouse moved by (100, 50) since the press, and that is added to the starting position: (10,
  // 10) becomes (110, 60).
  EXPECT_EQ(w->GetPosition(), V2(110, 60));
  // While dragged it takes no mouse focus but is hovered and held down.
  EXPECT_EQ(s.state.mouseFocus, nullptr);
  EXPECT_FALSE(w->HasMouseFocus());
  // One call comes from the press itself and one from the frame of dragging.
  EXPECT_EQ(calls.Count("down"), 2);
  EXPECT_EQ(calls.Count("hover"), 2);
  s.MoveMouse(130, 70);
  s.SetButton(false);
  s.Frame();
  EXPECT_FALSE(w->IsDragging());
  EXPECT_EQ(s.state.dragged, nullptr);
  // snapBack is on by default, so the release restores the position from before the drag and
  // ignores the last mouse move.
  EXPECT_EQ(w->GetPosition(), V2(10, 10));
}

TEST(UIWidgetScenario, ADropWithCanDropFalseStillCallsOnDropAndOnlyTheHighlightDependsOnIt) {
  for (bool can : {false, true}) {
    UIScenario s;
    Calls calls;
    int payload = 7;
    PaintedWidget* target = Painted(V2(100, 100));
    s.Add(target, V2(200, 0));
    // Type 4 matches the draggable below; the other droppable takes type 5 and must stay silent.
    target->SetColor(V3(0.1f, 0.2f, 0.3f))->MakeDroppable(Generic<void, UIDropEvent>(&calls, &Calls::Drop, "drop"), 4);
    target->SetCanDrop(Generic<bool, UIDropEvent>(new ValueGeneric<bool, UIDropEvent>(can)));
    UIWidget* other = s.Add(Placed(CreateUIWidget(), V2(100, 100)), V2(400, 0))->MakeDroppable(
        Generic<void, UIDropEvent>(&calls, &Calls::Drop, "other type"), 5);
    UIWidget* dragged = s.Add(Placed(CreateUIWidget(), V2(20, 20)), V2(0, 0))->MakeMouseListener()->MakeDraggable(4, &payload);
    s.MoveMouse(5, 5);
    s.SetButton(true);
    s.Frame();
    s.MoveMouse(250, 50);
    s.Frame();
    s.Frame();
    const V3 tinted = target->paintings.back().info.color;
    // With canDrop true the target's colour is multiplied by 3 while a matching widget hovers over
    // it; with false it keeps its plain colour.
    EXPECT_EQ(tinted, can ? V3(0.1f, 0.2f, 0.3f) * 3.0f : V3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(s.state.lastDropTarget, target);
    s.SetButton(false);
    s.Frame();
    // One drop in both passes: the answer of canDrop does not hold back the handler.
    EXPECT_EQ(calls.names, (std::vector<std::string>{"drop"})) << can;
    EXPECT_FALSE(dragged->IsDragging());
    // Released over a droppable of another type, it drops nothing.
    s.MoveMouse(5, 5);
    s.SetButton(true);
    s.Frame();
    s.MoveMouse(450, 50);
    s.Frames(2);
    // The droppable under the mouse is recorded as the target even though its type does not match;
    // the type is what prevents the drop.
    EXPECT_EQ(s.state.lastDropTarget, other);
    s.SetButton(false);
    s.Frame();
    // The list still holds only the drop from the first half of the pass.
    EXPECT_EQ(calls.names, (std::vector<std::string>{"drop"})) << can;
  }
}

TEST(UIWidgetScenario, TheDraggedWidgetIsDrawnLastOnTopAtTheOffsetOfItsUpdate) {
  UIScenario s;
  UIWidget* group = s.Add(Placed(CreateUIWidget(), V2(300, 300))->SetClips(false)->SetLayout(UILayoutFree), V2(100, 100));
  PaintedWidget* dragged = Painted(V2(20, 20));
  PaintedWidget* sibling = Painted(V2(20, 20));
  group->Add(dragged, V2(0, 0))->Add(sibling, V2(50, 0));
  dragged->MakeMouseListener()->MakeDraggable()->draggable->locked = true;
  s.MoveMouse(105, 105);
  s.SetButton(true);
  s.Frame();
  // Counted after the press frame, because the drag takes hold in the next one.
  const std::size_t before = dragged->paintings.size();
  s.Frame();
  // Exactly one more painting: a dragged widget is not drawn a second time at its usual place
  // among the children.
  ASSERT_EQ(dragged->paintings.size(), before + 1);
  // Though drawn after the rest of the tree, it still appears at the group's offset of (100, 100).
  EXPECT_EQ(dragged->paintings.back().info.min, V2(100, 100));
  EXPECT_EQ(dragged->GetPosition(), V2(0, 0)); // locked: it does not follow the mouse
  EXPECT_EQ(s.state.offsets.Size(), 1u);       // its offset is popped again
  s.SetButton(false);
  s.Frame();
}

// --- The base update

TEST(UIWidgetScenario, GreedZeroKeepsTheRequestAndOnResizeRunsEveryFrameItDiffers) {
  UIScenario s;
  Calls calls;
  UIWidget* group = s.Add(Placed(CreateUIGroupX(), V2(200, 100)), V2(0, 0));
  // Greed is the share of the spare room a widget takes. With zero it stays at its requested (20,
  // 10), although the group allots it a height of 100.
  UIWidget* w = CreateUIWidget()->Resize(V2(20, 10), false)->SetGreed(V2(0, 0))->SetOnResize(RecordWidget(calls, "resize"));
  group->Add(w);
  s.Frames(4);
  EXPECT_EQ(w->GetSize(), V2(20, 10));
  EXPECT_EQ(w->base->maxSize, V2(20, 100));
  // The first frame compares (1, 1) with (20, 10); later ones (20, 10) with (20, 100).
  EXPECT_EQ(calls.Count("resize"), 4);
  // With full greed on y the height becomes 100. onResize runs once more for 10 against 100; after
  // that size and allotment agree and it stays quiet.
  w->SetGreed(V2(0, 1));
  s.Frame();
  EXPECT_EQ(calls.Count("resize"), 5);
  EXPECT_EQ(w->GetSize(), V2(20, 100));
  s.Frames(2);
  EXPECT_EQ(calls.Count("resize"), 5);
}

TEST(UIWidgetScenario, OpacityApproachesItsTargetAtRateSixAndUpdatesStopWhenDeleted) {
  UIScenario s;
  Calls calls;
  s.host.frameTime = 0.05f;
  UIWidget* w = s.Add(CreateUIWidget()->SetOnUpdate(RecordWidget(calls, "update")));
  s.Frame();
  // The opacity starts at 0 and heads for 1: 6 * 0.05 = 0.3, so one frame brings it to about 0.26.
  EXPECT_FLOAT_EQ(w->base->opacity, 1 - std::exp(-0.3f));
  w->SetOpacity(5, true);
  s.Frame();
  // Values above 1 are brought back to 1 by the update.
  EXPECT_EQ(w->base->opacity, 1);
  w->Delete();
  s.Frame();
  EXPECT_EQ(w->base->opacityTarget, -1);
  EXPECT_LT(w->base->opacity, 1);
  // Three frames ran, but the one after Delete does not call onUpdate.
  EXPECT_EQ(calls.Count("update"), 2);
}

// Delete fades the widget out; its holder destroys it in the first frame its
// opacity is below 0.01. onDelete runs once, also when Delete is called again.
TEST(UIWidgetScenario, DeleteFadesDestroysOnceFadedAndRunsOnDeleteOnce) {
  UIScenario s;
  Calls calls;
  s.host.frameTime = 0.01f;
  UIWidget* w = s.Add(Placed(CreateUIWidget(), V2(10, 10)))->SetOnDelete(RecordWidget(calls, "deleted"));
  UIWidget* child = CreateUIWidget()->SetVisible(true, true);
  w->Add(child);
  w->Delete();
  w->Delete();
  EXPECT_EQ(calls.Count("deleted"), 1);
  int frames = 0;
  float opacity = 1;
  // The limit of 100 frames ends the loop if the widget is never destroyed.
  while (s.root->GetChildren() > 0 && frames < 100) {
    // Read before the frame, because the frame may destroy the widget. After the loop this is the
    // last opacity it had while alive.
    opacity = w->base->opacity;
    EXPECT_FALSE(w->IsReadyToDelete()) << frames;
    s.Frame();
    ++frames;
  }
  EXPECT_EQ(s.root->GetChildren(), 0u);
  // From 1 towards -1 at rate 6: -1 + 2e^(-0.06n) is 0.034 after 11 frames, below 0 after 12.
  EXPECT_EQ(frames, 12);
  EXPECT_GE(opacity, 0.01f);
  EXPECT_EQ(calls.Count("deleted"), 1);
}

TEST(UIWidgetScenario, ADeletedParentDeletesEachChildAfterItsUpdate) {
  UIScenario s;
  Calls calls;
  UIWidget* group = s.Add(Placed(CreateUIGroupY(), V2(10, 10)));
  UIWidget* a = CreateUIWidget()->SetOnDelete(RecordWidget(calls, "a"))->SetOnUpdate(RecordWidget(calls, "a update"));
  UIWidget* b = CreateUIWidget()->SetOnDelete(RecordWidget(calls, "b"))->SetOnUpdate(RecordWidget(calls, "b update"));
  group->Add(a)->Add(b);
  // Only the group is marked here; the children are marked during the next frame, as the group
  // updates them.
  group->Delete();
  s.Frame();
  // Last to first: b is updated, then deleted; then a.
  EXPECT_EQ(calls.names, (std::vector<std::string>{"b update", "b", "a update", "a"}));
  // The children are marked but not yet destroyed after a single frame, so they can still be read.
  EXPECT_TRUE(a->deleted && b->deleted);
}

// --- The draw pass

TEST(UIWidgetScenario, AlphaMustExceedOneHundredthAndIncludesTheInheritedOpacity) {
  struct Case {
    float opacity, mult, parentOpacity;
    bool drawn;
  };
  // The limit applies to the product: 0.5 * 0.02 = 0.01 is not drawn, 0.5 * 0.03 = 0.015 is. It
  // makes no difference whether the factor is the widget's multiplier or the parent's opacity.
  const Case cases[] = {{0.01f, 1, 1, false}, {0.0101f, 1, 1, true}, {0.5f, 0.02f, 1, false},
                        {0.5f, 0.03f, 1, true}, {0.5f, 1, 0.02f, false}, {0.5f, 1, 0.03f, true}};
  for (const Case& c : cases) {
    UIScenario s;
    // Without time passing the opacities stay exactly as set, which a test this close to the limit
    // needs.
    s.host.frameTime = 0;
    UIWidget* group = s.Add(Placed(CreateUIGroupZ(), V2(50, 50))->SetOpacity(c.parentOpacity, true));
    PaintedWidget* w = Painted(V2(10, 10));
    w->SetOpacity(c.opacity, true)->SetOpacityMult(c.mult);
    group->Add(w);
    s.Frame();
    EXPECT_EQ(w->paintings.size(), c.drawn ? 1u : 0u) << c.opacity << " " << c.mult << " " << c.parentOpacity;
    if (c.drawn) {
      EXPECT_FLOAT_EQ(w->paintings[0].info.alpha, c.opacity * c.mult * c.parentOpacity);
    }
  }
}

// A drawable whose clipped rectangle has zero extent is drawn; a negative
// extent is not.
TEST(UIWidgetScenario, AZeroWidthClipIsDrawnANegativeOneNot) {
  struct Case {
    float x;
    bool drawn;
  };
  // The frame clips to 0..100 and the widget is 20 wide. At x = 100 or x = -20 it only touches an
  // edge, leaving a width of 0; half a unit further the width is -0.5.
  const Case cases[] = {{90, true}, {100, true}, {100.5f, false}, {-20, true}, {-20.5f, false}};
  for (const Case& c : cases) {
    UIScenario s;
    UIWidget* frame = s.Add(Placed(CreateUIWidget(), V2(100, 100))->SetClips(true)->SetLayout(UILayoutFree));
    PaintedWidget* w = Painted(V2(20, 20));
    frame->Add(w, V2(c.x, 10));
    s.Frame();
    EXPECT_EQ(w->paintings.size(), c.drawn ? 1u : 0u) << c.x;
    if (c.drawn) {
      // The drawable receives its unclipped position; the clip is passed beside it.
      EXPECT_EQ(w->paintings[0].info.min, V2(c.x, 10)) << c.x;
      EXPECT_EQ(w->paintings[0].clipMax, V2(100, 100));
    }
  }
}

TEST(UIWidgetScenario, AnOccluderHidesWhatLiesInsideItFromTheNextFrameAndNotWhatStraddlesIt) {
  UIScenario s;
  PaintedWidget* inside = Painted(V2(20, 20));
  PaintedWidget* straddling = Painted(V2(20, 20));
  PaintedWidget* corner = Painted(V2(20, 20)); // touching the occluder's lower right edges
  PaintedWidget* cover = Painted(V2(100, 100));
  s.Add(inside, V2(10, 10));
  s.Add(corner, V2(80, 80));
  s.Add(straddling, V2(90, 10));
  s.Add(cover, V2(0, 0));
  // The cover was added last and so lies in front of the other three.
  cover->MakeOccluder(true);
  // The occluders are collected during a frame and applied in the following one, so everything is
  // drawn once here.
  s.Frame();
  EXPECT_EQ(inside->paintings.size(), 1u);
  EXPECT_EQ(s.state.occluders.size(), 1u);
  s.Frames(2);
  EXPECT_EQ(inside->paintings.size(), 1u);
  // The corner widget spans 80 to 100 and shares two edges with the cover, which still counts as
  // inside. The straddling one reaches 110 and is drawn in all three frames.
  EXPECT_EQ(corner->paintings.size(), 1u);
  EXPECT_EQ(straddling->paintings.size(), 3u);
  // An occluder is never hidden by itself, also when it is behind itself.
  EXPECT_EQ(cover->paintings.size(), 3u);
  // Below 0.95 it no longer occludes: the widget shows again the frame after.
  cover->SetOpacity(0.9f, true);
  // The first of these frames still uses the occluder of the frame before, so only the second adds
  // a painting.
  s.Frames(2);
  EXPECT_EQ(inside->paintings.size(), 2u);
  cover->SetOpacity(1, true)->MakeOccluder(false);
  s.Frames(2);
  // The preceding frame collected no occluder and the cover is none any more, so both frames draw
  // the widget.
  EXPECT_EQ(inside->paintings.size(), 4u);
}

TEST(UIWidgetScenario, TintsForHoverToggleAndTheirConfiguredDefaults) {
  UIScenario s;
  s.host.frameTime = 1000; // hover reaches 1 in one frame
  PaintedWidget* hovered = Painted(V2(20, 20));
  PaintedWidget* plain = Painted(V2(20, 20));
  PaintedWidget* toggled = Painted(V2(20, 20));
  PaintedWidget* custom = Painted(V2(20, 20));
  s.Add(hovered, V2(0, 0));
  s.Add(plain, V2(0, 0));
  s.Add(toggled, V2(100, 0));
  s.Add(custom, V2(200, 0));
  Calls calls;
  // Two widgets share one place; z makes this one the front, and so the only one that is hovered.
  hovered->SetZ(1)->SetOnClick(Record(calls, "click"));
  plain->MakeMouseListener();
  toggled->SetToggled(true);
  // A black base shows that the toggle colour replaces the widget's own colour: a product with
  // black would stay black.
  custom->SetColor(V3(0, 0, 0))->SetToggleColor(V3(0.3f, 0.3f, 0.3f))->SetToggled(true);
  s.MoveMouse(10, 10);
  s.Frame();
  EXPECT_EQ(hovered->paintings.back().info.color, V3(0.9f, 0.5f, 0.0f));
  EXPECT_EQ(plain->paintings.back().info.color, V3(1, 1, 1));
  EXPECT_EQ(toggled->paintings.back().info.color, V3(0.1f, 0.5f, 1.0f));
  EXPECT_EQ(custom->paintings.back().info.color, V3(0.3f, 0.3f, 0.3f));
  hovered->SetHoverColor(V3(0, 1, 0));
  s.Frame();
  EXPECT_EQ(hovered->paintings.back().info.color, V3(0, 1, 0));
}

// --- Clip rectangles

TEST(UIStateTest, PushBoundClipsRaisesTheMaximumAndPushesTheScissorFromTheBottomLeft) {
  RecordingHost host;
  host.windowSize = V2(800, 600);
  UIState state;
  // A new state has one bound, from (-1, -1) to the window size, and it pushes no scissor for it.
  EXPECT_EQ(state.boundMin.Top(), V2(-1, -1));
  EXPECT_EQ(state.boundMax.Top(), V2(800, 600));
  EXPECT_TRUE(host.pushed.empty());
  state.PushBound(V2(100, 50), V2(300, 250), true);
  EXPECT_EQ(state.boundMin.Top(), V2(100, 50));
  EXPECT_EQ(state.boundMax.Top(), V2(300, 250));
  // Clipping cuts the new maximum at the current one: (400, 400) becomes (300, 300).
  state.PushBound(V2(200, 300), V2(400, 400), true);
  EXPECT_EQ(state.boundMin.Top(), V2(200, 300));
  EXPECT_EQ(state.boundMax.Top(), V2(300, 300));
  // Without clipping the bound is taken as given and may reach beyond the one below it, even
  // beyond the window.
  state.PushBound(V2(-10, -10), V2(900, 900), false);
  EXPECT_EQ(state.boundMin.Top(), V2(-10, -10));
  ASSERT_EQ(host.pushed.size(), 3u);
  // The scissor's y counts from the bottom of the window, so it is the height minus the lower
  // edge: 600 - 250 = 350. The others give 600 - 300 = 300 and 600 - 900 = -300.
  EXPECT_EQ(host.pushed[0].position, V2(100, 350));
  EXPECT_EQ(host.pushed[0].size, V2(200, 200));
  EXPECT_EQ(host.pushed[1].position, V2(200, 300));
  EXPECT_EQ(host.pushed[1].size, V2(100, 0));
  EXPECT_EQ(host.pushed[2].position, V2(-10, -300));
  state.PopBound();
  EXPECT_EQ(host.pops, 1u);
  EXPECT_EQ(state.boundMax.Top(), V2(300, 300));
  host.windowSize = V2(640, 480);
  // The reset drops the state's stacks to one entry with the new window size but does not touch
  // the host: of its three scissors only the one popped before is gone.
  state.ResetBound();
  EXPECT_EQ(state.boundMin.Size(), 1u);
  EXPECT_EQ(state.boundMax.Top(), V2(640, 480));
  EXPECT_EQ(host.pops, 1u);
  EXPECT_EQ(host.stack.size(), 2u);
}

TEST(UIWidgetScenario, EveryClipAndDockPushesItsScissorAndPopsIt) {
  UIScenario s;
  s.host.windowSize = V2(800, 600);
  UIWidget* frame = s.Add(Placed(CreateUIWidget(), V2(100, 80))->SetClips(true), V2(10, 20));
  frame->Dock(Placed(CreateUIWidget(), V2(5, 5)), UIDockBelowLeft);
  s.Frame();
  // Update: the frame's clip; draw: the frame's clip, the dock's window.
  ASSERT_EQ(s.host.pushed.size(), 3u);
  // The frame's lower edge is at 20 + 80 = 100, so the scissor starts at 600 - 100 = 500.
  EXPECT_EQ(s.host.pushed[0].position, V2(10, 500));
  EXPECT_EQ(s.host.pushed[0].size, V2(100, 80));
  EXPECT_EQ(s.host.pushed[1].position, V2(10, 500));
  EXPECT_EQ(s.host.pushed[2].position, V2(0, 0));
  // The dock opens the scissor to the whole window, since docked widgets lie outside the frame's
  // clip.
  EXPECT_EQ(s.host.pushed[2].size, V2(800, 600));
  EXPECT_EQ(s.host.pops, 3u);
  EXPECT_TRUE(s.host.stack.empty());
  // The passes leave the state's stacks as they found them.
  EXPECT_EQ(s.state.offsets.Size(), 1u);
  EXPECT_EQ(s.state.opacities.Size(), 1u);
  EXPECT_EQ(s.state.boundMin.Size(), 1u);
  EXPECT_EQ(s.state.boundMax.Size(), 1u);
}

// --- Destroyed widgets are forgotten by the state

TEST(UIWidgetScenario, DestroyingAWidgetClearsEveryStateFieldThatNamesIt) {
  UIScenario s;
  // Long frames make the fade finish within a few steps.
  s.host.frameTime = 0.5f;
  // A fading droppable stays the drop target until it is destroyed.
  UIWidget* target = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(0, 0))->MakeDroppable();
  UIWidget* focus = s.Add(Placed(CreateUIWidget(), V2(50, 50)), V2(0, 0))->MakeMouseListener()->MakeKeyListener();
  focus->SetZ(-1);
  s.MoveMouse(10, 10);
  s.Frame();
  EXPECT_EQ(s.state.lastDropTarget, target);
  EXPECT_EQ(s.state.lastMouseFocus, focus); // the droppable in front is no mouse listener
  // Delete only starts the fade; the loop below runs frames until the root has dropped the target,
  // leaving `focus` as its one child.
  target->Delete();
  while (s.root->GetChildren() == 2) s.Frame();
  EXPECT_EQ(s.state.dropTarget, nullptr);
  EXPECT_EQ(s.state.lastDropTarget, nullptr);
  EXPECT_EQ(s.state.lastMouseFocus, focus);
  EXPECT_EQ(s.state.lastKeyFocus, focus);
  // Clear destroys the children at once, without a fade and without a frame in between, so the
  // destruction itself has to reset the state's pointers.
  s.root->Clear();
  EXPECT_EQ(s.state.lastMouseFocus, nullptr);
  EXPECT_EQ(s.state.lastKeyFocus, nullptr);
  EXPECT_EQ(s.state.mouseFocus, nullptr);
  // A dragged widget destroyed by Clear.
  UIWidget* dragged = s.Add(Placed(CreateUIWidget(), V2(50, 50)))->MakeMouseListener()->MakeDraggable()->MakeOccluder(true);
  s.SetButton(true);
  // Two frames, because the state names the dragged widget only in the frame after the press. The
  // mouse is still at (10, 10), over the new widget.
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.state.dragged, dragged);
  s.root->Clear();
  EXPECT_EQ(s.state.dragged, nullptr);
  // Frames with the button still held and then released follow, since these would use any pointer
  // to the destroyed widget left in the state.
  s.Frame();
  s.SetButton(false);
  s.Frame();
}

} // namespace
