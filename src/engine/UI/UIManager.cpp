#include "UI/UIManager.h"

#include "UI/UIHost.h"
#include "UI/UIWidget.h"

#include <Vex/Assert.h>
#include <Vex/Mouse.h>

#include <algorithm>
#include <vector>

using Vex::V2;

namespace {

const char* const kSource = "src/engine/UI/Manager";
const int kLinePop = 40;

// The managers, the top one current.
Vex::Stack<UIManager*>& Active() {
  static Vex::Stack<UIManager*> active;
  return active;
}

// Seconds of hover before a tooltip shows.
const float kTooltipDelay = 0.75f;

// Lives on the managed list of a shown tooltip's container: keeps the
// container inside the window, and tells the tooltip when the container is
// destroyed, by whatever means (with the manager's root, say).
class TooltipHandler : public Managed {
public:
  TooltipHandler(UIWidget* container_, UITooltip* tooltip_) : container(container_), tooltip(tooltip_) {
    container->AddManaged(this);
  }
  ~TooltipHandler() override {
    if (tooltip && tooltip->shown == container) tooltip->shown = nullptr;
  }

  // Into [0, window size - container size] on each axis; the lower bound wins.
  void Clamp(UIWidget* w) {
    const V2 room = GetUIHost()->GetWindowSize() - w->GetSize();
    V2 p = w->GetPosition();
    for (unsigned i = 0; i < 2; ++i) p[i] = std::max(0.0f, std::min(p[i], room[i]));
    w->SetPosition(p);
  }

  UIWidget* container;
  UITooltip* tooltip; // null once the tooltip is gone
};

// The handler on the container's managed list, or null.
TooltipHandler* HandlerOf(UIWidget* container) {
  for (Managed* m = container->managed; m; m = m->next)
    if (TooltipHandler* handler = dynamic_cast<TooltipHandler*>(m)) return handler;
  return nullptr;
}

// Deletes the shown container, if any, and forgets it.
void Hide(UITooltip& tooltip) {
  if (!tooltip.shown) return;
  if (TooltipHandler* handler = HandlerOf(tooltip.shown)) handler->tooltip = nullptr;
  tooltip.shown->Delete();
  tooltip.shown = nullptr;
}

bool Inside(const V2& p, const V2& min, const V2& max) {
  return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

} // namespace

// --- The stack of managers

UIManager::UIManager() {
  if (Active().Empty()) Push();
}

UIManager::~UIManager() {
  Vex::Stack<UIManager*>& active = Active();
  std::vector<UIManager*> kept;
  while (!active.Empty()) {
    if (active.Top() != this) kept.push_back(active.Top());
    active.Pop();
  }
  for (std::size_t i = kept.size(); i-- > 0;) active.Push(kept[i]);
}

UIManager* UIManager::Get() { return Active().Top(); }

UIManager* UIManager::Push() {
  Active().Push(this);
  return this;
}

UIManager* UIManager::Pop() {
  Vex::Stack<UIManager*>& active = Active();
  if (!(!active.Empty() && active.Top() == this)) VEX_ASSERT_FAILURE(kSource, kLinePop, "gActive.back() == this");
  active.Pop();
  return this;
}

// --- Tooltips

UITooltip::~UITooltip() { Hide(*this); }

void UITooltip::Update(UIState& state, UIWidget* w) {
  const V2 mouse = Vex::Mouse::Get()->GetPosition();
  const bool keeps = !state.tooltipFocus &&
                     (!state.mouseFocus || w->HasMouseFocusR() || (shown && shown->HasMouseFocusR())) &&
                     w->IsVisible() && Inside(mouse, state.boundMin.Top(), state.boundMax.Top()) &&
                     w->Contains(mouse - state.offsets.Top());
  if (keeps) {
    hoverTime += GetUIHost()->GetFrameTime();
    state.tooltipFocus = w;
  } else {
    hoverTime = 0;
    Hide(*this);
  }
  if (hoverTime < kTooltipDelay || shown) return;
  UIWidget* content = builder();
  if (!content) return;
  UIWidget* container = CreateUIGroupZ()->Add(content)->Justify(0, 0)->SetGreed(V2(0, 0))->SetZ(8);
  container->SetPosition(mouse + V2(10, -10));
  container->SetOnUpdate(Generic<void, UIWidget*>(new TooltipHandler(container, this), &TooltipHandler::Clamp));
  shown = container;
  UIManager::Get()->Add(container);
}
