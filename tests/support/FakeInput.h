#pragma once

// An input source that tests drive by hand, in place of the platform's while
// it lives: keys, mouse buttons, the cursor, the window's size, joysticks
// and the focus flag. Given the platform's source, it passes the keyboard,
// the mouse, the window and its events through to it (real input under a
// virtual display) and fakes only the joysticks, and the focus when one is
// forced.

#include <Vex/InputSource.h>

#include <optional>
#include <string>
#include <vector>

namespace VexTest {

class FakeInput : public Vex::InputSource {
public:
  static const Vex::uint kJoysticks = 8, kButtons = 32, kAxes = 8;

  explicit FakeInput(Vex::InputSource* real_ = nullptr) : real(real_) { Vex::SetInputSource(this); }
  ~FakeInput() override { Vex::SetInputSource(nullptr); }
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;

  // Faked state.
  std::optional<bool> focus;  // unset: the real source's (false without one)
  bool keys[Vex::kKeyCount + 1] = {};
  bool mouseButtons[Vex::kMouseButtonCount] = {};
  Vex::V2T<int> mouse;
  Vex::V2T<int> windowSize = Vex::V2T<int>(800, 640);
  bool joystickButtons[kJoysticks][kButtons] = {};
  float joystickAxes[kJoysticks][kAxes] = {};  // -100 to 100
  // Every query for a key, button, axis or joystick outside its range (the
  // devices must never make one); such a query reads up or 0.
  std::vector<std::string> outOfRange;
  // Called at every query (a test records where the main loop is).
  void (*onQuery)() = nullptr;

  bool HasFocus() override {
    Query();
    if (focus) return *focus;
    return real && real->HasFocus();
  }
  bool IsKeyDown(Vex::Key::Enum key) override {
    Query();
    if (!Check(key >= 0 && key <= Vex::Key::Unknown, "key " + std::to_string(key))) return false;
    return real ? real->IsKeyDown(key) : keys[key];
  }
  bool IsMouseButtonDown(Vex::MouseButton::Enum button) override {
    Query();
    if (!Check(button >= 0 && button < Vex::kMouseButtonCount, "mouse button " + std::to_string(button))) return false;
    return real ? real->IsMouseButtonDown(button) : mouseButtons[button];
  }
  Vex::V2T<int> GetMousePosition() override {
    Query();
    return real ? real->GetMousePosition() : mouse;
  }
  void SetMousePosition(int x, int y) override {
    Query();
    if (real)
      real->SetMousePosition(x, y);
    else
      mouse = Vex::V2T<int>(x, y);
  }
  void SetCursorVisible(bool visible) override {
    Query();
    if (real) real->SetCursorVisible(visible);
  }
  Vex::V2T<int> GetWindowSize() override {
    Query();
    return real ? real->GetWindowSize() : windowSize;
  }
  bool IsJoystickButtonDown(Vex::uint joystick, Vex::uint button) override {
    Query();
    if (!Check(joystick < kJoysticks && button < kButtons,
               "joystick " + std::to_string(joystick) + " button " + std::to_string(button)))
      return false;
    return joystickButtons[joystick][button];
  }
  float GetJoystickAxisPosition(Vex::uint joystick, Vex::uint axis) override {
    Query();
    if (!Check(joystick < kJoysticks && axis < kAxes,
               "joystick " + std::to_string(joystick) + " axis " + std::to_string(axis)))
      return 0;
    return joystickAxes[joystick][axis];
  }
  bool PollEvent(Vex::Window& window, Vex::WindowEvent& event) override {
    Query();
    return real && real->PollEvent(window, event);
  }

  // Every joystick centred with its buttons up.
  void CentreJoysticks() {
    for (Vex::uint j = 0; j < kJoysticks; ++j) {
      for (Vex::uint b = 0; b < kButtons; ++b) joystickButtons[j][b] = false;
      for (Vex::uint a = 0; a < kAxes; ++a) joystickAxes[j][a] = 0;
    }
  }

protected:
  void Query() {
    if (onQuery) onQuery();
  }

private:
  bool Check(bool inRange, const std::string& what) {
    if (!inRange) outOfRange.push_back(what);
    return inRange;
  }
  Vex::InputSource* real;
};

} // namespace VexTest
