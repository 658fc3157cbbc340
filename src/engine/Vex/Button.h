#pragma once

#include <Vex/Axis.h>
#include <Vex/AutoPtr.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Key.h>
#include <Vex/Types.h>

#include <string>

namespace Vex {

class Serializer;

// A bindable on/off input: a key, a key with modifiers, a mouse button, a
// joystick button or one direction of an axis. Game code asks bindings, not
// keys. Stored through the class registry (ids 0 to 4); every edge comes
// from the devices, so a binding has no state of its own.
//
// A stored binding is never trusted: a key outside 0-100, a mouse button
// outside 0-4, a joystick of 8 or more, a joystick button of 32 or more or
// an axis of 8 or more reads as up (and an axis as 0) without asking the
// device, and is named "Unknown" or "INVALID" where its name has a table.
class Button : public RegisteredBase<Button> {
public:
  virtual ~Button() {}
  virtual uint GetSerializationID() const = 0;
  virtual void OnSerialize(Serializer& serializer) = 0;
  // The input is held now.
  virtual bool IsDown() const = 0;
  // The input went down this frame.
  virtual bool IsPressed() const = 0;
  virtual std::string GetName() const = 0;

  // A KeyWithModifiers when any flag is set, else a SingleKey.
  static AutoPtr<Button> Create(Key::Enum key, bool shift, bool alt, bool ctrl);
  static AutoPtr<Button> Create(MouseButton::Enum button);
  // The input the user is operating this frame, or empty: the frame's first
  // key press (with the modifiers held, unless it is a modifier itself), then
  // the first mouse button pressed, then per joystick the first button held
  // and the first axis that moved by more than 0.1 away from the centre.
  static AutoPtr<Button> Capture();
};

// One key (id 0), whatever modifiers are held.
class SingleKey : public Button {
public:
  Key::Enum key = Key::A;

  SingleKey() = default;
  explicit SingleKey(Key::Enum key);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  bool IsDown() const override;
  bool IsPressed() const override;
  // The key's name.
  std::string GetName() const override;
};

// A joystick's button (id 1).
class JoystickButton : public Button {
public:
  uint joystick = 0;
  uint button = 0;

  JoystickButton() = default;
  JoystickButton(uint joystick, uint button);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  bool IsDown() const override;
  bool IsPressed() const override;
  // "Joystick " + joystick + " - " + button.
  std::string GetName() const override;
};

// A mouse button (id 2).
class ControlMouseButton : public Button {
public:
  MouseButton::Enum button = MouseButton::Left;

  ControlMouseButton() = default;
  explicit ControlMouseButton(MouseButton::Enum button);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  bool IsDown() const override;
  bool IsPressed() const override;
  // The mouse button's name.
  std::string GetName() const override;
};

// One direction of an axis (id 3): down while the axis is beyond 0.1 on
// that side (0 counting as positive). Pressed is the same as down. A
// direction other than +1 or -1 (a stored one that is not finite, say) is
// never down. Loading refuses a stored binding without an axis.
class AxisButton : public Button {
public:
  AutoPtr<Axis> axis;
  float direction = 0;

  AxisButton() = default;
  AxisButton(AutoPtr<Axis> axis, float direction);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  bool IsDown() const override;
  bool IsPressed() const override;
  // The axis's name + " +" or " -".
  std::string GetName() const override;
};

// A key with the modifiers it needs (id 4); modifiers it does not need may
// be held too (Ctrl+S fires with Ctrl+Shift+S).
class KeyWithModifiers : public Button {
public:
  Key::Enum key = Key::A;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  KeyWithModifiers() = default;
  KeyWithModifiers(Key::Enum key, bool shift, bool alt, bool ctrl);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  bool IsDown() const override;
  bool IsPressed() const override;
  // "Ctrl-", "Shift-", "Alt-" for those it needs, in that order, then the
  // key's name.
  std::string GetName() const override;
};

} // namespace Vex
