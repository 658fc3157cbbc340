#pragma once

// The widget core. Every element of the interface is one UIWidget assembled
// from optional components (a parent with children in a layout, a dock, a
// drawable, listeners, a draggable, a droppable, ...). Once a frame the
// owner of a UIState runs two passes over the tree: Update (layout,
// animation, input, focus) and Draw (clipping, opacity, occlusion,
// painting). Coordinates are window pixels, origin top left, y down.
//
//   UIWidget* row = CreateUIGroupX()->SetSpaceFilling(true);
//   row->Add(CreateUIWidget()->Resize(Vex::V2(40, 20), false)->SetGreed(Vex::V2(1, 0)));

#include <Vex/AutoPtr.h>
#include <Vex/Key.h>
#include <Vex/LockableVector.h>
#include <Vex/Pointer.h>
#include <Vex/Stack.h>
#include <Vex/UI/Generic.h>
#include <Vex/Vector.h>

#include <vector>

namespace Vex {
class Button;
class Icon;
} // namespace Vex

class UIWidget;
class UIState;

// Where a drawn size sits inside an allotted size, per axis.
enum UIJustification { UIJustifyStart = 0, UIJustifyCenter = 1, UIJustifyEnd = 2 };

// How a parent arranges its children.
enum UILayout {
  UILayoutFree = 0,       // children keep their given offsets, each allotted its request
  UILayoutVertical = 1,   // top to bottom
  UILayoutHorizontal = 2, // left to right
  UILayoutStack = 4       // every child over the same area
};

// The twelve places around a widget, clockwise from its lower right.
enum UIDockLocation {
  UIDockRightBottom = 0,
  UIDockRightMiddle = 1,
  UIDockRightTop = 2,
  UIDockAboveRight = 3,
  UIDockAboveCenter = 4,
  UIDockAboveLeft = 5,
  UIDockLeftTop = 6,
  UIDockLeftMiddle = 7,
  UIDockLeftBottom = 8,
  UIDockBelowLeft = 9,
  UIDockBelowCenter = 10,
  UIDockBelowRight = 11
};

typedef Tuple2<UIWidget*, Vex::V2> UIMouseEvent;
typedef Tuple2<UIWidget*, Vex::Key::Enum> UIKeyEvent;
typedef Tuple2<UIWidget*, bool> UIToggleEvent;
typedef Tuple2<UIWidget*, void*> UIDropEvent;

// What the draw pass hands to a draw handler: the unclipped rectangle in
// window pixels, the tinted colour and the accumulated alpha.
struct UIDrawInfo {
  Vex::V2 min;
  Vex::V2 max;
  Vex::V3 color;
  float alpha;
};

// The painting interface of widget classes that draw.
class UIDrawHandler {
public:
  virtual void Draw(UIWidget* widget, UIState& state, const UIDrawInfo& info) = 0;
  // The size the content needs.
  virtual Vex::V2 GetRequest() { return Vex::V2(0, 0); }
  // The size actually drawn for the widget's size.
  virtual Vex::V2 GetSize(const Vex::V2& size) { return size; }
  virtual ~UIDrawHandler() {}
};

// Present in every widget.
struct UIBase {
  float opacity = 0;
  float opacityTarget = 1; // 1 visible, -1 hidden
  Vex::V2 pos = Vex::V2(0, 0);
  Vex::V2 size = Vex::V2(1, 1);
  Vex::V2 minSize = Vex::V2(1, 1);
  Vex::V2 maxSize = Vex::V2(1, 1);
  Vex::V2 margin = Vex::V2(0, 0);
  Generic<void, UIWidget*> onDelete;
  Generic<void, UIWidget*> onResize;
  Generic<void, UIWidget*> onUpdate;
  UIWidget* parentWidget = nullptr;
  int z = 0;
  Vex::V2 justify = Vex::V2(0, 0);
  Generic<float> opacityMult; // empty: 1
  Vex::V2 greed = Vex::V2(1, 1);

  void Update(UIState& state, UIWidget* widget);
  // minSize, raised to the draw handler's request when there is a drawable.
  Vex::V2 GetRequest(UIWidget* widget) const;
};

struct UIDrawable {
  Generic<Vex::V3> color; // empty: white
  Vex::Pointer<UIDrawHandler> handler;

  void Draw(UIState& state, UIWidget* widget);
};

struct UIMouseListener {
  Generic<void, UIMouseEvent> onClick;
  Generic<void, UIMouseEvent> onDown;
  Generic<void, UIMouseEvent> onHover;
  Generic<void, UIMouseEvent> onRelease;
  Generic<Vex::V3> hoverColor; // empty: the configured secondary colour
  float hover = 0;
  bool focused = false;

  void Update(UIState& state, UIWidget* widget);
};

struct UIKeyListener {
  Generic<void, UIKeyEvent> onKey;
  bool focused = false;
  bool needsHover = true;

  void Update(UIState& state, UIWidget* widget);
};

struct UIKeyBinding {
  Generic<Vex::Button*> button;

  void Update(UIState& state, UIWidget* widget);
};

struct UIDraggable {
  int type = -1;
  void* payload = nullptr;
  Vex::V2 startPos = Vex::V2(0, 0);
  bool dragging = false;
  bool locked = false;
  bool snapBack = true;

  void Update(UIState& state, UIWidget* widget);
};

struct UIDroppable {
  int type = -1;
  Generic<void, UIDropEvent> onDrop;
  Generic<bool, UIDropEvent> canDrop;

  void Update(UIState& state, UIWidget* widget);
  void Drop(UIWidget* dragged, void* payload);
};

// Offsets are zero or negative: 0 shows the start, -scrollMax the end.
struct UIScrollable {
  float scroll = 0;
  float scrollTarget = 0;
  float scrollMax = 0;

  void Update(UIState& state, UIWidget* widget);
};

struct UIToggleable {
  Generic<void, UIToggleEvent> onToggle;
  Generic<Vex::V3> toggleColor; // empty: the configured primary colour
  bool toggled = false;

  void Toggle(UIWidget* widget);
};

// The cursor shown while the mouse is over the widget.
struct UICustomCursor {
  Vex::Icon* icon = nullptr;
  Vex::V4 color = Vex::V4(1, 1, 1, 1);
};

// A tooltip built by `builder` after a hover; shown and hidden by the UI
// manager's pass. Destroying the component deletes a shown container.
struct UITooltip {
  Generic<UIWidget*> builder;
  UIWidget* shown = nullptr;
  float hoverTime = 0;

  ~UITooltip();
  // Counts the hover over the widget and shows the built tooltip, on the top
  // UI manager, after 0.75 seconds; hides it when the hover ends.
  void Update(UIState& state, UIWidget* widget);
};

// One child of a parent and its place in the owner's content.
struct UIChildEntry {
  UIWidget* child;
  Vex::V2 offset;
  bool operator==(const UIChildEntry& other) const { return child == other.child; }
};

// Children in a layout (see docs/ui.md).
class UIParent {
public:
  Generic<void, UIWidget*> onAdd;
  Vex::LockableVector<UIChildEntry> children;
  UILayout layout = UILayoutStack;
  Vex::V2 padding = Vex::V2(0, 0);
  Vex::V2 contentMin = Vex::V2(0, 0);
  float spacing = 5;
  bool clips = true;
  bool spaceFilling = false;
  bool expandX = true;
  bool expandY = true;

  UIParent() = default;
  ~UIParent();

  // While the children are locked (the parent's update), Add, Remove and
  // Clear take effect when the child loop ends, in the order they were made;
  // Remove clears the child's parentWidget at once all the same, and the
  // loop does not visit a child removed meanwhile.
  void Add(UIWidget* owner, UIWidget* child, const Vex::V2& offset);
  void Remove(UIWidget* child);
  void Clear();
  Vex::V2 GetOffset(UIWidget* child) const;
  void SetOffset(UIWidget* child, const Vex::V2& offset);
  Vex::V2 GetScrollOffset(UIWidget* owner) const;

  void Update(UIState& state, UIWidget* owner);
  void Draw(UIState& state, UIWidget* owner);

private:
  struct Deferred {
    enum Kind { kAdd, kRemove, kClear } kind;
    UIChildEntry entry;
  };
  void ManageLayout(UIWidget* owner);
  void AddNow(const UIChildEntry& entry);
  // Erases the child's entry, keeping the order; false if it has none.
  bool Erase(UIWidget* child);
  // Whether the last deferred change naming the child removes it.
  bool RemovedMeanwhile(UIWidget* child) const;
  void ClearNow();

  std::vector<Deferred> deferred;

  UIParent(const UIParent&) = delete;
  UIParent& operator=(const UIParent&) = delete;
};

struct UIDockEntry {
  UIWidget* widget;
  int location;
  Vex::V2 offset;
};

// Widgets attached around a widget's rectangle.
class UIDock {
public:
  std::vector<UIDockEntry> entries;
  Vex::V2 padding = Vex::V2(5, 5);

  UIDock() = default;
  ~UIDock();

  void Add(UIWidget* owner, UIWidget* widget, int location);
  // The last entry takes the removed one's place.
  void Remove(UIWidget* widget);
  void Update(UIState& state, UIWidget* owner);
  void Draw(UIState& state, UIWidget* owner);

  // The place of a docked widget of size `size` beside an owner of size
  // `ownerSize`, relative to the owner's position; (0, 0) for an unknown place.
  static Vex::V2 Placement(int location, const Vex::V2& size, const Vex::V2& ownerSize, const Vex::V2& padding);

private:
  UIDock(const UIDock&) = delete;
  UIDock& operator=(const UIDock&) = delete;
};

// A drawn occluder: the widget and its unclipped rectangle.
struct UIOccluderRecord {
  UIWidget* widget;
  Vex::V2 min;
  Vex::V2 max;
};

// The traversal state of one tree, kept across frames by its owner.
class UIState {
public:
  Vex::Stack<Vex::V2> offsets;
  Vex::Stack<Vex::V2> boundMin;
  Vex::Stack<Vex::V2> boundMax;
  Vex::Stack<float> opacities;
  std::vector<UIOccluderRecord> occluders;    // drawn in the previous frame
  std::vector<UIOccluderRecord> newOccluders; // drawn in this frame
  Vex::V2 dragOffset = Vex::V2(0, 0);
  UIWidget* dropTarget = nullptr;
  UIWidget* lastDropTarget = nullptr;
  UIWidget* keyFocus = nullptr;
  UIWidget* lastKeyFocus = nullptr;
  UIWidget* mouseFocus = nullptr;
  UIWidget* lastMouseFocus = nullptr;
  UIWidget* scrollFocus = nullptr;
  UIWidget* tooltipFocus = nullptr;
  UIWidget* dragged = nullptr;

  UIState();
  ~UIState();

  // Pushes a clip rectangle (intersected with the current one when `clip`)
  // and the renderer's scissor rectangle for it.
  void PushBound(const Vex::V2& min, const Vex::V2& max, bool clip);
  void PopBound();
  // (-1, -1) to the window size, alone on the stacks; the renderer's scissor
  // stack is left alone.
  void ResetBound();

  // The frame around the passes: BeginFrame resets the bound and this
  // frame's focus; EndFrame keeps this frame's focus, drop target and
  // occluders for the next one.
  void BeginFrame();
  void EndFrame();

  // Forgets a widget that is being destroyed: every field and occluder
  // record naming it. Widgets call it for every state from their destructor.
  void Forget(UIWidget* widget);

private:
  UIState(const UIState&) = delete;
  UIState& operator=(const UIState&) = delete;
};

// One frame over a tree: BeginFrame, the update and draw passes over the
// root, the dragged widget drawn on top, EndFrame. RunPasses is the middle,
// for owners that place the root after BeginFrame.
void UIRunFrame(UIState& state, UIWidget* root);
void UIRunPasses(UIState& state, UIWidget* root);

class UIWidget {
public:
  bool deleted;
  Managed* managed;
  Vex::AutoPtr<UIBase> base;
  Vex::AutoPtr<UIParent> parent;
  Vex::AutoPtr<UICustomCursor> cursor;
  Vex::AutoPtr<UIDock> dock;
  Vex::AutoPtr<UIDraggable> draggable;
  Vex::AutoPtr<UIDrawable> drawable;
  Vex::AutoPtr<UIDroppable> droppable;
  Vex::AutoPtr<UIKeyBinding> keyBinding;
  Vex::AutoPtr<UIKeyListener> keyListener;
  Vex::AutoPtr<UIMouseListener> ml;
  Vex::AutoPtr<Generic<bool>> occluder;
  Vex::AutoPtr<UIScrollable> scrollable;
  Vex::AutoPtr<UIToggleable> toggleable;
  Vex::AutoPtr<UITooltip> tooltip;

  UIWidget();
  // The managed handlers front to back, then the components, tooltip first
  // and base last (with them the children and docked widgets).
  virtual ~UIWidget();

  // Lifetime and tree.
  UIWidget* Delete();
  bool IsReadyToDelete() const;
  UIWidget* GetParentWidget() const;
  UIWidget* GetRoot();
  unsigned GetChildren() const;
  UIWidget* GetChild(unsigned index) const;
  UIWidget* Add(UIWidget* child, const Vex::V2& offset = Vex::V2(0, 0));
  UIWidget* Remove(UIWidget* child);
  UIWidget* Clear();
  UIWidget* SetChildOffset(UIWidget* child, const Vex::V2& offset);
  UIWidget* SetLayout(UILayout layout);
  UIWidget* SetPadding(const Vex::V2& padding);
  UIWidget* SetSpacing(float spacing);
  UIWidget* SetSpaceFilling(bool spaceFilling);
  UIWidget* SetClips(bool clips);
  UIWidget* SetExpandable(bool x, bool y);
  UIWidget* SetMinSize(const Vex::V2& size);
  UIWidget* Dock(UIWidget* widget, UIDockLocation location);
  UIWidget* SetDockPadding(const Vex::V2& padding);

  // Geometry and appearance.
  UIWidget* SetPosition(const Vex::V2& position);
  Vex::V2 GetPosition() const;
  Vex::V2 GetPosition(UIState& state) const;
  Vex::V2 GetSize() const;
  UIWidget* Resize(const Vex::V2& size, bool now);
  UIWidget* SetGreed(const Vex::V2& greed);
  UIWidget* SetMargin(const Vex::V2& margin);
  UIWidget* SetZ(int z);
  UIWidget* Justify(UIJustification h, UIJustification v);
  UIWidget* Justify(int h, int v);
  UIWidget* Center();
  UIWidget* DockCenter();
  bool Contains(const Vex::V2& p) const;
  Vex::V2 FromNDC(const Vex::V2& ndc) const;
  UIWidget* SetOpacity(float value, bool now);
  UIWidget* SetVisible(bool visible, bool now);
  UIWidget* ToggleVisible();
  float GetOpacity() const;
  bool IsVisible() const;
  UIWidget* SetOpacityMult(const Generic<float>& mult);
  UIWidget* SetColor(const Vex::V3& color);
  UIWidget* SetColor(const Generic<Vex::V3>& color);
  Vex::V3 GetColor() const;
  UIWidget* SetHoverColor(const Generic<Vex::V3>& color);
  UIWidget* SetToggleColor(const Generic<Vex::V3>& color);
  UIWidget* SetCursor(Vex::Icon* icon, const Vex::V4& color);

  // Components: Make creates a missing one with its initial values, Remove
  // destroys it; the filling forms replace an earlier value.
  UIWidget* MakeBase();
  UIWidget* MakeParent();
  UIWidget* MakeDock();
  UIWidget* MakeDraggable();
  UIWidget* MakeDraggable(int type, void* payload);
  UIWidget* MakeDrawable();
  UIWidget* MakeDroppable();
  UIWidget* MakeDroppable(const Generic<void, UIDropEvent>& onDrop, int type);
  UIWidget* MakeKeyBinding();
  UIWidget* MakeKeyBinding(const Generic<Vex::Button*>& button);
  UIWidget* MakeKeyListener();
  UIWidget* MakeKeyListener(const Generic<void, UIKeyEvent>& onKey);
  UIWidget* MakeMouseListener();
  UIWidget* MakeMouseListener(const Generic<void, UIMouseEvent>& onClick);
  UIWidget* MakeOccluder();
  UIWidget* MakeOccluder(const Generic<bool>& occluder);
  UIWidget* MakeScrollable();
  UIWidget* MakeToggleable();
  UIWidget* MakeToggleable(const Generic<void, UIToggleEvent>& onToggle);
  // Puts a handler at the front of the managed list; the widget owns it
  // from then on.
  UIWidget* AddManaged(Managed* handler);
  UIWidget* MakeTooltip();
  UIWidget* MakeTooltip(const Generic<UIWidget*>& builder);
  UIWidget* MakeCustomCursor();
  UIWidget* RemoveBase();
  UIWidget* RemoveParent();
  UIWidget* RemoveDock();
  UIWidget* RemoveDraggable();
  UIWidget* RemoveDrawable();
  UIWidget* RemoveDroppable();
  UIWidget* RemoveKeyBinding();
  UIWidget* RemoveKeyListener();
  UIWidget* RemoveMouseListener();
  UIWidget* RemoveOccluder();
  UIWidget* RemoveScrollable();
  UIWidget* RemoveToggleable();
  UIWidget* RemoveTooltip();
  UIWidget* RemoveCustomCursor();

  // Callbacks. The base and mouse ones refuse to overwrite a set callback.
  UIWidget* SetOnClick(const Generic<void, UIMouseEvent>& callback);
  UIWidget* SetOnDown(const Generic<void, UIMouseEvent>& callback);
  UIWidget* SetOnHover(const Generic<void, UIMouseEvent>& callback);
  UIWidget* SetOnRelease(const Generic<void, UIMouseEvent>& callback);
  UIWidget* SetOnDelete(const Generic<void, UIWidget*>& callback);
  UIWidget* SetOnResize(const Generic<void, UIWidget*>& callback);
  UIWidget* SetOnUpdate(const Generic<void, UIWidget*>& callback);
  UIWidget* SetOnToggle(const Generic<void, UIToggleEvent>& callback);
  UIWidget* SetCanDrop(const Generic<bool, UIDropEvent>& canDrop);
  UIWidget* SetLocked(bool locked);

  UIWidget* Toggle();
  UIWidget* SetToggled(bool toggled);
  bool IsToggled() const;
  bool IsDragging() const;
  bool HasMouseFocus() const;
  bool HasKeyFocus() const;
  bool HasMouseFocusR() const;
  bool HasKeyFocusR() const;

  // The passes.
  void Update(UIState& state);
  void Draw(UIState& state, bool force);

private:
  UIWidget(const UIWidget&) = delete;
  UIWidget& operator=(const UIWidget&) = delete;
};

// A new widget with only its base.
UIWidget* CreateUIWidget();
// Widgets with a parent that does not clip: a row, a column, a stack.
UIWidget* CreateUIGroupX();
UIWidget* CreateUIGroupY();
UIWidget* CreateUIGroupZ();
