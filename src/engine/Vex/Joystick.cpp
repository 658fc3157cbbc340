/*
 * Reads joysticks live through the current input source and keeps a snapshot of each one for
 * comparison. Get creates the objects on demand; Update must run once per frame, after which
 * presses and deltas are relative to that moment.
 */
#include <Vex/Joystick.h>

#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/InputSource.h>

namespace Vex {
namespace {

const uint kJoysticks = 8;
const uint kButtons = 32;
const uint kAxes = 8;

class JoystickImpl : public Joystick {
public:
  explicit JoystickImpl(uint index_) : index(index_) {
    for (uint b = 0; b < kButtons; ++b) buttons[b] = false;
    for (uint a = 0; a < kAxes; ++a) axes[a] = GetAxis(a);
  }

  float GetAxis(uint axis) override {
    return axis < kAxes ? GetInputSource()->GetJoystickAxisPosition(index, axis) / 100.0f : 0.0f;
  }
  // A raw reading of 75 with 0.25 recorded gives 0.75 - 0.25 = 0.5.
  float GetAxisDelta(uint axis) override { return axis < kAxes ? GetAxis(axis) - axes[axis] : 0.0f; }
  bool IsDown(uint button) override {
    return button < kButtons && GetInputSource()->IsJoystickButtonDown(index, button);
  }
  // Stays true on repeated calls until Update records the button as held.
  bool IsPressed(uint button) override { return IsDown(button) && !buttons[button]; }

  void Update() override {
    for (uint b = 0; b < kButtons; ++b) buttons[b] = IsDown(b);
    for (uint a = 0; a < kAxes; ++a) axes[a] = GetAxis(a);
  }

private:
  uint index;
  bool buttons[kButtons];
  float axes[kAxes];
};

} // namespace

Joystick* Joystick::Get(uint index) {
  // The array owns the joysticks, so callers must not delete the returned pointer.
  static AutoPtr<Joystick> joysticks[kJoysticks];
  if (index >= kJoysticks)
    VEX_ASSERT_FAILURE("src/engine/Vex/Joystick", 46, "!\"Joystick index beyond Joystick::GetCount()\"");
  if (!joysticks[index]) joysticks[index] = new JoystickImpl(index);
  return joysticks[index].Get();
}

} // namespace Vex
