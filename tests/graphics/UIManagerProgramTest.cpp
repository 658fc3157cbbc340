#include "GraphicsSupport.h"
#include "RealInput.h"

#include "support/ManualTime.h"

#include <Vex/GL.h>
#include <Vex/ModuleManager.h>
#include <Vex/Mouse.h>
#include <Vex/ProgramLog.h>
#include <Vex/Renderer.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/Widgets.h>

#include <memory>
#include <string>

using namespace VexTest;
using Vex::V2;

namespace {

class RealInputUIManager : public testing::Test {
protected:
  void SetUp() override {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// The renderer of the programs' windows, for the whole process.
Vex::Renderer* ProgramRenderer() {
  static std::unique_ptr<Vex::Renderer> renderer;
  if (!renderer) renderer.reset(new Vex::Renderer());
  return Vex::GetRenderer();
}

// An application as the documents show it: a renderer once the window is
// there, the manager handed to the module manager, the modules updated once
// a frame from OnUpdate (before the script's step of the frame); every frame
// 1/60 s long on the timers.
class ManagerProgram : public ScriptedProgram {
public:
  UIManager* ui = nullptr;
  ManualTime time;

  ManagerProgram() {
    everyFrame = [this]() {
      time.Advance(1.0 / 60);
      Vex::GetRenderer()->Clear(Vex::V4(0, 0, 0, 1));
      Vex::GetModuleManager()->Update(0);
    };
  }
  void OnInitialize() override {
    ScriptedProgram::OnInitialize();
    ProgramRenderer()->ResetGlobalState();
    ui = UIManager::Create();
    Vex::GetModuleManager()->Add(ui);
  }
};

struct Clicks {
  int count = 0;
  void Click(UIMouseEvent) { ++count; }
  UIWidget* Tooltip() { return CreateUILabel("Saves the game", 1, true); }
};

bool HasLogLine(const std::string& line) {
  for (Vex::uint i = 0; i < Vex::ProgramLog::GetEntries(); ++i)
    if (Vex::ProgramLog::GetEntry(static_cast<int>(i)) == line) return true;
  return false;
}

// The back buffer's pixel at window coordinates, y down.
Rgba At(const Vex::Program& program, const V2& p) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(static_cast<int>(p.x), static_cast<int>(program.height) - 1 - static_cast<int>(p.y), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, bytes);
  return Rgba{bytes[0], bytes[1], bytes[2], 255};
}

TEST_F(RealInputUIManager, AButtonUnderTheRealPointerTakesTheFocusTheClickAndShowsItsTooltip) {
  ManagerProgram program;
  Clicks clicks;
  UIWidget* button = nullptr;
  int hoverFrames = 0;
  program.steps = {
      Once([&]() {
        button = CreateUIButton("Save", Generic<void, UIMouseEvent>(&clicks, &Clicks::Click));
        button->MakeTooltip(Generic<UIWidget*>(&clicks, &Clicks::Tooltip));
        program.ui->Add(button->SetPosition(V2(200, 150))->SetGreed(V2(0, 0)));
        Xdotool("mousemove 50 50");
      }),
      Frames(30), // the button has faded in
      Until([&]() { return program.ui->GetMouseFocus() == nullptr; }),
      // The default cursor, white, over the black window up and left of the
      // pointer.
      Once([&]() {
        const Rgba seen = At(program, Vex::Mouse::Get()->GetPosition() + V2(-8, -14));
        EXPECT_TRUE(Near(seen, kWhite, 40)) << seen;
        const V2 size = button->GetSize();
        Xdotool("mousemove " + std::to_string(static_cast<int>(200 + size.x / 2)) + " " +
                std::to_string(static_cast<int>(150 + size.y / 2)));
      }),
      Until([&]() {
        ++hoverFrames;
        return program.ui->GetMouseFocus() != nullptr;
      }),
      Once([&]() {
        EXPECT_TRUE(button->HasMouseFocusR());
        EXPECT_EQ(button->tooltip->shown, nullptr);
        hoverFrames = 1;
        Xdotool("mousedown 1");
      }),
      Until([&]() {
        ++hoverFrames;
        return clicks.count == 1;
      }),
      Frames(3),
      Once([&]() {
        hoverFrames += 3;
        EXPECT_EQ(clicks.count, 1); // held, not clicked again
        Xdotool("mouseup 1");
      }),
      // Three quarters of a second of 1/60 s frames.
      Until([&]() {
        ++hoverFrames;
        return button->tooltip->shown != nullptr;
      }),
      Once([&]() {
        // The pointer may reach the button a frame before its listener says so.
        EXPECT_GE(button->tooltip->hoverTime, 0.75f);
        EXPECT_LT(button->tooltip->hoverTime, 0.75f + 3.0f / 60);
        EXPECT_GE(hoverFrames, 44) << button->tooltip->hoverTime;
        EXPECT_LE(hoverFrames, 47) << button->tooltip->hoverTime;
        EXPECT_EQ(clicks.count, 1);
        Xdotool("mousemove 600 500");
      }),
      Until([&]() { return button->tooltip->shown == nullptr; }),
      Once([&]() { EXPECT_EQ(program.ui->GetMouseFocus(), nullptr); }),
  };
  EXPECT_TRUE(program.Run());
  program.ui = nullptr;
}

TEST_F(RealInputUIManager, TheModuleManagerUnloadsTheManagerWithTheProgram) {
  {
    ManagerProgram program;
    program.steps = {Frames(2)};
    EXPECT_TRUE(program.Run());
    EXPECT_EQ(UIManager::Get(), program.ui);
  }
  EXPECT_TRUE(HasLogLine("Cleaning Up <UIManager>"));
}

} // namespace
