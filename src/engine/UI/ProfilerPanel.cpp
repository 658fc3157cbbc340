/*
 * Turns a profiling report into a scrollable panel and puts it where the user can see it. Once the
 * hook is installed, a report reaches ShowProfilerReport, which either adds a newly built panel to
 * the active screen frame or writes the report's lines to the log. The table is a row of columns,
 * so a report row is spread over them cell by cell.
 */
#include "UI/ProfilerPanel.h"

#include <Vex/ProfilerReport.h>
#include <Vex/Profiler.h>
#include <Vex/ProgramLog.h>
#include <Vex/UI/Config.h>
#include <Vex/UI/UIMultiLayout.h>
#include <Vex/UI/Widgets.h>

#include <string>
#include <vector>

using Vex::V2;

namespace {

// A cell of the table; every cell is 20 high, so that the columns' rows
// line up.
UIWidget* Cell(const std::string& text) { return CreateUILabel(text, 1, false)->Resize(V2(0, 20), false); }

} // namespace

UIWidget* CreateUIProfilerReport(const Vex::ProfilerReport& report) {
  UIWidget* group = CreateUIGroupY()->SetSpacing(10);
  group->Add(CreateUICloseButton(), V2(0, 0));
  // The colour is a constant taken now; a panel already built does not follow later changes of the
  // setting.
  group->Add(CreateUILabel("PROFILING RESULTS", 1.4f, false)->SetColor(Config::PrimaryColor()), V2(0, 0));
  group->Add(CreateUIDivider(), V2(0, 0));
  for (const std::string& text : report.GetSummaryTexts()) group->Add(CreateUILabel(text, 1, false), V2(0, 0));
  UIWidget* table = CreateUIGroupX();
  const std::vector<std::string> titles = Vex::ProfilerReport::GetColumnTitles();
  std::vector<UIWidget*> columns;
  for (const std::string& title : titles) {
    UIWidget* column = CreateUIGroupY();
    column->Add(CreateUILabel(title, 1, false)->SetColor(Config::PrimaryColor()), V2(0, 0));
    table->Add(column, V2(0, 0));
    columns.push_back(column);
  }
  for (const Vex::ProfilerReport::Row& row : report.GetRows()) {
    const std::vector<std::string> cells = Vex::ProfilerReport::GetRowTexts(row);
    // Cell i belongs under title i, and surplus cells are dropped. A row with fewer cells than
    // titles would let later rows move up in the remaining columns.
    for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i) columns[i]->Add(Cell(cells[i]), V2(0, 0));
  }
  group->Add(table, V2(0, 0));
  return CreateUIScrollPanel(group);
}

void ShowProfilerReport(const Vex::ProfilerReport& report) {
  UIMultiLayout* frame = UIMultiLayout::Get();
  // Checked before building, since without a frame nothing would own the panel.
  if (!frame) {
    Vex::ProgramLog::Warning("The profiling results go to the log: there is no active screen frame to show them in");
    for (const std::string& line : report.GetLines()) Vex::ProgramLog::Message(line);
    return;
  }
  frame->GetLeft()->Add(CreateUIProfilerReport(report), V2(0, 0));
}

void InstallProfilerReportPanel() { Vex::Profiler::SetReportHook(&ShowProfilerReport); }
