#pragma once

// The configuration's implementation, for the engine and its tests.

#include <Vex/UI/Config.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Entries of one group, in order of declaration.
struct ConfigGroup {
  std::string name;
  std::vector<ConfigEntry*> entries;
};

class ConfigImpl : public Config {
public:
  // The file it is stored in; empty: never stored.
  std::string path;
  // In order of creation; they own the entries.
  std::vector<ConfigGroup> groups;
  // Name + group (no separator) to the entry.
  std::map<std::string, ConfigEntry*> index;

  // Reads the file at path when there is one (Load).
  explicit ConfigImpl(const std::string& path);
  // Saves when path is not empty, then deletes the entries.
  ~ConfigImpl() override;

  // Takes the whole file at path or nothing. A file that cannot be used (not
  // a configuration stream of version 2, damaged, cut short, inconsistent)
  // leaves the configuration as it was and is moved aside to path + ".bad",
  // with a warning, so that the exit save does not overwrite it; when it
  // cannot be moved, path is emptied and nothing is stored. A missing file
  // changes nothing. True when the file was taken.
  bool Load();
  // Stores the whole configuration at path, replacing the file in one step.
  void Save();

  Config* AddAxis(const std::string& name, const std::string& group, Vex::AutoPtr<Vex::Axis>& axis) override;
  Generic<Vex::Axis*, void> GetAxis(const std::string& name, const std::string& group) override;
  Config* AddBool(const std::string& name, const std::string& group, bool value) override;
  Generic<bool, void> GetBool(const std::string& name, const std::string& group) override;
  Config* AddButton(const std::string& name, const std::string& group, Vex::AutoPtr<Vex::Button>& button) override;
  Generic<Vex::Button*, void> GetButton(const std::string& name, const std::string& group) override;
  Config* AddColor(const std::string& name, const std::string& group, const Vex::V3T<float>& value) override;
  Generic<Vex::V3T<float>, void> GetColor(const std::string& name, const std::string& group) override;
  Config* AddFloat(const std::string& name, const std::string& group, float minimum, float maximum,
                   float value) override;
  Generic<float, void> GetFloat(const std::string& name, const std::string& group) override;
  UIWidget* CreateWidget() override;

  // The entry under name + group, or null.
  ConfigEntry* Find(const std::string& name, const std::string& group) const override;

private:
  // The keys declared since the file was read.
  std::set<std::string> declared;

  ConfigImpl(const ConfigImpl&) = delete;
  ConfigImpl& operator=(const ConfigImpl&) = delete;

  template <class Make>
  void Declare(const std::string& name, const std::string& group, Vex::uint kind, Make make);
  template <class T>
  Generic<T, void> Read(const std::string& name, const std::string& group) const;
};

// The stored body: the groups (count, then per group its name and its
// entries in the owned pointer form), then the index (count, then per
// element in key order its key and its entry as a reference). Loading
// refuses a body whose index does not hold exactly the entries of the
// groups, each under its own name + group.
void Serialize(ConfigGroup& group, Vex::Serializer& serializer);
void Serialize(ConfigImpl& config, Vex::Serializer& serializer);

// The version of the stored configuration, the only one read.
const int kConfigVersion = 2;

// Declares the user configuration's built-in entries, in their order.
void DeclareBuiltInEntries(Config& config);
