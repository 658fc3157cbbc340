#include <Vex/Mouse.h>

#include <Vex/InputSource.h>
#include <Vex/Timer.h>

#include <cmath>
#include <limits>

namespace Vex {
namespace {

// Two left presses closer than this are a double click.
const float kDoubleClickSeconds = 0.2f;

bool IsButton(MouseButton::Enum button) { return button >= 0 && button < kMouseButtonCount; }

// A component as a window coordinate: truncated, within int's range; false
// for one that is not finite.
bool ToCoordinate(float value, int& coordinate) {
  if (!std::isfinite(value)) return false;
  const float limit = 2147483520.0f;  // the largest float below 2^31
  coordinate = static_cast<int>(value > limit ? limit : value < -limit ? -limit : value);
  return true;
}

class MouseImpl : public Mouse {
public:
  MouseImpl() : clickInterval(std::numeric_limits<float>::infinity()), clicked(false), scroll(0) {
    for (int b = 0; b < kMouseButtonCount; ++b) down[b] = wasDown[b] = false;
  }

  bool IsDoubleClick() override { return IsPressed(MouseButton::Left) && clickInterval < kDoubleClickSeconds; }
  bool IsDown(MouseButton::Enum button) override { return IsButton(button) && down[button]; }
  bool IsPressed(MouseButton::Enum button) override { return IsButton(button) && down[button] && !wasDown[button]; }
  bool IsReleased(MouseButton::Enum button) override { return IsButton(button) && !down[button] && wasDown[button]; }
  V2 GetDelta() override { return V2(static_cast<float>(GetDX()), static_cast<float>(GetDY())); }
  V2 GetPosition() override { return V2(static_cast<float>(position.x), static_cast<float>(position.y)); }
  int GetDX() override { return position.x - previous.x; }
  int GetDY() override { return position.y - previous.y; }
  int GetX() override { return position.x; }
  int GetY() override { return position.y; }
  float GetScroll() override { return scroll; }
  float GetHeldTime(MouseButton::Enum button) override { return IsButton(button) ? held[button].GetElapsed() : 0; }

  void Update(bool hasFocus) override {
    InputSource* source = GetInputSource();
    previous = position;
    position = source->GetMousePosition();
    for (int b = 0; b < kMouseButtonCount; ++b) {
      if (down[b] && !wasDown[b]) held[b].Reset();
      wasDown[b] = down[b];
      down[b] = false;
    }
    if (hasFocus)
      for (int b = 0; b < kMouseButtonCount; ++b)
        down[b] = source->IsMouseButtonDown(static_cast<MouseButton::Enum>(b));
    scroll = 0;
    if (down[MouseButton::Left] && !wasDown[MouseButton::Left]) {
      // The first press since the mouse was made has no press before it.
      clickInterval = clicked ? clickTimer.GetElapsed() : std::numeric_limits<float>::infinity();
      clicked = true;
      clickTimer.Reset();
    }
  }

  void SetPosition(const V2& to) override {
    int x = 0, y = 0;
    if (ToCoordinate(to.x, x) && ToCoordinate(to.y, y)) SetPosition(x, y);
  }
  void SetPosition(int x, int y) override { GetInputSource()->SetMousePosition(x, y); }
  void SetScroll(float delta) override { scroll += delta; }
  void SetCursorVisible(bool visible) override { GetInputSource()->SetCursorVisible(visible); }

private:
  Timer clickTimer;
  Timer held[kMouseButtonCount];
  V2T<int> position, previous;
  float clickInterval;  // between the last two left presses
  bool clicked;         // a left press was seen
  float scroll;
  bool down[kMouseButtonCount];     // at the last update
  bool wasDown[kMouseButtonCount];  // at the one before
};

} // namespace

Mouse* Mouse::Get() {
  static MouseImpl mouse;
  return &mouse;
}

} // namespace Vex
