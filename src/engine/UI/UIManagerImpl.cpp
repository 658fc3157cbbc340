// The manager's frame, over the renderer and the drawing widgets: built
// only where the build has the window.

#include "UI/UIManager.h"

#include "UI/Config.h"
#include "UI/UIWidget.h"
#include "UI/Widgets.h"

#include <Vex/AutoPtr.h>
#include <Vex/Density.h>
#include <Vex/Icon.h>
#include <Vex/Mouse.h>
#include <Vex/Renderer.h>
#include <Vex/Viewport.h>

using Vex::V2;
using Vex::V3;
using Vex::V4;

namespace {

// Runs one frame in Update: sets the renderer up for flat drawing, aims the cursor, runs the
// tree's passes, then draws the cursor. The root and the cursor are separate trees that share one
// UIState.
class UIManagerImpl : public UIManager {
public:
  UIManagerImpl() {
    crosshairSize = GetConfig()
                        ->AddFloat("Crosshair Size", "Interface", 30, 70, 50)
                        ->GetFloat("Crosshair Size", "Interface");
    root = CreateUIWidget()->SetLayout(UILayoutStack)->SetPadding(V2(0, 0));
    cursorWidget = CreateUIIcon(Generic<Vex::Icon*>(this, &UIManagerImpl::CursorIcon), 0.0f, 1);
    defaultCursor = Vex::CreateIcon(Vex::DensityWedge(V3(0, 0, 0), 0.7f, 0.05f, 0.4f, 0.4f, 1), V3(-1, -1, 0),
                                    V3(2, 0, 0), V3(0, 2, 0));
  }

  void Update(Vex::uint) override {
    Vex::Renderer* renderer = Vex::GetRenderer();
    renderer->SetCullMode(Vex::CullMode::Front)->SetBlendMode(Vex::BlendMode::Alpha)->SetZBuffer(false, true);
    renderer->ClearMatrices();

    // The colour is that of the widget under the mouse in the last frame;
    // the icon (CursorIcon, read as it paints) that of this frame.
    const float s = crosshairSize();
    const UICustomCursor* custom = CustomCursor(state.mouseFocus);
    const V4 colour = custom ? custom->color : V4(1, 1, 1, 1);
    // The fourth component of the cursor's colour serves as its opacity, and passing true skips
    // the fade so that a change of cursor shows at once.
    cursorWidget->SetColor(V3(colour.x, colour.y, colour.z))->SetOpacity(colour.w, true);
    // Half the size is taken off so that the icon's centre lies on the mouse: with s = 50 and the
    // mouse at (200, 100) the corner goes to (175, 75).
    cursorWidget->SetPosition(Vex::Mouse::Get()->GetPosition() - V2(s / 2, s / 2))->Resize(V2(s, s), true);

    if (Vex::Viewport* viewport = Vex::GetViewport()) viewport->LoadMatrix();

    // Must come before the root is placed, because it refills the bounds that the next lines read.
    state.BeginFrame();
    root->SetPosition(state.boundMin.Top());
    // A container normally sets maxSize for its children; the root has none, so it is given here.
    // An 800 x 600 window has bounds from (-1, -1), which makes 801 x 601.
    root->base->maxSize = state.boundMax.Top() - state.boundMin.Top();
    UIRunPasses(state, root.Get());
    // After the passes, so that the cursor lies above the tree and above a dragged widget.
    cursorWidget->Update(state);
    cursorWidget->Draw(state, true);
    state.EndFrame();

    renderer->SetCullMode(Vex::CullMode::Back)->SetShaderFF()->SetZBuffer(true, true);
  }

  const char* GetName() const override { return "UIManager"; }
  int GetPriority() const override { return 10; }

  void Add(UIWidget* widget) override { root->Add(widget, V2(0, 0)); }
  void Remove(UIWidget* widget) override { root->Remove(widget); }
  // The current fields are cleared at the start of a frame and filled during the update, so
  // outside callers get the finished values of the previous pass.
  UIWidget* GetKeyFocus() override { return state.lastKeyFocus; }
  UIWidget* GetMouseFocus() override { return state.lastMouseFocus; }

private:
  static const UICustomCursor* CustomCursor(UIWidget* widget) {
    // A custom cursor without an icon counts as none, so its colour is ignored too.
    return widget && widget->cursor && widget->cursor->icon ? widget->cursor.Get() : nullptr;
  }

  Vex::Icon* CursorIcon() {
    const UICustomCursor* custom = CustomCursor(state.mouseFocus);
    return custom ? custom->icon : defaultCursor.Get();
  }

  // Declared first, destroyed last: the widgets forget themselves in it.
  UIState state;
  Generic<float> crosshairSize;
  Vex::AutoPtr<UIWidget> root;
  Vex::AutoPtr<UIWidget> cursorWidget;
  Vex::AutoPtr<Vex::Icon> defaultCursor;
};

} // namespace

UIManager* UIManager::Create() { return new UIManagerImpl(); }
