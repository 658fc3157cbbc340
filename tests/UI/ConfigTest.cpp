/*
 * Pins down the configuration: declaring and reading entries, the exact stored bytes, the handling
 * of damaged files and entries, and the user and developer configurations. A ConfigImpl made with
 * a path reads that file at once and stores itself there when destroyed, so many tests edit in an
 * inner scope and look at the file after it; an empty path turns both off. Layout and Describe
 * turn a configuration into text that is compared whole. The user and developer configurations are
 * tested through a probe program, run in a home directory of its own.
 */
#include <UI/ConfigImpl.h>

#include <Vex/Location.h>
#include <Vex/OS.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::AutoPtr;
using Vex::Axis;
using Vex::Button;
using Vex::uint;
using Vex::V3T;
namespace Key = Vex::Key;

namespace {

// --- Helpers

// The bytes a configuration is stored as.
std::string Stored(ConfigImpl& config) {
  // The whole buffer is returned, with the zeros after the body, so the result can be compared
  // with a stored file byte for byte.
  Vex::LocationMemory memory;
  Vex::SaveObject(config, memory, kConfigVersion);
  return ToText(&memory.data);
}

// The log lines written since the object was made.
class LogLines {
public:
  // The log belongs to the process and still holds the lines of earlier tests. The count taken
  // here is the starting mark, so make the object before the action whose messages matter.
  LogLines() : first(Vex::ProgramLog::GetEntries()) {}
  std::vector<std::string> Get() const {
    std::vector<std::string> lines;
    // The end is read afresh on each call, so a later Get also returns lines logged since the
    // previous one.
    for (uint i = first; i < Vex::ProgramLog::GetEntries(); ++i)
      lines.push_back(Vex::ProgramLog::GetEntry(static_cast<int>(i)));
    return lines;
  }
  std::string Text() const {
    std::string text;
    // A newline ends each line, so an expected text needs one too, and an empty result means that
    // nothing was logged.
    for (const std::string& line : Get()) text += line + "\n";
    return text;
  }

private:
  uint first;
};

// "group: name name ..." per group, in order.
std::vector<std::string> Layout(const ConfigImpl& config) {
  std::vector<std::string> layout;
  for (const ConfigGroup& group : config.groups) {
    std::string line = group.name + ":";
    // A group without entries gives just "name:". Names are joined with plain spaces, so names
    // that hold spaces run together: "Primary Color Command Interface Color" is two entries.
    for (const ConfigEntry* entry : group.entries) line += " " + entry->name;
    layout.push_back(line);
  }
  return layout;
}

// A binding as text: its class and what it holds.
std::string Describe(const Button* button) {
  if (!button) return "none";
  if (dynamic_cast<const Vex::SingleKey*>(button)) return "SingleKey " + button->GetName();
  if (dynamic_cast<const Vex::ControlMouseButton*>(button)) return "ControlMouseButton " + button->GetName();
  if (dynamic_cast<const Vex::KeyWithModifiers*>(button)) return "KeyWithModifiers " + button->GetName();
  // The direction goes through std::to_string, which prints six decimals for a floating-point
  // value: -1 becomes "-1.000000" in the expected texts. An axis button may lack its axis, so that
  // is tested before its name is asked for.
  if (auto axis = dynamic_cast<const Vex::AxisButton*>(button))
    return "AxisButton " + (axis->axis ? axis->axis->GetName() : std::string("none")) + " " +
           std::to_string(axis->direction);
  if (auto joystick = dynamic_cast<const Vex::JoystickButton*>(button))
    return "JoystickButton " + std::to_string(joystick->joystick) + " " + std::to_string(joystick->button);
  return "other";
}

// An entry as text: its kind and value.
std::string Describe(const ConfigEntry* entry) {
  if (!entry) return "missing";
  char text[160];
  // The serialization number decides the static_cast below, so each case must name the class that
  // has that number. The same numbers are the class bytes in the stored form: "Fog" is stored as
  // id 2, class 1, and case 1 is the bool.
  switch (entry->GetSerializationID()) {
  case 0: {
    const Axis* axis = static_cast<const ConfigEntryAxis*>(entry)->axis.Get();
    return "axis " + (axis ? axis->GetName() : std::string("none"));
  }
  case 1:
    return static_cast<const ConfigEntryBool*>(entry)->value ? "bool true" : "bool false";
  case 2:
    return "button " + Describe(static_cast<const ConfigEntryButton*>(entry)->button.Get());
  case 3: {
    const V3T<float>& c = static_cast<const ConfigEntryColor*>(entry)->value;
    // %g keeps six significant digits, which hides the rounding of a float: 0.1f prints as 0.1 and
    // matches the table of defaults.
    std::snprintf(text, sizeof(text), "color %g %g %g", c.x, c.y, c.z);
    return text;
  }
  case 4: {
    const ConfigEntryFloat* f = static_cast<const ConfigEntryFloat*>(entry);
    // The range is part of the text, so a wrong minimum or maximum fails a comparison even when
    // the value is right.
    std::snprintf(text, sizeof(text), "float %g in %g %g", f->value, f->minimum, f->maximum);
    return text;
  }
  }
  // Reached for a number outside 0 to 4, such as that of an entry class a test program adds.
  return "unknown";
}

// A small configuration of every kind, with nested bindings (an axis
// button holds an axis).
void DeclareSmall(Config& config) {
  // The bindings are held in named pointers because adding an entry empties the pointer it is
  // given. The entry owns the object from then on.
  AutoPtr<Button> dock = Button::Create(Key::D, true, false, false);
  AutoPtr<Button> roll(new Vex::AxisButton(Axis::Create(1, Vex::JoystickAxis::Y), -1));
  AutoPtr<Axis> look = Axis::CreateMouseY();
  // The groups are interleaved on purpose. Groups are ordered by first use (Graphics, Controls,
  // Interface) and entries by declaration within their group, so "Contrast", declared third, is
  // stored second, right after "Fog". The numbers of AddFloat are minimum, maximum, value: 1.25
  // within 1 to 1.5.
  config.AddBool("Fog", "Graphics", true)
      ->AddButton("Dock", "Controls", dock)
      ->AddFloat("Contrast", "Graphics", 1, 1.5f, 1.25f)
      ->AddColor("Tint", "Interface", V3T<float>(1, 0.5f, 0.25f))
      ->AddButton("Roll", "Controls", roll)
      ->AddAxis("Look", "Controls", look);
}

// The bytes of DeclareSmall's configuration, as stored.
const std::vector<int> kSmallBody = {
    2, 0, 0, 0,                                    // version 2
    3,                                             // groups: 3
    8, 'G', 'r', 'a', 'p', 'h', 'i', 'c', 's',     // "Graphics"
    2,                                             //   entries: 2
    2, 1, 3, 'F', 'o', 'g', 1,                     //   id 2, bool, "Fog", true
    3, 4, 8, 'C', 'o', 'n', 't', 'r', 'a', 's', 't', //   id 3, float, "Contrast"
    0x00, 0x00, 0xA0, 0x3F,                        //     1.25
    0x00, 0x00, 0x80, 0x3F,                        //     minimum 1
    0x00, 0x00, 0xC0, 0x3F,                        //     maximum 1.5
    8, 'C', 'o', 'n', 't', 'r', 'o', 'l', 's',     // "Controls"
    3,                                             //   entries: 3
    4, 2, 4, 'D', 'o', 'c', 'k',                   //   id 4, button, "Dock"
    5, 4, 3, 0, 0, 0, 1, 0, 0,                     //     id 5, KeyWithModifiers, D, shift
    6, 2, 4, 'R', 'o', 'l', 'l',                   //   id 6, button, "Roll"
    7, 3,                                          //     id 7, AxisButton
    8, 0, 1, 1, 0, 0, 0,                           //       id 8, AxisJoystick, joystick 1, Y
    0x00, 0x00, 0x80, 0xBF,                        //       direction -1
    9, 0, 4, 'L', 'o', 'o', 'k',                   //   id 9, axis, "Look"
    10, 1, 1,                                      //     id 10, AxisMouse, vertical
    9, 'I', 'n', 't', 'e', 'r', 'f', 'a', 'c', 'e', // "Interface"
    1,                                             //   entries: 1
    11, 3, 4, 'T', 'i', 'n', 't',                  //   id 11, colour, "Tint"
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, // 1, 0.5, 0.25
    6,                                             // index: 6, in key order
    16, 'C', 'o', 'n', 't', 'r', 'a', 's', 't', 'G', 'r', 'a', 'p', 'h', 'i', 'c', 's', 3,
    12, 'D', 'o', 'c', 'k', 'C', 'o', 'n', 't', 'r', 'o', 'l', 's', 4,
    11, 'F', 'o', 'g', 'G', 'r', 'a', 'p', 'h', 'i', 'c', 's', 2,
    12, 'L', 'o', 'o', 'k', 'C', 'o', 'n', 't', 'r', 'o', 'l', 's', 9,
    12, 'R', 'o', 'l', 'l', 'C', 'o', 'n', 't', 'r', 'o', 'l', 's', 6,
    13, 'T', 'i', 'n', 't', 'I', 'n', 't', 'e', 'r', 'f', 'a', 'c', 'e', 11,
};

std::string SmallBody() {
  std::string bytes;
  // Appended one at a time, so the zero bytes are kept; building the string from a C string would
  // stop at the first of them.
  for (int value : kSmallBody) bytes += static_cast<char>(value);
  return bytes;
}

// The file as the saver leaves it: the body, then zeros up to 16 * 2^k bytes.
std::string SmallFile() {
  std::string bytes = SmallBody();
  // The body has 220 bytes, so the size doubles from 16 through 32, 64 and 128 to 256, and 36
  // zeros follow the body. A body that filled a power of two exactly would get none.
  std::size_t size = 16;
  while (size < bytes.size()) size *= 2;
  bytes.resize(size, '\0');
  return bytes;
}

// --- Declaring and reading

TEST(ConfigDeclaring, AddCreatesAnEntryOnlyForANewNameAndGroup) {
  // The braces matter: with round brackets this line would declare a function that returns a
  // ConfigImpl.
  ConfigImpl config{std::string()};
  EXPECT_EQ(&config, config.AddBool("Fog", "Graphics", true));
  EXPECT_EQ(&config, config.AddBool("Fog", "Weather", false));
  // "Level" is declared three times under one key. The first declaration stands: neither the other
  // range and value nor the other kind, a colour, replaces it.
  EXPECT_EQ(&config, config.AddFloat("Level", "Graphics", 0, 1, 0.5f));
  EXPECT_EQ(&config, config.AddFloat("Level", "Graphics", 0, 2, 1.5f));
  EXPECT_EQ(&config, config.AddColor("Level", "Graphics", V3T<float>(1, 1, 1)));
  EXPECT_EQ(&config, config.AddBool("Rain", "Weather", true));

  EXPECT_EQ((std::vector<std::string>{"Graphics: Fog Level", "Weather: Fog Rain"}), Layout(config));
  // Six calls make four entries: "Fog" exists once in each of two groups, and the two repeats of
  // "Level" add nothing.
  EXPECT_EQ(4u, config.index.size());
  EXPECT_TRUE(config.GetBool("Fog", "Graphics")());
  EXPECT_FALSE(config.GetBool("Fog", "Weather")());
  EXPECT_EQ("float 0.5 in 0 1", Describe(config.Find("Level", "Graphics")));
  // The key is the name followed by the group, nothing between.
  EXPECT_EQ(1u, config.index.count("RainWeather"));
}

TEST(ConfigDeclaring, BindingsAreTakenOnlyWhenTheEntryIsCreated) {
  ConfigImpl config{std::string()};
  AutoPtr<Button> first = Button::Create(Key::A, false, false, false);
  // The raw pointer is noted first because AddButton empties the AutoPtr. It is then used only to
  // compare identity.
  Button* firstObject = first.Get();
  config.AddButton("Jump", "Controls", first);
  EXPECT_EQ(nullptr, first.Get());
  EXPECT_EQ(firstObject, config.GetButton("Jump", "Controls")());

  AutoPtr<Button> second = Button::Create(Key::B, false, false, false);
  Button* secondObject = second.Get();
  config.AddButton("Jump", "Controls", second);
  // The entry exists already, so the call leaves the new binding with its caller, whose AutoPtr
  // frees it at the end of the test.
  EXPECT_EQ(secondObject, second.Get());
  EXPECT_EQ(firstObject, config.GetButton("Jump", "Controls")());

  AutoPtr<Axis> look = Axis::CreateMouseX();
  Axis* lookObject = look.Get();
  config.AddAxis("Look", "Controls", look);
  EXPECT_EQ(nullptr, look.Get());
  AutoPtr<Axis> other = Axis::CreateMouseY();
  config.AddAxis("Look", "Controls", other);
  EXPECT_NE(nullptr, other.Get());
  EXPECT_EQ(lookObject, config.GetAxis("Look", "Controls")());
}

// Each kind read with each operation: only its own gives a value.
TEST(ConfigReading, OnlyTheDeclaredKindReadsAnEntry) {
  ConfigImpl config{std::string()};
  AutoPtr<Axis> axis = Axis::CreateMouseX();
  AutoPtr<Button> button = Button::Create(Key::A, false, false, false);
  // One name in five groups makes five separate keys, so a read that paid no heed to the group
  // would find an entry of the wrong kind.
  config.AddAxis("e", "Axis", axis)
      ->AddBool("e", "Bool", true)
      ->AddButton("e", "Button", button)
      ->AddColor("e", "Color", V3T<float>(0.5f, 0.5f, 0.5f))
      ->AddFloat("e", "Float", 0, 1, 0.5f);
  const char* const groups[] = {"Axis", "Bool", "Button", "Color", "Float", "Undeclared"};
  for (int declared = 0; declared < 6; ++declared) {
    const std::string group = groups[declared];
    // The reads stand in the order of the group names, so a read may succeed just where both
    // indices agree. The sixth group, index 5, matches no read (0 to 4), so for the undeclared
    // entry all five must come back empty.
    const bool reads[] = {!config.GetAxis("e", group).IsEmpty(), !config.GetBool("e", group).IsEmpty(),
                          !config.GetButton("e", group).IsEmpty(), !config.GetColor("e", group).IsEmpty(),
                          !config.GetFloat("e", group).IsEmpty()};
    for (int read = 0; read < 5; ++read)
      EXPECT_EQ(read == declared, reads[read]) << "declared " << group << ", read as " << groups[read];
  }
}

TEST(ConfigReading, GenericsSeeTheEntryAsItChanges) {
  ConfigImpl config{std::string()};
  AutoPtr<Button> button = Button::Create(Key::A, false, false, false);
  AutoPtr<Axis> axis = Axis::CreateMouseX();
  config.AddButton("Fire", "Controls", button)->AddAxis("Look", "Controls", axis);
  config.AddBool("Fog", "Graphics", true)->AddFloat("Contrast", "Graphics", 1, 2, 1.5f);
  config.AddColor("Tint", "Interface", V3T<float>(1, 0, 0));
  // The generics are taken before the edits below, so they must go to the entry when called. One
  // that kept the pointer or value it saw here would still give the old binding, or 1.5 for the
  // contrast.
  Generic<Button*, void> fire = config.GetButton("Fire", "Controls");
  Generic<Button*, void> copy = fire;
  Generic<Axis*, void> look = config.GetAxis("Look", "Controls");
  Generic<bool, void> fog = config.GetBool("Fog", "Graphics");
  Generic<float, void> contrast = config.GetFloat("Contrast", "Graphics");
  Generic<V3T<float>, void> tint = config.GetColor("Tint", "Interface");

  // A binder or a capture replaces the binding object itself; an editor
  // outside the engine finds the entries through the interface.
  const Config& user = config;
  Button* rebound = new Vex::ControlMouseButton(Vex::MouseButton::Right);
  // The assignment hands the new object to the entry, so the test does not delete it. The casts
  // rely on the kinds declared above.
  static_cast<ConfigEntryButton*>(user.Find("Fire", "Controls"))->button = rebound;
  Axis* moved = new Vex::AxisJoystick(2, Vex::JoystickAxis::R);
  static_cast<ConfigEntryAxis*>(user.Find("Look", "Controls"))->axis = moved;
  static_cast<ConfigEntryBool*>(user.Find("Fog", "Graphics"))->value = false;
  static_cast<ConfigEntryFloat*>(user.Find("Contrast", "Graphics"))->value = 1.75f;
  static_cast<ConfigEntryColor*>(user.Find("Tint", "Interface"))->value = V3T<float>(0, 0, 1);
  // "Contrast" exists in Graphics alone; the same name in another group finds nothing.
  EXPECT_EQ(nullptr, user.Find("Contrast", "Interface"));

  EXPECT_EQ(rebound, fire());
  // The copy was made before the change too, and must follow the same entry.
  EXPECT_EQ(rebound, copy());
  EXPECT_EQ(moved, look());
  EXPECT_FALSE(fog());
  EXPECT_EQ(1.75f, contrast());
  EXPECT_EQ(1, tint().z);
}

// --- The built-in entries

struct BuiltIn {
  // The fields are in the order in which ExpectBuiltIns joins them: group, name, then the
  // described value.
  const char* group;
  const char* name;
  const char* entry;  // as Describe gives it
};

// The order is part of the expectation. Rows of one group must stay together, in the order of the
// groups, because ExpectBuiltIns walks the configuration group by group. There are 5 rows for
// Graphics, 4 for Interface and 28 for Controls, and the counts in the tests below change with
// them.
const BuiltIn kBuiltIns[] = {
    {"Graphics", "Fog", "bool true"},
    {"Graphics", "Particles", "bool true"},
    {"Graphics", "Bloom", "bool true"},
    {"Graphics", "AA", "bool true"},
    {"Graphics", "Contrast", "float 1.25 in 1 1.5"},
    {"Interface", "Primary Color", "color 0.1 0.5 1"},
    {"Interface", "Command Interface Color", "color 0.1 0.5 1"},
    {"Interface", "Friendly Target Color", "color 0.25 1 0.25"},
    {"Interface", "Hostile Target Color", "color 1 0 0"},
    {"Controls", "Aim Assist", "bool true"},
    {"Controls", "Automatic Targeting", "bool true"},
    {"Controls", "Look Sensitivity", "float 1.5 in 0.5 3"},
    {"Controls", "Main Menu", "button SingleKey Escape"},
    {"Controls", "Toggle Top Bar", "button SingleKey Space"},
    {"Controls", "Ship Viewer", "button SingleKey C"},
    {"Controls", "Command Interface", "button SingleKey Y"},
    {"Controls", "Asset Viewer", "button SingleKey V"},
    {"Controls", "Pilot Viewer", "button SingleKey P"},
    {"Controls", "Thrust Forward", "button SingleKey W"},
    {"Controls", "Thrust Backward", "button SingleKey S"},
    {"Controls", "Strafe Left", "button SingleKey A"},
    {"Controls", "Strafe Right", "button SingleKey D"},
    {"Controls", "Roll CCW", "button SingleKey Q"},
    {"Controls", "Roll CW", "button SingleKey E"},
    {"Controls", "Fire Weapons", "button ControlMouseButton Left Mouse"},
    {"Controls", "Target Nearest Enemy", "button SingleKey R"},
    {"Controls", "Target Cursor Object", "button SingleKey T"},
    {"Controls", "Toggle Camera Lock", "button SingleKey Z"},
    {"Controls", "Free Mouse", "button SingleKey L Control"},
    {"Controls", "Reload", "button SingleKey F"},
    {"Controls", "Dock", "button KeyWithModifiers Shift-D"},
    {"Controls", "Toggle Cruise", "button KeyWithModifiers Shift-W"},
    {"Controls", "Toggle 1st/3rd Person", "button SingleKey Tab"},
    {"Controls", "(Command) Frame Selection", "button SingleKey F"},
    {"Controls", "Quick Load", "button KeyWithModifiers Ctrl-L"},
    {"Controls", "Quick Save", "button KeyWithModifiers Ctrl-S"},
    {"Controls", "Take Screenshot", "button SingleKey F1"},
};

// The table above as the entries of a configuration, group by group.
void ExpectBuiltIns(const ConfigImpl& config) {
  // Both sides become lists of lines, so one comparison covers number, order, group, name and
  // value, and a failure shows the rows that differ.
  std::vector<std::string> expected;
  std::vector<std::string> actual;
  std::size_t next = 0;
  for (const ConfigGroup& group : config.groups)
    for (const ConfigEntry* entry : group.entries) {
      actual.push_back(group.name + " / " + entry->name + " / " + Describe(entry));
      ++next;
    }
  for (const BuiltIn& builtIn : kBuiltIns)
    expected.push_back(std::string(builtIn.group) + " / " + builtIn.name + " / " + builtIn.entry);
  EXPECT_EQ(expected, actual);
  // The groups and the index refer to the same entries. This catches an entry that is listed in
  // its group but missing from the index, or a key left over in it.
  EXPECT_EQ(expected.size(), config.index.size());
}

TEST(ConfigBuiltIns, AreDeclaredInTheirOrderWithTheirDefaults) {
  ConfigImpl config{std::string()};
  DeclareBuiltInEntries(config);
  ExpectBuiltIns(config);
  ASSERT_EQ(3u, config.groups.size());
  EXPECT_EQ(5u, config.groups[0].entries.size());
  EXPECT_EQ(4u, config.groups[1].entries.size());
  // Two entries on one key hold bindings of their own.
  EXPECT_NE(config.GetButton("Reload", "Controls")(), config.GetButton("(Command) Frame Selection", "Controls")());
}

// --- Files

class ConfigFile : public ::testing::Test {
protected:
  // The folder is a member of the fixture, which is made anew for each test, so no file is carried
  // over from another test.
  std::string Path() const { return dir / "config.bin"; }
  std::string Aside() const { return Path() + ".bad"; }
  // Reads the file into the configuration, which must refuse it.
  void ExpectNothingLoaded(ConfigImpl& config) const {
    // The configuration was made without a path, so nothing has been read yet and the result of
    // Load can be checked here. The path stays set afterwards, so the configuration is stored
    // there when it is destroyed, which the test of damaged files relies on.
    config.path = Path();
    EXPECT_FALSE(config.Load());
    EXPECT_TRUE(config.groups.empty());
    EXPECT_TRUE(config.index.empty());
  }

  TempDir dir;
};

TEST_F(ConfigFile, IsTheGoldenBytes) {
  {
    ConfigImpl config(Path());
    // The file is written when the configuration is destroyed at the end of this scope, so the
    // comparison has to come after it.
    DeclareSmall(config);
  }
  // The expected bytes are literals, not the saver's own output. A changed class number, id order
  // or padding therefore fails here even when the saver and the loader still agree with each
  // other.
  EXPECT_EQ(SmallFile(), ReadFile(Path()));
  ConfigImpl loaded(Path());
  EXPECT_EQ((std::vector<std::string>{"Graphics: Fog Contrast", "Controls: Dock Roll Look", "Interface: Tint"}),
            Layout(loaded));
  EXPECT_EQ("bool true", Describe(loaded.Find("Fog", "Graphics")));
  EXPECT_EQ("float 1.25 in 1 1.5", Describe(loaded.Find("Contrast", "Graphics")));
  EXPECT_EQ("button KeyWithModifiers Shift-D", Describe(loaded.Find("Dock", "Controls")));
  // The axis inside the button came back as well: joystick 1, axis Y, direction -1. Bindings are
  // stored nested in their entry.
  EXPECT_EQ("button AxisButton Joy 1 Y -1.000000", Describe(loaded.Find("Roll", "Controls")));
  EXPECT_EQ("axis Mouse Y", Describe(loaded.Find("Look", "Controls")));
  EXPECT_EQ("color 1 0.5 0.25", Describe(loaded.Find("Tint", "Interface")));
  EXPECT_EQ(6u, loaded.index.size());
}

// What was there before a file is read gives way to the file, whole.
TEST_F(ConfigFile, LoadingReplacesWhatWasDeclared) {
  WriteFile(Path(), SmallFile());
  ConfigImpl config{std::string()};
  DeclareBuiltInEntries(config);
  // Setting the path by hand delays the reading until the built-in entries are in place; a path
  // given to the constructor would be read before them.
  config.path = Path();
  EXPECT_TRUE(config.Load());
  // Without a path, destroying the configuration leaves the file alone.
  config.path.clear();
  EXPECT_EQ((std::vector<std::string>{"Graphics: Fog Contrast", "Controls: Dock Roll Look", "Interface: Tint"}),
            Layout(config));
  EXPECT_EQ(6u, config.index.size());
  // "Reload" is a built-in entry that the file lacks. It is gone, so loading does not merge the
  // two.
  EXPECT_EQ(nullptr, config.Find("Reload", "Controls"));
  // Storing what was loaded gives the same bytes, so the ids and the order of the index do not
  // depend on what was declared before.
  EXPECT_EQ(SmallFile(), Stored(config));
}

TEST_F(ConfigFile, ReloadKeepsOrderAndValuesAndAppendsLaterDeclarations) {
  {
    ConfigImpl config(Path());
    DeclareBuiltInEntries(config);
    // The new value lies within the entry's range of 1 to 1.5 and is exact in binary, so the text
    // form after reloading is the same.
    static_cast<ConfigEntryFloat*>(config.Find("Contrast", "Graphics"))->value = 1.375f;
    static_cast<ConfigEntryButton*>(config.Find("Reload", "Controls"))->button = new Vex::JoystickButton(1, 7);
  }
  ConfigImpl config(Path());
  // Looked at before the declarations below, so this order comes from the file alone.
  EXPECT_EQ(kBuiltIns[0].name, config.groups.at(0).entries.at(0)->name);
  // Declaring again changes nothing that was loaded; new entries join the end
  // of their group, a new group the end of the groups.
  DeclareBuiltInEntries(config);
  config.AddFloat("Panel Opacity", "Interface", 0, 1, 0.75f)->AddBool("Boxes", "Debug", true);
  ASSERT_EQ(4u, config.groups.size());
  // "Panel Opacity" joins the end of the second group although the Controls group follows it.
  // "Debug" is new and becomes the fourth group.
  EXPECT_EQ("Interface: Primary Color Command Interface Color Friendly Target Color Hostile Target Color Panel Opacity",
            Layout(config)[1]);
  EXPECT_EQ("Debug: Boxes", Layout(config)[3]);
  EXPECT_EQ("float 1.375 in 1 1.5", Describe(config.Find("Contrast", "Graphics")));
  EXPECT_EQ("button JoystickButton 1 7", Describe(config.Find("Reload", "Controls")));
  // This action shares its key with "Reload", which was rebound before storing, and it must still
  // have F.
  EXPECT_EQ("button SingleKey F", Describe(config.Find("(Command) Frame Selection", "Controls")));
}

TEST_F(ConfigFile, AMissingFileGivesAnEmptyConfigurationAndNoWarning) {
  // Made before the load, so that a warning would be seen. A first run has no file, and that is
  // not an error.
  LogLines log;
  ConfigImpl config{std::string()};
  ExpectNothingLoaded(config);
  EXPECT_FALSE(FileExists(Aside()));
  EXPECT_EQ("", log.Text());
}

// The small configuration's body with one change.
std::string Patched(std::size_t offset, std::vector<int> bytes) {
  // Bytes are overwritten, not inserted, so the length and the later offsets stay as they are. An
  // offset found in the body fits the file too, because the padding comes after it. The offset and
  // the new bytes must lie within the file.
  std::string file = SmallFile();
  for (std::size_t i = 0; i < bytes.size(); ++i) file[offset + i] = static_cast<char>(bytes[i]);
  return file;
}

// Gives the first match at or after the starting place, so the text must be long enough to name
// one spot. A missing text is reported with EXPECT because the fatal ASSERT form cannot be used in
// a function that returns a value.
std::size_t Find(const std::string& bytes, const std::string& what, std::size_t from = 0) {
  const std::size_t at = bytes.find(what, from);
  EXPECT_NE(std::string::npos, at) << what;
  return at;
}

// Everything that cannot be the stored configuration is ignored whole and
// kept aside for the player, with a warning that names both files.
TEST_F(ConfigFile, UnusableFilesAreIgnoredAndKeptAside) {
  const std::string body = SmallBody();
  // The offset of the index's count byte, 131: the count 6, then the key length 16, then the key.
  // The literal is split because a hex escape takes in the hex digits after it, and the C of
  // "Contrast" is one.
  const std::size_t index = Find(body, std::string("\x06\x10" "Contrast"));
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason = "it is damaged";
  };
  const std::string shortFile = "it cannot be read or is too short";
  // Index + 2 is the first letter of the first key, and index + 18 the id after its 16 letters: 3
  // for "Contrast". There, 2 is the id of "Fog", 5 the binding of "Dock", and 12 the first unused
  // id, which starts a new object. Id 4 in the place of "Roll" repeats "Dock", and id 1 stands for
  // null. The version is read little-endian, so the bytes 50 4B 03 04 give 67324752.
  std::vector<Case> cases = {
      {"empty", "", shortFile},
      {"shorter than the version", std::string("\x02\x00\x00", 3), shortFile},
      {"only the version", std::string("\x02\x00\x00\x00", 4)},
      {"version 1", Patched(0, {1}), "its version is 1, not 2"},
      {"version 3", Patched(0, {3}), "its version is 3, not 2"},
      {"version -1", Patched(0, {0xFF, 0xFF, 0xFF, 0xFF}), "its version is -1, not 2"},
      {"foreign", "PK\x03\x04 a compressed folder, not a configuration", "its version is 67324752, not 2"},
      {"unknown entry class", Patched(Find(body, "\x02\x01\x03" "Fog"), {2, 9})},
      {"entry claimed twice", Patched(Find(body, "\x06\x02\x04" "Roll"), {4})},
      {"null entry", Patched(Find(body, "\x02\x01\x03" "Fog"), {1})},
      {"index one short", Patched(index, {5})},
      {"index entry under another key", Patched(index + 2, {'X'})},
      {"index entry under another entry's key", Patched(index + 18, {2})},
      {"index holds an entry of its own", Patched(index + 18, {12, 1, 3, 'F', 'o', 'g', 1})},
      {"index refers to a binding", Patched(index + 18, {5})},
      {"index count beyond the file", Patched(index, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"axis button without axis", Patched(Find(body, "\x07\x03\x08"), {7, 3, 1})},
  };
  // Random bytes after a valid version.
  Vex::uint seed = 12345;
  // The seed is fixed, so the same twenty bodies come up on each run and a failure can be repeated
  // by its number. The valid version takes the reader past the version check and into the body.
  for (int k = 0; k < 20; ++k) {
    std::string bytes("\x02\x00\x00\x00", 4);
    for (int i = 0; i < 200; ++i) {
      // Unsigned arithmetic wraps by definition, which the generator needs; a signed product would
      // overflow.
      seed = seed * 1103515245u + 12345u;
      // Bits 16 to 23 are used because the lowest bits of such a generator repeat after a short
      // period.
      bytes += static_cast<char>(seed >> 16);
    }
    cases.push_back({"random " + std::to_string(k), bytes});
  }
  // Every cut inside the body.
  for (std::size_t size = 5; size < body.size(); ++size)
    cases.push_back({"cut at " + std::to_string(size), body.substr(0, size)});

  // The cuts run from 5 to 219 bytes; 4 is the case with only the version, and the whole body of
  // 220 loads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file kept by the previous case must go first, or it could pass for this one's.
    std::remove(Aside().c_str());
    WriteFile(Path(), c.bytes);
    // Made before the configuration and read before the scope ends, so the single line expected
    // below is the warning of this load.
    LogLines log;
    {
      ConfigImpl config{std::string()};
      ExpectNothingLoaded(config);
      // The refused file was moved, not copied, and arrives with its bytes unchanged.
      EXPECT_FALSE(FileExists(Path()));
      ASSERT_TRUE(FileExists(Aside()));
      EXPECT_EQ(c.bytes, ReadFile(Aside()));
      ASSERT_EQ(1u, log.Get().size()) << log.Text();
      EXPECT_EQ("[Warning] Ignored the configuration <" + Path() + "> (" + c.reason + "); moved it to <" + Aside() +
                    ">, the defaults apply\n",
                log.Text());
      // The refused load left the configuration empty, so these calls create the full set of
      // defaults. The end of the scope then stores them at the original path.
      DeclareBuiltInEntries(config);
      ExpectBuiltIns(config);
    }
    // The defaults are stored in its place; the old file stays aside.
    EXPECT_EQ(c.bytes, ReadFile(Aside()));
    // Reads the file that the scope above left, which shows that the stored defaults can be loaded
    // again.
    ConfigImpl stored(Path());
    ExpectBuiltIns(stored);
  }
}

// A refused file that cannot be moved aside (here a folder of that name is in
// the way) stays where it is, and the defaults are never written over it.
TEST_F(ConfigFile, ARefusedFileThatCannotBeMovedAsideIsNotOverwritten) {
  const std::string newer = Patched(0, {3});
  WriteFile(Path(), newer);
  Vex::OS::CreateDir(Aside());
  // With a file in it, the folder cannot simply be removed as an empty one to make room.
  WriteFile(Aside() + "/kept", "x");
  LogLines log;
  {
    ConfigImpl config(Path());
    EXPECT_TRUE(config.groups.empty());
    // The configuration now has entries it could write when the scope ends, so the unchanged file
    // below shows that storing was held back.
    DeclareBuiltInEntries(config);
  }
  EXPECT_EQ(newer, ReadFile(Path()));
  // Compared after the configuration is gone: holding back the store adds no second line to the
  // warning.
  EXPECT_EQ("[Warning] Ignored the configuration <" + Path() + "> (its version is 3, not 2) and could not move it to <" +
                Aside() + ">; the defaults apply, and it is not written at exit\n",
            log.Text());
}

TEST_F(ConfigFile, AWholeBodyFollowedByAnythingLoads) {
  WriteFile(Path(), SmallBody());
  // The temporary lives until the end of the statement and then stores itself, so the file is
  // written again before the next check.
  EXPECT_EQ(6u, ConfigImpl(Path()).index.size());
  WriteFile(Path(), SmallBody() + "trailing");
  EXPECT_EQ(6u, ConfigImpl(Path()).index.size());
  // A file moved aside would mean that one of the two had been refused. The reader stops at the
  // end of the body and does not demand the zeros.
  EXPECT_FALSE(FileExists(Aside()));
}

// Entries the engine cannot read take their defaults; the others stay as
// loaded.
TEST_F(ConfigFile, UnusableEntriesAreReplacedByTheirDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  {
    // This configuration exists to write a file in which some entries are unusable. It is stored
    // at the end of the scope.
    ConfigImpl config(Path());
    DeclareBuiltInEntries(config);
    ConfigGroup& graphics = config.groups[0];
    // A reference to the slot in the group's list, so the assignment below changes the list itself
    // and keeps the place.
    ConfigEntry*& fog = graphics.entries[0];
    // "Fog" stored as a number, under its own key.
    delete fog;
    fog = ConfigEntry_Float("Fog", 1, 0, 1);
    // The index holds a pointer of its own to the entry. Without this line it would still point to
    // the deleted one.
    config.index["FogGraphics"] = fog;
    static_cast<ConfigEntryBool*>(config.Find("Bloom", "Graphics"))->value = false;
    static_cast<ConfigEntryFloat*>(config.Find("Contrast", "Graphics"))->value = nan;
    // The value 2 is fine by itself, but the infinite maximum makes the entry unusable. The whole
    // entry goes back to 1.5 in 0.5 to 3, not just the bad bound.
    ConfigEntryFloat* sensitivity = static_cast<ConfigEntryFloat*>(config.Find("Look Sensitivity", "Controls"));
    sensitivity->value = 2;
    sensitivity->minimum = 0.25f;
    sensitivity->maximum = infinity;
    // One component that is not finite is enough to reset the whole colour.
    static_cast<ConfigEntryColor*>(config.Find("Primary Color", "Interface"))->value.y = -infinity;
    static_cast<ConfigEntryColor*>(config.Find("Hostile Target Color", "Interface"))->value = V3T<float>(1, 1, 0);
    // A missing binding does not make the file unreadable, as a missing axis inside an axis button
    // does. It costs this entry alone.
    static_cast<ConfigEntryButton*>(config.Find("Dock", "Controls"))->button = nullptr;
    // "Primary Color" as a switch, in a group the engine never declares.
    config.AddBool("Primary Color", "Elsewhere", true);
    // No declaration asks for this entry after loading, so nothing replaces it and its value stays
    // as stored.
    config.AddFloat("Odd", "Elsewhere", 0, 1, nan);
  }
  // Made after the first configuration was stored, so just the messages of loading and declaring
  // are collected.
  LogLines log;
  ConfigImpl config(Path());
  DeclareBuiltInEntries(config);
  // The stored number is replaced by the declared switch, not converted to one.
  EXPECT_EQ("bool true", Describe(config.Find("Fog", "Graphics")));
  EXPECT_EQ("float 1.25 in 1 1.5", Describe(config.Find("Contrast", "Graphics")));
  EXPECT_EQ("float 1.5 in 0.5 3", Describe(config.Find("Look Sensitivity", "Controls")));
  EXPECT_EQ("color 0.1 0.5 1", Describe(config.Find("Primary Color", "Interface")));
  EXPECT_EQ("button KeyWithModifiers Shift-D", Describe(config.Find("Dock", "Controls")));
  // In their places, and the others as they were stored.
  EXPECT_EQ(config.Find("Fog", "Graphics"), config.groups[0].entries[0]);
  EXPECT_EQ("Graphics: Fog Particles Bloom AA Contrast", Layout(config)[0]);
  EXPECT_EQ("bool false", Describe(config.Find("Bloom", "Graphics")));
  EXPECT_EQ("color 1 1 0", Describe(config.Find("Hostile Target Color", "Interface")));
  EXPECT_EQ("bool true", Describe(config.Find("Primary Color", "Elsewhere")));
  // Tested with isnan because a NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(static_cast<ConfigEntryFloat*>(config.Find("Odd", "Elsewhere"))->value));
  // The warnings come in the order of the declarations, not of the edits above: "Primary Color"
  // before "Look Sensitivity". The list is complete, so the entries that were kept must cause no
  // line.
  const std::vector<std::string> expected = {
      "[Warning] The configuration entry \"Fog\" of \"Graphics\" could not be used; it is back to its default",
      "[Warning] The configuration entry \"Contrast\" of \"Graphics\" could not be used; it is back to its default",
      "[Warning] The configuration entry \"Primary Color\" of \"Interface\" could not be used; it is back to its "
      "default",
      "[Warning] The configuration entry \"Look Sensitivity\" of \"Controls\" could not be used; it is back to its "
      "default",
      "[Warning] The configuration entry \"Dock\" of \"Controls\" could not be used; it is back to its default",
  };
  EXPECT_EQ(expected, log.Get());
}

TEST_F(ConfigFile, AnEmptyPathIsNeverStored) {
  WriteFile(Path(), SmallFile());
  {
    ConfigImpl config{std::string()};
    DeclareSmall(config);
    EXPECT_TRUE(config.path.empty());
  }
  EXPECT_EQ(SmallFile(), ReadFile(Path()));
}

// --- The user and developer configurations, in programs of their own

ChildResult RunProbe(const SandboxHome& home, const std::string& action) {
  // A separate program is needed because these configurations are stored when the program ends,
  // which a test inside this process could not observe.
  return RunChild({HelperPath("config_probe"), action}, home.Options());
}

// A probe action that ends normally, in its own home; its output.
std::string RunCleanProbe(const SandboxHome& home, const std::string& action) {
  const ChildResult run = RunProbe(home, action);
  // The check is not fatal, so the output is still returned and the caller's comparison also runs.
  // Both streams of the child are shown on failure.
  EXPECT_EQ(0, run.status) << action << "\n" << run.out << run.err;
  return run.out;
}

// Puts a file in the user-data folder before the child's first run.
void WriteUserFile(const SandboxHome& home, const std::string& name, const std::string& bytes) {
  // The outer folder is made before the user-data folder, because the child that would otherwise
  // make them has not run yet.
  Vex::OS::CreateDir(home.Home() + "/My Games");
  Vex::OS::CreateDir(home.UserData());
  WriteFile(home.UserData() + name, bytes);
}

TEST(ConfigColors, SecondaryFollowsThePrimaryWhileAnEarlierPrimaryKeepsTheOld) {
  SandboxHome home;
  // The first line is the default primary, taken before the change, and it must keep the old
  // colour. The last line asks for the primary again and sees the new one.
  EXPECT_EQ("primary 0.1 0.5 1\nsecondary 0.75 0.25 0.5\nprimary-now 0.25 0.75 0.5\n", RunCleanProbe(home, "colors"));
}

TEST(ConfigUser, StoresTheBuiltInEntriesAtExit) {
  SandboxHome home;
  EXPECT_EQ("", RunCleanProbe(home, "defaults"));
  // The length 30 cuts the literal short: 22 bytes reach the end of "Fog" (version, group count,
  // "Graphics", its 5 entries, id 2), and the other 8 are id 3, class 1, the length 9 and "Parti".
  // It must be given because the version holds zero bytes.
  const std::string file = ReadFile(home.UserData() + "config.bin");
  // The configuration is the stream's top-level object: its first entry is
  // the stream's first object, id 2.
  EXPECT_EQ(std::string("\x02\x00\x00\x00\x03\x08" "Graphics\x05\x02\x01\x03" "Fog\x01\x03\x01\x09" "Particles\x01", 30),
            file.substr(0, 30));
  ConfigImpl expected{std::string()};
  DeclareBuiltInEntries(expected);
  // The whole file is compared with a fresh set of defaults stored in this process, which covers
  // what lies beyond the first 30 bytes.
  EXPECT_EQ(Stored(expected), file);
}

TEST(ConfigUser, StoresEditsAtExitAfterTheFirstLogLine) {
  SandboxHome home;
  EXPECT_EQ("first line\n", RunCleanProbe(home, "edit"));
  // The log holds this line and nothing else, so the store at exit came after it and gave no
  // warning.
  EXPECT_EQ("first line\n", ReadFile(home.UserData() + "logErrors.txt"));
  ConfigImpl stored(home.UserData() + "config.bin");
  // Keeps this check from writing the child's file again, which the next run is to read as the
  // child left it.
  stored.path.clear();
  EXPECT_EQ("float 1.375 in 1 1.5", Describe(stored.Find("Contrast", "Graphics")));
  EXPECT_EQ("bool false", Describe(stored.Find("Fog", "Graphics")));
  EXPECT_EQ("button SingleKey G", Describe(stored.Find("Reload", "Controls")));
  EXPECT_EQ("button AxisButton Joy 1 Y -1.000000", Describe(stored.Find("Thrust Forward", "Controls")));
  EXPECT_EQ("axis Mouse X", Describe(stored.Find("Look X", "Controls")));
  EXPECT_EQ(kBuiltIns[0].name, stored.groups[0].entries[0]->name);

  // The next run reads it and keeps it.
  EXPECT_EQ("Graphics 5\nInterface 4\nControls 29\ncontrast 1.375\nprimary 0.1 0.5 1\n", RunCleanProbe(home, "print"));
}

TEST(ConfigUser, AFailedExitSaveIsLogged) {
  SandboxHome home;
  // The clean exit is part of the test: a failed store does not change the program's status.
  RunCleanProbe(home, "save-fails");
  const std::string log = ReadFile(home.UserData() + "logErrors.txt");
  // Position 0 means that the log begins with this text: the program's own line first, then the
  // warning.
  EXPECT_EQ(0u, log.find("first line\n[Warning] ")) << log;
  EXPECT_NE(std::string::npos, log.find(home.UserData() + "config.bin")) << log;
}

// A program stopped by a critical message or a broken invariant leaves the
// file of the last clean exit.
TEST(ConfigUser, IsNotStoredWhenTheProgramStopsOnAFailure) {
  // The expected exit statuses: 1 after a critical message, 3 after a broken invariant.
  const struct {
    const char* action;
    int status;
  } cases[] = {{"edit-then-critical", 1}, {"edit-then-assert", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    SandboxHome home;
    // This run makes the file to be preserved. It must succeed, or the comparison below would have
    // no stored file to work with.
    ASSERT_EQ(0, RunProbe(home, "defaults").status);
    const std::string before = ReadFile(home.UserData() + "config.bin");
    const ChildResult run = RunProbe(home, c.action);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    EXPECT_EQ(before, ReadFile(home.UserData() + "config.bin"));
  }
}

TEST(ConfigUser, ADamagedFileIsKeptAsideAndTheDefaultsApply) {
  SandboxHome home;
  // The cut at 40 bytes falls inside "Contrast": its value ends at byte 37, and three of the four
  // bytes of its minimum follow.
  const std::string damaged = SmallBody().substr(0, 40);
  WriteUserFile(home, "config.bin", damaged);
  const std::string out = RunCleanProbe(home, "print");
  // Controls has the 28 built-in entries, and the contrast is the default: nothing is kept from
  // the part that could be read.
  EXPECT_NE(std::string::npos, out.find("Graphics 5\nInterface 4\nControls 28\ncontrast 1.25\n")) << out;
  EXPECT_EQ(damaged, ReadFile(home.UserData() + "config.bin.bad"));
  // The child stored the defaults at its exit, so the original path holds a good file again,
  // beside the one kept aside.
  ConfigImpl stored(home.UserData() + "config.bin");
  stored.path.clear();
  ExpectBuiltIns(stored);
}

// Code that the reading of the file reaches gets the configuration being
// built (the probe's entry class 5 asks for it while it loads).
TEST(ConfigUser, ACallWhileItIsBuiltGetsTheConfigurationUnderConstruction) {
  SandboxHome home;
  // The length is given because the version holds zero bytes, at which a plain C string would end.
  // The 17 bytes are 4 for the version, 8 for the group and 5 for the index.
  WriteUserFile(home, "config.bin",
                std::string("\x02\x00\x00\x00"
                            "\x01\x01G\x01\x02\x05\x01x"  // group "G": id 2, class 5, "x"
                            "\x01\x02xG\x02",             // index: "xG", id 2
                            17));
  EXPECT_EQ("loaded 1 same 1\n", RunCleanProbe(home, "reentrant"));
  // The file was accepted although it holds a class that the probe adds, so it was not moved
  // aside.
  EXPECT_FALSE(FileExists(home.UserData() + "config.bin.bad"));
}

// It has no file: the user's "config.bin" beside it is neither read nor
// written.
TEST(ConfigDeveloper, IsNeverStored) {
  SandboxHome home;
  // A version that would be refused shows both kinds of access: reading the file would move it
  // aside, and storing would replace its bytes.
  const std::string users = Patched(0, {3});
  WriteUserFile(home, "config.bin", users);
  EXPECT_EQ("boxes 1 same 1 path \"\"\n", RunCleanProbe(home, "dev"));
  EXPECT_EQ(users, ReadFile(home.UserData() + "config.bin"));
  EXPECT_FALSE(FileExists(home.UserData() + "config.bin.bad"));
}

} // namespace
