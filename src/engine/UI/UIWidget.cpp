/*
 * Runs widgets through their update and draw passes. A widget is a set of optional components;
 * Update and Draw call those present in a fixed order and hand them a shared UIState. That state
 * carries stacks for origin, opacity and clip bounds, which containers push and pop around their
 * children, and the focus claims of the frame, where the first widget to claim wins. BeginFrame
 * must precede the passes and EndFrame follow them, since drags and occlusion also use what the
 * previous frame left. A destroyed widget erases itself from the live states.
 */
#include "UI/UIWidget.h"

#include "UI/Config.h"
#include "UI/UIHost.h"

#include <Module/SoundEngine.h>
#include <Vex/Assert.h>
#include <Vex/Button.h>
#include <Vex/Keyboard.h>
#include <Vex/Mouse.h>

#include <algorithm>
#include <cmath>

using Vex::V2;
using Vex::V3;

namespace {

const char* const kSource = "src/engine/UI/UIWidget";

// The assertion lines of this source, one per broken invariant; they are
// part of the reports and stay fixed.
enum AssertLine {
  kLineDrawable = 100,
  kLineMouseListener = 110,
  kLineDroppable = 120,
  kLineDock = 130,
  kLineDraggable = 140,
  kLineParent = 150,
  kLineToggleable = 160,
  kLineOnDelete = 170,
  kLineOnResize = 171,
  kLineOnUpdate = 172,
  kLineOnClick = 180,
  kLineOnDown = 181,
  kLineOnHover = 182,
  kLineOnRelease = 183
};

void Require(bool condition, int line, const char* statement) {
  if (!condition) VEX_ASSERT_FAILURE(kSource, line, statement);
}

// Every live state, so that a widget being destroyed is forgotten by all.
std::vector<UIState*>& States() {
  static std::vector<UIState*> states;
  return states;
}

// The animation factor of a rate over this frame.
float Approach(float rate) { return 1.0f - std::exp(-rate * GetUIHost()->GetFrameTime()); }

// Edges count as inside, so two touching widgets both contain a point on their common border.
bool Inside(const V2& p, const V2& min, const V2& max) {
  return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

// The mouse position relative to the origin at the top of `offsets`.
V2 LocalMouse(UIState& state) { return Vex::Mouse::Get()->GetPosition() - state.offsets.Top(); }

// Keeps parts of a widget that are scrolled or clipped out of view from reacting to the mouse.
bool MouseInClip(UIState& state) {
  return Inside(Vex::Mouse::Get()->GetPosition(), state.boundMin.Top(), state.boundMax.Top());
}

float MultValue(const UIBase& base) { return base.opacityMult ? base.opacityMult() : 1.0f; }

template <class Component>
void Make(Vex::AutoPtr<Component>& slot) {
  // An existing component is kept with its settings, so the Make calls may be repeated.
  if (!slot) slot = new Component();
}

} // namespace

// --- The state

UIState::UIState() {
  // The bottom entries let Top be read outside the tree, for the root as well.
  offsets.Push(V2(0, 0));
  opacities.Push(1.0f);
  ResetBound();
  States().push_back(this);
}

UIState::~UIState() {
  std::vector<UIState*>& states = States();
  states.erase(std::find(states.begin(), states.end(), this));
}

// The bounds are in window pixels with the origin at the top left. With clip they are cut to the
// enclosing bounds; without it they replace them. Each call needs one PopBound, as the host's
// scissor stack moves along.
void UIState::PushBound(const V2& min, const V2& max, bool clip) {
  V2 low = min, high = max;
  if (clip) {
    low = Vex::Max(boundMin.Top(), min);
    // Raising the maximum to the minimum keeps an empty overlap from getting a negative size:
    // pushing 150 to 200 inside 0 to 100 gives 150 to 150.
    high = Vex::Max(Vex::Min(boundMax.Top(), max), low);
  }
  boundMin.Push(low);
  boundMax.Push(high);
  UIHost* host = GetUIHost();
  // The host counts from the bottom left, so the lower edge is turned over: with a window height
  // of 600 and high.y = 150 it becomes 450.
  host->PushScissor(V2(low.x, host->GetWindowSize().y - high.y), high - low);
}

void UIState::PopBound() {
  boundMin.Pop();
  boundMax.Pop();
  GetUIHost()->PopScissor();
}

void UIState::ResetBound() {
  while (!boundMin.Empty()) boundMin.Pop();
  while (!boundMax.Empty()) boundMax.Pop();
  // The base bounds have no scissor rectangle of their own, so they must not be taken off with
  // PopBound.
  boundMin.Push(V2(-1, -1));
  boundMax.Push(GetUIHost()->GetWindowSize());
}

// The dragged widget, the occluders and the last-frame fields stay, because the coming passes read
// them.
void UIState::BeginFrame() {
  ResetBound();
  dropTarget = keyFocus = mouseFocus = scrollFocus = tooltipFocus = nullptr;
}

void UIState::EndFrame() {
  lastDropTarget = dropTarget;
  lastKeyFocus = keyFocus;
  lastMouseFocus = mouseFocus;
  // What was recorded while drawing this frame hides widgets in the next one.
  occluders.swap(newOccluders);
  newOccluders.clear();
}

// Run from the widget's destructor, so that no focus, drag or occluder record points at freed
// memory.
void UIState::Forget(UIWidget* widget) {
  UIWidget** fields[] = {&dropTarget,     &lastDropTarget, &keyFocus,     &lastKeyFocus, &mouseFocus,
                         &lastMouseFocus, &scrollFocus,    &tooltipFocus, &dragged};
  for (UIWidget** field : fields)
    if (*field == widget) *field = nullptr;
  for (std::vector<UIOccluderRecord>* records : {&occluders, &newOccluders})
    records->erase(std::remove_if(records->begin(), records->end(),
                                  [widget](const UIOccluderRecord& r) { return r.widget == widget; }),
                   records->end());
}

// The tree is updated completely before anything is drawn. A dragged widget is skipped in the tree
// and drawn last, at the origin its update stored, so that it lies on top and outside its
// containers' clipping.
void UIRunPasses(UIState& state, UIWidget* root) {
  root->Update(state);
  root->Draw(state, false);
  if (state.dragged) {
    state.offsets.Push(state.dragOffset);
    state.dragged->Draw(state, true);
    state.offsets.Pop();
  }
}

void UIRunFrame(UIState& state, UIWidget* root) {
  state.BeginFrame();
  UIRunPasses(state, root);
  state.EndFrame();
}

// --- Components

void UIBase::Update(UIState&, UIWidget* w) {
  // Set again in every update, so a deleted widget fades out even if something asks for it to be
  // shown.
  if (w->deleted) opacityTarget = -1;
  const float k = Approach(6);
  // Called before the new size is set, so the callback still sees the old one. The comparison is
  // with the room given, so a widget smaller than its room gets the call in each update.
  if (onResize && Vex::LengthSquared(size - maxSize) > 0.0001f) onResize(w);
  const V2 request = GetRequest(w);
  // A greedy axis fills the room; the other takes the request, cut to the room: 80 asked with 50
  // allowed gives 50.
  for (unsigned i = 0; i < 2; ++i) size[i] = greed[i] > 0 ? maxSize[i] : std::min(request[i], maxSize[i]);
  // The clamp lets a target of -1 reach 0 in a few steps instead of creeping towards it: with k =
  // 0.1 the opacity goes 1, 0.8, 0.62 and so on.
  opacity = std::min(1.0f, std::max(0.0f, opacity + k * (opacityTarget - opacity)));
  if (!w->deleted && onUpdate) onUpdate(w);
}

V2 UIBase::GetRequest(UIWidget* w) const {
  if (!w->drawable) return minSize;
  return Vex::Max(minSize, w->drawable->handler->GetRequest());
}

void UIDrawable::Draw(UIState& state, UIWidget* w) {
  if (!handler) return;
  if (w->occluder) {
    std::vector<UIOccluderRecord>& records = state.occluders;
    // The widget's own record from the last frame has to go before the test below, or it would
    // hide itself. It also stops hiding widgets drawn after this point, which lie above it.
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].widget == w) {
        records[i] = records.back();
        records.pop_back();
        break;
      }
  }
  UIBase& base = *w->base;
  const V2 drawn = handler->GetSize(base.size);
  V3 colour = color ? color() : V3(1, 1, 1);
  // The hover tint is for widgets that react to the mouse or can be toggled; hover runs from 0 to
  // 1 and blends the two colours.
  if ((w->ml && (w->ml->onClick || w->ml->onDown || w->ml->onHover || w->ml->onRelease)) || w->toggleable) {
    const float hover = w->ml ? w->ml->hover : 0.0f;
    const V3 h = w->ml && w->ml->hoverColor ? w->ml->hoverColor() : Config::SecondaryColor()();
    colour = colour + (h - colour) * hover;
  }
  // Replaces the colour instead of blending, so a toggled widget shows no hover tint.
  if (w->toggleable && w->toggleable->toggled)
    colour = w->toggleable->toggleColor ? w->toggleable->toggleColor() : Config::PrimaryColor()();
  UIWidget* dragged = state.dragged;
  if (w->droppable && dragged && dragged->draggable && dragged->draggable->type == w->droppable->type) {
    // Possible targets light up during a drag; without a canDrop callback a matching type is
    // enough.
    if (!w->droppable->canDrop || w->droppable->canDrop(UIDropEvent{dragged, dragged->draggable->payload}))
      colour = colour * 3.0f;
  }
  // Kept apart from the inherited opacity, because the occluder test at the end goes by the
  // widget's own value.
  const float own = base.opacity * MultValue(base);
  const float alpha = own * state.opacities.Top();
  // Written as a negation so that an alpha that is not a number also stops the drawing.
  if (!(alpha > 0.01f)) return;
  const V2 min = base.pos + state.offsets.Top();
  const V2 max = min + drawn;
  // A widget is skipped if a single occluder covers it completely; partly covered ones are drawn
  // in full.
  for (const UIOccluderRecord& r : state.occluders)
    if (r.min.x <= min.x && r.min.y <= min.y && r.max.x >= max.x && r.max.y >= max.y) return;
  const V2 clipMin = Vex::Max(min, state.boundMin.Top());
  const V2 clipMax = Vex::Min(max, state.boundMax.Top());
  // Leaves out widgets wholly outside the clip bounds.
  if (clipMax.x - clipMin.x < 0 || clipMax.y - clipMin.y < 0) return;
  handler->Draw(w, state, UIDrawInfo{min, max, colour, alpha});
  // The limit lies below 1 because the eased opacity approaches its target without quite reaching
  // it.
  if (own > 0.95f && w->occluder && (*w->occluder)()) state.newOccluders.push_back(UIOccluderRecord{w, min, max});
}

// Claims the mouse if nobody has yet. Children update before their owner's listener, so the
// innermost widget under the mouse wins. Presses go to that widget alone.
void UIMouseListener::Update(UIState& state, UIWidget* w) {
  Vex::Mouse* mouse = Vex::Mouse::Get();
  const V2 local = LocalMouse(state);
  // The dragged widget is left out, so that the widget beneath it can get the focus.
  if (!state.mouseFocus && w->IsVisible() && MouseInClip(state) && w->Contains(local) && w != state.dragged) {
    state.mouseFocus = w;
    focused = true;
    if (mouse->IsPressed(Vex::MouseButton::Left) && !w->deleted) {
      // The click callback comes before the toggle, so it still sees the old toggled state; the
      // sound below goes by the new one.
      if (onClick) onClick(UIMouseEvent{w, local});
      if (w->toggleable) {
        w->toggleable->Toggle(w);
        GetSoundEngine()->Play(w->toggleable->toggled ? "ui/click_on.wav" : "ui/click_off.wav", 0.5f, 0);
      }
      if (w->draggable && !w->draggable->dragging) {
        w->draggable->dragging = true;
        // Remembered for snapBack. Movement starts with the next update, since the draggable
        // component has already run in this one.
        w->draggable->startPos = w->base->pos;
      }
    }
  } else {
    focused = false;
  }
  // Sent wherever the mouse is, so a widget pressed earlier also learns of a release outside it.
  if (mouse->IsReleased(Vex::MouseButton::Left) && onRelease) onRelease(UIMouseEvent{w, local});
  // The dragged widget cannot hold the focus but still counts as hovered and held.
  const bool active = focused || w == state.dragged;
  if (active && !w->deleted) {
    if (onHover) onHover(UIMouseEvent{w, local});
    if (onDown && mouse->IsDown(Vex::MouseButton::Left)) onDown(UIMouseEvent{w, local});
  }
  // Eases towards 1 or 0; at 1/60 s it covers about 15% of the distance.
  hover = hover + Approach(10) * ((active ? 1.0f : 0.0f) - hover);
}

void UIKeyListener::Update(UIState& state, UIWidget* w) {
  // The first visible listener in update order takes the keyboard for the frame, even without an
  // onKey callback; later ones get nothing.
  if (state.keyFocus || !w->IsVisible() || (needsHover && !w->Contains(LocalMouse(state)))) {
    focused = false;
    return;
  }
  state.keyFocus = w;
  focused = true;
  if (!onKey) return;
  const std::vector<Vex::Key::Enum> keys = Vex::Keyboard::Get()->GetPressedKeys();
  for (Vex::Key::Enum key : keys) onKey(UIKeyEvent{w, key});
}

// Needs neither focus nor visibility, but the widget must be toggleable, as Toggle asserts that.
void UIKeyBinding::Update(UIState&, UIWidget* w) {
  if (!button) return;
  Vex::Button* b = button();
  if (b && b->IsPressed()) w->Toggle();
}

void UIDraggable::Update(UIState& state, UIWidget* w) {
  if (!dragging) return;
  Vex::Mouse* mouse = Vex::Mouse::Get();
  state.dragged = w;
  // UIRunPasses draws the widget after the tree, when this origin is no longer on the stack.
  state.dragOffset = state.offsets.Top();
  // A locked widget still carries its payload to a target; it just does not move.
  if (!locked) w->base->pos = w->base->pos + mouse->GetDelta();
  if (mouse->IsDown(Vex::MouseButton::Left)) return;
  if (snapBack) w->base->pos = startPos;
  dragging = false;
  state.dragged = nullptr;
  // The previous frame's target is used because this frame's may not be claimed yet: widgets later
  // in the update order have still to run.
  UIWidget* target = state.lastDropTarget;
  if (target && target != w && target->droppable && target->droppable->type == type) target->droppable->Drop(w, payload);
}

void UIDroppable::Update(UIState& state, UIWidget* w) {
  // The dragged widget lies under the mouse itself and must not become its own target.
  if (!state.dropTarget && w->Contains(LocalMouse(state)) && w != state.dragged) state.dropTarget = w;
}

void UIDroppable::Drop(UIWidget* dragged, void* payload) {
  if (onDrop) onDrop(UIDropEvent{dragged, payload});
}

void UIScrollable::Update(UIState& state, UIWidget* w) {
  if (!state.scrollFocus && MouseInClip(state) && w->IsVisible() && w->Contains(LocalMouse(state))) {
    state.scrollFocus = w;
    // Moves just the target; UIParent::ManageLayout brings it back into range.
    scrollTarget += 25.0f * Vex::Mouse::Get()->GetScroll();
  }
  // Runs without the focus too, so the content glides to its target after the mouse has left.
  scroll = scroll + Approach(10) * (scrollTarget - scroll);
}

void UIToggleable::Toggle(UIWidget* w) {
  toggled = !toggled;
  // The state is flipped first, so the callback may read it from the widget as well.
  if (onToggle) onToggle(UIToggleEvent{w, toggled});
}

// --- The widget

UIWidget::UIWidget() : deleted(false), managed(nullptr), base(new UIBase()) {}

UIWidget::~UIWidget() {
  while (managed) {
    // Read before the handler is deleted, since the link is part of it.
    Managed* next = managed->next;
    delete managed;
    managed = next;
  }
  for (UIState* state : States()) state->Forget(this);
  // The components go in reverse order of their declaration.
}

UIWidget* CreateUIWidget() { return new UIWidget(); }

// Just marks the widget. Its container frees it once it has faded, so the pointer stays good for
// the rest of this call chain. A second call does not repeat onDelete.
UIWidget* UIWidget::Delete() {
  if (deleted) return this;
  deleted = true;
  if (base->onDelete) base->onDelete(this);
  return this;
}

bool UIWidget::IsReadyToDelete() const { return deleted && base->opacity < 0.01f; }

UIWidget* UIWidget::GetParentWidget() const { return base->parentWidget; }

UIWidget* UIWidget::GetRoot() {
  UIWidget* w = this;
  while (w->base->parentWidget) w = w->base->parentWidget;
  return w;
}

unsigned UIWidget::GetChildren() const { return parent ? static_cast<unsigned>(parent->children.size()) : 0; }

UIWidget* UIWidget::GetChild(unsigned index) const {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  // An index past the end gives null, but a widget without a parent component is an assertion
  // failure.
  return index < parent->children.size() ? parent->children[index].child : nullptr;
}

// The child belongs to this widget from here on and is deleted with it.
UIWidget* UIWidget::Add(UIWidget* child, const V2& offset) {
  MakeParent();
  parent->Add(this, child, offset);
  return this;
}

// The child is not deleted; the caller has to keep or delete it.
UIWidget* UIWidget::Remove(UIWidget* child) {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->Remove(child);
  return this;
}

UIWidget* UIWidget::Clear() {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->Clear();
  return this;
}

UIWidget* UIWidget::SetChildOffset(UIWidget* child, const V2& offset) {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->SetOffset(child, offset);
  return this;
}

UIWidget* UIWidget::SetLayout(UILayout layout) {
  MakeParent();
  parent->layout = layout;
  return this;
}

UIWidget* UIWidget::SetPadding(const V2& padding) {
  MakeParent();
  parent->padding = padding;
  return this;
}

// Does not create the parent component, so SetLayout, SetPadding, SetClips or an Add must come
// first.
UIWidget* UIWidget::SetSpacing(float spacing) {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->spacing = spacing;
  return this;
}

UIWidget* UIWidget::SetSpaceFilling(bool spaceFilling) {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->spaceFilling = spaceFilling;
  return this;
}

UIWidget* UIWidget::SetClips(bool clips) {
  MakeParent();
  parent->clips = clips;
  return this;
}

UIWidget* UIWidget::SetExpandable(bool x, bool y) {
  MakeParent();
  parent->expandX = x;
  parent->expandY = y;
  return this;
}

// A lower limit for the content, which the layout applies on the expandable axes.
UIWidget* UIWidget::SetMinSize(const V2& size) {
  Require(parent.Get() != nullptr, kLineParent, "parent");
  parent->contentMin = size;
  return this;
}

UIWidget* UIWidget::Dock(UIWidget* widget, UIDockLocation location) {
  MakeDock();
  dock->Add(this, widget, location);
  return this;
}

UIWidget* UIWidget::SetDockPadding(const V2& padding) {
  Require(dock.Get() != nullptr, kLineDock, "dock");
  dock->padding = padding;
  return this;
}

UIWidget* UIWidget::SetPosition(const V2& position) {
  base->pos = position;
  return this;
}

V2 UIWidget::GetPosition() const { return base->pos; }

V2 UIWidget::GetPosition(UIState& state) const { return base->pos + state.offsets.Top(); }

V2 UIWidget::GetSize() const { return base->size; }

UIWidget* UIWidget::Resize(const V2& size, bool now) {
  base->minSize = size;
  base->maxSize = size;
  if (now) base->size = size;
  // The layout rebuilds minSize from contentMin and the children, so the wish has to be stored
  // there too.
  if (parent) parent->contentMin = size;
  return this;
}

UIWidget* UIWidget::SetGreed(const V2& greed) {
  base->greed = greed;
  return this;
}

UIWidget* UIWidget::SetMargin(const V2& margin) {
  base->margin = margin;
  return this;
}

UIWidget* UIWidget::SetZ(int z) {
  base->z = z;
  return this;
}

UIWidget* UIWidget::Justify(UIJustification h, UIJustification v) {
  return Justify(static_cast<int>(h), static_cast<int>(v));
}

UIWidget* UIWidget::Justify(int h, int v) {
  // ManageLayout multiplies the room left over by this: 0 keeps the near edge, 1 the middle, other
  // values the far edge.
  const auto place = [](int value) { return value == 0 ? 0.0f : value == 1 ? 0.5f : 1.0f; };
  base->justify = V2(place(h), place(v));
  return this;
}

UIWidget* UIWidget::Center() { return Justify(UIJustifyCenter, UIJustifyCenter); }

// Computed once from the current size, so resize first and call again when the window changes. A
// 200 x 100 widget in an 800 x 600 window goes to (300, 250).
UIWidget* UIWidget::DockCenter() {
  base->pos = (GetUIHost()->GetWindowSize() - base->size) * 0.5f;
  return this;
}

// The point must be in the coordinates of the widget's container, the same as base->pos.
bool UIWidget::Contains(const V2& p) const { return Inside(p, base->pos, base->pos + base->size); }

// Turns the upward y axis over and gives a point relative to the widget's corner. For a size of
// 200 x 100, (-1, 1) becomes (0, 0) and (0, 0) becomes (100, 50).
V2 UIWidget::FromNDC(const V2& ndc) const {
  return V2((ndc.x * 0.5f + 0.5f) * base->size.x, (0.5f - ndc.y * 0.5f) * base->size.y);
}

UIWidget* UIWidget::SetOpacity(float value, bool now) {
  base->opacityTarget = value;
  if (now) base->opacity = value;
  return this;
}

// Hiding aims below 0 so that the fade ends at exactly 0.
UIWidget* UIWidget::SetVisible(bool visible, bool now) { return SetOpacity(visible ? 1.0f : -1.0f, now); }

UIWidget* UIWidget::ToggleVisible() {
  base->opacityTarget = base->opacityTarget > 0 ? -1.0f : 1.0f;
  return this;
}

// Multiplies up through the containers: 0.5 inside a container at 0.5 gives 0.25.
float UIWidget::GetOpacity() const {
  float product = 1;
  for (const UIWidget* w = this; w; w = w->base->parentWidget) product *= w->base->opacity * MultValue(*w->base);
  return product;
}

// Goes by the target, not the current opacity, so a widget that starts to fade out stops reacting
// at once. One hidden container hides what is in it.
bool UIWidget::IsVisible() const {
  for (const UIWidget* w = this; w; w = w->base->parentWidget) {
    if (!(w->base->opacityTarget > 0)) return false;
    if (w->base->opacityMult && w->base->opacityMult() <= 0.1f) return false;
  }
  return true;
}

UIWidget* UIWidget::SetOpacityMult(const Generic<float>& mult) {
  base->opacityMult = mult;
  return this;
}

// Wrapped as a function because the drawable asks for its colour each time it draws.
UIWidget* UIWidget::SetColor(const V3& color) { return SetColor(Generic<V3>(new ValueGeneric<V3>(color))); }

UIWidget* UIWidget::SetColor(const Generic<V3>& color) {
  Require(drawable.Get() != nullptr, kLineDrawable, "drawable");
  drawable->color = color;
  return this;
}

V3 UIWidget::GetColor() const { return drawable && drawable->color ? drawable->color() : V3(1, 1, 1); }

// The mouse listener must exist already, whereas SetToggleColor creates its component.
UIWidget* UIWidget::SetHoverColor(const Generic<V3>& color) {
  Require(ml.Get() != nullptr, kLineMouseListener, "ml");
  ml->hoverColor = color;
  return this;
}

UIWidget* UIWidget::SetToggleColor(const Generic<V3>& color) {
  MakeToggleable();
  toggleable->toggleColor = color;
  return this;
}

UIWidget* UIWidget::SetCursor(Vex::Icon* icon, const Vex::V4& color) {
  MakeCustomCursor();
  cursor->icon = icon;
  cursor->color = color;
  return this;
}

// --- Components on and off

UIWidget* UIWidget::MakeBase() {
  Make(base);
  return this;
}
UIWidget* UIWidget::MakeParent() {
  Make(parent);
  return this;
}
UIWidget* UIWidget::MakeDock() {
  Make(dock);
  return this;
}
UIWidget* UIWidget::MakeDraggable() {
  Make(draggable);
  return this;
}
// Applies to an existing component as well, replacing its type and payload.
UIWidget* UIWidget::MakeDraggable(int type, void* payload) {
  Make(draggable);
  draggable->type = type;
  draggable->payload = payload;
  return this;
}
UIWidget* UIWidget::MakeDrawable() {
  Make(drawable);
  return this;
}
UIWidget* UIWidget::MakeDroppable() {
  Make(droppable);
  return this;
}
UIWidget* UIWidget::MakeDroppable(const Generic<void, UIDropEvent>& onDrop, int type) {
  Make(droppable);
  droppable->onDrop = onDrop;
  droppable->type = type;
  return this;
}
UIWidget* UIWidget::MakeKeyBinding() {
  Make(keyBinding);
  return this;
}
UIWidget* UIWidget::MakeKeyBinding(const Generic<Vex::Button*>& button) {
  Make(keyBinding);
  keyBinding->button = button;
  return this;
}
UIWidget* UIWidget::MakeKeyListener() {
  Make(keyListener);
  return this;
}
UIWidget* UIWidget::MakeKeyListener(const Generic<void, UIKeyEvent>& onKey) {
  Make(keyListener);
  keyListener->onKey = onKey;
  return this;
}
UIWidget* UIWidget::MakeMouseListener() {
  Make(ml);
  return this;
}
// Replaces an existing click callback without complaint, unlike SetOnClick.
UIWidget* UIWidget::MakeMouseListener(const Generic<void, UIMouseEvent>& onClick) {
  Make(ml);
  ml->onClick = onClick;
  return this;
}
UIWidget* UIWidget::MakeOccluder() {
  Make(occluder);
  return this;
}
UIWidget* UIWidget::MakeOccluder(const Generic<bool>& value) {
  Make(occluder);
  *occluder = value;
  return this;
}
UIWidget* UIWidget::MakeScrollable() {
  Make(scrollable);
  return this;
}
UIWidget* UIWidget::MakeToggleable() {
  Make(toggleable);
  return this;
}
UIWidget* UIWidget::MakeToggleable(const Generic<void, UIToggleEvent>& onToggle) {
  Make(toggleable);
  toggleable->onToggle = onToggle;
  return this;
}
// The widget owns the handler and deletes it in its destructor. The list is linked through the
// handler itself, so a handler can be on one widget at a time; the newest comes first.
UIWidget* UIWidget::AddManaged(Managed* handler) {
  handler->next = managed;
  managed = handler;
  return this;
}

UIWidget* UIWidget::MakeTooltip() {
  Make(tooltip);
  return this;
}
UIWidget* UIWidget::MakeTooltip(const Generic<UIWidget*>& builder) {
  Make(tooltip);
  tooltip->builder = builder;
  return this;
}
UIWidget* UIWidget::MakeCustomCursor() {
  Make(cursor);
  return this;
}

// Update, Delete and the position calls read base without a test, so MakeBase must follow before
// the widget is used again.
UIWidget* UIWidget::RemoveBase() {
  base = nullptr;
  return this;
}
// Destroys the children along with the component; take out beforehand those that should live on.
UIWidget* UIWidget::RemoveParent() {
  parent = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveDock() {
  dock = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveDraggable() {
  draggable = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveDrawable() {
  drawable = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveDroppable() {
  droppable = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveKeyBinding() {
  keyBinding = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveKeyListener() {
  keyListener = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveMouseListener() {
  ml = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveOccluder() {
  occluder = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveScrollable() {
  scrollable = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveToggleable() {
  toggleable = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveTooltip() {
  tooltip = nullptr;
  return this;
}
UIWidget* UIWidget::RemoveCustomCursor() {
  cursor = nullptr;
  return this;
}

// --- Callbacks

UIWidget* UIWidget::SetOnClick(const Generic<void, UIMouseEvent>& callback) {
  MakeMouseListener();
  // One callback per slot: a second one is reported instead of silently displacing the first.
  Require(!ml->onClick, kLineOnClick, "!ml->onClick");
  ml->onClick = callback;
  return this;
}
UIWidget* UIWidget::SetOnDown(const Generic<void, UIMouseEvent>& callback) {
  MakeMouseListener();
  Require(!ml->onDown, kLineOnDown, "!ml->onDown");
  ml->onDown = callback;
  return this;
}
UIWidget* UIWidget::SetOnHover(const Generic<void, UIMouseEvent>& callback) {
  MakeMouseListener();
  Require(!ml->onHover, kLineOnHover, "!ml->onHover");
  ml->onHover = callback;
  return this;
}
UIWidget* UIWidget::SetOnRelease(const Generic<void, UIMouseEvent>& callback) {
  MakeMouseListener();
  Require(!ml->onRelease, kLineOnRelease, "!ml->onRelease");
  ml->onRelease = callback;
  return this;
}
UIWidget* UIWidget::SetOnDelete(const Generic<void, UIWidget*>& callback) {
  // The same rule as for the mouse callbacks, but the base has to exist already.
  Require(!base->onDelete, kLineOnDelete, "!base->onDelete");
  base->onDelete = callback;
  return this;
}
UIWidget* UIWidget::SetOnResize(const Generic<void, UIWidget*>& callback) {
  Require(!base->onResize, kLineOnResize, "!base->onResize");
  base->onResize = callback;
  return this;
}
UIWidget* UIWidget::SetOnUpdate(const Generic<void, UIWidget*>& callback) {
  Require(!base->onUpdate, kLineOnUpdate, "!base->onUpdate");
  base->onUpdate = callback;
  return this;
}
UIWidget* UIWidget::SetOnToggle(const Generic<void, UIToggleEvent>& callback) {
  MakeToggleable();
  // Without the check of the other setters, so a later callback replaces the earlier one.
  toggleable->onToggle = callback;
  return this;
}
UIWidget* UIWidget::SetCanDrop(const Generic<bool, UIDropEvent>& canDrop) {
  Require(droppable.Get() != nullptr, kLineDroppable, "droppable");
  droppable->canDrop = canDrop;
  return this;
}
UIWidget* UIWidget::SetLocked(bool locked) {
  Require(draggable.Get() != nullptr, kLineDraggable, "draggable");
  draggable->locked = locked;
  return this;
}

UIWidget* UIWidget::Toggle() {
  Require(toggleable.Get() != nullptr, kLineToggleable, "toggleable");
  toggleable->Toggle(this);
  return this;
}

UIWidget* UIWidget::SetToggled(bool toggled) {
  MakeToggleable();
  // Goes through Toggle, so onToggle runs on a real change and not when the value is already
  // right.
  if (toggleable->toggled != toggled) toggleable->Toggle(this);
  return this;
}

bool UIWidget::IsToggled() const { return toggleable && toggleable->toggled; }
bool UIWidget::IsDragging() const { return draggable && draggable->dragging; }
bool UIWidget::HasMouseFocus() const { return ml && ml->focused; }
bool UIWidget::HasKeyFocus() const { return keyListener && keyListener->focused; }

// Searches the children at every depth; docked widgets are not searched.
bool UIWidget::HasMouseFocusR() const {
  if (HasMouseFocus()) return true;
  for (unsigned i = 0; i < GetChildren(); ++i)
    if (parent->children[i].child->HasMouseFocusR()) return true;
  return false;
}

bool UIWidget::HasKeyFocusR() const {
  if (HasKeyFocus()) return true;
  for (unsigned i = 0; i < GetChildren(); ++i)
    if (parent->children[i].child->HasKeyFocusR()) return true;
  return false;
}

// --- The passes

void UIWidget::Update(UIState& state) {
  // The base comes first, as size and opacity feed the rest. Children and docked widgets go before
  // this widget's own listeners, so they claim the focus first. The tooltip comes last because it
  // reads the mouse focus settled above.
  base->Update(state, this);
  if (parent) parent->Update(state, this);
  if (dock) dock->Update(state, this);
  if (draggable) draggable->Update(state, this);
  if (droppable) droppable->Update(state, this);
  if (keyBinding) keyBinding->Update(state, this);
  if (keyListener) keyListener->Update(state, this);
  if (ml) ml->Update(state, this);
  if (scrollable) scrollable->Update(state, this);
  if (tooltip) tooltip->Update(state, this);
}

void UIWidget::Draw(UIState& state, bool force) {
  // UIRunPasses draws the dragged widget later with force set; without this test it would appear
  // twice.
  if (!force && state.dragged == this) return;
  if (drawable) drawable->Draw(state, this);
  if (parent) parent->Draw(state, this);
  // Docked widgets are drawn after the children and so lie above them.
  if (dock) dock->Draw(state, this);
}
