#pragma once

// The window system's key codes and the engine's, both ways.

#include <Vex/Key.h>

#include <SFML/Window/Keyboard.hpp>

namespace Vex {

// The engine's key for a key-press event's code: letters, digits, keypad
// digits, F1-F15 and the named keys to the keys of the same name, the
// keypad's add key to Key::Add (61); the system keys and every code without
// an engine key to Key::Unknown (100).
Key::Enum TranslateKey(sf::Keyboard::Key code);
// The window system's key that an engine key reads live: the reverse of
// TranslateKey. Key::Plus, Key::Unknown and values outside 0-100 have none
// (sf::Keyboard::Unknown).
sf::Keyboard::Key ToSystemKey(Key::Enum key);

} // namespace Vex
