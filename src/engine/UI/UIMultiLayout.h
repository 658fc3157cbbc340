#pragma once

// A ready-made screen frame: a top bar, a bottom bar and, between them, a
// centre holding left and right side areas centred against the edges. The
// frame belongs to its root widget (it is on the root's managed list), so
// destroying the root destroys it. Frames can be made active on a stack;
// Get gives the top one.

#include <Vex/UI/UIWidget.h>

class UIMultiLayout {
public:
  virtual ~UIMultiLayout() {}
  // Destroys the areas and everything in them and builds them anew.
  virtual void Rebuild() = 0;
  virtual UIWidget* GetBottom() = 0;
  virtual UIWidget* GetLeft() = 0;
  virtual UIWidget* GetCenter() = 0;
  virtual UIWidget* GetRight() = 0;
  virtual UIWidget* GetTop() = 0;
  virtual UIWidget* GetRoot() = 0;

  UIMultiLayout* Push();
  // Removes the top of the stack, if any.
  static void Pop();
  // The top of the stack, or null.
  static UIMultiLayout* Get();

protected:
  // Takes the frame off the stack wherever it stands, as often as it is there.
  void Unlink();
};

// A new frame, owned by its root widget (GetRoot).
UIMultiLayout* CreateUIMultiLayout();
