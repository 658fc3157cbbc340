/*
 * Answers whether a bound input is held or was just pressed by asking the keyboard, mouse or
 * joystick at the moment of the call. Each binding checks its stored numbers before it reaches a
 * device, except that an axis binding leaves this to its Axis. Capture works the other way round:
 * it scans the devices in a fixed order and returns a new binding for the first input it finds in
 * use.
 */
#include <Vex/Button.h>

#include <Vex/Joystick.h>
#include <Vex/Keyboard.h>
#include <Vex/Mouse.h>
#include <Vex/Serializer.h>

#include <cmath>
#include <vector>

namespace Vex {

// The number is the class's stored id, so changing one would make existing bindings load as
// another class.
VEX_REGISTER_CLASS(Button, SingleKey, 0);
VEX_REGISTER_CLASS(Button, JoystickButton, 1);
VEX_REGISTER_CLASS(Button, ControlMouseButton, 2);
VEX_REGISTER_CLASS(Button, AxisButton, 3);
VEX_REGISTER_CLASS(Button, KeyWithModifiers, 4);

namespace {

// An axis button is down past this distance from the centre.
const float kAxisButtonThreshold = 0.1f;
// A joystick axis has moved when its delta this frame is larger than this.
const float kAxisMoved = 0.1f;

// Key::Unknown itself is accepted, as the last valid value.
bool IsKey(Key::Enum key) { return key >= 0 && key <= Key::Unknown; }
bool IsMouseButton(MouseButton::Enum button) { return button >= 0 && button < kMouseButtonCount; }
bool IsJoystickButton(uint joystick, uint button) {
  return joystick < Joystick::GetCount() && button < Joystick::GetButtonCount();
}
// +1 for 0 and above, else -1.
float Sign(float value) { return value >= 0 ? 1.0f : -1.0f; }

// Relies on the modifiers lying next to each other in Key, from LAlt to RShift.
bool IsModifier(Key::Enum key) { return key >= Key::LAlt && key <= Key::RShift; }

// Either of the pair is held.
bool EitherDown(Keyboard* keyboard, Key::Enum left, Key::Enum right) {
  return keyboard->IsDown(left) || keyboard->IsDown(right);
}

// The modifiers the binding needs are held (others may be too).
bool ModifiersHeld(const KeyWithModifiers& binding) {
  Keyboard* keyboard = Keyboard::Get();
  // A modifier that is not needed makes its term true at once, without looking at the keyboard.
  // With only ctrl set, holding either control key is enough, and a held shift changes nothing.
  return (!binding.shift || EitherDown(keyboard, Key::LShift, Key::RShift)) &&
         (!binding.alt || EitherDown(keyboard, Key::LAlt, Key::RAlt)) &&
         (!binding.ctrl || EitherDown(keyboard, Key::LControl, Key::RControl));
}

} // namespace

AutoPtr<Button> Button::Create(Key::Enum key, bool shift, bool alt, bool ctrl) {
  if (shift || alt || ctrl) return AutoPtr<Button>(new KeyWithModifiers(key, shift, alt, ctrl));
  return AutoPtr<Button>(new SingleKey(key));
}

AutoPtr<Button> Button::Create(MouseButton::Enum button) { return AutoPtr<Button>(new ControlMouseButton(button)); }

// The first match wins, so a key press hides a mouse or joystick input made in the same frame.
AutoPtr<Button> Button::Capture() {
  Keyboard* keyboard = Keyboard::Get();
  const std::vector<Key::Enum>& pressed = keyboard->GetPressedKeys();
  if (!pressed.empty()) {
    const Key::Enum key = pressed.front();
    // A modifier is itself held at this point, so without this case pressing left shift would give
    // a binding for shift that also needs shift.
    if (IsModifier(key)) return AutoPtr<Button>(new SingleKey(key));
    return Create(key, EitherDown(keyboard, Key::LShift, Key::RShift), EitherDown(keyboard, Key::LAlt, Key::RAlt),
                  EitherDown(keyboard, Key::LControl, Key::RControl));
  }
  Mouse* mouse = Mouse::Get();
  for (int b = 0; b < kMouseButtonCount; ++b)
    if (mouse->IsPressed(static_cast<MouseButton::Enum>(b))) return Create(static_cast<MouseButton::Enum>(b));
  for (uint j = 0; j < Joystick::GetCount(); ++j) {
    Joystick* joystick = Joystick::Get(j);
    // Tests for held, not pressed, so a button kept down is captured again on every call and wins
    // over the same joystick's axes.
    for (uint b = 0; b < Joystick::GetButtonCount(); ++b)
      if (joystick->IsDown(b)) return AutoPtr<Button>(new JoystickButton(j, b));
    for (uint a = 0; a < Joystick::GetAxisCount(); ++a) {
      const float delta = joystick->GetAxisDelta(a);
      // The signs must agree so that a stick springing back is ignored: going from 0.8 to 0.3 has
      // delta -0.5 but value 0.3. Going from 0 to -0.4 has both negative and is captured with
      // direction -1.
      const float value = joystick->GetAxis(a);
      if (std::fabs(delta) > kAxisMoved && Sign(delta) == Sign(value))
        return AutoPtr<Button>(new AxisButton(Axis::Create(j, static_cast<JoystickAxis::Enum>(a)), Sign(value)));
    }
  }
  return AutoPtr<Button>();
}

SingleKey::SingleKey(Key::Enum key_) : key(key_) {}

void SingleKey::OnSerialize(Serializer& serializer) { Serialize(key, serializer); }
// The range check comes first, so the keyboard is never asked about a key outside its range.
bool SingleKey::IsDown() const { return IsKey(key) && Keyboard::Get()->IsDown(key); }
bool SingleKey::IsPressed() const { return IsKey(key) && Keyboard::Get()->IsPressed(key); }
std::string SingleKey::GetName() const { return GetKeyName(key); }

JoystickButton::JoystickButton(uint joystick_, uint button_) : joystick(joystick_), button(button_) {}

void JoystickButton::OnSerialize(Serializer& serializer) {
  Serialize(joystick, serializer);
  Serialize(button, serializer);
}
bool JoystickButton::IsDown() const {
  return IsJoystickButton(joystick, button) && Joystick::Get(joystick)->IsDown(button);
}
bool JoystickButton::IsPressed() const {
  return IsJoystickButton(joystick, button) && Joystick::Get(joystick)->IsPressed(button);
}
std::string JoystickButton::GetName() const {
  return "Joystick " + std::to_string(joystick) + " - " + std::to_string(button);
}

ControlMouseButton::ControlMouseButton(MouseButton::Enum button_) : button(button_) {}

void ControlMouseButton::OnSerialize(Serializer& serializer) { Serialize(button, serializer); }
bool ControlMouseButton::IsDown() const { return IsMouseButton(button) && Mouse::Get()->IsDown(button); }
bool ControlMouseButton::IsPressed() const { return IsMouseButton(button) && Mouse::Get()->IsPressed(button); }
std::string ControlMouseButton::GetName() const { return GetMouseButtonName(button); }

// The axis is handed on, not shared: copying an AutoPtr empties its source, so the new button
// becomes the sole owner.
AxisButton::AxisButton(AutoPtr<Axis> axis_, float direction_) : axis(axis_), direction(direction_) {}

void AxisButton::OnSerialize(Serializer& serializer) {
  Serialize(axis, serializer);
  Serialize(direction, serializer);
  // Every query would stop the program on the missing axis: a stored
  // binding without one is damaged.
  if (serializer.IsLoading() && !axis) serializer.Invalidate();
}
// Uses the shaped value, so the axis's dead zone counts before the threshold does. Sign returns
// exactly 1 or -1, which makes the float comparison exact: a value of 0.3 is down for direction 1
// and up for -1. A null axis ends the process in AutoPtr.
bool AxisButton::IsDown() const {
  const float value = axis->Get();
  return std::fabs(value) > kAxisButtonThreshold && Sign(value) == direction;
}
// No earlier value is kept to find an edge, so this stays true for as long as the axis is held
// over.
bool AxisButton::IsPressed() const { return IsDown(); }
std::string AxisButton::GetName() const { return axis->GetName() + (direction > 0 ? " +" : " -"); }

KeyWithModifiers::KeyWithModifiers(Key::Enum key_, bool shift_, bool alt_, bool ctrl_)
    : key(key_), shift(shift_), alt(alt_), ctrl(ctrl_) {}

// Key, shift, alt, ctrl is the stored order and differs from the order used in the name.
void KeyWithModifiers::OnSerialize(Serializer& serializer) {
  Serialize(key, serializer);
  Serialize(shift, serializer);
  Serialize(alt, serializer);
  Serialize(ctrl, serializer);
}
bool KeyWithModifiers::IsDown() const { return IsKey(key) && Keyboard::Get()->IsDown(key) && ModifiersHeld(*this); }
// Only the main key has to go down this frame; the modifiers need only be held. Pressing the
// modifier after the key therefore does not fire the binding.
bool KeyWithModifiers::IsPressed() const {
  return IsKey(key) && Keyboard::Get()->IsPressed(key) && ModifiersHeld(*this);
}
std::string KeyWithModifiers::GetName() const {
  return std::string(ctrl ? "Ctrl-" : "") + (shift ? "Shift-" : "") + (alt ? "Alt-" : "") + GetKeyName(key);
}

} // namespace Vex
