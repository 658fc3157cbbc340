#pragma once

#include <Vex/Key.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>

namespace Vex {

class Window;
struct WindowEvent;

// What the input devices and the main loop read from the window system: the
// live state of keys, mouse buttons and joysticks, the cursor, the window's
// size and its events. The devices never ask it about a key, button, axis or
// joystick outside their ranges.
//
// The platform's source reads SFML where the build has a window system and
// reports nothing held (and no window, no focus, no events) where it has
// none. Tests put in their own for what a virtual display cannot produce:
// joysticks, a close request, minimising, the focus flag.
class InputSource {
public:
  virtual ~InputSource() {}

  // The program's window has input focus (the active program's hasFocus);
  // false without a program.
  virtual bool HasFocus() = 0;
  // Keys 0 to 99 and Key::Unknown.
  virtual bool IsKeyDown(Key::Enum key) = 0;
  virtual bool IsMouseButtonDown(MouseButton::Enum button) = 0;
  // The cursor relative to the window's client area.
  virtual V2T<int> GetMousePosition() = 0;
  virtual void SetMousePosition(int x, int y) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // The window's client size, each at least 1.
  virtual V2T<int> GetWindowSize() = 0;
  // Joysticks 0 to 7, buttons 0 to 31, axes 0 to 7; an axis from -100 to 100.
  virtual bool IsJoystickButtonDown(uint joystick, uint button) = 0;
  virtual float GetJoystickAxisPosition(uint joystick, uint axis) = 0;
  // The window's next event for the main loop; false when none is pending.
  virtual bool PollEvent(Window& window, WindowEvent& event) = 0;
};

// The source set by SetInputSource, else the platform's.
InputSource* GetInputSource();
// Null puts the platform's source back. The caller keeps ownership.
void SetInputSource(InputSource* source);
// The platform's own source, which lives until the process ends.
InputSource* GetPlatformInputSource();

} // namespace Vex
