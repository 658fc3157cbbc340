#pragma once

// The configuration's implementation, for the engine and its tests.

#include <Vex/UI/Config.h>

#include <map>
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

  // Reads the file at path when there is one.
  explicit ConfigImpl(const std::string& path);
  // Saves when path is not empty, then deletes the entries.
  ~ConfigImpl() override;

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

  // The entry under name + group, or null.
  ConfigEntry* Find(const std::string& name, const std::string& group) const;

private:
  ConfigImpl(const ConfigImpl&) = delete;
  ConfigImpl& operator=(const ConfigImpl&) = delete;

  template <class Make>
  void Declare(const std::string& name, const std::string& group, Vex::uint kind, Make make);
  template <class T>
  Generic<T, void> Read(const std::string& name, const std::string& group) const;
};

// Declares the user configuration's built-in entries, in their order.
void DeclareBuiltInEntries(Config& config);
