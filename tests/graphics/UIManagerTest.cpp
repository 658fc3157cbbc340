#include "GraphicsSupport.h"
#include "support/UIScenario.h"

#include <UI/Config.h>
#include <Vex/Icon.h>
#include <Vex/Mouse.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/Widgets.h>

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
    Scene() { host.windowSize = V2(kWindowWidth, kWindowHeight); }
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

} // namespace
