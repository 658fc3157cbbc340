#pragma once

#include <Vex/Key.h>
#include <Vex/Vector.h>

namespace Vex {

// The mouse as the frame sees it. The main loop calls Update(hasFocus) at the
// start of every frame and SetScroll for the frame's wheel events; pressed
// and released are edges between the last two updates. Positions are window
// pixels, origin top left.
class Mouse {
public:
  // Created on first use; lives until the process ends.
  static Mouse* Get();

  virtual ~Mouse() {}
  // The left button went down at the last update less than 0.2 seconds
  // after the left press before it.
  virtual bool IsDoubleClick() = 0;
  // The button's state at the last update; false for a value outside 0-4.
  virtual bool IsDown(MouseButton::Enum button) = 0;
  // Down at the last update and up at the one before.
  virtual bool IsPressed(MouseButton::Enum button) = 0;
  // Up at the last update and down at the one before.
  virtual bool IsReleased(MouseButton::Enum button) = 0;
  // The position at the last update minus the one before.
  virtual V2 GetDelta() = 0;
  virtual V2 GetPosition() = 0;
  virtual int GetDX() = 0;
  virtual int GetDY() = 0;
  virtual int GetX() = 0;
  virtual int GetY() = 0;
  // The wheel's movement this frame in notches, positive away from the user.
  virtual float GetScroll() = 0;
  // Seconds since the update after the one that first saw the button down
  // (while it is held: how long it has been held).
  virtual float GetHeldTime(MouseButton::Enum button) = 0;
  // Starts a frame: reads the position, and the buttons when the window has
  // focus (without focus every button reads up); the wheel starts at 0.
  virtual void Update(bool hasFocus) = 0;
  // Moves the system cursor to the window position (components truncated;
  // a component that is not finite leaves the cursor where it is).
  virtual void SetPosition(const V2& position) = 0;
  virtual void SetPosition(int x, int y) = 0;
  // Adds a wheel event's movement to this frame's: three notches in one
  // frame arrive as three events and scroll by 3.
  virtual void SetScroll(float delta) = 0;
  // Shows or hides the system cursor over the window.
  virtual void SetCursorVisible(bool visible) = 0;
};

} // namespace Vex
