/*
 * Checks the sound engine through its interface: what the silent engine's sounds answer, which
 * engine is the current one as engines come and go, and how a program ends that asks for an engine
 * when there is none. The current engine is state of the whole process, so the tests here free the
 * engines they create. The last case stops its program, so it runs in a child process and is
 * judged by exit status and report.
 */
#include <Vex/Module/SoundEngine.h>

#include <Vex/AutoPtr.h>

#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>

using namespace VexTest;

namespace {

void ExpectSilent(Sound* sound) {
  // The fatal form leaves this helper on null, before the calls below go through the pointer.
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->IsFinished());
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(sound->GetVolume(), 1.0f);
  EXPECT_EQ(sound->GetPan(), 0.0f);
  EXPECT_EQ(sound->GetTime(), 0.0f);
  EXPECT_EQ(sound->GetPitch(), 1.0f);
  EXPECT_EQ(sound->GetRange(), 1.0f);
  // The setters chain and change nothing.
  EXPECT_EQ(sound->SetVolume(0.2f)->SetPan(-1)->SetTime(3)->SetPitch(2)->SetLooping(true), sound);
  EXPECT_EQ(sound->GetVolume(), 1.0f);
  EXPECT_EQ(sound->GetPitch(), 1.0f);
  sound->Stop(0.5f);
  EXPECT_TRUE(sound->IsFinished());
}

TEST(SoundEngine, TheSilentEnginePlaysSoundsThatDoNothing) {
  Vex::AutoPtr<SoundEngine> engine(CreateSoundEngine(true));
  EXPECT_STREQ(engine->GetName(), "SoundEngine (NULL)");
  EXPECT_EQ(engine->GetPriority(), 0);
  engine->Update(0);
  engine->SetMasterVolume(0.3f);
  EXPECT_EQ(engine->Preload("ui/click_on.wav", 0), 0);
  ExpectSilent(engine->Play("ui/click_on.wav", 0.5f, 0));
  ExpectSilent(engine->Play("", -1, 7));
  ExpectSilent(engine->PlayAt("ui/click_off.wav", 1, 2, 3, 0.5f, 0));
}

TEST(SoundEngine, TheFirstEngineBecomesCurrentUntilItIsDestroyed) {
  SoundEngine* first = CreateSoundEngine(false);
  SoundEngine* second = CreateSoundEngine(false);
  // A second engine does not take over, and deleting it leaves the first current. Deleting the
  // first frees the place, which the third then takes.
  EXPECT_EQ(GetSoundEngine(), first);
  delete second;
  EXPECT_EQ(GetSoundEngine(), first);
  delete first;
  SoundEngine* third = CreateSoundEngine(false);
  EXPECT_EQ(GetSoundEngine(), third);
  delete third;
}

TEST(SoundEngine, AskingForTheEngineWithoutOneStopsTheProgram) {
  for (const char* action : {"sound-none", "sound-deleted"}) {
    SandboxHome home;
    ChildResult run = RunChild({HelperPath("runtime_probe"), action}, home.Options());
    EXPECT_EQ(run.status, 3) << action;
    // The report is read from the child's own home, so neither an earlier action nor a real log
    // can supply the text.
    const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
    EXPECT_NE(report.find(" Line : 504\n File : src/engine/Module/SoundEngine\n Statement : gSoundEngine\n"),
              std::string::npos)
        << action << "\n"
        << report;
  }
}

} // namespace
