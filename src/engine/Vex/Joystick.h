#pragma once

#include <Vex/Types.h>

namespace Vex {

// One of up to eight joysticks. The main loop calls Update on each at the
// start of every frame in which the window has focus. Buttons and axes are
// read live; pressed and the axis delta compare with what the last update
// recorded. A joystick that is not connected reads as all buttons up and all
// axes 0, and so do a button outside 0-31 and an axis outside 0-7.
class Joystick {
public:
  // The joystick with that index (below GetCount()), made on first request
  // and kept; a larger index is a broken invariant.
  static Joystick* Get(uint index);
  static uint GetCount() { return 8; }
  static uint GetButtonCount() { return 32; }
  static uint GetAxisCount() { return 8; }

  virtual ~Joystick() {}
  // The axis's position, from -1 to 1.
  virtual float GetAxis(uint axis) = 0;
  // GetAxis minus the value the last update recorded.
  virtual float GetAxisDelta(uint axis) = 0;
  virtual bool IsDown(uint button) = 0;
  // Held now and not held at the last update.
  virtual bool IsPressed(uint button) = 0;
  // Records every button and axis. A new joystick starts with its buttons
  // recorded as up and its axes at their values when it was made.
  virtual void Update() = 0;
};

} // namespace Vex
