// The containers: a parent's children in a layout, a dock's widgets around
// its owner, and the group factories.

#include "UI/UIHost.h"
#include "UI/UIWidget.h"

#include <algorithm>
#include <cmath>

using Vex::V2;

namespace {

// The size a child asks for, its margins included.
V2 Request(UIWidget* c) { return c->base->GetRequest(c) + c->base->margin * 2.0f; }

// Both axes must be positive; a child that fails this gets no spacing and does not move the ones
// after it.
bool TakesSpace(const V2& s) { return s.x > 0 && s.y > 0; }

float OpacityMult(const UIWidget* w) { return w->base->opacityMult ? w->base->opacityMult() : 1.0f; }

// Pushes the content origin and the opacity that an owner hands to the
// widgets it holds.
void PushOwner(UIState& state, UIWidget* owner, const V2& scroll) {
  state.offsets.Push(state.offsets.Top() + owner->base->pos + scroll);
  state.opacities.Push(state.opacities.Top() * owner->base->opacity * OpacityMult(owner));
}

void PopOwner(UIState& state) {
  state.offsets.Pop();
  state.opacities.Pop();
}

} // namespace

// --- Parent

UIParent::~UIParent() {
  for (const UIChildEntry& entry : children) delete entry.child;
  for (const Deferred& d : deferred)
    if (d.kind == Deferred::kAdd) delete d.entry.child;
}

void UIParent::Add(UIWidget* owner, UIWidget* child, const V2& offset) {
  const UIChildEntry entry{child, offset};
  // While Update walks the children the list is locked, so the entry waits in the queue until the
  // loop ends.
  if (children.IsLocked())
    deferred.push_back(Deferred{Deferred::kAdd, entry});
  else
    AddNow(entry);
  // Set for a queued child too, so that calls walking up parentWidget, such as IsVisible and
  // GetRoot, work before the entry is in the list.
  child->base->parentWidget = owner;
  if (onAdd) onAdd(child);
}

void UIParent::Remove(UIWidget* child) {
  if (!children.IsLocked()) {
    // Ownership returns to the caller. A widget not found here keeps its parentWidget, as it may
    // belong to another container.
    if (Erase(child)) child->base->parentWidget = nullptr;
    return;
  }
  // The widget is handed back at once, so that it may be added elsewhere
  // before the loop ends; only its entry waits.
  bool held = std::find(children.begin(), children.end(), UIChildEntry{child, V2()}) != children.end();
  // A child added earlier in the same loop exists just in the queue; it counts as held too, or it
  // would keep a stale parentWidget.
  for (const Deferred& d : deferred) held = held || (d.kind == Deferred::kAdd && d.entry.child == child);
  if (held) child->base->parentWidget = nullptr;
  deferred.push_back(Deferred{Deferred::kRemove, UIChildEntry{child, V2()}});
}

void UIParent::Clear() {
  if (children.IsLocked())
    deferred.push_back(Deferred{Deferred::kClear, UIChildEntry{nullptr, V2()}});
  else
    ClearNow();
}

void UIParent::AddNow(const UIChildEntry& entry) { children.Add(entry); }

bool UIParent::Erase(UIWidget* child) {
  for (const UIChildEntry& entry : children)
    if (entry.child == child) {
      // The loop has to end here, since Remove changes the list being walked.
      children.Remove(entry);
      return true;
    }
  return false;
}

// The last queued entry about the child decides: after a remove it is skipped, after a remove
// followed by an add it is still visited. A queued clear carries a null child and so does not
// count.
bool UIParent::RemovedMeanwhile(UIWidget* child) const {
  bool removed = false;
  for (const Deferred& d : deferred)
    if (d.entry.child == child) removed = d.kind == Deferred::kRemove;
  return removed;
}

// Deletes the children, unlike Erase, which just drops the entry.
void UIParent::ClearNow() {
  for (const UIChildEntry& entry : children) delete entry.child;
  children.Clear();
}

V2 UIParent::GetOffset(UIWidget* child) const {
  for (const UIChildEntry& entry : children)
    if (entry.child == child) return entry.offset;
  // Also the answer for a child whose add is still queued.
  return V2(0, 0);
}

void UIParent::SetOffset(UIWidget* child, const V2& offset) {
  for (UIChildEntry& entry : children)
    if (entry.child == child) entry.offset = offset;
}

V2 UIParent::GetScrollOffset(UIWidget* owner) const {
  if (!owner->scrollable) return V2(0, 0);
  // Rounded to whole pixels, so that eased scrolling does not put content on fractions: -12.4
  // gives -12.
  const float scroll = std::floor(owner->scrollable->scroll + 0.5f);
  if (layout == UILayoutHorizontal) return V2(scroll, 0);
  if (layout == UILayoutVertical) return V2(0, scroll);
  return V2(0, 0);
}

// Works in two rounds: the first sums up what the children ask for, the second shares out the
// spare room and places them. It reads the owner's size, which UIBase::Update has just set, and
// writes the children's maxSize, which their own update reads next. The minSize written here takes
// effect on the owner in its next update.
void UIParent::ManageLayout(UIWidget* owner) {
  if (layout == UILayoutFree || children.empty()) {
    // In a free layout the children get what they request and keep the offsets they were added
    // with.
    for (UIChildEntry& entry : children) entry.child->base->maxSize = entry.child->base->GetRequest(entry.child);
    return;
  }
  // The main axis as a mask. For a stack it is (0, 0), so nothing is summed and both axes take the
  // largest child.
  const V2 dir = layout == UILayoutHorizontal ? V2(1, 0) : layout == UILayoutVertical ? V2(0, 1) : V2(0, 0);
  const V2 cross = V2(1, 1) - dir;
  const V2 gap(spacing, spacing);

  // Measuring, with the sizes the children wish to have.
  V2 total(0, 0), greedSum(0, 0);
  bool first = true;
  for (UIChildEntry& entry : children) {
    UIBase& c = *entry.child->base;
    // A child told to hide stops counting at once here, while the placing round below goes by its
    // current opacity, so it holds its place until it has faded.
    const V2 s = Request(entry.child) * (c.opacityTarget > 0 ? 1.0f : 0.0f);
    const bool takes = TakesSpace(s);
    total = total + dir * s;
    if (takes && !first) total = total + dir * gap;
    // Keeps the sum along the main axis and the maximum across it. Children of 30 x 10 and 40 x 25
    // in a horizontal layout with spacing 5 give (75, 25).
    total = total * dir + Vex::Max(total, s) * cross;
    if (takes) {
      greedSum = greedSum + c.greed;
      first = false;
    }
  }
  UIBase& own = *owner->base;
  // With padding 10 on both axes, a total of (75, 25) needs (95, 45), unless contentMin is larger.
  const V2 need = Vex::Max(total + padding * 2.0f, contentMin);
  if (expandX) own.minSize.x = need.x;
  if (expandY) own.minSize.y = need.y;
  V2 inner = own.size - padding * 2.0f;
  if (UIScrollable* scroll = owner->scrollable.Get()) {
    const float over = layout == UILayoutHorizontal ? total.x - inner.x : total.y - inner.y;
    // The scroll runs from -scrollMax to 0: content of 500 in a room of 300 gives a range of -200
    // to 0. Content that fits leaves no range.
    scroll->scrollMax = over > 0 ? over : 0;
    const float goal = scroll->scrollTarget < -scroll->scrollMax ? -scroll->scrollMax
                       : scroll->scrollTarget > 0                ? 0
                                                                 : scroll->scrollTarget;
    // The target may overshoot its range and is eased back instead of being cut off. The
    // exponential makes the speed independent of the frame rate; at 1/60 s it covers about 39% of
    // the distance.
    scroll->scrollTarget += (goal - scroll->scrollTarget) * (1.0f - std::exp(-30.0f * GetUIHost()->GetFrameTime()));
    // Along the scrolling axis the room becomes the content's own length, so there is nothing to
    // share out and greedy children are not squeezed.
    inner = inner * cross + total * dir;
  }
  // Becomes the extra room per unit of greed: a room of 300 with a total of 180 and greeds of 1
  // and 2 gives 40 a unit, so 40 and 80. It is negative when the content does not fit, which
  // shrinks greedy children. An axis without greed skips the division by 0.
  V2 share = spaceFilling ? inner - total : V2(0, 0);
  for (unsigned i = 0; i < 2; ++i)
    if (greedSum[i] > 0) share[i] /= greedSum[i];

  // Placing, with the sizes the children have now.
  V2 cursor = padding;
  first = true;
  for (UIChildEntry& entry : children) {
    UIWidget* child = entry.child;
    UIBase& c = *child->base;
    V2 s = Request(child) * (c.opacity > 0.01f ? 1.0f : 0.0f);
    const bool takes = TakesSpace(s);
    if (takes) {
      if (!first) cursor = cursor + dir * gap;
      first = false;
    }
    s = s + share * c.greed;
    // Along the main axis a child gets its own share, across it the full inner room; in a stack
    // that means the full room on both axes.
    c.maxSize = (s * dir + inner * cross) - c.margin * 2.0f;
    // A handler may draw at another size than the widget's box, so justification goes by the drawn
    // size. With 100 of room, 60 drawn and justify 0.5, the child starts 20 in, plus its margin.
    const V2 drawn = child->drawable ? child->drawable->handler->GetSize(c.size) : c.size;
    entry.offset = cursor + (c.maxSize - drawn) * c.justify + c.margin;
    if (takes) cursor = cursor + dir * s;
  }
}

// The order matters: layout first, as the children's updates need their maxSize and offset; then
// the children; then the queued changes; last the deletion of faded children, when no loop depends
// on the list.
void UIParent::Update(UIState& state, UIWidget* owner) {
  ManageLayout(owner);
  const V2 origin = owner->base->pos + state.offsets.Top();
  // Taken before the scroll offset is added, so the clip rectangle stays put while the content
  // moves under it.
  if (clips) state.PushBound(origin, origin + owner->base->size, true);
  state.offsets.Push(state.offsets.Top() + owner->base->pos + GetScrollOffset(owner));

  // Stable exchange sort by z: linear when the order already holds.
  for (std::size_t end = children.size(); end > 1; --end) {
    bool swapped = false;
    for (std::size_t i = 1; i < end; ++i)
      if (children[i].child->base->z < children[i - 1].child->base->z) {
        std::swap(children[i], children[i - 1]);
        swapped = true;
      }
    if (!swapped) break;
  }

  children.Lock();
  // Backwards, because the last child is drawn on top: it gets the first chance to claim the
  // mouse, the scroll wheel or the tooltip.
  for (std::size_t i = children.size(); i-- > 0;) {
    UIWidget* child = children[i].child;
    // A child a callback removed earlier in this loop belongs to the caller
    // now (who may have destroyed it): it is not visited.
    if (RemovedMeanwhile(child)) continue;
    state.offsets.Push(state.offsets.Top() + children[i].offset);
    child->Update(state);
    state.offsets.Pop();
    // Deletion spreads down one level per visit, so the children get their onDelete calls and fade
    // out with the owner.
    if (owner->deleted && !child->deleted) child->Delete();
  }
  children.Unlock();
  std::vector<Deferred> replay;
  // Replayed in the order of the calls, so that a Clear followed by an Add leaves the new child in
  // place.
  replay.swap(deferred);
  for (const Deferred& d : replay) {
    if (d.kind == Deferred::kAdd)
      AddNow(d.entry);
    else if (d.kind == Deferred::kRemove)
      Erase(d.entry.child);
    else
      ClearNow();
  }
  // Hands the buffer back so that its capacity serves the next frame.
  deferred.swap(replay);
  deferred.clear();

  state.offsets.Pop();
  if (clips) state.PopBound();

  // The index stays after a removal, because another child has moved into that slot.
  for (std::size_t i = 0; i < children.size();) {
    UIWidget* child = children[i].child;
    if (child->IsReadyToDelete()) {
      children.Remove(children[i]);
      delete child;
    } else {
      ++i;
    }
  }
}

// Uses the offsets and the z order left by the last Update, so a child added since then is drawn
// at the offset it was added with. Drawing forwards puts higher z on top.
void UIParent::Draw(UIState& state, UIWidget* owner) {
  if (clips) {
    const V2 origin = owner->GetPosition(state);
    state.PushBound(origin, origin + owner->base->size, true);
  }
  PushOwner(state, owner, GetScrollOffset(owner));
  for (UIChildEntry& entry : children) {
    state.offsets.Push(state.offsets.Top() + entry.offset);
    entry.child->Draw(state, false);
    state.offsets.Pop();
  }
  PopOwner(state);
  if (clips) state.PopBound();
}

// --- Dock

UIDock::~UIDock() {
  for (const UIDockEntry& entry : entries) delete entry.widget;
}

void UIDock::Add(UIWidget* owner, UIWidget* widget, int location) {
  entries.push_back(UIDockEntry{widget, location, V2(0, 0)});
  widget->base->parentWidget = owner;
}

void UIDock::Remove(UIWidget* widget) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].widget == widget) {
      // The last entry fills the gap, so the order of the remaining docked widgets may change.
      entries[i] = entries.back();
      entries.pop_back();
      widget->base->parentWidget = nullptr;
      return;
    }
}

// Takes the widget's size, the owner's size and the padding, and returns an offset from the
// owner's corner. For an owner of 100 x 40, a widget of 60 x 20 and padding (5, 5), the middle
// right is (105, 10) and the centre above is (20, -25).
V2 UIDock::Placement(int location, const V2& s, const V2& o, const V2& p) {
  switch (location) {
  case UIDockRightBottom: return V2(o.x + p.x, o.y - s.y);
  case UIDockRightMiddle: return V2(o.x + p.x, (o.y - s.y) * 0.5f);
  case UIDockRightTop: return V2(o.x + p.x, 0);
  case UIDockAboveRight: return V2(o.x - s.x, -s.y - p.y);
  case UIDockAboveCenter: return V2((o.x - s.x) * 0.5f, -s.y - p.y);
  case UIDockAboveLeft: return V2(0, -s.y - p.y);
  case UIDockLeftTop: return V2(-p.x - s.x, 0);
  case UIDockLeftMiddle: return V2(-p.x - s.x, (o.y - s.y) * 0.5f);
  case UIDockLeftBottom: return V2(-p.x - s.x, o.y - s.y);
  case UIDockBelowLeft: return V2(0, o.y + p.y);
  case UIDockBelowCenter: return V2((o.x - s.x) * 0.5f, o.y + p.y);
  case UIDockBelowRight: return V2(o.x - s.x, o.y + p.y);
  default: return V2(0, 0);
  }
}

void UIDock::Update(UIState& state, UIWidget* owner) {
  PushOwner(state, owner, V2(0, 0));
  for (std::size_t i = entries.size(); i-- > 0;) {
    UIWidget* widget = entries[i].widget;
    // Docked widgets get just what they request; nothing is shared out among them.
    widget->base->maxSize = widget->base->GetRequest(widget);
    // Uses the size from the widget's previous update, so a change of size shows in the placement
    // one frame later.
    entries[i].offset = Placement(entries[i].location, widget->base->size, owner->base->size, padding);
    state.offsets.Push(state.offsets.Top() + entries[i].offset);
    widget->Update(state);
    state.offsets.Pop();
  }
  PopOwner(state);
  for (std::size_t i = 0; i < entries.size();) {
    UIWidget* widget = entries[i].widget;
    if (widget->IsReadyToDelete()) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      delete widget;
    } else {
      ++i;
    }
  }
}

void UIDock::Draw(UIState& state, UIWidget* owner) {
  PushOwner(state, owner, V2(0, 0));
  // Opens the clip to the full window, since docked widgets lie outside their owner and would
  // otherwise be cut by its containers.
  state.PushBound(V2(0, 0), GetUIHost()->GetWindowSize(), false);
  for (UIDockEntry& entry : entries) {
    state.offsets.Push(state.offsets.Top() + entry.offset);
    entry.widget->Draw(state, false);
    state.offsets.Pop();
  }
  state.PopBound();
  PopOwner(state);
}

// --- Groups

namespace {

// Groups do not clip, so children may draw beyond the group's box.
UIWidget* CreateGroup(UILayout layout) { return CreateUIWidget()->SetClips(false)->SetLayout(layout); }

} // namespace

UIWidget* CreateUIGroupX() { return CreateGroup(UILayoutHorizontal); }
UIWidget* CreateUIGroupY() { return CreateGroup(UILayoutVertical); }
UIWidget* CreateUIGroupZ() { return CreateGroup(UILayoutStack); }
