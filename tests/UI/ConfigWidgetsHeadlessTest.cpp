/*
 * Asks a configuration for its settings window and five editors in a build without the widget
 * library, then compares everything logged meanwhile with an exact list. An extra, missing or
 * reordered message therefore fails the test, as does a non-null result.
 */
#include <UI/ConfigImpl.h>

#include <Vex/ProgramLog.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without the widget library there is nothing to build editors from: the
// settings window and each editor are null, and the log says why.
TEST(ConfigWithoutWidgets, TheSettingsWindowAndTheEditorsAreNullWithAWarning) {
  ConfigImpl config("");
  DeclareBuiltInEntries(config);
  Vex::AutoPtr<Vex::Axis> axis = Vex::Axis::CreateMouseX();
  config.AddAxis("Look X", "Controls", axis);
  // Read after the entries are declared, so whatever the setup logs stays out of the comparison.
  const Vex::uint from = Vex::ProgramLog::GetEntries();
  EXPECT_EQ(config.CreateWidget(), nullptr);
  const char* const names[][2] = {{"Fog", "Graphics"},
                                  {"Contrast", "Graphics"},
                                  {"Primary Color", "Interface"},
                                  {"Main Menu", "Controls"},
                                  {"Look X", "Controls"}};
  std::vector<std::string> expected = {"[Warning] No settings window: this build has no widget library"};
  for (const auto& name : names) {
    ConfigEntry* entry = config.Find(name[0], name[1]);
    // The next line dereferences the entry, so a failed lookup has to end the test here.
    ASSERT_TRUE(entry) << name[0];
    EXPECT_EQ(entry->CreateWidget(), nullptr) << name[0];
    expected.push_back(std::string("[Warning] No editor for \"") + name[0] + "\": this build has no widget library");
  }
  std::vector<std::string> logged;
  for (Vex::uint i = from; i < Vex::ProgramLog::GetEntries(); ++i)
    logged.push_back(Vex::ProgramLog::GetEntry(static_cast<int>(i)));
  EXPECT_EQ(logged, expected);
}

} // namespace
