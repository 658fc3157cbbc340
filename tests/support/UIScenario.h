#pragma once

// Frame-by-frame scenarios of widget trees without a window: a host with a
// scripted frame time and window size that records the scissor rectangles,
// a faked mouse and keyboard, a silent sound engine (toggles click), and
// widgets that record what the draw pass asks them to paint.

#include "support/FakeInput.h"

#include <Module/SoundEngine.h>
#include <UI/UIHost.h>
#include <Vex/Keyboard.h>
#include <Vex/Mouse.h>
#include <Vex/UI/UIWidget.h>

#include <string>
#include <vector>

namespace VexTest {

// Records the scissor stack instead of a renderer.
class RecordingHost : public UIHost {
public:
  struct Scissor {
    Vex::V2 position;
    Vex::V2 size;
  };

  float frameTime = 1.0f / 60;
  Vex::V2 windowSize = Vex::V2(800, 640);
  std::vector<Scissor> pushed; // every push, in order
  std::vector<Scissor> stack;  // what is pushed now
  unsigned pops = 0;

  RecordingHost() { SetUIHost(this); }
  ~RecordingHost() override { SetUIHost(nullptr); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  float GetFrameTime() override { return frameTime; }
  Vex::V2 GetWindowSize() override { return windowSize; }
  void PushScissor(const Vex::V2& position, const Vex::V2& size) override {
    pushed.push_back(Scissor{position, size});
    stack.push_back(Scissor{position, size});
  }
  void PopScissor() override {
    ++pops;
    if (!stack.empty()) stack.pop_back();
  }
};

// One painting: the draw information and the clip rectangle in force.
struct Painting {
  UIDrawInfo info;
  Vex::V2 clipMin;
  Vex::V2 clipMax;
};

// A widget that draws: its draw handler records every painting; its content
// requests `request`; `drawnScale` scales the drawn size.
class PaintedWidget : public UIWidget, public UIDrawHandler {
public:
  explicit PaintedWidget(const Vex::V2& request_ = Vex::V2(0, 0)) : request(request_) {
    MakeDrawable();
    drawable->handler = this;
  }
  void Draw(UIWidget*, UIState& state, const UIDrawInfo& info) override {
    paintings.push_back(Painting{info, state.boundMin.Top(), state.boundMax.Top()});
  }
  Vex::V2 GetRequest() override { return request; }
  Vex::V2 GetSize(const Vex::V2& size) override { return size * drawnScale; }

  Vex::V2 request;
  float drawnScale = 1;
  std::vector<Painting> paintings;
};

// A widget placed at `offset` in a free layout, shown at once, at `size`.
template <class W>
W* Placed(W* widget, const Vex::V2& size) {
  widget->Resize(size, true)->SetGreed(Vex::V2(0, 0))->SetVisible(true, true);
  return widget;
}

// The tree under test hangs from `root`, a widget with a free layout that
// does not clip, at (0, 0) and allotted the window. Frame() runs the input
// devices' frame and one UI frame.
class UIScenario {
public:
  FakeInput input;
  RecordingHost host;
  Vex::AutoPtr<SoundEngine> sound;
  UIState state;
  Vex::AutoPtr<UIWidget> root;

  UIScenario() : sound(CreateSoundEngine(false)), root(CreateUIWidget()) {
    input.focus = true;
    root->SetLayout(UILayoutFree)->SetClips(false)->SetVisible(true, true);
    // Forget presses and releases left by earlier scenarios.
    Vex::Mouse::Get()->Update(true);
    Vex::Mouse::Get()->Update(true);
    Vex::Keyboard::Get()->Update();
  }
  UIScenario(const UIScenario&) = delete;
  UIScenario& operator=(const UIScenario&) = delete;

  UIWidget* Add(UIWidget* widget, const Vex::V2& offset = Vex::V2(0, 0)) {
    root->Add(widget, offset);
    return widget;
  }
  void MoveMouse(float x, float y) { input.mouse = Vex::V2T<int>(static_cast<int>(x), static_cast<int>(y)); }
  void SetButton(bool down) { input.mouseButtons[Vex::MouseButton::Left] = down; }
  // One frame: the devices read the faked input, then the UI runs; the
  // wheel and the keys are this frame's.
  void Frame(float wheel = 0, const std::vector<Vex::Key::Enum>& keys = {}) {
    Vex::Mouse::Get()->Update(true);
    if (wheel != 0) Vex::Mouse::Get()->SetScroll(wheel);
    Vex::Keyboard::Get()->Update();
    for (Vex::Key::Enum key : keys) Vex::Keyboard::Get()->OnKeyPressed(key, 0);
    root->base->maxSize = host.windowSize;
    UIRunFrame(state, root.Get());
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // A press in one frame and the release in the next.
  void Click() {
    SetButton(true);
    Frame();
    SetButton(false);
    Frame();
  }
};

// Callbacks that record what they were called with.
struct Calls {
  std::vector<std::string> names;
  std::vector<Vex::V2> positions;
  void Mouse(UIMouseEvent event, const std::string& name) {
    names.push_back(name);
    positions.push_back(event.b);
  }
  void Widget(UIWidget*, const std::string& name) { names.push_back(name); }
  void Drop(UIDropEvent, const std::string& name) { names.push_back(name); }
  void Toggled(UIToggleEvent event, const std::string& name) { names.push_back(name + (event.b ? " on" : " off")); }
  void Key(UIKeyEvent event, const std::string& name) { names.push_back(name + " " + std::to_string(event.b)); }
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
  }
};

inline Generic<void, UIMouseEvent> Record(Calls& calls, const std::string& name) {
  return Generic<void, UIMouseEvent>(&calls, &Calls::Mouse, name);
}
inline Generic<void, UIWidget*> RecordWidget(Calls& calls, const std::string& name) {
  return Generic<void, UIWidget*>(&calls, &Calls::Widget, name);
}

} // namespace VexTest
