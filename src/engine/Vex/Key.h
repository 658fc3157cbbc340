#pragma once

#include <Vex/Types.h>

namespace Vex {

// The engine's key codes. The window system's codes are translated to these
// on the way in and back on the way out (the devices' live state), so that
// stored bindings never depend on the window system. The values are stored
// (4 bytes each): never renumber them.
namespace Key {
enum Enum : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,  // 0-25
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,                   // 26-35: the digit row
  Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9, // 36-45
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,             // 46-60
  Add,        // 61: the keypad's add key; it has no name
  Backspace,  // 62
  Backslash,
  Comma,
  Dash,
  Delete,
  Divide,
  Down,
  End,
  Equal,      // 70
  Escape,
  Home,
  Insert,
  LBracket,
  Left,
  Menu,
  Multiply,
  PageDown,
  PageUp,
  Pause,      // 80
  Period,
  Plus,       // 82: no key of the window system is this one
  Quote,
  RBracket,
  Return,
  Right,
  Semicolon,
  Slash,
  Space,
  Subtract,   // 90
  Tab,
  Tilde,
  Up,
  LAlt,
  RAlt,
  LControl,
  RControl,
  LShift,
  RShift,     // 99
  Unknown,    // 100: a key the engine does not know
};
} // namespace Key

// The number of known keys (0 to 99); Key::Unknown follows them.
const int kKeyCount = 100;

namespace MouseButton {
enum Enum : int { Left, Middle, Right, X1, X2 };
}
const int kMouseButtonCount = 5;

// A joystick's axes in the window system's order.
namespace JoystickAxis {
enum Enum : int { X, Y, Z, R, U, V, PovX, PovY };
}
const int kJoystickAxisCount = 8;

// "A" ... "Z", "0" ... "9", "Numpad 0" ..., "F1" ..., "Backspace" ...;
// "Unknown" for 61 (the keypad's add key) and for any value outside 0-99.
const char* GetKeyName(Key::Enum key);
// The unshifted key's character on a US layout (97 for A), 0 for a key that
// types none and for any value outside 0-99.
uchar GetKeyChar(Key::Enum key);
// "Left Mouse", "Middle Mouse", "Right Mouse", "Mouse X1", "Mouse X2";
// "INVALID" for any other value.
const char* GetMouseButtonName(MouseButton::Enum button);
// "X", "Y", "Z", "R", "U", "V", "PovX", "PovY"; "Unknown" for any other value.
const char* GetJoystickAxisName(JoystickAxis::Enum axis);

// The character a press of the key types on a US layout, with or without
// shift (A gives 'a' or 'A', 2 gives '2' or '@'); 0 for a key that types
// none (keypad keys, function and named keys but space).
uchar KeyToChar(Key::Enum key, bool shift);

} // namespace Vex
