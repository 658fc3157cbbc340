// The configuration's editors where the build has no widget library (the
// Windows build): there is nothing to build them from, so there are none.

#include <UI/ConfigImpl.h>

#include <Vex/ProgramLog.h>

namespace {

UIWidget* NoEditor(const std::string& what) {
  Vex::ProgramLog::Warning("No " + what + ": this build has no widget library");
  return nullptr;
}

} // namespace

UIWidget* ConfigEntryAxis::CreateWidget() { return NoEditor("editor for \"" + name + "\""); }
UIWidget* ConfigEntryBool::CreateWidget() { return NoEditor("editor for \"" + name + "\""); }
UIWidget* ConfigEntryButton::CreateWidget() { return NoEditor("editor for \"" + name + "\""); }
UIWidget* ConfigEntryColor::CreateWidget() { return NoEditor("editor for \"" + name + "\""); }
UIWidget* ConfigEntryFloat::CreateWidget() { return NoEditor("editor for \"" + name + "\""); }
UIWidget* ConfigImpl::CreateWidget() { return NoEditor("settings window"); }
