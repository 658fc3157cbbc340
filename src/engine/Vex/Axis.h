#pragma once

#include <Vex/AutoPtr.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Key.h>
#include <Vex/Types.h>

#include <string>

namespace Vex {

class Serializer;

// A bindable analogue input in [-1, 1]: a joystick axis or the mouse along
// one window axis. Stored through the class registry (ids 0 and 1).
class Axis : public RegisteredBase<Axis> {
public:
  // Shaping of Get; neither is stored, and nothing in the engine sets them.
  float deadZone = 0;
  float exponent = 1;

  virtual ~Axis() {}
  virtual uint GetSerializationID() const = 0;
  virtual void OnSerialize(Serializer& serializer) = 0;
  // The unshaped input, in [-1, 1].
  virtual float GetRaw() const = 0;
  virtual std::string GetName() const = 0;

  // The raw value past the dead zone, rescaled to [0, 1], raised to the
  // exponent, with the raw value's sign. A dead zone of 1 or more reads 0.
  float Get() const;

  static AutoPtr<Axis> Create(uint joystick, JoystickAxis::Enum axis);
  static AutoPtr<Axis> CreateMouseX();
  static AutoPtr<Axis> CreateMouseY();
  // The analogue input the user is moving this frame, or empty: the mouse by
  // 2 pixels or more along x, then along y, then the first joystick axis that
  // moved by more than 0.1.
  static AutoPtr<Axis> Capture();
};

// A joystick's axis (id 0). A joystick of 8 or more or an axis of 8 or more
// reads 0.
class AxisJoystick : public Axis {
public:
  uint joystick = 0;
  JoystickAxis::Enum axis = JoystickAxis::X;

  AxisJoystick() = default;
  AxisJoystick(uint joystick, JoystickAxis::Enum axis);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  float GetRaw() const override;
  // "Joy " + joystick + " " + the axis's name.
  std::string GetName() const override;
};

// The mouse's position along one window axis (id 1): from the centre, over
// half the window's smaller extent, so that a square window spans -1 to 1
// and a wide one saturates before its left and right edges.
class AxisMouse : public Axis {
public:
  bool vertical = false;  // false reads x, true reads y

  AxisMouse() = default;
  explicit AxisMouse(bool vertical);
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override;
  float GetRaw() const override;
  // "Mouse X" or "Mouse Y".
  std::string GetName() const override;
};

} // namespace Vex
