// Runs one misuse of the widget toolkit chosen by the first argument, so
// that tests can watch the broken invariant it reports.

#include <UI/UIHost.h>
#include <Vex/UI/RadioGroup.h>
#include <Vex/UI/UIManager.h>
#include <Vex/UI/UIWidget.h>

#include <cstdio>
#include <string>

// What the actions make stays reachable, so that a leak checker at the
// report's exit finds nothing lost (external, so that the stores stay).
UIWidget* gWidget = nullptr;
UIWidget* gPainted = nullptr;
// Stays null until Run has passed the actions that need only a widget.
UIState* gState = nullptr;

namespace {

void Nothing(UIWidget*) {}
void NoMouse(UIMouseEvent) {}
int Same(int index) { return index; }

// A manager without a tree.
class NoTreeManager : public UIManager {
public:
  void Update(Vex::uint) override {}
  const char* GetName() const override { return "NoTreeManager"; }
  void Add(UIWidget*) override {}
  void Remove(UIWidget*) override {}
  UIWidget* GetKeyFocus() override { return nullptr; }
  UIWidget* GetMouseFocus() override { return nullptr; }
};

// Quarter-second frames in a window of 800 x 600.
class QuarterSecondHost : public UIHost {
public:
  // A fixed step makes the elapsed time depend on the number of frames, not on a clock.
  float GetFrameTime() override { return 0.25f; }
  Vex::V2 GetWindowSize() override { return Vex::V2(800, 600); }
  void PushScissor(const Vex::V2&, const Vex::V2&) override {}
  void PopScissor() override {}
};

// A widget that draws, for the passes.
class Painted : public UIWidget, public UIDrawHandler {
public:
  // MakeDrawable comes first because the next line writes through drawable; the object then serves
  // as its own draw handler.
  Painted() {
    MakeDrawable();
    drawable->handler = this;
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo&) override {}
};

// Compares the action with each name in turn. A broken invariant is expected to end the process
// inside the call; a call that returns falls through the remaining tests to the message and the 2
// at the end. The widget is made for every action, the state only once the widget actions have
// been passed.
int Run(const std::string& action) {
  UIWidget* w = gWidget = CreateUIWidget();
  const Generic<void, UIWidget*> callback(&Nothing);
  const Generic<void, UIMouseEvent> mouse(&NoMouse);
  if (action == "set-color") w->SetColor(Vex::V3(1, 0, 0));
  // Passes the colour wrapped in a Generic, where the action above passes a plain vector.
  if (action == "set-color-generic") w->SetColor(Generic<Vex::V3>(Vex::V3(1, 0, 0)));
  if (action == "set-hover-color") w->SetHoverColor(Vex::V3(1, 0, 0));
  if (action == "set-can-drop") w->SetCanDrop(Generic<bool, UIDropEvent>());
  if (action == "set-dock-padding") w->SetDockPadding(Vex::V2(1, 1));
  if (action == "set-locked") w->SetLocked(true);
  if (action == "clear") w->Clear();
  if (action == "get-child") w->GetChild(0);
  if (action == "remove") w->Remove(w);
  if (action == "set-child-offset") w->SetChildOffset(w, Vex::V2(0, 0));
  if (action == "set-min-size") w->SetMinSize(Vex::V2(0, 0));
  if (action == "set-space-filling") w->SetSpaceFilling(true);
  if (action == "set-spacing") w->SetSpacing(1);
  if (action == "toggle") w->Toggle();
  // The setter returns the widget, so the chain registers the same callback a second time; the
  // actions down to on-release-twice do likewise.
  if (action == "on-delete-twice") w->SetOnDelete(callback)->SetOnDelete(callback);
  if (action == "on-resize-twice") w->SetOnResize(callback)->SetOnResize(callback);
  if (action == "on-update-twice") w->SetOnUpdate(callback)->SetOnUpdate(callback);
  if (action == "on-click-twice") w->SetOnClick(mouse)->SetOnClick(mouse);
  if (action == "on-down-twice") w->SetOnDown(mouse)->SetOnDown(mouse);
  if (action == "on-hover-twice") w->SetOnHover(mouse)->SetOnHover(mouse);
  if (action == "on-release-twice") w->SetOnRelease(mouse)->SetOnRelease(mouse);
  // Nothing on this path sets a request handler before the request is asked for.
  if (action == "request-without-handler") w->MakeDrawable()->base->GetRequest(w);
  UIState& state = *(gState = new UIState());
  // The stack actions run on a state that has seen no BeginFrame, so they start from what its
  // constructor left.
  if (action == "state-push-101")
    for (int i = 0; i < 100; ++i) state.offsets.Push(Vex::V2(0, 0));
  if (action == "state-offsets-empty") {
    state.offsets.Pop();
    state.offsets.Pop();
  }
  // Reads with Top after its pop, where the offsets action pops a second time.
  if (action == "state-opacities-empty") {
    state.opacities.Pop();
    state.opacities.Top();
  }
  if (action == "empty-occluder") {
    // An occluder without its value, drawn opaque.
    gPainted = (new Painted())->MakeOccluder()->SetOpacity(1, true);
    UIRunFrame(state, gPainted);
  }
  if (action == "draw-without-base") {
    gPainted = (new Painted())->RemoveBase();
    gPainted->Draw(state, false);
  }
  if (action == "radio-group-empty") CreateUIRadioGroup({}, Generic<int, int>(&Same), 0, false);
  if (action == "radio-index-empty") {
    int index = 0;
    CreateUIRadioGroup({}, &index);
  }
  if (action == "radio-member-without-toggleable") {
    gPainted = CreateUIRadioGroup({w}, Generic<int, int>(&Same), -1, false);
    // Removed only after the group has been built with w as a member, so the frame below runs on a
    // group that already counts on it.
    w->RemoveToggleable();
    UIRunFrame(state, gPainted);
  }
  if (action == "manager-get-empty") UIManager::Get();
  if (action == "manager-pop-not-top") {
    NoTreeManager* first = new NoTreeManager();
    (new NoTreeManager())->Push();
    first->Pop();
  }
  if (action == "manager-pop-empty") {
    NoTreeManager* manager = new NoTreeManager();
    manager->Pop()->Pop();
  }
  if (action == "manager-push-101") {
    NoTreeManager* manager = new NoTreeManager();
    for (int i = 0; i < 100; ++i) manager->Push();
  }
  if (action == "tooltip-empty-builder") {
    // Hovered from the first frame (the mouse of a new process is at the
    // origin), for a second.
    static QuarterSecondHost host;
    // The host is handed over by address, and being static it stays alive after this block.
    SetUIHost(&host);
    new NoTreeManager();
    // The box of 10 x 10 has to cover the mouse at the origin for the hover to begin; MakeTooltip
    // is given no builder.
    gPainted = CreateUIWidget()->SetOpacity(1, true)->Resize(Vex::V2(10, 10), true)->MakeTooltip();
    // 4 frames of 0.25 s add up to the 1 second of hovering.
    for (int i = 0; i < 4; ++i) {
      state.BeginFrame();
      gPainted->Update(state);
      state.EndFrame();
    }
  }
  // Also reached when the misuse of a known action returns without ending the process, so the
  // message alone does not prove that the name was wrong.
  std::printf("unknown action %s\n", action.c_str());
  return 2;
}

} // namespace

// Without an argument the action is an empty string, which matches no test and ends in status 2.
int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : ""); }
