/*
 * Turns a joystick axis or the mouse position into one analogue value. Get asks the subclass's
 * GetRaw for the unshaped input and then applies the dead zone and exponent, while Capture polls
 * the devices to build a binding from what is moving. Bindings keep only which input they read, so
 * each call takes the current device state.
 */
#include <Vex/Axis.h>

#include <Vex/InputSource.h>
#include <Vex/Joystick.h>
#include <Vex/Mouse.h>
#include <Vex/Serializer.h>

#include <algorithm>
#include <cmath>

namespace Vex {

VEX_REGISTER_CLASS(Axis, AxisJoystick, 0);
VEX_REGISTER_CLASS(Axis, AxisMouse, 1);

namespace {

// An axis has moved when its delta this frame is larger than this.
const float kAxisMoved = 0.1f;
// The mouse has moved along an axis after this many pixels.
const int kMouseMoved = 2;

// A loaded binding can hold other numbers, so both are checked before the device is asked. The
// joystick is unsigned and needs only the upper bound.
bool IsJoystickAxis(uint joystick, int axis) {
  return joystick < Joystick::GetCount() && axis >= 0 && axis < static_cast<int>(Joystick::GetAxisCount());
}

} // namespace

float Axis::Get() const {
  const float raw = GetRaw();
  // The negated test also catches a NaN dead zone, and it keeps 1 - deadZone above zero for the
  // division below.
  if (!(deadZone < 1)) return 0;
  const float past = std::max(std::fabs(raw) - deadZone, 0.0f);
  // With deadZone 0.2, exponent 2 and raw -0.6, past is 0.4, the rescaled value 0.5 and its square
  // 0.25, so Get returns -0.25.
  const float value = std::pow(past / (1 - deadZone), exponent);
  return raw >= 0 ? value : -value;
}

AutoPtr<Axis> Axis::Create(uint joystick, JoystickAxis::Enum axis) {
  return AutoPtr<Axis>(new AxisJoystick(joystick, axis));
}
AutoPtr<Axis> Axis::CreateMouseX() { return AutoPtr<Axis>(new AxisMouse(false)); }
AutoPtr<Axis> Axis::CreateMouseY() { return AutoPtr<Axis>(new AxisMouse(true)); }

AutoPtr<Axis> Axis::Capture() {
  Mouse* mouse = Mouse::Get();
  if (std::abs(mouse->GetDX()) >= kMouseMoved) return CreateMouseX();
  if (std::abs(mouse->GetDY()) >= kMouseMoved) return CreateMouseY();
  for (uint j = 0; j < Joystick::GetCount(); ++j) {
    Joystick* joystick = Joystick::Get(j);
    for (uint a = 0; a < Joystick::GetAxisCount(); ++a)
      if (std::fabs(joystick->GetAxisDelta(a)) > kAxisMoved) return Create(j, static_cast<JoystickAxis::Enum>(a));
  }
  return AutoPtr<Axis>();
}

AxisJoystick::AxisJoystick(uint joystick_, JoystickAxis::Enum axis_) : joystick(joystick_), axis(axis_) {}

// The order of these calls is the stored layout; swapping them would misread existing bindings.
void AxisJoystick::OnSerialize(Serializer& serializer) {
  Serialize(joystick, serializer);
  Serialize(axis, serializer);
}

float AxisJoystick::GetRaw() const {
  if (!IsJoystickAxis(joystick, axis)) return 0;
  return Joystick::Get(joystick)->GetAxis(static_cast<uint>(axis));
}

std::string AxisJoystick::GetName() const {
  return "Joy " + std::to_string(joystick) + " " + GetJoystickAxisName(axis);
}

AxisMouse::AxisMouse(bool vertical_) : vertical(vertical_) {}

void AxisMouse::OnSerialize(Serializer& serializer) { Serialize(vertical, serializer); }

float AxisMouse::GetRaw() const {
  const V2T<int> size = GetInputSource()->GetWindowSize();
  Mouse* mouse = Mouse::Get();
  const float coordinate = static_cast<float>(vertical ? mouse->GetY() : mouse->GetX());
  const float extent = static_cast<float>(vertical ? size.y : size.x);
  // At least 1, so a window with a zero extent does not cause a division by zero.
  const float smaller = static_cast<float>(std::max(std::min(size.x, size.y), 1));
  // In an 800 x 600 window, y = 150 gives (150 - 300) * 2 / 600 = -0.5, and x = 800 gives 1.33,
  // which the clamp below cuts to 1.
  const float value = (coordinate - extent / 2) * 2 / smaller;
  return std::min(std::max(value, -1.0f), 1.0f);
}

std::string AxisMouse::GetName() const { return vertical ? "Mouse Y" : "Mouse X"; }

} // namespace Vex
