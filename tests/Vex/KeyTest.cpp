/*
 * Checks the lookup tables for keys, mouse buttons and joystick axes, and the characters that keys
 * type with and without shift. The cases hold plain integers that are cast to the enums at the
 * call, so values outside the enums go through the same functions as real ones. Such values must
 * give a fallback name or a zero character. The numeric values of the enums are pinned as well,
 * because the tables are checked by number. The last loop ties the two character functions
 * together: unshifted typing must agree with the character table.
 */
#include <Vex/Key.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Vex;

namespace {

// The key is an int and not a Key::Enum so that rows such as -1 and INT_MAX can be listed. A
// character of 0 means that the key has none.
struct KeyCase {
  int key;
  const char* name;
  int character;
};

// Every key the engine knows, with its name and unshifted character.
const KeyCase kKeys[] = {
    {0, "A", 97},          {1, "B", 98},          {2, "C", 99},          {3, "D", 100},        {4, "E", 101},
    {5, "F", 102},         {6, "G", 103},         {7, "H", 104},         {8, "I", 105},        {9, "J", 106},
    {10, "K", 107},        {11, "L", 108},        {12, "M", 109},        {13, "N", 110},       {14, "O", 111},
    {15, "P", 112},        {16, "Q", 113},        {17, "R", 114},        {18, "S", 115},       {19, "T", 116},
    {20, "U", 117},        {21, "V", 118},        {22, "W", 119},        {23, "X", 120},       {24, "Y", 121},
    {25, "Z", 122},        {26, "0", 48},         {27, "1", 49},         {28, "2", 50},        {29, "3", 51},
    {30, "4", 52},         {31, "5", 53},         {32, "6", 54},         {33, "7", 55},        {34, "8", 56},
    {35, "9", 57},         {36, "Numpad 0", 0},   {37, "Numpad 1", 0},   {38, "Numpad 2", 0},  {39, "Numpad 3", 0},
    {40, "Numpad 4", 0},   {41, "Numpad 5", 0},   {42, "Numpad 6", 0},   {43, "Numpad 7", 0},  {44, "Numpad 8", 0},
    {45, "Numpad 9", 0},   {46, "F1", 0},         {47, "F2", 0},         {48, "F3", 0},        {49, "F4", 0},
    {50, "F5", 0},         {51, "F6", 0},         {52, "F7", 0},         {53, "F8", 0},        {54, "F9", 0},
    {55, "F10", 0},        {56, "F11", 0},        {57, "F12", 0},        {58, "F13", 0},       {59, "F14", 0},
    {60, "F15", 0},        {61, "Unknown", 0},    {62, "Backspace", 0},  {63, "Backslash", 92}, {64, "Comma", 44},
    {65, "Dash", 45},      {66, "Delete", 0},     {67, "Divide", 0},     {68, "Down", 0},      {69, "End", 0},
    {70, "Equal", 61},     {71, "Escape", 0},     {72, "Home", 0},       {73, "Insert", 0},    {74, "L Bracket", 91},
    {75, "Left", 0},       {76, "Menu", 0},       {77, "Multiply", 0},   {78, "PageDown", 0},  {79, "PageUp", 0},
    {80, "Pause", 0},      {81, "Period", 46},    {82, "Plus", 0},       {83, "Quote", 39},    {84, "R Bracket", 93},
    {85, "Return", 0},     {86, "Right", 0},      {87, "Semicolon", 59}, {88, "Slash", 47},    {89, "Space", 32},
    {90, "Subtract", 0},   {91, "Tab", 0},        {92, "Tilde", 96},     {93, "Up", 0},        {94, "L Alt", 0},
    {95, "R Alt", 0},      {96, "L Control", 0},  {97, "R Control", 0},  {98, "L Shift", 0},   {99, "R Shift", 0},
    // The unknown key and values outside the table.
    {100, "Unknown", 0},   {101, "Unknown", 0},   {-1, "Unknown", 0},    {1000, "Unknown", 0}, {INT_MIN, "Unknown", 0},
    {INT_MAX, "Unknown", 0}};

TEST(KeyTables, EveryKeyHasItsNameAndCharacter) {
  // A dropped or doubled row stops the build: keys 0 to 99 give 100 rows, and 100, 101, -1, 1000,
  // INT_MIN and INT_MAX give the other six.
  static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 106, "every key and six outside the table");
  for (const KeyCase& c : kKeys) {
    const Key::Enum key = static_cast<Key::Enum>(c.key);
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    EXPECT_EQ(std::string(GetKeyName(key)), c.name) << c.key;
    EXPECT_EQ(GetKeyChar(key), c.character) << c.key;
  }
  // Key::Unknown equals kKeyCount, the first value after the last table entry. Value 61 also
  // carries the name "Unknown" but is an ordinary entry inside the table, so the name alone does
  // not identify Key::Unknown.
  EXPECT_EQ(Key::Plus, 82);
  EXPECT_EQ(Key::Unknown, 100);
  EXPECT_EQ(kKeyCount, 100);
}

// The two fallbacks differ: a button outside 0 to 4 is "INVALID", an axis outside 0 to 7 is
// "Unknown". Both ends are tried, with the first value past the table and a negative one.
TEST(KeyTables, MouseButtonsAndJoystickAxesHaveNames) {
  const std::pair<int, const char*> buttons[] = {{0, "Left Mouse"}, {1, "Middle Mouse"}, {2, "Right Mouse"},
                                                 {3, "Mouse X1"},   {4, "Mouse X2"},     {5, "INVALID"},
                                                 {-1, "INVALID"},   {INT_MAX, "INVALID"}};
  for (const auto& c : buttons)
    EXPECT_EQ(std::string(GetMouseButtonName(static_cast<MouseButton::Enum>(c.first))), c.second) << c.first;
  const std::pair<int, const char*> axes[] = {{0, "X"},    {1, "Y"},    {2, "Z"},        {3, "R"},
                                              {4, "U"},    {5, "V"},    {6, "PovX"},     {7, "PovY"},
                                              {8, "Unknown"}, {-1, "Unknown"}, {INT_MIN, "Unknown"}};
  for (const auto& c : axes)
    EXPECT_EQ(std::string(GetJoystickAxisName(static_cast<JoystickAxis::Enum>(c.first))), c.second) << c.first;
}

TEST(KeyTables, KeysTypeTheirUSLayoutCharacters) {
  struct Case {
    Key::Enum key;
    // Zero in both columns stands for a key that types nothing, whether shift is held or not.
    char plain, shifted;
  };
  // Key::Plus types nothing; '+' comes from Key::Equal with shift. The numpad keys listed are
  // silent too, and so are Return and Tab, which have control characters in ASCII. The casts of -5
  // and 250 lie on either side of the table and must give 0.
  const Case cases[] = {{Key::A, 'a', 'A'},         {Key::M, 'm', 'M'},          {Key::Z, 'z', 'Z'},
                        {Key::Num0, '0', ')'},      {Key::Num1, '1', '!'},       {Key::Num2, '2', '@'},
                        {Key::Num3, '3', '#'},      {Key::Num4, '4', '$'},       {Key::Num5, '5', '%'},
                        {Key::Num6, '6', '^'},      {Key::Num7, '7', '&'},       {Key::Num8, '8', '*'},
                        {Key::Num9, '9', '('},      {Key::LBracket, '[', '{'},   {Key::RBracket, ']', '}'},
                        {Key::Semicolon, ';', ':'}, {Key::Comma, ',', '<'},      {Key::Period, '.', '>'},
                        {Key::Quote, '\'', '"'},    {Key::Slash, '/', '?'},      {Key::Backslash, '\\', '|'},
                        {Key::Tilde, '`', '~'},     {Key::Equal, '=', '+'},      {Key::Dash, '-', '_'},
                        {Key::Space, ' ', ' '},     {Key::Numpad5, 0, 0},        {Key::Numpad0, 0, 0},
                        {Key::F1, 0, 0},            {Key::Add, 0, 0},            {Key::Plus, 0, 0},
                        {Key::Subtract, 0, 0},      {Key::Multiply, 0, 0},       {Key::Divide, 0, 0},
                        {Key::Return, 0, 0},        {Key::Backspace, 0, 0},      {Key::Tab, 0, 0},
                        {Key::LShift, 0, 0},        {Key::Unknown, 0, 0},        {static_cast<Key::Enum>(-5), 0, 0},
                        {static_cast<Key::Enum>(250), 0, 0}};
  for (const Case& c : cases) {
    // KeyToChar is compared as an unsigned byte, hence the cast of the expected char. The key name
    // only labels a failure.
    EXPECT_EQ(KeyToChar(c.key, false), static_cast<uchar>(c.plain)) << GetKeyName(c.key);
    EXPECT_EQ(KeyToChar(c.key, true), static_cast<uchar>(c.shifted)) << GetKeyName(c.key) << " with shift";
  }
  // Without shift, every key types its own character.
  for (int key = -1; key <= kKeyCount; ++key)
    EXPECT_EQ(KeyToChar(static_cast<Key::Enum>(key), false), GetKeyChar(static_cast<Key::Enum>(key))) << key;
}

} // namespace
