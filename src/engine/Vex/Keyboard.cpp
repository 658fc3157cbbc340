/*
 * Keeps one frame's key presses and typed characters in two lists that Update empties, and answers
 * the press queries from them. IsDown alone bypasses the lists and asks the input source for the
 * live state, so it ignores the consumed flag.
 */
#include <Vex/Keyboard.h>

#include <Vex/InputSource.h>

#include <algorithm>

namespace Vex {
namespace {

class KeyboardImpl : public Keyboard {
public:
  KeyboardImpl() : consumeNext(false), consumed(false) {}

  void OnKeyPressed(Key::Enum key, uchar ch) override {
    pressed.push_back(key);
    if (ch != 0) typed.push_back(ch);
  }

  void Consume() override {
    consumeNext = true;
    consumed = true;
  }

  bool IsDown(Key::Enum key) override {
    if (key < 0 || key > Key::Unknown || key == Key::Plus) return false;
    InputSource* source = GetInputSource();
    return source->HasFocus() && source->IsKeyDown(key);
  }

  const std::vector<Key::Enum>& GetPressedKeys() override { return pressed; }

  bool IsConsumed() override { return consumed; }

  void EditText(std::string& text) override {
    text.append(typed.begin(), typed.end());
    if (std::find(pressed.begin(), pressed.end(), Key::Backspace) == pressed.end()) return;
    // With a control key held "one two" shrinks to "one " here, and the pop below takes the space.
    if (IsDown(Key::LControl) || IsDown(Key::RControl))
      while (!text.empty() && text.back() != ' ') text.pop_back();
    if (!text.empty()) text.pop_back();
  }

  bool IsPressed(Key::Enum key) override {
    return !consumed && std::find(pressed.begin(), pressed.end(), key) != pressed.end();
  }

  void Update() override {
    pressed.clear();
    typed.clear();
    // Passing the request on before clearing it makes a Consume in frame 1 hold through frame 2;
    // the Update of frame 3 ends it.
    consumed = consumeNext;
    consumeNext = false;
  }

private:
  std::vector<Key::Enum> pressed;
  std::vector<uchar> typed;
  bool consumeNext;
  bool consumed;
};

} // namespace

Keyboard* Keyboard::Get() {
  static KeyboardImpl keyboard;
  return &keyboard;
}

} // namespace Vex
