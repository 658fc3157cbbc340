#pragma once

// Radio groups: a set of toggleable widgets of which at most one is on.
//
//   // A callback that may veto or redirect a choice: it receives the index
//   // the user chose (-1 for none) and returns the index to select.
//   UIWidget* group = CreateUIRadioGroup({a, b, c}, Generic<int, int>(&owner, &Owner::Select), 0, false);
//   // Bound to an int: the caller places a, b and c itself.
//   CreateUIRadioGroup({a, b, c}, &settings.mode);
//
// Indices out of range (an initial index, a callback's answer or a bound
// index at or above the count, a callback's answer below -1) keep the
// current selection. Both forms stop with "widgets.size()" for an empty
// vector.

#include <Vex/UI/UIWidget.h>

#include <vector>

// A stack holding the widgets, whose update keeps one selected.
UIWidget* CreateUIRadioGroup(const std::vector<UIWidget*>& widgets, const Generic<int, int>& select, int initial,
                             bool allowNone);
// The widgets keep *index; they are not added to any container. Returns the
// first widget, which owns the group.
UIWidget* CreateUIRadioGroup(const std::vector<UIWidget*>& widgets, int* index);
