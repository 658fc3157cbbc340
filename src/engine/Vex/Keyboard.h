#pragma once

#include <Vex/Key.h>
#include <Vex/Types.h>

#include <string>
#include <vector>

namespace Vex {

// The keyboard as the frame sees it. The main loop calls Update at the start
// of every frame in which the window has focus, then OnKeyPressed for each
// key-press event of that frame; between two updates every query answers
// from the same state, so a press is "this frame's" until the next update.
class Keyboard {
public:
  // Created on first use; lives until the process ends.
  static Keyboard* Get();

  virtual ~Keyboard() {}
  // Records a key press of this frame, and the character it typed unless 0.
  virtual void OnKeyPressed(Key::Enum key, uchar ch) = 0;
  // No key reads as pressed for the rest of this frame and all of the next.
  virtual void Consume() = 0;
  // The key is held now (read live, not latched); false while the program's
  // window lacks focus, for Key::Plus (no key of the window system is it)
  // and for any value outside 0-100.
  virtual bool IsDown(Key::Enum key) = 0;
  // This frame's presses in arrival order; a key pressed twice is listed twice.
  virtual const std::vector<Key::Enum>& GetPressedKeys() = 0;
  virtual bool IsConsumed() = 0;
  // Appends this frame's typed characters to the text; then, if Backspace
  // was pressed, deletes the last character, or with either control key
  // held the last word and the space before it.
  virtual void EditText(std::string& text) = 0;
  // The key was pressed this frame, unless the keyboard is consumed.
  virtual bool IsPressed(Key::Enum key) = 0;
  // Starts a frame: forgets the presses and typed characters; a Consume of
  // the frame before holds for this one.
  virtual void Update() = 0;
};

} // namespace Vex
