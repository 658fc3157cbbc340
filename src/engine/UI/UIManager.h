#pragma once

// The UI manager: the engine module that owns the root of a widget tree and
// its UIState, runs the update and draw passes once a frame, draws the
// dragged widget and the mouse cursor on top, and keeps the last frame's
// focus for code outside the passes. Managers form a stack of at most 100;
// the one on top receives the widgets the toolkit opens by itself
// (tooltips). The first manager made goes on the stack.
//
//   UIManager* ui = UIManager::Create();   // where the build has the window
//   Vex::GetModuleManager()->Add(ui);      // the module manager owns and updates it
//   ui->Add(CreateUIPanel());              // the manager's root owns the panel

#include <Vex/Module.h>

class UIWidget;

class UIManager : public Vex::Module {
public:
  // Adds the widget to the root at (0, 0); the root owns it from then on.
  virtual void Add(UIWidget* widget) = 0;
  // Takes the widget out of the root without destroying it.
  virtual void Remove(UIWidget* widget) = 0;
  // The widgets that had the key and the mouse focus in the last frame.
  virtual UIWidget* GetKeyFocus() = 0;
  virtual UIWidget* GetMouseFocus() = 0;

  // A new manager, owned by the caller (normally handed to the module
  // manager). Only where the build has the window and the renderer.
  static UIManager* Create();
  // The top of the stack; an empty stack is a broken invariant.
  static UIManager* Get();
  // Puts this manager on top of the stack.
  UIManager* Push();
  // Takes this manager off the top; it must be on top.
  UIManager* Pop();

  // Takes the manager off the stack wherever it stands, as often as it is
  // there: a manager destroyed below the top leaves nothing behind.
  ~UIManager() override;

protected:
  // Goes on the stack when the stack is empty.
  UIManager();
};
