/*
 * Stores named settings in groups, keeps them in a file and hands out generics that point straight
 * into the stored values. The groups own the entries, while the index borrows them under the key
 * of name plus group. GetConfig loads the file first and declares the built-in entries second, so
 * a declaration supplies a default only where the file gave no usable entry. The Get methods then
 * look an entry up and let it fill a generic of the requested type. Saving happens in the
 * destructor, which EndUserConfig runs at exit for the user configuration.
 */
#include <UI/ConfigImpl.h>

#include <Vex/Assert.h>
#include <Vex/Key.h>
#include <Vex/Location.h>
#include <Vex/OS.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

using Vex::AutoPtr;
using Vex::Axis;
using Vex::Button;
namespace Key = Vex::Key;
using Vex::Serializer;
using Vex::uint;
using Vex::V3T;

// These numbers are written to the file ahead of an entry's data and must equal the Kind values
// below. Renumbering them would make existing files load as other classes.
VEX_REGISTER_CLASS(ConfigEntry, ConfigEntryAxis, 0);
VEX_REGISTER_CLASS(ConfigEntry, ConfigEntryBool, 1);
VEX_REGISTER_CLASS(ConfigEntry, ConfigEntryButton, 2);
VEX_REGISTER_CLASS(ConfigEntry, ConfigEntryColor, 3);
VEX_REGISTER_CLASS(ConfigEntry, ConfigEntryFloat, 4);

// --- Entries

void ConfigEntry::GetValue(Generic<Axis*, void>& value) { value = Generic<Axis*, void>(); }
// The base overloads empty the generic, and an entry class overrides only the one for its own
// type. Asking a float entry for a bool thus yields an empty generic, not a misread value.
void ConfigEntry::GetValue(Generic<bool, void>& value) { value = Generic<bool, void>(); }
void ConfigEntry::GetValue(Generic<Button*, void>& value) { value = Generic<Button*, void>(); }
void ConfigEntry::GetValue(Generic<V3T<float>, void>& value) { value = Generic<V3T<float>, void>(); }
void ConfigEntry::GetValue(Generic<float, void>& value) { value = Generic<float, void>(); }

void ConfigEntryAxis::OnSerialize(Serializer& serializer) {
  Vex::Serialize(name, serializer);
  Vex::Serialize(axis, serializer);
}
void ConfigEntryAxis::GetValue(Generic<Axis*, void>& value) {
  // The generic points at the pointer inside this entry's binding, so it follows a later
  // rebinding, and it must not be used after the entry is deleted.
  value = Generic<Axis*, void>(new ValuePointerGeneric<Axis*>(&axis.Raw()));
}

void ConfigEntryBool::OnSerialize(Serializer& serializer) {
  Vex::Serialize(name, serializer);
  Vex::Serialize(value, serializer);
}
void ConfigEntryBool::GetValue(Generic<bool, void>& handle) {
  // Points at the stored value, so the generic is valid only as long as the entry. TakeValue
  // exists to keep such pointers good.
  handle = Generic<bool, void>(new ValuePointerGeneric<bool>(&value));
}

void ConfigEntryButton::OnSerialize(Serializer& serializer) {
  Vex::Serialize(name, serializer);
  Vex::Serialize(button, serializer);
}
void ConfigEntryButton::GetValue(Generic<Button*, void>& value) {
  value = Generic<Button*, void>(new ValuePointerGeneric<Button*>(&button.Raw()));
}

void ConfigEntryColor::OnSerialize(Serializer& serializer) {
  Vex::Serialize(name, serializer);
  // The order of the components is part of the file format, as is the order of the fields in the
  // other OnSerialize methods. Changing it calls for a new kConfigVersion.
  Vex::Serialize(value.x, serializer);
  Vex::Serialize(value.y, serializer);
  Vex::Serialize(value.z, serializer);
}
void ConfigEntryColor::GetValue(Generic<V3T<float>, void>& handle) {
  handle = Generic<V3T<float>, void>(new ValuePointerGeneric<V3T<float>>(&value));
}

void ConfigEntryFloat::OnSerialize(Serializer& serializer) {
  Vex::Serialize(name, serializer);
  Vex::Serialize(value, serializer);
  // The range is stored with the value, so a usable entry from the file keeps its own limits,
  // whatever limits AddFloat is given later.
  Vex::Serialize(minimum, serializer);
  Vex::Serialize(maximum, serializer);
}
void ConfigEntryFloat::GetValue(Generic<float, void>& handle) {
  handle = Generic<float, void>(new ValuePointerGeneric<float>(&value));
}

ConfigEntry* ConfigEntry_Axis(const std::string& name, AutoPtr<Axis>& axis) {
  ConfigEntryAxis* entry = new ConfigEntryAxis();
  entry->name = name;
  entry->axis = axis;
  return entry;
}

ConfigEntry* ConfigEntry_Bool(const std::string& name, bool value) {
  ConfigEntryBool* entry = new ConfigEntryBool();
  entry->name = name;
  entry->value = value;
  return entry;
}

ConfigEntry* ConfigEntry_Button(const std::string& name, AutoPtr<Button>& button) {
  ConfigEntryButton* entry = new ConfigEntryButton();
  entry->name = name;
  entry->button = button;
  return entry;
}

ConfigEntry* ConfigEntry_Color(const std::string& name, const V3T<float>& value) {
  ConfigEntryColor* entry = new ConfigEntryColor();
  entry->name = name;
  entry->value = value;
  return entry;
}

ConfigEntry* ConfigEntry_Float(const std::string& name, float value, float minimum, float maximum) {
  ConfigEntryFloat* entry = new ConfigEntryFloat();
  entry->name = name;
  entry->value = value;
  entry->minimum = minimum;
  entry->maximum = maximum;
  return entry;
}

void Serialize(ConfigEntry& entry, Serializer& serializer) {
  // Only saving writes the class number here. On loading, CreateNew has already consumed it to
  // choose the class, and reading it again would shift everything that follows.
  if (serializer.IsSaving()) {
    uint id = entry.GetSerializationID();
    Vex::Serialize(id, serializer);
  }
  entry.OnSerialize(serializer);
}

// The unnamed pointer only selects the overload. An unknown class number invalidates the stream,
// because the length of the entry's data cannot be known.
ConfigEntry* CreateNew(ConfigEntry*, Serializer& serializer) {
  uint id = 0;
  Vex::Serialize(id, serializer);
  if (!serializer.IsValid()) return nullptr;
  ConfigEntry* entry = ConfigEntry::CreateClass(id);
  if (!entry) serializer.Invalidate();
  return entry;
}

// --- The configuration

namespace {

enum Kind : uint { kAxis = 0, kBool = 1, kButton = 2, kColor = 3, kFloat = 4 };

// The entry can be read with the operation of its declared kind: it is of
// that kind, its binding exists and its numbers are finite.
bool IsUsable(ConfigEntry& entry, uint kind) {
  // This check comes first because the casts below are valid only for an entry of exactly this
  // kind.
  if (entry.GetSerializationID() != kind) return false;
  switch (kind) {
  case kAxis:
    return static_cast<ConfigEntryAxis&>(entry).axis.Get() != nullptr;
  case kButton:
    return static_cast<ConfigEntryButton&>(entry).button.Get() != nullptr;
  case kColor: {
    const V3T<float>& value = static_cast<ConfigEntryColor&>(entry).value;
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
  }
  case kFloat: {
    const ConfigEntryFloat& number = static_cast<ConfigEntryFloat&>(entry);
    return std::isfinite(number.value) && std::isfinite(number.minimum) && std::isfinite(number.maximum);
  }
  default:
    // A bool has no binding and no number to check, so the right kind is enough.
    return true;
  }
}

// Moves the value of an entry into another of the same kind.
void TakeValue(ConfigEntry& into, ConfigEntry& from, uint kind) {
  switch (kind) {
  case kAxis:
    static_cast<ConfigEntryAxis&>(into).axis = static_cast<ConfigEntryAxis&>(from).axis;
    break;
  case kButton:
    static_cast<ConfigEntryButton&>(into).button = static_cast<ConfigEntryButton&>(from).button;
    break;
  case kColor:
    static_cast<ConfigEntryColor&>(into).value = static_cast<ConfigEntryColor&>(from).value;
    break;
  case kFloat: {
    ConfigEntryFloat& number = static_cast<ConfigEntryFloat&>(into);
    const ConfigEntryFloat& source = static_cast<ConfigEntryFloat&>(from);
    number.value = source.value;
    number.minimum = source.minimum;
    number.maximum = source.maximum;
    break;
  }
  // Bools need no case: IsUsable accepts every entry of that kind, so Declare has no reason to
  // replace one's value.
  default:
    break;
  }
}

void DeleteEntries(std::vector<ConfigGroup>& groups) {
  // Deleting through the groups frees an entry once; the index holds the same pointers and must be
  // cleared, swapped or dropped by the caller.
  for (ConfigGroup& group : groups)
    for (ConfigEntry* entry : group.entries) delete entry;
  groups.clear();
}

} // namespace

void Serialize(ConfigGroup& group, Serializer& serializer) {
  Vex::Serialize(group.name, serializer);
  // The entries are written in full here, as the group owns them; the index written later must
  // lead back to these same objects.
  Vex::SerializeOwned(group.entries, serializer);
}

void Serialize(ConfigImpl& config, Serializer& serializer) {
  Vex::Serialize(config.groups, serializer);
  // This size matters only for saving; on loading, SerializeCount overwrites it with the count
  // from the file.
  std::size_t count = config.index.size();
  if (serializer.IsSaving()) {
    Vex::SerializeCount(count, serializer);
    for (auto& element : config.index) {
      std::string key = element.first;
      Vex::Serialize(key, serializer);
      Vex::Serialize(element.second, serializer);
    }
    return;
  }

  // Cleared before the validity check, so that a failed load leaves no index entries behind.
  config.index.clear();
  if (!serializer.IsValid()) return;
  // The key every entry must be indexed under; a null entry is damage.
  std::map<const ConfigEntry*, std::string> keys;
  std::size_t entries = 0;
  for (const ConfigGroup& group : config.groups)
    for (const ConfigEntry* entry : group.entries) {
      if (!entry) {
        serializer.Invalidate();
        return;
      }
      // The key is built exactly as Find and Declare build it: "Fog" in "Graphics" becomes
      // "FogGraphics". All three must change together.
      keys[entry] = entry->name + group.name;
      ++entries;
    }
  Vex::SerializeCount(count, serializer);
  if (!serializer.IsValid()) return;
  // With equal counts, and with each key required below to be new and to match its entry, a
  // completed loop has indexed every entry of the groups exactly once.
  if (count != entries) {
    serializer.Invalidate();
    return;
  }
  for (std::size_t i = 0; i < count && serializer.IsValid(); ++i) {
    std::string key;
    ConfigEntry* entry = nullptr;
    Vex::Serialize(key, serializer);
    Vex::Serialize(entry, serializer);
    if (!serializer.IsValid()) {
      // A body cut short inside a new entry leaves it to nobody else.
      if (entry && !keys.count(entry)) delete entry;
      return;
    }
    const auto expected = keys.find(entry);
    if (expected == keys.end()) {
      // A new entry here belongs to no group; the stream stops at it, so
      // nothing else refers to it.
      delete entry;
      serializer.Invalidate();
      return;
    }
    // Fails on a key that does not belong to its entry and, through emplace, on a key that appears
    // twice.
    if (expected->second != key || !config.index.emplace(key, entry).second) {
      serializer.Invalidate();
      return;
    }
  }
}

ConfigImpl::ConfigImpl(const std::string& path_) : path(path_) {
  // An empty path means a configuration held in memory only: it is neither loaded here nor saved
  // by the destructor.
  if (!path.empty()) Load();
}

ConfigImpl::~ConfigImpl() {
  // Saving must come before the entries are deleted, since it writes them out.
  if (!path.empty()) Save();
  DeleteEntries(groups);
}

bool ConfigImpl::Load() {
  const Vex::LocationFile file(path);
  // A missing file is normal on a first run, so it gives no warning and changes nothing.
  if (!file.Exists()) return false;
  std::string problem;
  {
    // The enclosing block destroys the loader before the file is renamed below; some systems
    // refuse to rename an open file.
    AutoPtr<Serializer> loader(Vex::CreateLoader(file));
    if (!loader->IsValid()) {
      problem = "it cannot be read or is too short";
    } else if (loader->GetVersion() != kConfigVersion) {
      problem = "its version is " + std::to_string(loader->GetVersion()) + ", not " +
                std::to_string(kConfigVersion);
    } else {
      // Loading goes into a temporary, so a damaged file leaves the current entries untouched. Its
      // empty path keeps its destructor from saving, and that destructor deletes whatever its
      // groups hold.
      ConfigImpl loaded{std::string()};
      Serialize(loaded, *loader);
      if (loader->IsValid()) {
        DeleteEntries(groups);
        groups.swap(loaded.groups);
        index.swap(loaded.index);
        // Every loaded entry counts as unchecked again, so its next declaration tests its kind and
        // value.
        declared.clear();
        return true;
      }
      problem = "it is damaged";
    }
  }
  const std::string aside = path + ".bad";
  // An older file set aside earlier is dropped first, as rename fails on some systems when the
  // target exists.
  std::remove(aside.c_str());
  if (std::rename(path.c_str(), aside.c_str()) == 0)
    Vex::ProgramLog::Warning("Ignored the configuration <" + path + "> (" + problem + "); moved it to <" + aside +
                             ">, the defaults apply");
  else {
    // The exit save would write the defaults over the player's file.
    Vex::ProgramLog::Warning("Ignored the configuration <" + path + "> (" + problem + ") and could not move it to <" +
                             aside + ">; the defaults apply, and it is not written at exit");
    path.clear();
  }
  return false;
}

void ConfigImpl::Save() { Vex::SaveObject(*this, Vex::LocationFile(path), kConfigVersion); }

ConfigEntry* ConfigImpl::Find(const std::string& name, const std::string& group) const {
  const auto found = index.find(name + group);
  return found == index.end() ? nullptr : found->second;
}

// Ensures that a usable entry exists under the key. A good one from the file is kept, an unusable
// one gets the default, and an absent one is created. The default is built by calling make, which
// happens only in the last two cases.
template <class Make>
void ConfigImpl::Declare(const std::string& name, const std::string& group, uint kind, Make make) {
  const std::string key = name + group;
  const auto found = index.find(key);
  if (found != index.end()) {
    // Only an entry read from the file and not yet declared in this run is
    // checked: generics handed out over a declared entry stay valid.
    if (!declared.insert(key).second || IsUsable(*found->second, kind)) return;
    ConfigEntry* replacement = make();
    Vex::ProgramLog::Warning("The configuration entry \"" + name + "\" of \"" + group +
                             "\" could not be used; it is back to its default");
    if (found->second->GetSerializationID() == kind) {
      // A binding missing or a number that is not finite: the value is
      // replaced in the entry, which generics may already point into.
      TakeValue(*found->second, *replacement, kind);
      // TakeValue has copied what was needed, so the spare entry can go while the original keeps
      // its address.
      delete replacement;
      return;
    }
    // An entry of another kind: the default takes its place.
    for (ConfigGroup& existing : groups)
      for (ConfigEntry*& entry : existing.entries)
        if (entry == found->second) entry = replacement;
    // Deleted only after the loops above, which find the group's slot by comparing with this old
    // pointer. Generics over the old entry end with it.
    delete found->second;
    found->second = replacement;
    return;
  }
  declared.insert(key);
  ConfigEntry* entry = make();
  // Index and group must both receive the entry: the index finds it, the group owns and saves it.
  index[key] = entry;
  for (ConfigGroup& existing : groups)
    if (existing.name == group) {
      existing.entries.push_back(entry);
      return;
    }
  // The first entry of a group creates the group: declaring "Fog" adds "Graphics", and "Particles"
  // then joins it.
  groups.push_back(ConfigGroup{group, {entry}});
}

// T picks the GetValue overload. The result is empty both when no entry has the name and when the
// entry holds another type.
template <class T>
Generic<T, void> ConfigImpl::Read(const std::string& name, const std::string& group) const {
  Generic<T, void> value;
  if (ConfigEntry* entry = Find(name, group)) entry->GetValue(value);
  return value;
}

Config* ConfigImpl::AddAxis(const std::string& name, const std::string& group, AutoPtr<Axis>& axis) {
  // The lambda captures by reference, which works because Declare calls it before returning and
  // does not keep it.
  Declare(name, group, kAxis, [&] { return ConfigEntry_Axis(name, axis); });
  return this;
}
Generic<Axis*, void> ConfigImpl::GetAxis(const std::string& name, const std::string& group) {
  return Read<Axis*>(name, group);
}

Config* ConfigImpl::AddBool(const std::string& name, const std::string& group, bool value) {
  Declare(name, group, kBool, [&] { return ConfigEntry_Bool(name, value); });
  return this;
}
Generic<bool, void> ConfigImpl::GetBool(const std::string& name, const std::string& group) {
  return Read<bool>(name, group);
}

Config* ConfigImpl::AddButton(const std::string& name, const std::string& group, AutoPtr<Button>& button) {
  Declare(name, group, kButton, [&] { return ConfigEntry_Button(name, button); });
  return this;
}
Generic<Button*, void> ConfigImpl::GetButton(const std::string& name, const std::string& group) {
  return Read<Button*>(name, group);
}

Config* ConfigImpl::AddColor(const std::string& name, const std::string& group, const V3T<float>& value) {
  Declare(name, group, kColor, [&] { return ConfigEntry_Color(name, value); });
  return this;
}
Generic<V3T<float>, void> ConfigImpl::GetColor(const std::string& name, const std::string& group) {
  return Read<V3T<float>>(name, group);
}

Config* ConfigImpl::AddFloat(const std::string& name, const std::string& group, float minimum, float maximum,
                             float value) {
  // The value comes last in this method but first in the factory. Nothing here clamps it, so
  // callers pass one inside the range, as "Contrast" does with 1.25 in 1 to 1.5.
  Declare(name, group, kFloat, [&] { return ConfigEntry_Float(name, value, minimum, maximum); });
  return this;
}
Generic<float, void> ConfigImpl::GetFloat(const std::string& name, const std::string& group) {
  return Read<float>(name, group);
}

// --- The built-in entries

namespace {

void AddKey(Config& config, const std::string& name, Key::Enum key, bool shift = false, bool ctrl = false) {
  // The third argument, between shift and ctrl, is false for all these keys. A named variable is
  // needed because AddButton takes the binding by non-const reference.
  AutoPtr<Button> button = Button::Create(key, shift, false, ctrl);
  config.AddButton(name, "Controls", button);
}

} // namespace

// Must run after Load, so that stored values win over these defaults. Run before it, the defaults
// would be deleted when the loaded groups take their place.
void DeclareBuiltInEntries(Config& config) {
  config.AddBool("Fog", "Graphics", true)
      ->AddBool("Particles", "Graphics", true)
      ->AddBool("Bloom", "Graphics", true)
      ->AddBool("AA", "Graphics", true)
      ->AddFloat("Contrast", "Graphics", 1, 1.5f, 1.25f)
      ->AddColor("Primary Color", "Interface", V3T<float>(0.1f, 0.5f, 1))
      ->AddColor("Command Interface Color", "Interface", V3T<float>(0.1f, 0.5f, 1))
      ->AddColor("Friendly Target Color", "Interface", V3T<float>(0.25f, 1, 0.25f))
      ->AddColor("Hostile Target Color", "Interface", V3T<float>(1, 0, 0))
      ->AddBool("Aim Assist", "Controls", true)
      ->AddBool("Automatic Targeting", "Controls", true)
      ->AddFloat("Look Sensitivity", "Controls", 0.5f, 3, 1.5f);
  AddKey(config, "Main Menu", Key::Escape);
  AddKey(config, "Toggle Top Bar", Key::Space);
  AddKey(config, "Ship Viewer", Key::C);
  AddKey(config, "Command Interface", Key::Y);
  AddKey(config, "Asset Viewer", Key::V);
  AddKey(config, "Pilot Viewer", Key::P);
  AddKey(config, "Thrust Forward", Key::W);
  AddKey(config, "Thrust Backward", Key::S);
  AddKey(config, "Strafe Left", Key::A);
  AddKey(config, "Strafe Right", Key::D);
  AddKey(config, "Roll CCW", Key::Q);
  AddKey(config, "Roll CW", Key::E);
  AutoPtr<Button> fire = Button::Create(Vex::MouseButton::Left);
  config.AddButton("Fire Weapons", "Controls", fire);
  AddKey(config, "Target Nearest Enemy", Key::R);
  AddKey(config, "Target Cursor Object", Key::T);
  AddKey(config, "Toggle Camera Lock", Key::Z);
  AddKey(config, "Free Mouse", Key::LControl);
  AddKey(config, "Reload", Key::F);
  // Shift tells this binding apart from "Strafe Right", which uses D alone.
  AddKey(config, "Dock", Key::D, true);
  AddKey(config, "Toggle Cruise", Key::W, true);
  AddKey(config, "Toggle 1st/3rd Person", Key::Tab);
  // Entries are told apart by name, not by key, so this one and "Reload" can both use F.
  AddKey(config, "(Command) Frame Selection", Key::F);
  AddKey(config, "Quick Load", Key::L, false, true);
  AddKey(config, "Quick Save", Key::S, false, true);
  AddKey(config, "Take Screenshot", Key::F1);
}

// --- The two configurations

namespace {

ConfigImpl* gUserConfig = nullptr;

// At exit: stores the user configuration and destroys it, unless the
// program is ending through a broken invariant or a critical message, whose
// state may be half-built (the file then stays as the last clean exit left
// it).
void EndUserConfig() {
  if (Vex::IsEndingOnFailure()) return;
  delete gUserConfig;
  gUserConfig = nullptr;
}

} // namespace

Config* GetConfig() {
  static bool started = false;
  // The flag stays set after EndUserConfig, so a call made later during exit returns null instead
  // of loading the file again.
  if (started) return gUserConfig;
  started = true;
  // The log and the user-data path are made first, so that they are still
  // there when the exit save runs (and may log) before they go.
  Vex::ProgramLog::GetEntries();
  const std::string path = Vex::GetUserDataPath() + "config.bin";
  // The empty path stops the constructor from loading. The global is thus set before Load runs,
  // and a nested GetConfig call meanwhile gets this object.
  gUserConfig = new ConfigImpl(std::string());
  gUserConfig->path = path;
  gUserConfig->Load();
  DeclareBuiltInEntries(*gUserConfig);
  std::atexit(&EndUserConfig);
  return gUserConfig;
}

Config* GetDevConfig() {
  // Created on the first call and not deleted. With its empty path it touches no file, and it
  // starts without the built-in entries.
  static ConfigImpl* const config = new ConfigImpl(std::string());
  return config;
}

namespace {

// The interface's own colour, which GetConfig always declares.
V3T<float> ReadPrimaryColor() { return GetConfig()->GetColor("Primary Color", "Interface")(); }

V3T<float> Complement() {
  const V3T<float> primary = ReadPrimaryColor();
  // For the default primary (0.1, 0.5, 1) this gives (0.9, 0.5, 0).
  return V3T<float>(1 - primary.x, 1 - primary.y, 1 - primary.z);
}

} // namespace

Generic<V3T<float>, void> Config::PrimaryColor() {
  // The colour is read once, during this call, and that value is what the generic receives.
  return Generic<V3T<float>, void>(new ValueGeneric<V3T<float>>(ReadPrimaryColor()));
}

Generic<V3T<float>, void> Config::SecondaryColor() {
  // Passes the function itself rather than a colour, so the complement is computed from the
  // primary colour when the generic is evaluated.
  return Generic<V3T<float>, void>(new FreeFnGeneric<V3T<float>>(&Complement));
}
