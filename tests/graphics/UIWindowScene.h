#pragma once

// Widget scenarios in the test window: the tree is run frame by frame
// through the shared frame (UIScenario) with the window's size, drawn in
// the window's pixels, y down, alpha blended; and a test leaves no warning
// or error in the log.

#include "GraphicsSupport.h"
#include "support/UIScenario.h"

#include <Vex/ProgramLog.h>
#include <Vex/UI/UIWidget.h>

#include <string>

namespace VexTest {

class UIWindowTest : public GraphicsTest {
protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (IsSkipped()) return;
    TheWindow().viewport.LoadMatrix();
    TheRenderer().SetBlendMode(Vex::BlendMode::Alpha);
    logFrom = Vex::ProgramLog::GetEntries();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      TheRenderer().SetShaderFF()->SetBlendMode(Vex::BlendMode::Disabled);
      EXPECT_EQ(Complaints(), "");
    }
    GraphicsTest::TearDown();
  }
  // The warnings and errors logged since the test began, one a line.
  std::string Complaints() const {
    std::string complaints;
    for (Vex::uint i = logFrom; i < Vex::ProgramLog::GetEntries(); ++i) {
      const std::string line = Vex::ProgramLog::GetEntry(static_cast<int>(i));
      if (line.compare(0, 10, "[Warning] ") == 0 || line.compare(0, 8, "[Error] ") == 0) complaints += line + "\n";
    }
    return complaints;
  }
  // Forgets what was logged so far (a test that expects a warning).
  void ForgetLog() { logFrom = Vex::ProgramLog::GetEntries(); }

  Vex::uint logFrom = 0;
};

// A scenario with the test window's size.
struct UIScene : UIScenario {
  UIScene() { host.windowSize = Vex::V2(kWindowWidth, kWindowHeight); }
};

// Where the widget's rectangle begins in the window after the last frame:
// its offsets in its ancestors, their positions and scrolling added up.
inline Vex::V2 ScreenOrigin(UIWidget* widget) {
  Vex::V2 p = widget->base->pos;
  for (UIWidget *child = widget, *owner = widget->GetParentWidget(); owner;
       child = owner, owner = owner->GetParentWidget())
    p = p + owner->parent->GetOffset(child) + owner->base->pos + owner->parent->GetScrollOffset(owner);
  return p;
}

} // namespace VexTest
