/*
 * Maps key, mouse button and joystick axis values to display names, and keys to the characters
 * they type. Letters, digits, numpad and function keys are found by their offset within a
 * consecutive run, and the remaining keys through one table that supplies both name and character.
 * The functions only read constant tables and return pointers to string literals, so callers never
 * free a name.
 */
#include <Vex/Key.h>

namespace Vex {
namespace {

// Keys 62 to 99: name and unshifted character.
struct NamedKey {
  const char* name;
  // Zero marks a key that types nothing.
  uchar character;
};
const int kFirstNamedKey = Key::Backspace;
// Entries must stand in the order of the enumeration, since a key is looked up by its distance
// from Backspace: key 64 gives 64 - 62 = 2, the Comma entry.
const NamedKey kNamedKeys[] = {
    {"Backspace", 0},   {"Backslash", '\\'}, {"Comma", ','},     {"Dash", '-'},      {"Delete", 0},
    {"Divide", 0},      {"Down", 0},         {"End", 0},         {"Equal", '='},     {"Escape", 0},
    {"Home", 0},        {"Insert", 0},       {"L Bracket", '['}, {"Left", 0},        {"Menu", 0},
    {"Multiply", 0},    {"PageDown", 0},     {"PageUp", 0},      {"Pause", 0},       {"Period", '.'},
    {"Plus", 0},        {"Quote", '\''},     {"R Bracket", ']'}, {"Return", 0},      {"Right", 0},
    {"Semicolon", ';'}, {"Slash", '/'},      {"Space", ' '},     {"Subtract", 0},    {"Tab", 0},
    {"Tilde", '`'},     {"Up", 0},           {"L Alt", 0},       {"R Alt", 0},       {"L Control", 0},
    {"R Control", 0},   {"L Shift", 0},      {"R Shift", 0}};
// Catches a missing or surplus entry at build time, but not two entries that have changed places.
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == kKeyCount - kFirstNamedKey, "one entry per named key");

const char* const kLetterNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* const kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kNumpadNames[] = {"Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4",
                                    "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8", "Numpad 9"};
const char* const kFunctionNames[] = {"F1", "F2",  "F3",  "F4",  "F5",  "F6",  "F7", "F8",
                                      "F9", "F10", "F11", "F12", "F13", "F14", "F15"};
const char* const kUnknown = "Unknown";

// Both ends are included, which is why callers pass a count minus one as the last value.
bool InRange(int value, int first, int last) { return value >= first && value <= last; }

// The characters of the shifted digit row, 0 to 9.
const char kShiftedDigits[] = ")!@#$%^&*(";

// Shifted punctuation: the unshifted character and its shifted one.
const char kShiftedPunctuation[][2] = {{'[', '{'}, {']', '}'}, {';', ':'}, {',', '<'}, {'.', '>'}, {'\'', '"'},
                                       {'/', '?'}, {'\\', '|'}, {'`', '~'}, {'=', '+'}, {'-', '_'}, {' ', ' '}};

} // namespace

const char* GetKeyName(Key::Enum key) {
  const int value = key;
  if (InRange(value, Key::A, Key::Z)) return kLetterNames[value - Key::A];
  if (InRange(value, Key::Num0, Key::Num9)) return kDigitNames[value - Key::Num0];
  if (InRange(value, Key::Numpad0, Key::Numpad9)) return kNumpadNames[value - Key::Numpad0];
  if (InRange(value, Key::F1, Key::F15)) return kFunctionNames[value - Key::F1];
  // Tested after the runs of letters, digits, numpad and function keys; a value in none of the
  // ranges falls through to Unknown.
  if (InRange(value, kFirstNamedKey, kKeyCount - 1)) return kNamedKeys[value - kFirstNamedKey].name;
  return kUnknown;
}

// Gives the character without shift. Numpad and function keys have no branch here and return 0, as
// do named keys such as Delete whose table entry is 0.
uchar GetKeyChar(Key::Enum key) {
  const int value = key;
  if (InRange(value, Key::A, Key::Z)) return static_cast<uchar>('a' + (value - Key::A));
  if (InRange(value, Key::Num0, Key::Num9)) return static_cast<uchar>('0' + (value - Key::Num0));
  if (InRange(value, kFirstNamedKey, kKeyCount - 1)) return kNamedKeys[value - kFirstNamedKey].character;
  return 0;
}

const char* GetMouseButtonName(MouseButton::Enum button) {
  const char* const names[] = {"Left Mouse", "Middle Mouse", "Right Mouse", "Mouse X1", "Mouse X2"};
  const int value = button;
  // The range test comes before the indexing, so a value outside the buttons gets a printable name
  // too.
  return InRange(value, 0, kMouseButtonCount - 1) ? names[value] : "INVALID";
}

const char* GetJoystickAxisName(JoystickAxis::Enum axis) {
  const char* const names[] = {"X", "Y", "Z", "R", "U", "V", "PovX", "PovY"};
  const int value = axis;
  return InRange(value, 0, kJoystickAxisCount - 1) ? names[value] : kUnknown;
}

uchar KeyToChar(Key::Enum key, bool shift) {
  const int value = key;
  // Letters are offset from the upper or lower case base: Key::A + 2 gives 'c', or 'C' with shift.
  if (InRange(value, Key::A, Key::Z)) return static_cast<uchar>((shift ? 'A' : 'a') + (value - Key::A));
  if (InRange(value, Key::Num0, Key::Num9))
    return static_cast<uchar>(shift ? kShiftedDigits[value - Key::Num0] : '0' + (value - Key::Num0));
  // The named keys that type: their unshifted character, or its shifted one.
  const uchar plain = InRange(value, kFirstNamedKey, kKeyCount - 1) ? kNamedKeys[value - kFirstNamedKey].character : 0;
  // Keys that type nothing leave here, before the search through the shifted pairs.
  if (plain == 0) return 0;
  if (!shift) return plain;
  // The search goes by character, not by key: Semicolon has ';' in the table, which matches the
  // pair that yields ':'. Space is paired with itself so that it still types with shift held.
  for (const auto& pair : kShiftedPunctuation)
    if (static_cast<uchar>(pair[0]) == plain) return static_cast<uchar>(pair[1]);
  // Each character in the named table has a pair at present, so this is reached only if one is
  // added there without its shifted partner.
  return 0;
}

} // namespace Vex
