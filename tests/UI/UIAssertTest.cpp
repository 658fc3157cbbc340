/*
 * Two tables pair a scenario name with the source path, number and statement text expected from a
 * broken invariant, and each goes to ExpectInvariantReports under the name ui_probe. The first
 * covers misuse of widgets, the second failures raised in the stack and pointer sources beneath
 * them. The expectations are plain strings, so the compiler cannot tell when a condition is
 * reworded: the row has to be changed by hand.
 */
#include "support/AssertReport.h"

#include <gtest/gtest.h>

using namespace VexTest;

namespace {

// Misuse of the toolkit is a broken invariant; the containers and pointers
// under it report from their own sources.
TEST(UIWidgetInvariants, MissingComponentsAndOverwrittenCallbacksReportTheirStatement) {
  // Rows may share an expectation: the seven calls that need "parent" all name 150, so only the
  // scenario name tells them apart. The "-twice" rows expect a negated callback, since a slot must
  // still be empty when it is set.
  const InvariantCase cases[] = {
      {"set-color", "src/engine/UI/UIWidget", "100", "drawable"},
      {"set-color-generic", "src/engine/UI/UIWidget", "100", "drawable"},
      {"set-hover-color", "src/engine/UI/UIWidget", "110", "ml"},
      {"set-can-drop", "src/engine/UI/UIWidget", "120", "droppable"},
      {"set-dock-padding", "src/engine/UI/UIWidget", "130", "dock"},
      {"set-locked", "src/engine/UI/UIWidget", "140", "draggable"},
      {"clear", "src/engine/UI/UIWidget", "150", "parent"},
      {"get-child", "src/engine/UI/UIWidget", "150", "parent"},
      {"remove", "src/engine/UI/UIWidget", "150", "parent"},
      {"set-child-offset", "src/engine/UI/UIWidget", "150", "parent"},
      {"set-min-size", "src/engine/UI/UIWidget", "150", "parent"},
      {"set-space-filling", "src/engine/UI/UIWidget", "150", "parent"},
      {"set-spacing", "src/engine/UI/UIWidget", "150", "parent"},
      {"toggle", "src/engine/UI/UIWidget", "160", "toggleable"},
      {"on-delete-twice", "src/engine/UI/UIWidget", "170", "!base->onDelete"},
      {"on-resize-twice", "src/engine/UI/UIWidget", "171", "!base->onResize"},
      {"on-update-twice", "src/engine/UI/UIWidget", "172", "!base->onUpdate"},
      {"on-click-twice", "src/engine/UI/UIWidget", "180", "!ml->onClick"},
      {"on-down-twice", "src/engine/UI/UIWidget", "181", "!ml->onDown"},
      {"on-hover-twice", "src/engine/UI/UIWidget", "182", "!ml->onHover"},
      {"on-release-twice", "src/engine/UI/UIWidget", "183", "!ml->onRelease"},
  };
  ExpectInvariantReports("ui_probe", cases);
}

TEST(UIWidgetInvariants, StacksPointersAndGenericsReportFromTheirOwnSources) {
  // A negated string literal is always false, so such a statement fails whenever it is reached and
  // its text carries the message.
  const InvariantCase cases[] = {
      {"request-without-handler", "src/engine/Vex/Pointer", "60", "!\"Attempt to dereference null pointer.\""},
      {"state-push-101", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"state-offsets-empty", "src/engine/Vex/Stack", "45", "elements.size()"},
      {"state-opacities-empty", "src/engine/Vex/Stack", "27", "elements.size()"},
      {"empty-occluder", "src/engine/Vex/AutoPtr", "61", "!\"Attempt to access null autopointer\""},
      {"draw-without-base", "src/engine/Vex/AutoPtr", "68", "!\"Attempt to access null autopointer\""},
  };
  ExpectInvariantReports("ui_probe", cases);
}

} // namespace
