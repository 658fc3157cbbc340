#pragma once

// The configuration: named, typed entries (key bindings, colours, switches,
// sensitivities) collected in groups. Code declares an entry with its
// default the first time it needs it (Add...) and from then on reads it
// through a live generic (Get...). Two configurations exist: the user's
// (GetConfig), read from "config.bin" in the user-data folder and written
// back at exit, and the developer's (GetDevConfig), never stored.
//
// Entries are keyed by name + group (no separator). Reading a key that was
// never declared, or reading an entry with the operation of another kind,
// gives an empty handle. The generics point into the entries and must not
// outlive the configuration. See docs/configuration.md.

#include <Vex/Axis.h>
#include <Vex/AutoPtr.h>
#include <Vex/Button.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Types.h>
#include <Vex/UI/Generic.h>
#include <Vex/Vector.h>

#include <string>

namespace Vex {
class Serializer;
}
class UIWidget;

// One named value of one kind. Stored through its class registry (ids 0 to
// 4, part of the file format).
class ConfigEntry : public Vex::RegisteredBase<ConfigEntry> {
public:
  std::string name;

  virtual ~ConfigEntry() {}
  virtual Vex::uint GetSerializationID() const = 0;
  virtual void OnSerialize(Vex::Serializer& serializer) = 0;
  // A new editor of the entry's value, owned by the caller; it points into
  // the entry and must not outlive it. Null where the build has no widget
  // library (the Windows build), with a warning.
  virtual UIWidget* CreateWidget() = 0;
  // Sets the handle to a live view of the entry's value when the entry is of
  // the handle's kind; otherwise empties it.
  virtual void GetValue(Generic<Vex::Axis*, void>& value);
  virtual void GetValue(Generic<bool, void>& value);
  virtual void GetValue(Generic<Vex::Button*, void>& value);
  virtual void GetValue(Generic<Vex::V3T<float>, void>& value);
  virtual void GetValue(Generic<float, void>& value);
};

// A bound analogue input (id 0).
class ConfigEntryAxis : public ConfigEntry {
public:
  Vex::AutoPtr<Vex::Axis> axis;

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override;
  using ConfigEntry::GetValue;
  void GetValue(Generic<Vex::Axis*, void>& value) override;
};

// A switch (id 1).
class ConfigEntryBool : public ConfigEntry {
public:
  bool value = false;

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override;
  using ConfigEntry::GetValue;
  void GetValue(Generic<bool, void>& value) override;
};

// A bound on/off input (id 2).
class ConfigEntryButton : public ConfigEntry {
public:
  Vex::AutoPtr<Vex::Button> button;

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override;
  using ConfigEntry::GetValue;
  void GetValue(Generic<Vex::Button*, void>& value) override;
};

// A colour, red, green and blue in [0, 1] (id 3).
class ConfigEntryColor : public ConfigEntry {
public:
  Vex::V3T<float> value;

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override;
  using ConfigEntry::GetValue;
  void GetValue(Generic<Vex::V3T<float>, void>& value) override;
};

// A number within a range (id 4).
class ConfigEntryFloat : public ConfigEntry {
public:
  float value = 0;
  float minimum = 0;
  float maximum = 1;

  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override;
  using ConfigEntry::GetValue;
  void GetValue(Generic<float, void>& value) override;
};

// New entries, owned by the caller. The AutoPtr forms take the binding over.
ConfigEntry* ConfigEntry_Axis(const std::string& name, Vex::AutoPtr<Vex::Axis>& axis);
ConfigEntry* ConfigEntry_Bool(const std::string& name, bool value);
ConfigEntry* ConfigEntry_Button(const std::string& name, Vex::AutoPtr<Vex::Button>& button);
ConfigEntry* ConfigEntry_Color(const std::string& name, const Vex::V3T<float>& value);
ConfigEntry* ConfigEntry_Float(const std::string& name, float value, float minimum, float maximum);

// The class id and fields when saving, then the fields.
void Serialize(ConfigEntry& entry, Vex::Serializer& serializer);
// Reads a class id and makes an entry of that class (null and an invalid
// loader for an unknown id).
ConfigEntry* CreateNew(ConfigEntry* entry, Vex::Serializer& serializer);

class Config {
public:
  virtual ~Config() {}

  // Declaring: creates the entry only when no entry has the key (appending
  // the group when it is new); returns the configuration. The AutoPtr forms
  // take the binding over only when the entry is created, and otherwise
  // leave it with the caller.
  virtual Config* AddAxis(const std::string& name, const std::string& group, Vex::AutoPtr<Vex::Axis>& axis) = 0;
  virtual Generic<Vex::Axis*, void> GetAxis(const std::string& name, const std::string& group) = 0;
  virtual Config* AddBool(const std::string& name, const std::string& group, bool value) = 0;
  virtual Generic<bool, void> GetBool(const std::string& name, const std::string& group) = 0;
  virtual Config* AddButton(const std::string& name, const std::string& group,
                            Vex::AutoPtr<Vex::Button>& button) = 0;
  virtual Generic<Vex::Button*, void> GetButton(const std::string& name, const std::string& group) = 0;
  virtual Config* AddColor(const std::string& name, const std::string& group, const Vex::V3T<float>& value) = 0;
  virtual Generic<Vex::V3T<float>, void> GetColor(const std::string& name, const std::string& group) = 0;
  virtual Config* AddFloat(const std::string& name, const std::string& group, float minimum, float maximum,
                           float value) = 0;
  virtual Generic<float, void> GetFloat(const std::string& name, const std::string& group) = 0;
  // The settings window: a tab and a page per group, each page holding the
  // group's editors, over a transparent box that keeps the mouse and the
  // keys from what lies behind. The caller adds it to the interface; its
  // close button deletes it. Null where the build has no widget library,
  // with a warning.
  virtual UIWidget* CreateWidget() = 0;

  // "Primary Color" of "Interface" as it is now, a constant.
  static Generic<Vex::V3T<float>, void> PrimaryColor();
  // The complement (1 - r, 1 - g, 1 - b) of "Primary Color" of "Interface",
  // read at every call.
  static Generic<Vex::V3T<float>, void> SecondaryColor();

  // The entry under name + group, or null: the way to edit a value in place
  // (a slider over a ConfigEntryFloat's value, say); it lives as long as
  // the configuration.
  virtual ConfigEntry* Find(const std::string& name, const std::string& group) const = 0;
};

// The user configuration, built on the first call.
Config* GetConfig();
// The developer configuration: never stored.
Config* GetDevConfig();
