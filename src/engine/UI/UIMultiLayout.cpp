/*
 * Builds the screen frame as a vertical group of top bar, centre and bottom bar, with two side
 * areas stacked in the centre. The constructor hangs the frame on its root's managed list, which
 * ties its lifetime to that widget. A separate static stack holds the frames made active, without
 * owning them.
 */
#include "UI/UIMultiLayout.h"

#include <Vex/Pointer.h>

#include <algorithm>
#include <vector>

using Vex::V2;

namespace {

std::vector<UIMultiLayout*>& Active() {
  static std::vector<UIMultiLayout*> active;
  return active;
}

class UIMultiLayoutImpl : public UIMultiLayout, public Managed {
public:
  UIMultiLayoutImpl() {
    root = CreateUIGroupY()->SetSpaceFilling(true)->SetSpacing(0)->SetZ(2);
    root->AddManaged(this);
    Rebuild();
  }
  // Without this the stack could go on handing out a destroyed frame.
  ~UIMultiLayoutImpl() override { Unlink(); }

  void Rebuild() override {
    // The old areas are deleted by this, so pointers fetched earlier from the getters must be
    // fetched again.
    root->Clear();
    top = CreateUIGroupY()->SetGreed(V2(1, 0));
    center = CreateUIGroupZ();
    left = Side(0);
    right = Side(2);
    center->Add(left)->Add(right);
    bottom = CreateUIGroupY()->SetGreed(V2(1, 0));
    root->Add(top)->Add(center)->Add(bottom);
  }
  UIWidget* GetBottom() override { return bottom; }
  UIWidget* GetLeft() override { return left; }
  UIWidget* GetCenter() override { return center; }
  UIWidget* GetRight() override { return right; }
  UIWidget* GetTop() override { return top; }
  UIWidget* GetRoot() override { return root.Get(); }

private:
  // The value h goes to Justify, where 0 means the left edge and 2 the right; the 1 centres the
  // area vertically.
  static UIWidget* Side(int h) {
    return CreateUIGroupX()->SetGreed(V2(0, 1))->SetMargin(V2(10, 10))->Justify(h, 1)->SetZ(1);
  }

  Vex::Pointer<UIWidget> root;
  UIWidget* top = nullptr;
  UIWidget* center = nullptr;
  UIWidget* left = nullptr;
  UIWidget* right = nullptr;
  UIWidget* bottom = nullptr;
};

} // namespace

UIMultiLayout* UIMultiLayout::Push() {
  Active().push_back(this);
  return this;
}

void UIMultiLayout::Pop() {
  // Pops whichever frame is on top, not a particular one, so pushes and pops must be nested.
  if (!Active().empty()) Active().pop_back();
}

UIMultiLayout* UIMultiLayout::Get() { return Active().empty() ? nullptr : Active().back(); }

void UIMultiLayout::Unlink() {
  std::vector<UIMultiLayout*>& active = Active();
  active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

UIMultiLayout* CreateUIMultiLayout() { return new UIMultiLayoutImpl(); }
