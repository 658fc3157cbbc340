#include "GraphicsSupport.h"
#include "UIWindowScene.h"

#include <UI/ProfilerPanel.h>
#include <UI/WidgetsImpl.h>
#include <Vex/AutoPtr.h>
#include <Vex/Profiler.h>
#include <Vex/ProfilerReport.h>
#include <Vex/ProgramLog.h>
#include <Vex/UI/Config.h>
#include <Vex/UI/UIMultiLayout.h>

#include <map>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::ProfilerReport;
using Vex::V2;
using Vex::V3;

namespace {

const char* const kDraw = "Main Loop -> Draw";
const char* const kUpdate = "Main Loop -> Update";

// A screen frame made active and run in the scene; reports go to its left
// area through the profiler's report hook, as the interface installs it.
class ProfilerPanelTest : public UIWindowTest {
protected:
  UIScene* scene = nullptr;
  UIMultiLayout* frame = nullptr;

  void SetUp() override {
    UIWindowTest::SetUp();
    if (IsSkipped()) return;
    InstallProfilerReportPanel();
    scene = new UIScene();
    scene->root->SetLayout(UILayoutStack);
    frame = CreateUIMultiLayout()->Push();
    scene->Add(frame->GetRoot());
  }
  void TearDown() override {
    delete scene; // the frame with it, which leaves the stack
    if (!IsSkipped()) {
      EXPECT_EQ(UIMultiLayout::Get(), nullptr);
    }
    UIWindowTest::TearDown();
  }

  UIWidget* Left() { return frame->GetLeft(); }
  // The report's column in its scroll panel.
  UIWidget* Column(unsigned panel) { return Left()->GetChild(panel)->GetChild(0); }
  static std::string Text(UIWidget* label) { return static_cast<UILabelImpl*>(label)->text; }
  // The panel's labels: the title, the summary, then each column's cells
  // top to bottom, one column a line.
  std::vector<std::string> Texts(unsigned panel) {
    UIWidget* column = Column(panel);
    std::vector<std::string> texts;
    for (unsigned i = 1; i < 7; ++i)
      if (i != 2) texts.push_back(Text(column->GetChild(i)));
    UIWidget* table = column->GetChild(7);
    for (unsigned c = 0; c < table->GetChildren(); ++c) {
      std::string cells;
      for (unsigned r = 0; r < table->GetChild(c)->GetChildren(); ++r)
        cells += (r ? " | " : "") + Text(table->GetChild(c)->GetChild(r));
      texts.push_back(cells);
    }
    return texts;
  }
};

TEST_F(ProfilerPanelTest, APanelShowsTheReportsSummaryAndItsLocationsLargestFirst) {
  struct Case {
    std::string name;
    std::map<const char*, Vex::uint> samples;
    Vex::uint sampleCount, frameCount;
    float elapsed;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"two locations", {{kUpdate, 100}, {kDraw, 300}}, 400, 120, 2,
       {"PROFILING RESULTS", "Sampling Interval: 10 microseconds", "Samples Collected: 400", "Elapsed Time: 2s",
        "MS / Frame: 16.6667", "LOCATION | Main Loop -> Draw | Main Loop -> Update", "SAMPLES | 300 | 100",
        "% TOTAL | 75 | 25", "MS/FRAME | 12.5 | 4.16667"}},
      {"no samples", {}, 0, 60, 1,
       {"PROFILING RESULTS", "Sampling Interval: 10 microseconds", "Samples Collected: 0", "Elapsed Time: 1s",
        "MS / Frame: 16.6667", "LOCATION", "SAMPLES", "% TOTAL", "MS/FRAME"}},
      {"no frames", {{kDraw, 5}}, 5, 0, 0.5f,
       {"PROFILING RESULTS", "Sampling Interval: 10 microseconds", "Samples Collected: 5", "Elapsed Time: 0.5s",
        "MS / Frame: inf", "LOCATION | Main Loop -> Draw", "SAMPLES | 5", "% TOTAL | 100", "MS/FRAME | inf"}},
  };
  unsigned panel = 0;
  for (const Case& c : cases) {
    ShowProfilerReport(ProfilerReport(c.samples, c.sampleCount, c.frameCount, c.elapsed));
    ASSERT_EQ(Left()->GetChildren(), panel + 1) << c.name;
    EXPECT_EQ(Left()->parent->GetOffset(Left()->GetChild(panel)), V2(0, 0)) << c.name;
    EXPECT_EQ(Texts(panel), c.texts) << c.name;
    ++panel;
  }
  scene->Frames(3);
  // The title and the column titles in the primary colour, the rest white;
  // location cells 20 high.
  UIWidget* column = Column(0);
  const V3 primary = GetConfig()->GetColor("Primary Color", "Interface")();
  EXPECT_EQ(column->GetChild(1)->GetColor(), primary);
  EXPECT_EQ(static_cast<UILabelImpl*>(column->GetChild(1))->scale, 1.4f);
  EXPECT_FALSE(static_cast<UILabelImpl*>(column->GetChild(1))->shadow);
  EXPECT_EQ(column->GetChild(3)->GetColor(), V3(1, 1, 1));
  UIWidget* table = column->GetChild(7);
  for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(table->GetChild(c)->GetChild(0)->GetColor(), primary) << c;
  EXPECT_EQ(table->GetChild(0)->GetChild(1)->GetSize().y, 20);
  // Every text at scale 1 but the title, none with a shadow.
  unsigned labels = 0;
  std::vector<UIWidget*> open = {column};
  while (!open.empty()) {
    UIWidget* w = open.back();
    open.pop_back();
    for (unsigned i = 0; i < w->GetChildren(); ++i) open.push_back(w->GetChild(i));
    if (const UILabelImpl* label = dynamic_cast<UILabelImpl*>(w)) {
      ++labels;
      EXPECT_EQ(label->scale, w == column->GetChild(1) ? 1.4f : 1.0f) << label->text;
      EXPECT_FALSE(label->shadow) << label->text;
    }
  }
  EXPECT_EQ(labels, 1u + 1 + 4 + 4 + 2 * 4); // the close button, title, summary, titles, two rows
  EXPECT_EQ(column->parent->spacing, 10);
}

// The profiler's own report reaches the hook; a second one adds a second
// panel beside the first, which stays until it is closed.
TEST_F(ProfilerPanelTest, EachReportOfTheProfilerAddsAPanelThatItsCloseButtonRemoves) {
  Vex::Profiler* profiler = Vex::GetProfiler();
  profiler->Start();
  profiler->Report();
  scene->Frames(30);
  ASSERT_EQ(Left()->GetChildren(), 1u);
  UIWidget* first = Left()->GetChild(0);
  profiler->Start();
  profiler->Report();
  scene->Frames(30);
  ASSERT_EQ(Left()->GetChildren(), 2u);
  EXPECT_EQ(Left()->GetChild(0), first);
  EXPECT_FALSE(first->deleted);
  // The close button of the first.
  UIWidget* closer = Column(0)->GetChild(0);
  const V2 at = ScreenOrigin(closer) + V2(closer->GetSize().x - 5, closer->GetSize().y / 2);
  scene->MoveMouse(at.x, at.y);
  scene->Click();
  EXPECT_TRUE(first->deleted);
  scene->Frames(60);
  ASSERT_EQ(Left()->GetChildren(), 1u);
  EXPECT_NE(Left()->GetChild(0), first);
}

// Without an active screen frame the report goes to the log, as it does
// without an interface, after a warning that says why.
TEST_F(ProfilerPanelTest, WithoutAScreenFrameTheReportGoesToTheLogWithAWarning) {
  UIMultiLayout::Pop();
  ASSERT_EQ(UIMultiLayout::Get(), nullptr);
  const Vex::uint from = Vex::ProgramLog::GetEntries();
  const ProfilerReport report({{kDraw, 300}, {kUpdate, 100}}, 400, 120, 2);
  ShowProfilerReport(report);
  std::vector<std::string> logged;
  for (Vex::uint i = from; i < Vex::ProgramLog::GetEntries(); ++i)
    logged.push_back(Vex::ProgramLog::GetEntry(static_cast<int>(i)));
  std::vector<std::string> expected = {
      "[Warning] The profiling results go to the log: there is no active screen frame to show them in",
      "PROFILING RESULTS",
      "Sampling Interval: 10 microseconds",
      "Samples Collected: 400",
      "Elapsed Time: 2s",
      "MS / Frame: 16.6667",
      "LOCATION\tSAMPLES\t% TOTAL\tMS/FRAME",
      "Main Loop -> Draw\t300\t75\t12.5",
      "Main Loop -> Update\t100\t25\t4.16667"};
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(Left()->GetChildren(), 0u);
  ForgetLog(); // the warning was expected
}

// In a process of its own: the first drawing widget installs the panel; a
// program that never made one keeps its reports in the log, without a
// warning.
TEST(ProfilerPanelInstall, TheFirstDrawingWidgetMakesReportsPanels) {
  if (!HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    std::string made;
    bool panel;
  };
  const Case cases[] = {{"widget", true}, {"none", false}};
  for (const Case& c : cases) {
    SandboxHome home;
    const ChildResult run = RunGraphicsProbe({"profiler-report", c.made}, home);
    EXPECT_EQ(run.status, 0) << c.made << "\n" << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, c.panel ? "panels 1" : "panels 0")) << c.made << "\n" << run.out;
    EXPECT_EQ(HasLine(run.out, "PROFILING RESULTS"), !c.panel) << c.made << "\n" << run.out;
    EXPECT_EQ(run.out.find("[Warning]"), std::string::npos) << c.made << "\n" << run.out;
  }
}

} // namespace
