#include "GraphicsSupport.h"
#include "support/UIScenario.h"

#include <UI/Config.h>
#include <Vex/GL.h>
#include <Vex/Icon.h>
#include <Vex/Mouse.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/Widgets.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::V2;
using Vex::V3;

namespace {

// A widget that records its destruction.
class Watched : public UIWidget {
public:
  explicit Watched(bool* destroyed_) : destroyed(destroyed_) {}
  ~Watched() override { *destroyed = true; }
  bool* destroyed;
};

// The manager's frame in the test window, with the scenario's faked mouse
// and a host of the window's size and 1/60 s frames.
class UIManagerTest : public GraphicsTest {
protected:
  struct Scene : UIScenario {
    Scene() {
      host.windowSize = V2(kWindowWidth, kWindowHeight);
      input.windowSize = Vex::V2T<int>(kWindowWidth, kWindowHeight);
    }
  };
  void SetUp() override {
    GraphicsTest::SetUp();
    if (IsSkipped()) return;
    scene.reset(new Scene());
    manager.reset(UIManager::Create());
  }
  void TearDown() override {
    manager.reset();
    scene.reset();
    GraphicsTest::TearDown();
  }
  // The devices read the faked input, then the manager runs its frame.
  void Frame() {
    Vex::Mouse::Get()->Update(true);
    Vex::Keyboard::Get()->Update();
    manager->Update(0);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void MoveMouse(float x, float y) { scene->MoveMouse(x, y); }

  std::unique_ptr<Scene> scene;
  std::unique_ptr<UIManager> manager;
};

// A widget with a mouse listener at the position (in the root), shown at once.
UIWidget* Listener(const V2& position, const V2& size) {
  return Placed(CreateUIWidget()->MakeMouseListener(), size)->SetPosition(position);
}

TEST_F(UIManagerTest, IsTheModuleUIManagerOfPriorityTenAndTheFirstGoesOnTheStack) {
  EXPECT_EQ(std::string(manager->GetName()), "UIManager");
  EXPECT_EQ(manager->GetPriority(), 10);
  EXPECT_EQ(UIManager::Get(), manager.get());
  // A second one is not pushed while the first is there.
  std::unique_ptr<UIManager> second(UIManager::Create());
  EXPECT_EQ(UIManager::Get(), manager.get());
  second->Push();
  EXPECT_EQ(UIManager::Get(), second.get());
  EXPECT_EQ(second->Pop(), second.get());
  EXPECT_EQ(UIManager::Get(), manager.get());
}

// The frame leaves the renderer as the scene expects it: back faces culled,
// the depth test and writes on, the fixed-function pipeline.
TEST_F(UIManagerTest, TheFrameLeavesTheRendererReadyForTheScene) {
  manager->Add(CreateUIBox(1)->SetPosition(V2(10, 10)));
  TheRenderer().SetCullMode(Vex::CullMode::None)->SetZBuffer(false, false);
  Frames(2);
  GLint program = -1, cullFace = 0;
  GLboolean depthWrites = GL_FALSE;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(program, 0);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(cullFace, GL_BACK);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(depthWrites, GL_TRUE);
  TheRenderer().SetZBuffer(false, true)->SetCullMode(Vex::CullMode::None);
}

TEST_F(UIManagerTest, AWidgetAddedIsDestroyedWithTheManagerAndOneTakenBackIsNot) {
  bool addedGone = false, removedGone = false;
  Watched* added = new Watched(&addedGone);
  Watched* removed = new Watched(&removedGone);
  manager->Add(added);
  manager->Add(removed);
  Frames(2);
  manager->Remove(removed);
  Frames(2);
  manager.reset();
  EXPECT_TRUE(addedGone);
  EXPECT_FALSE(removedGone);
  delete removed;
  EXPECT_TRUE(removedGone);
}

TEST_F(UIManagerTest, TheMouseFocusAfterTheFrameIsTheFrontMostListenerUnderTheMouse) {
  UIWidget* back = Listener(V2(100, 100), V2(200, 200));
  UIWidget* front = Listener(V2(150, 150), V2(50, 50))->SetZ(1);
  UIWidget* plain = Placed(CreateUIWidget(), V2(100, 100))->SetPosition(V2(500, 100));
  manager->Add(front);
  manager->Add(back);
  manager->Add(plain);
  struct Case {
    V2 mouse;
    UIWidget* focus;
  };
  const Case cases[] = {
      {V2(120, 120), back},  {V2(170, 170), front}, {V2(250, 250), back},
      {V2(550, 150), nullptr}, // over a widget without a listener
      {V2(50, 50), nullptr},   {V2(170, 170), front},
  };
  for (const Case& c : cases) {
    MoveMouse(c.mouse.x, c.mouse.y);
    Frame();
    EXPECT_EQ(manager->GetMouseFocus(), c.focus) << c.mouse;
  }
}

struct Help {
  UIWidget* Build() { return Placed(CreateUIWidget(), V2(80, 20)); }
};

// A widget that outlives the manager showing its tooltip (here in a tree
// of its own): the tooltip is destroyed with the manager's root and the
// widget forgets it, so that its own destruction later touches nothing freed.
TEST_F(UIManagerTest, ATooltipShownByAWidgetOutsideTheManagerGoesWithTheManager) {
  Help help;
  UIWidget* owner = scene->Add(Placed(CreateUIWidget(), V2(100, 50)), V2(100, 100));
  owner->MakeTooltip(Generic<UIWidget*>(&help, &Help::Build));
  scene->host.frameTime = 0.25f;
  MoveMouse(150, 120);
  for (int i = 0; i < 4; ++i) {
    scene->Frame();
    Frame();
  }
  UIWidget* shown = owner->tooltip->shown;
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->GetParentWidget(), nullptr);
  manager.reset();
  EXPECT_EQ(owner->tooltip->shown, nullptr);
  scene->root->Remove(owner);
  delete owner;
}

// What the cursor square (50 x 50 around the mouse, on black) shows: the
// default wedge lies up and left of the mouse, the bullet on it.
struct CursorSeen {
  bool wedge;
  bool bullet;
  bool white;
  bool red;
};

std::ostream& operator<<(std::ostream& out, const CursorSeen& c) {
  return out << (c.wedge ? "wedge " : "") << (c.bullet ? "bullet " : "") << (c.white ? "white" : "")
             << (c.red ? "red" : "");
}

TEST_F(UIManagerTest, TheCursorTakesTheIconOfTheWidgetUnderTheMouseAndItsColourOneFrameLater) {
  // Widgets that take the mouse: one with a red bullet as its cursor, one
  // with a colour but no icon (the default cursor, white); and a dark box
  // under the cursor away from them, which the cursor is drawn over.
  UIWidget* custom = Listener(V2(400, 300), V2(200, 200))->SetCursor(Vex::Icon::Bullet(), Vex::V4(1, 0, 0, 1));
  UIWidget* colourOnly = Listener(V2(700, 300), V2(200, 200))->SetCursor(nullptr, Vex::V4(0, 1, 0, 1));
  manager->Add(custom);
  manager->Add(colourOnly);
  manager->Add(Placed(CreateUIBox(1), V2(100, 100))->SetPosition(V2(50, 50)));
  const V2 away(100, 100), onCustom(500, 400), onColourOnly(800, 400);
  struct Case {
    V2 mouse;
    bool bullet; // else the wedge
    bool red;    // else white
  };
  const Case cases[] = {
      {away, false, false},         {away, false, false},
      {onCustom, true, false},      // the icon at once, the colour of the last frame
      {onCustom, true, true},       {away, false, true}, // the wedge, still red
      {away, false, false},         {onColourOnly, false, false},
      {onColourOnly, false, false},
  };
  int frame = 0;
  for (const Case& c : cases) {
    ++frame;
    MoveMouse(c.mouse.x, c.mouse.y);
    TheRenderer().Clear(Vex::V4(0, 0, 0, 1));
    Frame();
    CursorSeen seen{false, false, false, false};
    int lit = 0;
    double r = 0, g = 0, b = 0;
    for (int y = static_cast<int>(c.mouse.y) - 25; y < c.mouse.y + 25; ++y)
      for (int x = static_cast<int>(c.mouse.x) - 25; x < c.mouse.x + 25; ++x) {
        const Rgba p = Pixel(x, kWindowHeight - 1 - y);
        if (p.r + p.g + p.b <= 150) continue;
        ++lit;
        r += p.r;
        g += p.g;
        b += p.b;
        const V2 d = V2(static_cast<float>(x), static_cast<float>(y)) - c.mouse;
        if (d.x < -8 && d.y < -8) seen.wedge = true;
        if (std::abs(d.x) < 4 && d.y > 1 && d.y < 4) seen.bullet = true; // the wedge ends above the mouse
      }
    ASSERT_GT(lit, 50) << "frame " << frame;
    seen.white = r / lit > 180 && g / lit > 180 && b / lit > 180;
    seen.red = r / lit > 180 && g / lit < 20 && b / lit < 20;
    EXPECT_EQ(seen.bullet, c.bullet) << "frame " << frame << ": " << seen;
    EXPECT_EQ(seen.wedge, !c.bullet) << "frame " << frame << ": " << seen;
    EXPECT_EQ(seen.red, c.red) << "frame " << frame << ": " << seen;
    EXPECT_EQ(seen.white, !c.red) << "frame " << frame << ": " << seen;
  }
  // Nothing of the window outside the boxes and the cursor is lit.
  EXPECT_EQ(Pixel(50, kWindowHeight - 1 - 700).r, 0);
}

// The default cursor's shape, and its shadow over a white background.
TEST_F(UIManagerTest, TheDefaultCursorIsAWedgeUpAndLeftOfTheMouseWithAShadow) {
  const V2 mouse(300, 300);
  MoveMouse(mouse.x, mouse.y);
  for (bool white : {false, true}) {
    TheRenderer().Clear(white ? Vex::V4(1, 1, 1, 1) : Vex::V4(0, 0, 0, 1));
    Frame();
    int lit = 0, dark = 0;
    V2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (int y = static_cast<int>(mouse.y) - 25; y < mouse.y + 25; ++y)
      for (int x = static_cast<int>(mouse.x) - 25; x < mouse.x + 25; ++x) {
        const Rgba p = Pixel(x, kWindowHeight - 1 - y);
        const int sum = p.r + p.g + p.b;
        if (sum < 300) ++dark;
        if (sum <= 150 || white) continue;
        ++lit;
        low = Vex::Min(low, V2(x, y) - mouse);
        high = Vex::Max(high, V2(x, y) - mouse);
      }
    if (white) {
      EXPECT_GT(dark, 20) << "no shadow";
      continue;
    }
    // Its tip at the mouse (as measured on llvmpipe).
    EXPECT_NEAR(lit, 185, 15);
    EXPECT_NEAR(low.x, -13, 1.5) << low;
    EXPECT_NEAR(low.y, -21, 1.5) << low;
    EXPECT_NEAR(high.x, 0, 1.5) << high;
    EXPECT_NEAR(high.y, 0, 1.5) << high;
  }
}

} // namespace
