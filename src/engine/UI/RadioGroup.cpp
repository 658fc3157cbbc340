/*
 * Builds two kinds of exclusive choice over toggleable widgets. In the first, a handler compares
 * the toggle states with the remembered selection at the group's update and lets a callback
 * accept, redirect or refuse a change. In the second, toggle callbacks switch the other widgets
 * off and write the chosen index to the caller's variable. Both need at least one widget, and both
 * give their handler to a widget that keeps it alive.
 */
#include "UI/RadioGroup.h"

#include <Vex/Assert.h>

namespace {

const char* const kSource = "src/engine/UI/RadioGroup";
// The assertion lines of this source; part of the reports, they stay fixed.
const int kLineWidgets = 40;
const int kLineToggleable = 60;

// Keeps at most one widget of a group on, asking the callback which.
class ToggleExclusionHandler : public Managed {
public:
  std::vector<UIWidget*> widgets;
  // Receives the index of a widget that went on, or -1 when the selected one went off, and returns
  // the index to select.
  Generic<int, int> select;
  UIWidget* current = nullptr;
  bool allowNone;

  ToggleExclusionHandler(const std::vector<UIWidget*>& widgets_, const Generic<int, int>& select_, bool allowNone_)
      : widgets(widgets_), select(select_), allowNone(allowNone_) {}

  bool InRange(int index) const { return index >= 0 && index < static_cast<int>(widgets.size()); }

  void Update(UIWidget*) {
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      UIWidget* w = widgets[i];
      if (!w->toggleable) VEX_ASSERT_FAILURE(kSource, kLineToggleable, "t");
      const bool on = w->toggleable->toggled;
      if (on && w != current) {
        UIWidget* previous = current;
        // Goes off before the callback is asked, so a refusal below has to switch it on again.
        if (previous) previous->Toggle();
        const int j = select(static_cast<int>(i));
        if (j == static_cast<int>(i)) {
          current = w;
        } else if (InRange(j)) {
          // Redirected: if widget 1 went on and the callback answers 2, widget 1 goes off and
          // widget 2 becomes current.
          w->Toggle();
          widgets[j]->Toggle();
          current = widgets[j];
        } else {
          // No such member: the selection stays where it was.
          w->Toggle();
          if (previous) previous->Toggle();
        }
      } else if (!on && w == current) {
        if (!allowNone) {
          w->Toggle();
          continue;
        }
        const int j = select(-1);
        if (j < 0) {
          current = nullptr;
        } else if (InRange(j)) {
          widgets[j]->SetToggled(true);
          current = widgets[j];
        } else {
          // An index past the end refuses the deselection, so the widget goes back on.
          w->Toggle();
        }
      }
    }
  }
};

// Keeps *index on the one widget that is on.
class RadioGroup : public Managed {
public:
  int* index;
  std::vector<UIWidget*> widgets;

  RadioGroup(int* index_, const std::vector<UIWidget*>& widgets_) : index(index_), widgets(widgets_) {}

  void Flipped(UIToggleEvent event, const int& i) {
    if (event.b) {
      for (std::size_t k = 0; k < widgets.size(); ++k)
        if (static_cast<int>(k) != i) widgets[k]->SetToggled(false);
      *index = i;
      return;
    }
    // Widget i went off. If another is on, that one is the choice; otherwise i goes back on, so
    // the group keeps a selection.
    for (UIWidget* w : widgets)
      if (w->IsToggled()) return;
    widgets[i]->Toggle();
  }
};

void RequireWidgets(const std::vector<UIWidget*>& widgets) {
  if (widgets.empty()) VEX_ASSERT_FAILURE(kSource, kLineWidgets, "widgets.size()");
}

} // namespace

UIWidget* CreateUIRadioGroup(const std::vector<UIWidget*>& widgets, const Generic<int, int>& select, int initial,
                             bool allowNone) {
  RequireWidgets(widgets);
  ToggleExclusionHandler* handler = new ToggleExclusionHandler(widgets, select, allowNone);
  UIWidget* group = CreateUIGroupZ();
  group->AddManaged(handler);
  group->SetOnUpdate(Generic<void, UIWidget*>(handler, &ToggleExclusionHandler::Update));
  for (UIWidget* w : widgets) group->Add(w->MakeMouseListener()->MakeToggleable(), Vex::V2(0, 0));
  if (handler->InRange(initial)) {
    widgets[initial]->Toggle();
    // The answer is ignored here and current stays null, so the first update finds this widget on
    // and asks again with the same index. The callback must bear that repeat.
    select(initial);
  }
  return group;
}

UIWidget* CreateUIRadioGroup(const std::vector<UIWidget*>& widgets, int* index) {
  RequireWidgets(widgets);
  RadioGroup* group = new RadioGroup(index, widgets);
  // There is no group widget here, so the first widget owns the handler that the callbacks of all
  // the widgets point to; the others must not be toggled after it is gone.
  widgets[0]->AddManaged(group);
  for (std::size_t i = 0; i < widgets.size(); ++i)
    widgets[i]->MakeMouseListener()->MakeToggleable(
        Generic<void, UIToggleEvent>(group, &RadioGroup::Flipped, static_cast<int>(i)));
  const bool inRange = *index >= 0 && *index < static_cast<int>(widgets.size());
  // An index outside the list falls back to the first widget: 7 with three widgets selects widget
  // 0.
  widgets[inRange ? *index : 0]->SetToggled(true);
  return widgets[0];
}
