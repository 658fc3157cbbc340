// The input source of a build with a window system: SFML's live device state
// and the window's events. The keyboard and the cursor belong to the active
// program's window (the global window without a program); nothing here
// touches the display before that window is open.

#include <Vex/InputSource.h>
#include <Vex/KeyCodes.h>
#include <Vex/Program.h>
#include <Vex/Window.h>

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Mouse.hpp>

#include <utility>

namespace Vex {
namespace {

// The named keys of both sets, engine key first.
const std::pair<Key::Enum, sf::Keyboard::Key> kNamedKeys[] = {
    {Key::Add, sf::Keyboard::Add},
    {Key::Backspace, sf::Keyboard::Backspace},
    {Key::Backslash, sf::Keyboard::Backslash},
    {Key::Comma, sf::Keyboard::Comma},
    {Key::Dash, sf::Keyboard::Hyphen},
    {Key::Delete, sf::Keyboard::Delete},
    {Key::Divide, sf::Keyboard::Divide},
    {Key::Down, sf::Keyboard::Down},
    {Key::End, sf::Keyboard::End},
    {Key::Equal, sf::Keyboard::Equal},
    {Key::Escape, sf::Keyboard::Escape},
    {Key::Home, sf::Keyboard::Home},
    {Key::Insert, sf::Keyboard::Insert},
    {Key::LBracket, sf::Keyboard::LBracket},
    {Key::Left, sf::Keyboard::Left},
    {Key::Menu, sf::Keyboard::Menu},
    {Key::Multiply, sf::Keyboard::Multiply},
    {Key::PageDown, sf::Keyboard::PageDown},
    {Key::PageUp, sf::Keyboard::PageUp},
    {Key::Pause, sf::Keyboard::Pause},
    {Key::Period, sf::Keyboard::Period},
    {Key::Quote, sf::Keyboard::Quote},
    {Key::RBracket, sf::Keyboard::RBracket},
    {Key::Return, sf::Keyboard::Enter},
    {Key::Right, sf::Keyboard::Right},
    {Key::Semicolon, sf::Keyboard::Semicolon},
    {Key::Slash, sf::Keyboard::Slash},
    {Key::Space, sf::Keyboard::Space},
    {Key::Subtract, sf::Keyboard::Subtract},
    {Key::Tab, sf::Keyboard::Tab},
    {Key::Tilde, sf::Keyboard::Tilde},
    {Key::Up, sf::Keyboard::Up},
    {Key::LAlt, sf::Keyboard::LAlt},
    {Key::RAlt, sf::Keyboard::RAlt},
    {Key::LControl, sf::Keyboard::LControl},
    {Key::RControl, sf::Keyboard::RControl},
    {Key::LShift, sf::Keyboard::LShift},
    {Key::RShift, sf::Keyboard::RShift}};

// Both directions, built once on first use.
struct KeyMaps {
  // Indexed by the SFML key code, while system below is indexed by the engine key.
  Key::Enum engine[sf::Keyboard::KeyCount];
  sf::Keyboard::Key system[kKeyCount];

  KeyMaps() {
    // Both tables start out as Unknown, so a key that exists on one side only translates to
    // Unknown instead of to whatever key has the value 0.
    for (Key::Enum& key : engine) key = Key::Unknown;
    for (sf::Keyboard::Key& key : system) key = sf::Keyboard::Unknown;
    // Pairs two runs of keys by offset, which holds only while both enumerations number the run
    // consecutively and in the same order. With first = Key::A, i = 2 pairs Key::A + 2 with
    // sf::Keyboard::C.
    auto range = [this](int first, sf::Keyboard::Key systemFirst, int count) {
      for (int i = 0; i < count; ++i)
        Add(static_cast<Key::Enum>(first + i), static_cast<sf::Keyboard::Key>(systemFirst + i));
    };
    range(Key::A, sf::Keyboard::A, 26);
    range(Key::Num0, sf::Keyboard::Num0, 10);
    range(Key::Numpad0, sf::Keyboard::Numpad0, 10);
    range(Key::F1, sf::Keyboard::F1, 15);
    for (const auto& named : kNamedKeys) Add(named.first, named.second);
  }

  // Writes both directions together so that they stay inverse. Neither index is checked: Unknown
  // must not be passed, and a key added twice keeps its last partner.
  void Add(Key::Enum key, sf::Keyboard::Key code) {
    engine[code] = key;
    system[key] = code;
  }
};

const KeyMaps& Maps() {
  static const KeyMaps maps;
  return maps;
}

// The window the devices belong to, when it is open.
Window* InputWindow() {
  // An active program's window takes precedence even when it is closed: the result is then null,
  // with no fall back to the global window. The methods below treat null as nothing held and
  // nothing to move.
  Program* program = GetActiveProgram();
  Window* window = program ? &program->window : GetWindow();
  return window && window->isOpen() ? window : nullptr;
}

class SFMLInputSource : public InputSource {
public:
  bool HasFocus() override {
    // Reads the flag kept in the program and does not ask the window system, so the answer is as
    // recent as the last change to hasFocus.
    Program* program = GetActiveProgram();
    return program && program->hasFocus;
  }

  bool IsKeyDown(Key::Enum key) override {
    const sf::Keyboard::Key code = ToSystemKey(key);
    // The code is tested first, so an untranslatable key never reaches SFML, and the window is
    // tested before the keyboard is read.
    return code != sf::Keyboard::Unknown && InputWindow() && sf::Keyboard::isKeyPressed(code);
  }

  bool IsMouseButtonDown(MouseButton::Enum button) override {
    // The window system numbers its buttons in another order.
    const sf::Mouse::Button buttons[] = {sf::Mouse::Left, sf::Mouse::Middle, sf::Mouse::Right, sf::Mouse::XButton1,
                                         sf::Mouse::XButton2};
    // The engine's button value is the index, so the array must follow the engine's order: index 1
    // is the middle button here, while SFML's own value 1 is the right one. The value is not
    // checked and must be from 0 to 4.
    return InputWindow() && sf::Mouse::isButtonPressed(buttons[button]);
  }

  V2T<int> GetMousePosition() override {
    Window* window = InputWindow();
    if (!window) return V2T<int>(0, 0);
    // Passing the window makes the position relative to its client area; without it SFML would
    // return desktop coordinates. The cursor may be outside the window, so negative values are
    // possible.
    const sf::Vector2i position = sf::Mouse::getPosition(*window);
    return V2T<int>(position.x, position.y);
  }

  void SetMousePosition(int x, int y) override {
    if (Window* window = InputWindow()) sf::Mouse::setPosition(sf::Vector2i(x, y), *window);
  }

  void SetCursorVisible(bool visible) override {
    if (Window* window = InputWindow()) window->setMouseCursorVisible(visible);
  }

  V2T<int> GetWindowSize() override {
    Window* window = InputWindow();
    // Without an open window the size is 1 by 1 rather than 0, so dividing by it stays defined.
    return window ? V2T<int>(window->GetWidth(), window->GetHeight()) : V2T<int>(1, 1);
  }

  bool IsJoystickButtonDown(uint joystick, uint button) override {
    // Joysticks do not belong to a window, so this and the axis reading work without an open one.
    return sf::Joystick::isButtonPressed(joystick, button);
  }

  float GetJoystickAxisPosition(uint joystick, uint axis) override {
    return sf::Joystick::getAxisPosition(joystick, static_cast<sf::Joystick::Axis>(axis));
  }

  // Reads from the window it is given, which need not be the one InputWindow would choose.
  bool PollEvent(Window& window, WindowEvent& event) override { return window.PollEvent(event); }
};

} // namespace

Key::Enum TranslateKey(sf::Keyboard::Key code) {
  // SFML reports keys it cannot identify as -1, so the lower bound matters as much as the upper
  // one before the table is indexed.
  return code >= 0 && code < sf::Keyboard::KeyCount ? Maps().engine[code] : Key::Unknown;
}

sf::Keyboard::Key ToSystemKey(Key::Enum key) {
  // The range test keeps Key::Unknown and stray values from indexing outside the table.
  return key >= 0 && key < kKeyCount ? Maps().system[key] : sf::Keyboard::Unknown;
}

InputSource* GetPlatformInputSource() {
  static SFMLInputSource source;
  return &source;
}

} // namespace Vex
