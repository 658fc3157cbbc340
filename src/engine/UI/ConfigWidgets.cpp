// The configuration's editors and the settings window, built from the
// widget library (where the build has it).

#include <UI/ConfigImpl.h>

#include <Vex/UI/RadioGroup.h>
#include <Vex/UI/Widgets.h>

#include <vector>

using Vex::V2;

namespace {

// The name beside a binder: a label 300 wide, the binder 200 wide.
UIWidget* BinderRow(const std::string& name, UIWidget* binder) {
  UIWidget* row = CreateUIGroupX();
  row->Add(CreateUILabel(name, 1, false)->Resize(V2(300, 0), false), V2(0, 0));
  row->Add(binder->Resize(V2(200, 0), false), V2(0, 0));
  return row;
}

// Shows the chosen tab's page and hides the others.
class PageSwitcher : public Managed {
public:
  std::vector<UIWidget*> pages;

  // Serves as the tab row's select callback. Returning the index unchanged accepts the choice;
  // another value would redirect or refuse it. With three pages and index 1, pages 0 and 2 are
  // hidden and page 1 is shown.
  int Select(int index) {
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i]->SetVisible(index == static_cast<int>(i), false);
    return index;
  }
};

} // namespace

UIWidget* ConfigEntryAxis::CreateWidget() { return BinderRow(name, CreateUIAxisBinder(axis)); }

UIWidget* ConfigEntryBool::CreateWidget() {
  UIWidget* button = CreateUIButton(name);
  // The binding gets the address of the entry's own switch, not a copy.
  CreateUIToggleBinding(button, &value);
  return button;
}

UIWidget* ConfigEntryButton::CreateWidget() { return BinderRow(name, CreateUIButtonBinder(button)); }

UIWidget* ConfigEntryColor::CreateWidget() {
  UIWidget* column = CreateUIGroupY();
  column->Add(CreateUILabel(name, 1, false), V2(0, 0));
  column->Add(CreateUIColorPicker(&value)->Resize(V2(170, 170), false), V2(0, 0));
  return column;
}

UIWidget* ConfigEntryFloat::CreateWidget() {
  UIWidget* row = CreateUIGroupX()->SetSpaceFilling(true);
  row->Add(CreateUILabel(name, 1, false)->SetGreed(V2(0, 0)), V2(0, 0));
  // The slider takes its range from the entry, 0 to 1 unless the declaration gave another.
  row->Add(CreateUISlider(minimum, maximum, &value)->Resize(V2(100, 20), false), V2(0, 0));
  return row;
}

// Builds from the groups as they stand at the call, so a group declared later has no tab in this
// window. Tab i and frame i come from the same group, and the switching relies on that shared
// order.
UIWidget* ConfigImpl::CreateWidget() {
  UIWidget* screen = CreateUIGroupZ();
  std::vector<UIWidget*> tabs, frames;
  UIWidget* pages = CreateUIGroupZ();
  for (ConfigGroup& group : groups) {
    UIWidget* tab = CreateUIPanel()->SetMargin(V2(10, 10));
    tab->Add(CreateUILabel(group.name, 1, false), V2(0, 0));
    tabs.push_back(tab);
    UIWidget* page = CreateUIGroupY();
    page->Add(CreateUILabel(group.name, 1.75f, false), V2(0, 0));
    page->Add(CreateUIDivider(), V2(0, 0));
    // An entry that yields no editor simply leaves no row.
    for (ConfigEntry* entry : group.entries)
      if (UIWidget* editor = entry->CreateWidget()) page->Add(editor, V2(0, 0));
    UIWidget* frame = CreateUIScrollPanel(page);
    frames.push_back(frame);
    pages->Add(frame, V2(0, 0));
  }
  UIWidget* window = CreateUIGroupY()->SetGreed(V2(0, 1))->SetMargin(V2(100, 100))->SetSpaceFilling(true);
  // Without a group there is no tab, and no radio group (it needs members).
  if (!tabs.empty()) {
    PageSwitcher* switcher = new PageSwitcher();
    // Must be filled before the radio group is created, because that already calls Select(0); with
    // an empty list no page would be hidden.
    switcher->pages = frames;
    UIWidget* row = CreateUIRadioGroup(tabs, Generic<int, int>(switcher, &PageSwitcher::Select), 0, false);
    // The callback only points to the switcher, so the row takes it over and keeps it for as long
    // as the tabs can call it.
    row->AddManaged(switcher);
    window->Add(row->SetGreed(V2(1, 0))->SetLayout(UILayoutHorizontal), V2(0, 0));
  }
  // Closes the whole screen, not just the window, so the input-catching box goes too.
  window->Add(CreateUICloseButton(screen), V2(0, 0));
  window->Add(pages, V2(0, 0));
  window->Center()->Resize(V2(360, 1), false);
  screen->Add(CreateUIBox(0)->MakeMouseListener()->MakeKeyListener(), V2(0, 0));
  screen->Add(window, V2(0, 0));
  return screen;
}
