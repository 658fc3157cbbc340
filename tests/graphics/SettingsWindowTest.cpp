#include "GraphicsSupport.h"
#include "RealInput.h"
#include "UIWindowScene.h"

#include "support/ManualTime.h"

#include <Module/SoundEngine.h>
#include <UI/ConfigImpl.h>
#include <UI/WidgetsImpl.h>
#include <Vex/Button.h>
#include <Vex/Renderer.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/Widgets.h>

#include <memory>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::V2;
using Vex::V3;

namespace {

// The settings window of a configuration holding the user configuration's
// built-in entries (never stored), in a scene whose root stacks its
// children over the whole window, as the UI manager's does.
class SettingsWindowTest : public UIWindowTest {
protected:
  ConfigImpl config{""};
  UIWidget* screen = nullptr;

  void SetUp() override {
    UIWindowTest::SetUp();
    if (IsSkipped()) return;
    DeclareBuiltInEntries(config);
  }

  // The parts of the window, as it builds them.
  UIWidget* Box() { return screen->GetChild(0); }
  UIWidget* Window() { return screen->GetChild(1); }
  UIWidget* Tab(unsigned i) { return Window()->GetChild(0)->GetChild(i); }
  UIWidget* Closer() { return Window()->GetChild(1); }
  UIWidget* Page(unsigned i) { return Window()->GetChild(2)->GetChild(i); }
  // The page's column inside its scroll panel: title, divider, editors.
  UIWidget* Column(unsigned i) { return Page(i)->GetChild(0); }
  UIWidget* Editor(unsigned page, const std::string& name) {
    const ConfigGroup& group = config.groups[page];
    for (unsigned i = 0; i < group.entries.size(); ++i)
      if (group.entries[i]->name == name) return Column(page)->GetChild(2 + i);
    ADD_FAILURE() << "no entry " << name;
    return nullptr;
  }
  ConfigEntry* Entry(const std::string& name, const std::string& group) { return config.Find(name, group); }

  // The window opened in the scene and settled.
  void Open(UIScene& scene) {
    scene.root->SetLayout(UILayoutStack);
    screen = config.CreateWidget();
    scene.Add(screen);
    scene.Frames(30);
  }
  void ClickOn(UIScene& scene, UIWidget* widget, const V2& at) {
    const V2 p = ScreenOrigin(widget) + at;
    scene.MoveMouse(p.x, p.y);
    scene.Click();
    scene.Frames(2);
  }
  static std::string LabelText(UIWidget* label) { return static_cast<UILabelImpl*>(label)->text; }
  // Which pages are visible, as "1 0 0".
  std::string Shown() {
    std::string shown;
    for (unsigned i = 0; i < config.groups.size(); ++i) shown += std::string(i ? " " : "") + (Page(i)->IsVisible() ? "1" : "0");
    return shown;
  }
};

TEST_F(SettingsWindowTest, EachGroupHasATabAndAPageOfItsEditorsInOrder) {
  UIScene scene;
  Open(scene);
  ASSERT_EQ(config.groups.size(), 3u);
  EXPECT_EQ(Window()->GetChild(0)->GetChildren(), 3u);
  for (unsigned i = 0; i < config.groups.size(); ++i) {
    const ConfigGroup& group = config.groups[i];
    EXPECT_EQ(LabelText(Tab(i)->GetChild(0)), group.name);
    EXPECT_EQ(static_cast<UILabelImpl*>(Tab(i)->GetChild(0))->scale, 1);
    EXPECT_EQ(Tab(i)->base->margin, V2(10, 10));
    EXPECT_EQ(LabelText(Column(i)->GetChild(0)), group.name);
    EXPECT_EQ(static_cast<UILabelImpl*>(Column(i)->GetChild(0))->scale, 1.75f);
    EXPECT_EQ(Column(i)->GetChildren(), 2 + group.entries.size()) << group.name;
  }
  // The editors, one of each kind.
  struct Case {
    unsigned page;
    std::string name;
    std::string label; // the name's label, where the editor has one of its own
    unsigned children;
  };
  const Case cases[] = {
      {0, "Fog", "Fog", 1},                     // a button with the name
      {0, "Contrast", "Contrast", 2},           // the name, then a slider
      {1, "Primary Color", "Primary Color", 2}, // the name, then a picker
      {2, "Main Menu", "Main Menu", 2},         // the name, then a binder
  };
  for (const Case& c : cases) {
    UIWidget* editor = Editor(c.page, c.name);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetChildren(), c.children) << c.name;
    EXPECT_EQ(LabelText(editor->GetChild(0)), c.label) << c.name;
    const UILabelImpl* label = static_cast<UILabelImpl*>(editor->GetChild(0));
    EXPECT_EQ(label->scale, 1) << c.name;
    EXPECT_FALSE(label->shadow) << c.name;
  }
  // The sizes given to the parts.
  EXPECT_EQ(Editor(0, "Contrast")->GetChild(1)->base->minSize, V2(100, 20));
  EXPECT_EQ(Editor(1, "Primary Color")->GetChild(1)->GetSize(), V2(170, 170));
  EXPECT_EQ(Editor(2, "Main Menu")->GetChild(0)->GetSize().x, 300);
  EXPECT_EQ(Editor(2, "Main Menu")->GetChild(1)->GetSize().x, 200);
  EXPECT_EQ(Window()->GetSize().x, 360);
  // The window is centred and keeps 100 pixels to the window's top and bottom.
  const V2 min = ScreenOrigin(Window());
  EXPECT_NEAR(min.x, (kWindowWidth - 360) / 2.0f, 1);
  EXPECT_NEAR(min.y, 100, 1);
  EXPECT_NEAR(Window()->GetSize().y, kWindowHeight - 200, 1);
}

// The first page is shown; a tab shows its page and hides the others, and
// a click on the chosen tab keeps it chosen.
TEST_F(SettingsWindowTest, TheFirstPageIsShownAndATabShowsItsPageOnly) {
  UIScene scene;
  Open(scene);
  EXPECT_EQ(Shown(), "1 0 0");
  EXPECT_TRUE(Tab(0)->IsToggled());
  struct Case {
    unsigned tab;
    std::string shown;
  };
  const Case cases[] = {{2, "0 0 1"}, {1, "0 1 0"}, {1, "0 1 0"}, {0, "1 0 0"}};
  for (const Case& c : cases) {
    ClickOn(scene, Tab(c.tab), V2(10, 10));
    EXPECT_EQ(Shown(), c.shown) << c.tab;
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(Tab(i)->IsToggled(), i == c.tab) << c.tab << " " << i;
  }
}

TEST_F(SettingsWindowTest, EachEditorChangesItsEntry) {
  ManualTime time;
  UIScene scene;
  Open(scene);
  time.Advance(1);
  // A switch: its button toggles it, and follows it.
  ConfigEntryBool* fog = static_cast<ConfigEntryBool*>(Entry("Fog", "Graphics"));
  ASSERT_TRUE(fog->value);
  EXPECT_TRUE(Editor(0, "Fog")->IsToggled());
  ClickOn(scene, Editor(0, "Fog"), V2(10, 10));
  EXPECT_FALSE(fog->value);
  EXPECT_FALSE(Editor(0, "Fog")->IsToggled());
  fog->value = true;
  scene.Frame();
  EXPECT_TRUE(Editor(0, "Fog")->IsToggled());
  // A number: its slider stores minimum + t (maximum - minimum).
  ConfigEntryFloat* contrast = static_cast<ConfigEntryFloat*>(Entry("Contrast", "Graphics"));
  UIWidget* slider = Editor(0, "Contrast")->GetChild(1);
  ClickOn(scene, slider, V2(slider->GetSize().x * 0.25f, 10));
  EXPECT_NEAR(contrast->value, 1 + 0.25f * 0.5f, 0.01f);
  // A colour: the middle of the wheel has (almost: a pixel off) no saturation.
  ConfigEntryColor* primary = static_cast<ConfigEntryColor*>(Entry("Primary Color", "Interface"));
  ClickOn(scene, Tab(1), V2(10, 10));
  scene.Frames(30);
  const V3 before = primary->value;
  ClickOn(scene, Editor(1, "Primary Color")->GetChild(1), V2(85, 85));
  EXPECT_NE(primary->value, before);
  EXPECT_NEAR(primary->value.x, primary->value.y, 0.03f);
  EXPECT_NEAR(primary->value.y, primary->value.z, 0.03f);
  // A key binding: its binder captures the next key.
  ClickOn(scene, Tab(2), V2(10, 10));
  scene.Frames(30);
  ConfigEntryButton* menu = static_cast<ConfigEntryButton*>(Entry("Main Menu", "Controls"));
  ClickOn(scene, Editor(2, "Main Menu")->GetChild(1), V2(10, 10));
  scene.Frame(0, {Vex::Key::K});
  time.Advance(0.5);
  scene.Frames(2);
  EXPECT_EQ(menu->button->GetName(), Vex::Button::Create(Vex::Key::K, false, false, false)->GetName());
}

TEST_F(SettingsWindowTest, TheCloseButtonDeletesTheWholeScreen) {
  UIScene scene;
  Open(scene);
  ClickOn(scene, Closer(), V2(Closer()->GetSize().x - 5, Closer()->GetSize().y / 2));
  EXPECT_TRUE(screen->deleted);
  scene.Frames(60);
  EXPECT_EQ(scene.root->GetChildren(), 0u);
}

// Behind the window, nothing takes the mouse or the keys: the box does, over
// the whole window but where the window's own widgets are.
TEST_F(SettingsWindowTest, TheCoveringBoxTakesTheMouseAndTheKeysFromWhatLiesBehind) {
  UIScene scene;
  Calls calls;
  UIWidget* behind = CreateUIWidget()->MakeMouseListener(Record(calls, "behind"));
  behind->MakeKeyListener(Generic<void, UIKeyEvent>(&calls, &Calls::Key, std::string("behind")));
  scene.Add(behind->SetVisible(true, true));
  Open(scene);
  struct Case {
    V2 mouse;
    bool box; // the box has the focus, else a widget of the window
  };
  const Case cases[] = {{V2(20, 20), true},
                        {V2(kWindowWidth - 20, kWindowHeight - 20), true},
                        {V2(kWindowWidth / 2.0f, 50), true},
                        {ScreenOrigin(Tab(0)) + V2(10, 10), false}};
  for (const Case& c : cases) {
    scene.MoveMouse(c.mouse.x, c.mouse.y);
    scene.Frame(0, {Vex::Key::J});
    scene.Click();
    EXPECT_EQ(scene.state.lastMouseFocus == Box(), c.box) << c.mouse.x << ", " << c.mouse.y;
    EXPECT_NE(scene.state.lastMouseFocus, behind);
    if (c.box) {
      EXPECT_EQ(scene.state.lastKeyFocus, Box()) << c.mouse.x << ", " << c.mouse.y;
    }
  }
  EXPECT_EQ(calls.names, std::vector<std::string>());
}

// A configuration without entries has a window without tabs or pages.
TEST_F(SettingsWindowTest, AnEmptyConfigurationGivesAWindowWithOnlyItsCloseButton) {
  ConfigImpl empty("");
  UIScene scene;
  scene.root->SetLayout(UILayoutStack);
  UIWidget* window = empty.CreateWidget();
  scene.Add(window);
  scene.Frames(3);
  ASSERT_EQ(window->GetChildren(), 2u);
  ASSERT_EQ(window->GetChild(1)->GetChildren(), 2u); // the close button and the empty stack of pages
  EXPECT_EQ(window->GetChild(1)->GetChild(1)->GetChildren(), 0u);
}

// The settings window in a program's frame, run by a UI manager, with the
// input of the X server.
class SettingsProgram : public ScriptedProgram {
public:
  explicit SettingsProgram(Config& config_) : config(config_) {}
  Config& config;
  std::unique_ptr<Vex::Renderer> renderer;
  Vex::AutoPtr<SoundEngine> sound; // the toggles click
  std::unique_ptr<UIManager> manager; // destroyed before the renderer
  UIWidget* screen = nullptr;

  void OnInitialize() override {
    ScriptedProgram::OnInitialize();
    renderer.reset(new Vex::Renderer());
    sound = CreateSoundEngine(false);
    manager.reset(UIManager::Create());
    screen = config.CreateWidget();
    manager->Add(screen);
    everyFrame = [this]() { manager->Update(0); };
  }
};

class RealInputSettingsWindow : public testing::Test {
protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    MakeGameFolderCurrent();
  }
};

// A click on a key binding's binder, then a key pressed on the keyboard: the
// entry holds the key, and the binder shows its name.
TEST_F(RealInputSettingsWindow, AKeyBindingsBinderCapturesAKeyPressed) {
  ConfigImpl config("");
  Vex::AutoPtr<Vex::Button> escape = Vex::Button::Create(Vex::Key::Escape, false, false, false);
  config.AddButton("Main Menu", "Controls", escape);
  ConfigEntryButton* entry = static_cast<ConfigEntryButton*>(config.Find("Main Menu", "Controls"));
  const std::string k = Vex::Button::Create(Vex::Key::K, false, false, false)->GetName();
  SettingsProgram program(config);
  UIWidget* binder = nullptr;
  program.steps = {
      Frames(30),
      Once([&]() {
        // The page's column: title, divider, then the entry's row.
        binder = program.screen->GetChild(1)->GetChild(2)->GetChild(0)->GetChild(0)->GetChild(2)->GetChild(1);
        const V2 at = ScreenOrigin(binder) + V2(10, 10);
        Xdotool("mousemove " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y)));
      }),
      Frames(3),
      Once([]() { Xdotool("mousedown 1"); }),
      Frames(3),
      Once([]() { Xdotool("mouseup 1"); }),
      Until([&]() { return binder->IsToggled(); }),
      Once([]() { Xdotool("key k"); }),
      Until([&]() { return entry->button->GetName() == k; }),
      Until([&]() { return !binder->IsToggled(); }), // the capture closes by itself
      Frames(2),
  };
  EXPECT_TRUE(program.Run());
  EXPECT_EQ(entry->button->GetName(), k);
  ASSERT_TRUE(binder);
  EXPECT_EQ(static_cast<UILabelImpl*>(binder->GetChild(0))->text, k);
}

} // namespace
