// Runs one action of the configuration chosen by the first argument, so that
// tests can watch what the process leaves behind at exit: "config.bin" in
// its user-data folder, its log, its exit status.

#include <UI/ConfigImpl.h>

#include <Vex/Assert.h>
#include <Vex/OS.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <cstdio>
#include <string>

// An entry whose loading asks for the user configuration, as code reached
// while the file is read might.
class ProbeEntry : public ConfigEntry {
public:
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override;
  UIWidget* CreateWidget() override { return nullptr; } // never edited
};

namespace {

Config* gSeenWhileLoading = nullptr;
bool gLoaded = false;

} // namespace

VEX_REGISTER_CLASS(ConfigEntry, ProbeEntry, 5);

void ProbeEntry::OnSerialize(Vex::Serializer& serializer) {
  Vex::Serialize(name, serializer);
  if (serializer.IsLoading()) {
    gLoaded = true;
    gSeenWhileLoading = GetConfig();
  }
}

namespace {

using Vex::V3T;

void PrintColor(const char* what, const V3T<float>& color) {
  std::printf("%s %g %g %g\n", what, color.x, color.y, color.z);
}

ConfigImpl& UserConfig() { return *static_cast<ConfigImpl*>(GetConfig()); }

// Changes a number, a switch and two bindings of the built-in entries and
// declares an axis entry: what a player's settings screen would do.
void Edit() {
  ConfigImpl& config = UserConfig();
  static_cast<ConfigEntryFloat*>(config.Find("Contrast", "Graphics"))->value = 1.375f;
  static_cast<ConfigEntryBool*>(config.Find("Fog", "Graphics"))->value = false;
  static_cast<ConfigEntryButton*>(config.Find("Reload", "Controls"))->button = Vex::Button::Create(Vex::Key::G, false, false, false);
  static_cast<ConfigEntryButton*>(config.Find("Thrust Forward", "Controls"))->button =
      new Vex::AxisButton(Vex::Axis::Create(1, Vex::JoystickAxis::Y), -1);
  Vex::AutoPtr<Vex::Axis> look = Vex::Axis::CreateMouseX();
  config.AddAxis("Look X", "Controls", look);
}

int Run(const std::string& action) {
  if (action == "colors") {
    // Two generics taken now, then the primary colour changes.
    Generic<V3T<float>, void> primary = Config::PrimaryColor();
    Generic<V3T<float>, void> secondary = Config::SecondaryColor();
    static_cast<ConfigEntryColor*>(UserConfig().Find("Primary Color", "Interface"))->value = V3T<float>(0.25f, 0.75f, 0.5f);
    PrintColor("primary", primary());
    PrintColor("secondary", secondary());
    PrintColor("primary-now", Config::PrimaryColor()());
    return 0;
  }
  if (action == "defaults") {
    GetConfig();
    return 0;
  }
  if (action == "edit") {
    // The log's first line comes after the configuration is made.
    GetConfig();
    Vex::ProgramLog::Message("first line");
    Edit();
    return 0;
  }
  if (action == "save-fails") {
    GetConfig();
    Vex::OS::CreateDir(Vex::GetUserDataPath() + "config.bin");
    Vex::ProgramLog::Message("first line");
    return 0;
  }
  if (action == "edit-then-critical") {
    GetConfig();
    Edit();
    Vex::ProgramLog::Critical("stopped on purpose");
  }
  if (action == "edit-then-assert") {
    GetConfig();
    Edit();
    VEX_ASSERT_FAILURE("tests/helpers/config_probe", 74, "!\"stopped on purpose\"");
  }
  if (action == "print") {
    ConfigImpl& config = UserConfig();
    for (const ConfigGroup& group : config.groups)
      std::printf("%s %u\n", group.name.c_str(), static_cast<unsigned>(group.entries.size()));
    std::printf("contrast %g\n", config.GetFloat("Contrast", "Graphics")());
    PrintColor("primary", Config::PrimaryColor()());
    return 0;
  }
  if (action == "reentrant") {
    Config* config = GetConfig();
    std::printf("loaded %d same %d\n", gLoaded, gSeenWhileLoading == config);
    return 0;
  }
  if (action == "dev") {
    Config* dev = GetDevConfig();
    dev->AddBool("Boxes", "Interface", true)->AddBool("Boxes", "Interface", false);
    std::printf("boxes %d same %d path \"%s\"\n", dev->GetBool("Boxes", "Interface")(), dev == GetDevConfig(),
                static_cast<ConfigImpl*>(dev)->path.c_str());
    return 0;
  }
  std::printf("unknown action %s\n", action.c_str());
  return 2;
}

} // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : ""); }
