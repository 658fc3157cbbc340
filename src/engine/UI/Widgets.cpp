/*
 * Builds the interface's widgets: drawing widgets that set a shader's uniforms and draw a quad,
 * text labels, and compositions such as sliders, scroll frames, drop-downs and colour pickers.
 * Stateful interaction sits in handler objects, which a factory allocates, hands to a widget
 * through AddManaged and binds to its callbacks. Input changes the handler's state or a caller's
 * variable, and later draws and updates read it back. The drawing widgets share one UIResources,
 * created on first use, with the programs, font and display switches. Variables passed in by
 * pointer are written in place, so they must outlive the widgets bound to them.
 */
#include "UI/WidgetsImpl.h"

#include "UI/Config.h"
#include "UI/ProfilerPanel.h"
#include "UI/UIHost.h"

#include <Vex/Assert.h>
#include <Vex/Axis.h>
#include <Vex/Button.h>
#include <Vex/Color.h>
#include <Vex/Icon.h>
#include <Vex/OS.h>
#include <Vex/Renderer.h>
#include <Vex/Shader.h>
#include <Vex/Texture.h>
#include <Vex/Timer.h>
#include <Vex/Viewport.h>

#include <algorithm>
#include <cmath>

using Vex::V2;
using Vex::V3;
using Vex::V4;

namespace {

const char* const kSource = "src/engine/UI/Widgets";
// The assertion line of this source; part of the reports, it stays fixed.
const int kLineParent = 300;

const float kTwoPi = 6.28318530718f;

// Indexed by UIProgram, so the order here has to follow the enum. A missing entry would still
// compile and leave a null name at the end of the table, while one too many is a compile error.
const char* const kFragments[UIProgramCount] = {
    "frag_ui_arrow.jsl",     "frag_ui_slider.jsl",    "frag_ui_box.jsl",    "frag_ui_colorpickerpuck.jsl",
    "frag_ui_colorpicker.jsl", "frag_ui_divider.jsl", "frag_ui_gauge.jsl",  "frag_ui_image.jsl",
    "frag_ui_outline.jsl",   "frag_ui_panel.jsl",     "frag_ui_sliderpuck.jsl", "frag_ui_shadow.jsl",
    "frag_ui_targetbox.jsl"};

Vex::Shader* Program(UIProgram program) { return GetUIResources().programs[program]; }

// Binds the program with the renderer's matrices; the uniforms follow.
Vex::Shader* Use(UIProgram program) {
  // The shader has to be current before the caller sets uniforms, and callers draw right after
  // setting them. The program is shared between widgets, so each Draw sets every uniform it
  // depends on instead of relying on what the last widget left.
  Vex::Shader* shader = Program(program);
  Vex::GetRenderer()->SetShader(shader);
  return shader;
}

void Quad(const V2& min, const V2& max) { Vex::GetRenderer()->DrawQuad(min, max, 0); }

// Blending goes back to Alpha, not to whatever mode was active before. The plain Quad sets no mode
// at all, so it depends on Alpha being in force between widgets.
void AdditiveQuad(const V2& min, const V2& max) {
  Vex::Renderer* renderer = Vex::GetRenderer();
  renderer->SetBlendMode(Vex::BlendMode::Additive);
  renderer->DrawQuad(min, max, 0);
  renderer->SetBlendMode(Vex::BlendMode::Alpha);
}

// The largest square that fits the given size: 80 by 50 becomes 50 by 50. Round widgets use it in
// GetSize so that they are not stretched.
V2 Square(const V2& size) {
  const float side = std::min(size.x, size.y);
  return V2(side, side);
}

// The size the widget's base update gives it this frame.
V2 NextSize(UIWidget* w) {
  // Each axis is settled on its own: a greedy axis takes all of maxSize, any other takes its
  // request, capped at maxSize. With a request of (120, 20), a maximum of (300, 15) and greed (1,
  // 0) the result is (300, 15).
  const V2 request = w->base->GetRequest(w);
  V2 size;
  for (unsigned i = 0; i < 2; ++i)
    size[i] = w->base->greed[i] > 0 ? w->base->maxSize[i] : std::min(request[i], w->base->maxSize[i]);
  return size;
}

// Divides only when the length is clearly above zero. A press exactly in the middle of the colour
// wheel gives a zero vector, and dividing it would put NaN into the puck's position.
V2 NormalizeOrKeep(const V2& v) {
  const float length = Vex::Length(v);
  return length > 1e-6f ? v / length : v;
}

bool Finite(float value) { return std::isfinite(value); }

// --- The drawing widgets of one quad

class UIArrowImpl : public UIDrawingWidget {
public:
  // Held as a callable and evaluated in every Draw, so the arrow follows its source without being
  // told of changes. The other Generic members of the drawing widgets work the same way.
  Generic<V2> direction;
  explicit UIArrowImpl(const Generic<V2>& d) : direction(d) {}
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramArrow);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat2("direction", direction());
    s->SetFloat("opacity", info.alpha);
    Quad(info.min, info.max);
  }
};

class UIBarImpl : public UIDrawingWidget {
public:
  Generic<float> value;
  int dim;
  // The configured colour is evaluated here, once, so the bar keeps the colour that was set when
  // it was built. MakeTrack passes its hover colour on without evaluating it.
  UIBarImpl(const Generic<float>& v, int d) : value(v), dim(d) { SetColor(Config::PrimaryColor()()); }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramSlider);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat("completion", value());
    s->SetInt("dim", dim);
    s->SetFloat("opacity", info.alpha);
    AdditiveQuad(info.min, info.max);
  }
};

class UIBoxImpl : public UIDrawingWidget {
public:
  float opacity;
  explicit UIBoxImpl(float o) : opacity(o) {
    SetColor(V3(0.05f, 0.05f, 0.05f));
    SetPadding(V2(10, 10));
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    // The display switch is asked at draw time and suppresses only the drawing. The box keeps its
    // place in the layout and its children are not touched here.
    if (!GetUIResources().boxes()) return;
    Vex::Shader* s = Use(UIProgramBox);
    s->SetFloat2("frame", info.max - info.min);
    s->SetFloat3("baseColor", info.color);
    // The box's own opacity scales the alpha handed down for this frame, so a box of opacity 0.5
    // inside a group faded to 0.5 is drawn at 0.25.
    s->SetFloat("opacity", info.alpha * opacity);
    Quad(info.min, info.max);
  }
};

class UIColorPuckImpl : public UIDrawingWidget {
public:
  Generic<V3> color;
  explicit UIColorPuckImpl(const Generic<V3>& c) : color(c) {}
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramColorPuck);
    s->SetFloat("baseAlpha", info.alpha);
    s->SetFloat3("color", color());
    Quad(info.min, info.max);
  }
  V2 GetSize(const V2& size) override { return Square(size); }
};

class UIColorWheelImpl : public UIDrawingWidget {
public:
  Generic<V3> hsl;
  explicit UIColorWheelImpl(const Generic<V3>& h) : hsl(h) {}
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    const V3 value = hsl();
    Vex::Shader* s = Use(UIProgramColorPicker);
    s->SetFloat("baseAlpha", info.alpha);
    // Lightness is fixed at 0.5 for the wheel, so its picture depends on the chosen hue and
    // saturation but does not darken or bleach when the user changes the lightness.
    s->SetFloat3("hsl", V3(value.x, value.y, 0.5f));
    Quad(info.min, info.max);
  }
  V2 GetSize(const V2& size) override { return Square(size); }
};

class UIDividerImpl : public UIDrawingWidget {
public:
  UIDividerImpl() {
    SetColor(Config::PrimaryColor()());
    SetGreed(V2(1, 0));
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramDivider);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat("opacity", info.alpha);
    AdditiveQuad(info.min, info.max);
  }
  // Together with the greed of (1, 0) this gives a rule that fills the available width and is 10
  // high; the requested width of 1 is overridden by the greed.
  V2 GetRequest() override { return V2(1, 10); }
};

class UIGaugeImpl : public UIDrawingWidget {
public:
  Generic<float> value;
  float radius, thickness;
  UIGaugeImpl(const Generic<float>& v, float r, float t) : value(v), radius(r), thickness(t) {}
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramGauge);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat("radius", radius);
    s->SetFloat("thickness", thickness);
    s->SetFloat("value", value());
    s->SetFloat("opacity", info.alpha);
    AdditiveQuad(info.min, info.max);
  }
  V2 GetSize(const V2& size) override { return Square(size); }
};

class UIIconImpl : public UIDrawingWidget {
public:
  Generic<Vex::Icon*> icon;
  Generic<float> angle;
  float shadow;
  Vex::Icon* current = nullptr; // the icon read in the last frame before the widget was deleted
  UIIconImpl(const Generic<Vex::Icon*>& i, const Generic<float>& a, float s) : icon(i), angle(a), shadow(s) {}
  void Draw(UIWidget* w, UIState&, const UIDrawInfo& info) override {
    // A deleted widget can still be drawn, and by then the source behind the callable may be gone.
    // The icon is therefore read only while the widget is alive, and the last one read is drawn
    // after that.
    if (!w->deleted) current = icon();
    if (!current || !GetUIResources().icons()) return;
    // The shader belongs to the icon itself and not to the shared programs, so it is bound
    // directly here and Use is not involved.
    Vex::Shader* s = current->GetShader();
    Vex::GetRenderer()->SetShader(s);
    s->SetFloat("opacity", info.alpha);
    s->SetFloat4("baseColor", V4(info.color.x, info.color.y, info.color.z, 1));
    // Grows with the square root of the quad's diagonal: a 30 by 40 icon has a diagonal of 50 and
    // passes about 7.07.
    s->SetFloat("varianceMult", std::sqrt(Vex::Length(info.max - info.min)));
    s->SetFloat("angle", angle());
    s->SetFloat("shadow", shadow);
    Quad(info.min, info.max);
  }
  V2 GetSize(const V2& size) override { return Square(size); }
};

class UIImageImpl : public UIDrawingWidget {
public:
  Vex::AutoPtr<Vex::Texture> texture;
  // Takes the texture over from the caller: Release empties the caller's pointer, and the widget's
  // own AutoPtr holds the texture from now on. A null texture is accepted and simply draws
  // nothing.
  explicit UIImageImpl(Vex::AutoPtr<Vex::Texture>& t) : texture(t.Release()) { SetColor(V3(0, 0, 0)); }
  bool HasPixels() const { return texture && texture->width > 0 && texture->height > 0; }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    if (!HasPixels()) return;
    Vex::Shader* s = Use(UIProgramImage);
    s->SetFloat("opacity", info.alpha);
    s->SetFloat2("frame", info.max - info.min);
    s->SetFloat3("baseColor", info.color);
    s->SetTexture("image", *texture, 0);
    Quad(info.min, info.max);
  }
  V2 GetSize(const V2& size) override {
    // Without this check a missing or empty texture would be dereferenced or lead to a division by
    // zero in the scale below.
    if (!HasPixels()) return V2(0, 0);
    const V2 pixels(static_cast<float>(texture->width), static_cast<float>(texture->height));
    // Scales by the tighter axis so that the picture keeps its proportions. A 400 by 200 texture
    // in a 100 by 100 space gives factors 0.25 and 0.5, and the smaller one yields 100 by 50.
    return pixels * std::min(size.x / pixels.x, size.y / pixels.y);
  }
};

// The outline and the target box: a colour, the opacity and the frame.
class UIFramedImpl : public UIDrawingWidget {
public:
  UIProgram program;
  explicit UIFramedImpl(UIProgram p) : program(p) {}
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(program);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat("opacity", info.alpha);
    s->SetFloat2("frame", info.max - info.min);
    Quad(info.min, info.max);
  }
};
class UIOutlineImpl : public UIFramedImpl {
public:
  UIOutlineImpl() : UIFramedImpl(UIProgramOutline) {}
};
class UITargetBoxImpl : public UIFramedImpl {
public:
  UITargetBoxImpl() : UIFramedImpl(UIProgramTargetBox) {}
};

class UIPanelImpl : public UIDrawingWidget {
public:
  UIPanelImpl() {
    MakeMouseListener();
    SetColor(V3(0.05f, 0.05f, 0.05f));
    SetPadding(V2(10, 10));
  }
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    UIResources& shared = GetUIResources();
    if (!shared.panels()) return;
    const float p = shared.panelOpacity();
    const V2 size = info.max - info.min;
    // The shadow is drawn first so that the panel covers its middle. It reaches 60 beyond each
    // edge, hence the 120 added to the frame: a 200 by 100 panel gets a 320 by 220 shadow quad.
    // Quad offset, frame and shadowSize have to change together.
    Vex::Shader* s = Use(UIProgramShadow);
    s->SetFloat("shadowSize", 60);
    s->SetFloat2("frame", size + V2(120, 120));
    s->SetFloat("opacity", info.alpha);
    Quad(info.min - V2(60, 60), info.max + V2(60, 60));
    s = Use(UIProgramPanel);
    s->SetFloat3("baseColor", info.color);
    s->SetFloat2("frame", size);
    // The configured panel opacity dims only the panel's surface; the shadow above uses the plain
    // alpha.
    s->SetFloat("opacity", info.alpha * p);
    Quad(info.min, info.max);
  }
};

class UIPuckImpl : public UIDrawingWidget {
public:
  void Draw(UIWidget*, UIState&, const UIDrawInfo& info) override {
    Vex::Shader* s = Use(UIProgramPuck);
    s->SetFloat("opacity", info.alpha);
    AdditiveQuad(info.min, info.max);
  }
};

class UIRenderFrameImpl : public UIDrawingWidget {
public:
  Generic<void> render;
  explicit UIRenderFrameImpl(const Generic<void>& r) : render(r) {}
  // Runs the caller's rendering inside the widget's rectangle. It enters a bound and a viewport,
  // switches to depth-tested rendering without blending, calls back, and then undoes these in
  // reverse. Whatever is added must keep the push and pop calls paired, or the widgets drawn
  // afterwards would inherit the wrong area or state.
  void Draw(UIWidget*, UIState& state, const UIDrawInfo& info) override {
    state.PushBound(info.min, info.max, true);
    Vex::Viewport viewport(true);
    viewport.position = info.min;
    viewport.size = info.max - info.min;
    viewport.PushActive();
    viewport.Use();
    Vex::Renderer* renderer = Vex::GetRenderer();
    // Depth is cleared so that what was rendered earlier cannot hide the callback's geometry.
    renderer->SetZBuffer(true, true)->ClearDepth()->SetCullMode(Vex::CullMode::Back);
    renderer->SetBlendMode(Vex::BlendMode::Disabled);
    // Only the callback is skipped for an empty frame, where an aspect ratio would divide by zero.
    // The state changes above have already happened, so the restoring code below still has to run.
    if (viewport.size.x > 0 && viewport.size.y > 0) render();
    // These are the fixed settings the interface draws with, not saved copies of the earlier ones.
    // If the interface's defaults change elsewhere, this line has to follow.
    renderer->SetCullMode(Vex::CullMode::Front)->SetBlendMode(Vex::BlendMode::Alpha)->SetZBuffer(false, true);
    renderer->ClearMatrices();
    viewport.PopActive();
    // After the pop another viewport may be current again. Its matrix and area have to be reloaded
    // because this widget's viewport replaced them; with no viewport left there is nothing to
    // reload.
    if (Vex::Viewport* active = Vex::GetViewport()) {
      active->LoadMatrix();
      active->Use();
    }
    state.PopBound();
  }
};

// --- Handlers

class SliderHandler : public Managed {
public:
  float value;
  UIWidget* puck;
  Generic<void, Tuple2<UIWidget*, float>> onChange;
  int axis;

  SliderHandler(float v, UIWidget* p, const Generic<void, Tuple2<UIWidget*, float>>& c, int a)
      : value(v), puck(p), onChange(c), axis(a) {}
  float GetValue() { return value; }
  // Puts the centre of the puck at the given distance along the track and halfway across it. For a
  // 200 by 20 track, a 10 by 20 puck and a distance of 50, the centre is (50, 10) and the child
  // offset (45, 0).
  void Place(UIWidget* track, const V2& size, float along) {
    const int across = 1 - axis;
    V2 offset;
    offset[axis] = along;
    offset[across] = size[across] * 0.5f;
    track->SetChildOffset(puck, offset - puck->base->minSize * 0.5f);
  }
  void PlaceFromValue(UIWidget* track, const V2& size) {
    // Clamped for display only. A bound variable outside its range leaves value below 0 or above
    // 1, yet the puck stays on the track.
    Place(track, size, std::min(1.0f, std::max(0.0f, value)) * size[axis]);
  }
  void Down(UIMouseEvent event) {
    UIWidget* track = event.a;
    const V2 size = track->base->size;
    const float length = size[axis];
    // Written as a negated comparison so that a NaN length is turned away as well as zero and
    // negative ones; the division below needs a positive length.
    if (!(length > 0)) return; // no track to point into
    const V2 local = event.b - track->base->pos;
    // Pointer positions beyond the ends are pulled back to them, so the reported value stays
    // within 0 and 1. On a track 200 long, a press 50 in gives 0.25 and one at 230 gives 1.
    const float c = std::min(length, std::max(0.0f, local[axis]));
    Place(track, size, c);
    value = c / length;
    if (onChange) onChange(Tuple2<UIWidget*, float>{track, value});
  }
  // Uses the size computed for this frame, since base->size may still hold the previous one when
  // the resize callback runs.
  void Resized(UIWidget* track) { PlaceFromValue(track, NextSize(track)); }
};

// Couples a slider to a caller's float in both directions. Changed maps the fraction into the
// range, and Update maps the variable back, so a change made elsewhere moves the puck too. For a
// range of 0.1 to 1.9, a fraction of 0.5 stores 1.0, and 1.0 reads back as 0.5.
class SliderBinder : public Managed {
public:
  SliderHandler* handler = nullptr;
  float* value;
  float min, max;
  SliderBinder(float* v, float lo, float hi) : value(v), min(lo), max(hi) {}
  void Changed(Tuple2<UIWidget*, float> event) { *value = min + event.b * (max - min); }
  void Update(UIWidget* track) {
    const float t = (*value - min) / (max - min);
    if (Finite(t)) handler->value = t; // an empty range keeps the puck where it is
    handler->PlaceFromValue(track, track->base->size);
  }
};

// Links a scrollbar's slider to the content it scrolls. Scroll targets run from 0 down to
// -scrollMax while the slider runs from 0 to 1, hence the sign changes: with a scrollMax of 400, a
// fraction of 0.25 sets the target to -100, and Update turns that back into 0.25.
class ScrollHandler : public Managed {
public:
  SliderHandler* handler;
  UIWidget* content;
  UIWidget* puck;
  ScrollHandler(SliderHandler* h, UIWidget* c, UIWidget* p) : handler(h), content(c), puck(p) {}
  // Content that has no scrollable yet counts as not overflowing. ScrollFrame depends on this, as
  // it creates the bar before it makes the content scrollable.
  float Max() const { return content->scrollable ? content->scrollable->scrollMax : 0.0f; }
  void Changed(Tuple2<UIWidget*, float> event) {
    if (content->scrollable) content->scrollable->scrollTarget = -event.b * Max();
  }
  void Update(UIWidget* track) {
    const float max = Max();
    const bool overflows = max > 0;
    // Bar and puck appear only while there is something to scroll. Both are switched, because the
    // puck was hidden separately when it was created.
    track->SetVisible(overflows, false);
    puck->SetVisible(overflows, false);
    // The scrollable is dereferenced only when max is above zero, which Max can return only if the
    // scrollable exists. The same test prevents a division by zero.
    handler->value = overflows ? -content->scrollable->scrollTarget / max : 0.0f;
    handler->PlaceFromValue(track, track->base->size);
  }
};

// A slider track over the handler (not yet owned) with its puck added.
UIWidget* MakeTrack(SliderHandler* handler, const Generic<float>& value, int dim) {
  UIWidget* track = CreateUIBar(value, dim);
  track->AddManaged(handler);
  // The free layout lets the handler position the puck by child offset. Clipping is off because
  // the puck is centred on its value: at 0 a puck 10 wide sticks out 5 beyond the start of the
  // track.
  track->MakeDraggable()->SetLocked(true)->MakeMouseListener()->MakeParent()->SetClips(false)->SetLayout(UILayoutFree);
  track->SetHoverColor(Config::SecondaryColor());
  track->SetOnDown(Generic<void, UIMouseEvent>(handler, &SliderHandler::Down));
  track->SetOnResize(Generic<void, UIWidget*>(handler, &SliderHandler::Resized));
  track->Add(handler->puck, V2(0, 0));
  return track;
}

// Returns the handler so that the caller can keep driving it, and the widget through the
// reference. The track already manages the handler, so the caller must not delete it.
SliderHandler* MakeSlider(const Generic<void, Tuple2<UIWidget*, float>>& onChange, float value, UIWidget*& track) {
  SliderHandler* handler = new SliderHandler(value, CreateUIPuck()->Resize(V2(10, 20), false), onChange, 0);
  track = MakeTrack(handler, Generic<float>(handler, &SliderHandler::GetValue), 0);
  return handler;
}

class ToggleHandler : public Managed {
public:
  UIWidget* target;
  explicit ToggleHandler(UIWidget* t) : target(t) {}
  void Flipped(UIToggleEvent event) { target->SetVisible(event.b, false); }
};

class ToggleBinder : public Managed {
public:
  bool* value;
  explicit ToggleBinder(bool* v) : value(v) {}
  void Flipped(UIToggleEvent event) { *value = event.b; }
  // Copies the variable into the button on each update, so a flag changed elsewhere shows on the
  // button as well.
  void Update(UIWidget* button) { button->SetToggled(*value); }
};

class DropDownHandler : public Managed {
public:
  UIWidget* group;
  bool open = false;
  explicit DropDownHandler(UIWidget* g) : group(g) {}
  void Flipped(UIToggleEvent event) {
    // Starts at 1 because child 0 is the header, which has to stay visible to open the list again.
    for (unsigned i = 1; i < group->GetChildren(); ++i) group->GetChild(i)->SetVisible(event.b, false);
    open = event.b;
  }
  // An entry added later takes the current state: it shows at once in an open list and stays
  // hidden in a closed one.
  void Added(UIWidget* child) { child->SetVisible(open, true); }
};

class AnchorHandler : public Managed {
public:
  UIWidget* container;
  V2 position;
  bool centred;
  AnchorHandler(UIWidget* c, const V2& p, bool ce) : container(c), position(p), centred(ce) {}
  void Update(UIWidget*) {
    // The size is read on every update, so a container that grows is centred and kept inside the
    // window again.
    const V2 size = container->base->size;
    V2 p = centred ? position - size * 0.5f : position;
    // The lower bound is applied last, so a container larger than the window starts at 0 and
    // overflows to the right or bottom. In a window 800 wide, a container 100 wide asked to sit at
    // 790 is moved to 700.
    p = Vex::Max(Vex::Min(p, GetUIHost()->GetWindowSize() - size), V2(0, 0));
    container->base->pos = p;
  }
};

class OpacityBinder : public Managed {
public:
  UIWidget* source;
  UIWidget* target;
  bool invert;
  OpacityBinder(UIWidget* s, UIWidget* t, bool i) : source(s), target(t), invert(i) {}
  float Get() { return invert ? 1 - source->GetOpacity() : source->GetOpacity(); }
};

class AxisBinder : public Managed {
public:
  UIWidget* root = nullptr;
  std::string name;
  Vex::AutoPtr<Vex::Axis>* axis;
  float scale = 1, deadZone = 0;
  explicit AxisBinder(Vex::AutoPtr<Vex::Axis>* a) : name(*a ? (*a)->GetName() : "No Binding"), axis(a) {}
  void Update(UIWidget* panel) {
    // Input is captured only while the panel is shown and toggled on; otherwise ordinary input
    // would overwrite the binding.
    if (!panel->IsVisible() || !panel->IsToggled()) return;
    Vex::AutoPtr<Vex::Axis> captured = Vex::Axis::Capture();
    if (!captured) return;
    // The name has to be taken before Release, which leaves captured empty. The label reads this
    // member through a pointer, so it shows the new name without further calls.
    name = captured->GetName();
    *axis = captured.Release();
    panel->SetToggled(false);
  }
};

class ButtonBinder : public Managed {
public:
  UIWidget* root = nullptr;
  std::string name;
  Vex::AutoPtr<Vex::Button>* button;
  Vex::Timer timer;
  bool justCaptured = false;
  explicit ButtonBinder(Vex::AutoPtr<Vex::Button>* b) : name(*b ? (*b)->GetName() : "No Binding"), button(b) {}
  void Update(UIWidget* panel) {
    if (!panel->IsVisible() || !panel->IsToggled()) return;
    // After a capture the panel stays toggled until the timer passes 0.1. Capturing goes on
    // meanwhile, so another press in that time replaces the binding and starts the wait again.
    if (timer.GetElapsed() > 0.1f && justCaptured) {
      panel->SetToggled(false);
      justCaptured = false;
    }
    Vex::AutoPtr<Vex::Button> captured = Vex::Button::Capture();
    if (!captured) return;
    name = captured->GetName();
    *button = captured.Release();
    timer.Reset();
    justCaptured = true;
  }
};

// Lets the user pick a colour from an inner disc for hue and saturation and an outer ring for
// lightness. The hsl member is the working state shown by the wheel and both pucks; the caller's
// colour is read once in the constructor and afterwards only written. Puck positions are relative
// to the centre, with 1 as the half size, so a resize only needs Place.
class ColorPickerHandler : public Managed {
public:
  V3* color;
  V3 hsl;
  UIWidget* picker = nullptr;
  UIWidget* wheel = nullptr;
  UIWidget* huePuck = nullptr;
  UIWidget* lightnessPuck = nullptr;
  V2 huePosition, lightnessPosition;

  explicit ColorPickerHandler(V3* c) : color(c), hsl(Vex::ToHSL(*c)) {
    // The inverse of the mapping in Down: hue 0.5 points right and y grows downwards, hence the
    // negated sine. Saturation scales the distance up to the disc's radius of 0.6.
    const float a = (hsl.x - 0.5f) * kTwoPi;
    huePosition = V2(std::cos(a), -std::sin(a)) * (0.6f * hsl.y);
    // Places the lightness puck at radius 0.8, white at the top and black at the bottom. Both
    // halves of the ring carry the same lightness, and the positive root picks the right one. A
    // lightness of 0.5 gives e = 0 and the position (0.8, 0).
    const float e = 1 - 2 * hsl.z;
    lightnessPosition = V2(std::sqrt(std::max(0.0f, 1 - e * e)), e) * 0.8f;
  }
  V3 GetRGB() { return Vex::ToRGB(hsl); }
  void PlacePuck(UIWidget* puck, const V2& position, const V2& size) {
    // Maps a relative position from -1..1 to 0..1 of the size and then steps back by half the puck
    // to centre it. In a 200 by 200 picker, (0.6, 0) gives (160, 100), and a 35 by 35 puck starts
    // at (142.5, 82.5).
    puck->base->pos = size * (V2(0.5f, 0.5f) + position * 0.5f) - puck->base->minSize * 0.5f;
  }
  void Place(const V2& size) {
    PlacePuck(huePuck, huePosition, size);
    PlacePuck(lightnessPuck, lightnessPosition, size);
  }
  void Resized(UIWidget* w) { Place(NextSize(w)); }
  void Down(UIMouseEvent event) {
    // Asks the wheel for the size it is drawn at, as GetSize reduces the layout size to a square.
    // The press has to be measured against the drawn picture.
    const V2 drawn = wheel->drawable->handler->GetSize(wheel->base->size);
    const V2 half = drawn * 0.5f;
    if (!(half.x > 0 && half.y > 0)) return; // a wheel of no size has no colours
    const V2 centre = picker->base->pos + picker->parent->GetOffset(wheel) + wheel->base->pos + half;
    const V2 d = (event.b - centre) / half;
    const float r = Vex::Length(d);
    // Turns the angle into 0..1 with 0.5 pointing right: a press at d = (0.3, 0) gives hue 0.5 and
    // saturation 0.5. The y is negated because screen y grows downwards.
    const float h = std::atan2(-d.y, d.x) / kTwoPi + 0.5f;
    if (r <= 0.6f) {
      hsl.x = h;
      hsl.y = r / 0.6f;
      huePosition = NormalizeOrKeep(d) * std::min(0.6f, std::max(0.0f, r));
    } else if (r >= 0.7f) {
      // On the ring the angle selects the lightness. Straight up, d = (0, -0.8) gives h = 0.75,
      // the sine is 1 and the lightness becomes 1. There is no outer limit, so a press in a corner
      // outside the ring counts too.
      hsl.z = 0.5f + 0.5f * std::sin(-kTwoPi * h);
      lightnessPosition = NormalizeOrKeep(d) * 0.8f;
    } else {
      // Between radius 0.6 and 0.7 lies a gap that belongs to neither control, so a press there
      // changes nothing and the caller's colour is not written.
      return;
    }
    Place(picker->base->size);
    *color = Vex::ToRGB(hsl);
  }
};

// Free callbacks.
void DeleteParentOf(UIWidget* widget) {
  // A widget without a parent is left alone. Only the direct parent is deleted, so a close button
  // has to be added straight to the widget it closes.
  if (UIWidget* p = widget->GetParentWidget()) p->Delete();
}
void DeleteParent(UIMouseEvent event) { DeleteParentOf(event.a); }
void HideParent(UIMouseEvent event) {
  if (UIWidget* p = event.a->GetParentWidget()) p->SetVisible(false, false);
}
void DeleteTarget(UIMouseEvent, UIWidget* const& target) { target->Delete(); }
void HideTarget(UIMouseEvent, UIWidget* const& target) { target->SetVisible(false, false); }

UIWidget* CloseLabel() { return CreateUILabel("X", 1, false)->Justify(2, 1); }

// Puts content and its scrollbar side by side in the given frame. Deleting the content also
// deletes the frame, so callers can go on treating the content as the widget they own. The bar
// starts hidden and ScrollHandler::Update shows it once the content overflows.
UIWidget* ScrollFrame(UIWidget* frame, UIWidget* content) {
  UIWidget* bar = CreateUIScrollbar(content);
  content->SetOnDelete(Generic<void, UIWidget*>(&DeleteParentOf));
  bar->Center()->SetGreed(V2(0, 1))->SetVisible(false, true)->Resize(V2(20, 1), false);
  content->SetExpandable(true, false)->SetGreed(V2(1, 1))->MakeScrollable();
  frame->SetClips(true)->SetLayout(UILayoutHorizontal)->SetSpaceFilling(true);
  frame->Add(content, V2(0, 0));
  frame->Add(bar, V2(0, 0));
  return frame;
}

} // namespace

// --- Shared resources

UIResources::UIResources() : font("fonts/menus.ttf", 36) {
  for (int i = 0; i < UIProgramCount; ++i) programs[i] = Vex::CreateShader("vert_ui.jsl", kFragments[i]);
  // The settings are stored as callables and evaluated when a widget draws, so a changed setting
  // takes effect without rebuilding widgets.
  panelOpacity = GetConfig()->AddFloat("Panel Opacity", "Interface", 0, 1, 0.75f)->GetFloat("Panel Opacity", "Interface");
  Config* dev = GetDevConfig();
  boxes = dev->AddBool("Boxes", "Interface", true)->GetBool("Boxes", "Interface");
  icons = dev->AddBool("Icons", "Interface", true)->GetBool("Icons", "Interface");
  labels = dev->AddBool("Labels", "Interface", true)->GetBool("Labels", "Interface");
  panels = dev->AddBool("Panels", "Interface", true)->GetBool("Panels", "Interface");
  // From here on the program has an interface: profiling reports become panels.
  InstallProfilerReportPanel();
}

UIResources& GetUIResources() {
  // Built by the first call. Nothing that runs inside the constructor may create a drawing widget,
  // because its constructor calls this function again while the static is still being initialised.
  static UIResources* resources = new UIResources(); // kept for the life of the program
  return *resources;
}

UIDrawingWidget::UIDrawingWidget() {
  // Called for its effect: it makes sure that shaders, font and switches exist before a derived
  // constructor or a first Draw needs them.
  GetUIResources();
  MakeDrawable();
  // The widget is its own draw handler. MakeDrawable has to come first, as the handler is stored
  // in the drawable.
  drawable->handler = this;
}

// --- Labels

namespace {

void DrawText(Vex::TextBuffer& buffer, const V2& position, const UIDrawInfo& info, bool shadow) {
  // The shadow is the same text in black, one unit to the right and down, drawn first so that the
  // coloured text lies on top.
  if (shadow) buffer.Draw(position + V2(1, 1), V3(0, 0, 0), info.alpha, true);
  buffer.Draw(position, info.color, info.alpha, true);
}

} // namespace

UILabelImpl::UILabelImpl(const std::string& text_, const Generic<std::string>& source_, float scale_, bool shadow_)
    : scale(scale_), shadow(shadow_), source(source_) {
  Justify(0, 1);
  SetGreed(V2(1, 0));
  // A source takes precedence and the fixed text is then ignored. Calling it here gives the label
  // a buffer at once, which GetRequest needs before the first Draw.
  SetText(source ? source() : text_);
}

void UILabelImpl::SetText(const std::string& value) {
  text = value;
  buffer = new Vex::TextBuffer(text, GetUIResources().font, 0.5f * scale);
  ++builds;
}

void UILabelImpl::Draw(UIWidget* w, UIState&, const UIDrawInfo& info) {
  // The source is polled on each draw, but the text buffer is rebuilt only when the string
  // differs. A deleted label keeps its last text, because the object behind the source may no
  // longer exist.
  if (source && !w->deleted) {
    const std::string now = source();
    if (now != text) SetText(now);
  }
  if (!GetUIResources().labels()) return;
  DrawText(*buffer, info.min, info, shadow);
}

V2 UILabelImpl::GetRequest() { return buffer->GetSize(); }

UIMultiLabelImpl::UIMultiLabelImpl(const std::string& text_, float width_, float scale_, bool shadow_)
    : text(text_), width(width_), scale(scale_), shadow(shadow_), wrapSize(width_, 0), wrapWidth(width_) {
  Justify(0, 0);
  SetGreed(V2(1, 0));
  Wrap(width);
}

// Breaks the text greedily into lines for the given width and adds up their height, including a
// gap after the last line. Only spaces separate words. A word wider than the limit is not split
// but gets a line to itself and runs over.
void UIMultiLabelImpl::Wrap(float w) {
  const Vex::Font& font = GetUIResources().font;
  const float factor = 0.5f * scale;
  lines.clear();
  height = 0;
  wrapWidth = w;
  ++wraps;
  std::string line, word;
  const auto close = [&]() {
    lines.emplace_back(new Vex::TextBuffer(line, font, factor));
    height += lines.back()->GetSize().y + gap;
    line.clear();
  };
  const auto place = [&]() {
    // The test for an empty line keeps an overlong first word from closing a line with nothing in
    // it.
    if (!line.empty() && font.GetStringSize(line + word, factor).x > w) close();
    if (!line.empty()) line += ' ';
    line += word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ')
      place();
    else
      word += c;
  }
  // The last word has no space after it, so it is placed here, and the line still being filled is
  // closed after that.
  place();
  if (!line.empty()) close();
}

void UIMultiLabelImpl::Draw(UIWidget*, UIState&, const UIDrawInfo& info) {
  if (!GetUIResources().labels()) return;
  const V2 drawn = info.max - info.min;
  // Small width changes are ignored so that the text is not wrapped anew on each frame of a
  // resize. With a last width of 300, a drawn width of 304 keeps the lines and 305 wraps again.
  if (std::fabs(drawn.x - wrapSize.x) >= 5) {
    wrapSize = drawn;
    // Never wraps narrower than the requested width. wrapSize keeps the drawn width instead, so a
    // label of width 300 drawn at 250 is wrapped once at 300 and not again on the next frame.
    Wrap(std::max(width, drawn.x));
  }
  V2 position = info.min;
  for (Vex::AutoPtr<Vex::TextBuffer>& line : lines) {
    DrawText(*line, position, info, shadow);
    position.y += line->GetSize().y + gap;
  }
}

V2 UIMultiLabelImpl::GetRequest() { return V2(width, height); }

// --- Factories of drawing widgets

UIWidget* CreateUIArrow(const Generic<V2, void>& direction) { return new UIArrowImpl(direction); }
UIWidget* CreateUIBar(const Generic<float, void>& value, int dim) { return new UIBarImpl(value, dim); }
UIWidget* CreateUIBox(float opacity) { return new UIBoxImpl(opacity); }
UIWidget* CreateUIColorPuck(const Generic<V3, void>& color) { return new UIColorPuckImpl(color); }
UIWidget* CreateUIColorWheel(const Generic<V3, void>& hsl) { return new UIColorWheelImpl(hsl); }
UIWidget* CreateUIDivider() { return new UIDividerImpl(); }
UIWidget* CreateUIGauge(const Generic<float, void>& value, float radius, float thickness) {
  return new UIGaugeImpl(value, radius, thickness);
}
UIWidget* CreateUIIcon(const Generic<Vex::Icon*, void>& icon, const Generic<float, void>& angle, float shadow) {
  return new UIIconImpl(icon, angle, shadow);
}
UIWidget* CreateUIImage(Vex::AutoPtr<Vex::Texture>& texture) { return new UIImageImpl(texture); }
UIWidget* CreateUIOutline() { return new UIOutlineImpl(); }
UIWidget* CreateUIPanel() { return new UIPanelImpl(); }
UIWidget* CreateUIPuck() { return new UIPuckImpl(); }
UIWidget* CreateUIRenderFrame(const Generic<void, void>& render) { return new UIRenderFrameImpl(render); }
UIWidget* CreateUITargetBox() { return new UITargetBoxImpl(); }
UIWidget* CreateUILabel(const std::string& text, float scale, bool shadow) {
  return new UILabelImpl(text, Generic<std::string>(), scale, shadow);
}
UIWidget* CreateUILabel(const Generic<std::string, void>& text, float scale, bool shadow) {
  return new UILabelImpl(std::string(), text, scale, shadow);
}
// An exact match for string literals, so the compiler does not have to choose between converting
// them to a string and converting them to a callable.
UIWidget* CreateUILabel(const char* text, float scale, bool shadow) {
  return CreateUILabel(std::string(text), scale, shadow);
}
UIWidget* CreateUIMultiLabel(const std::string& text, float width, float scale, bool shadow) {
  return new UIMultiLabelImpl(text, width, scale, shadow);
}

// --- Scroll frames

UIWidget* CreateUIScrollFrame(UIWidget* content) { return ScrollFrame(CreateUIGroupZ(), content); }
UIWidget* CreateUIScrollPanel(UIWidget* content) {
  return ScrollFrame(CreateUIPanel()->SetPadding(V2(10, 10)), content);
}

// --- Compositions

UIWidget* CreateUIButton(const std::string& text) {
  UIWidget* panel = CreateUIPanel();
  if (!text.empty()) panel->Add(CreateUILabel(text, 1, false)->Justify(0, 1), V2(0, 0));
  return panel;
}

UIWidget* CreateUIButton(const std::string& text, const Generic<void, UIMouseEvent>& onClick) {
  return CreateUIButton(text)->SetOnClick(onClick);
}

UIWidget* CreateUITextButton(const std::string& text, const Generic<void, UIMouseEvent>& onClick, float scale) {
  return CreateUILabel(text, scale, false)->SetOnClick(onClick);
}

namespace {

UIWidget* IconAndLabel(UIWidget* holder, const Generic<Vex::Icon*>& icon, const Generic<std::string>& text,
                       const V2& iconSize, float scale) {
  // The icon keeps the given size, while the label's greed of (1, 0) lets it take the remaining
  // width.
  holder->Add(CreateUIIcon(icon, 0.0f, 0)->Resize(iconSize, false)->Center(), V2(0, 0));
  holder->Add(CreateUILabel(text, scale, false)->Center()->SetGreed(V2(1, 0)), V2(0, 0));
  return holder;
}

} // namespace

UIWidget* CreateUIIconButton(const Generic<Vex::Icon*, void>& icon, const Generic<std::string, void>& text,
                             const V2& iconSize, float scale) {
  UIWidget* panel = CreateUIPanel()->SetLayout(UILayoutHorizontal)->SetPadding(V2(10, 2))->SetSpacing(5);
  return IconAndLabel(panel, icon, text, iconSize, scale);
}

UIWidget* CreateUIIconLabel(const Generic<Vex::Icon*, void>& icon, const std::string& text, const V2& iconSize,
                            float scale) {
  return IconAndLabel(CreateUIGroupX(), icon, Generic<std::string>(text), iconSize, scale);
}

UIWidget* CreateUIBullet(float size) {
  return CreateUIIcon(Generic<Vex::Icon*>(Vex::Icon::Bullet()), 0.0f, 0)
      ->Center()
      ->Resize(V2(size, size), false)
      ->SetGreed(V2(0, 0));
}

UIWidget* CreateUICloseButton() {
  return CloseLabel()->SetGreed(V2(1, 0))->SetOnClick(Generic<void, UIMouseEvent>(&DeleteParent));
}

UIWidget* CreateUICloseButton(UIWidget* target) {
  UIWidget* label = CloseLabel();
  CreateUIDeleteBinding(label, target);
  return label;
}

UIWidget* CreateUIHideButton() { return CloseLabel()->SetOnClick(Generic<void, UIMouseEvent>(&HideParent)); }

UIWidget* CreateUIHideButton(UIWidget* target) {
  return CloseLabel()->SetOnClick(Generic<void, UIMouseEvent>(&HideTarget, target));
}

void CreateUIDeleteBinding(UIWidget* button, UIWidget* target) {
  button->SetOnClick(Generic<void, UIMouseEvent>(&DeleteTarget, target));
}

void CreateUIToggleBinding(UIWidget* button, UIWidget* target) {
  // The target starts hidden to match a button that has not been toggled yet; from then on each
  // flip sets its visibility.
  target->SetVisible(false, true);
  ToggleHandler* handler = new ToggleHandler(target);
  button->AddManaged(handler);
  button->MakeToggleable(Generic<void, UIToggleEvent>(handler, &ToggleHandler::Flipped));
}

void CreateUIToggleBinding(UIWidget* button, bool* value) {
  ToggleBinder* binder = new ToggleBinder(value);
  button->AddManaged(binder);
  button->MakeToggleable(Generic<void, UIToggleEvent>(binder, &ToggleBinder::Flipped));
  button->SetOnUpdate(Generic<void, UIWidget*>(binder, &ToggleBinder::Update));
}

UIWidget* CreateUIToggleDock(UIWidget* button, UIWidget* panel, const V2& padding, UIDockLocation location) {
  CreateUIToggleBinding(button, panel);
  // Stacked layout lets the arrows on the right share the row with whatever the button already
  // holds, such as the left-aligned text of the overload below.
  button->SetLayout(UILayoutStack);
  button->Add(CreateUILabel(">>", 1, false)->Justify(2, 1), V2(0, 0));
  button->Dock(panel, location);
  button->SetDockPadding(padding);
  return button;
}

UIWidget* CreateUIToggleDock(const std::string& text, UIWidget* panel, const V2& padding, UIDockLocation location) {
  UIWidget* button = CreateUIPanel();
  button->Add(CreateUILabel(text, 1, false)->Justify(0, 1), V2(0, 0));
  return CreateUIToggleDock(button, panel, padding, location);
}

UIWidget* CreateUIDropDown(UIWidget* header) {
  UIWidget* group = CreateUIGroupY();
  // The group has to be able to hold children: its parent part is dereferenced further down to
  // install the callback.
  if (!group->parent) VEX_ASSERT_FAILURE(kSource, kLineParent, "parent");
  DropDownHandler* handler = new DropDownHandler(group);
  group->AddManaged(handler);
  header->MakeMouseListener()->MakeToggleable(Generic<void, UIToggleEvent>(handler, &DropDownHandler::Flipped));
  group->Add(header, V2(0, 0));
  // Installed only after the header has been added. Otherwise Added would treat the header as an
  // entry and hide it, since the list starts closed, and nothing would be left to open it.
  group->parent->onAdd = Generic<void, UIWidget*>(handler, &DropDownHandler::Added);
  return group;
}

UIWidget* CreateUIDropDown(const std::string& text) {
  UIWidget* header = CreateUIPanel()->MakeMouseListener();
  header->Add(CreateUILabel(text, 1, false)->Justify(0, 1), V2(0, 0));
  return CreateUIDropDown(header);
}

UIWidget* CreateUIAnchor(UIWidget* widget, const V2& position, bool centred) {
  UIWidget* container = CreateUIGroupZ();
  container->Add(widget, V2(0, 0));
  // Without greed the container takes only the size it requests, which AnchorHandler needs for
  // centring and for keeping it inside the window.
  container->SetGreed(V2(0, 0))->SetZ(8);
  AnchorHandler* handler = new AnchorHandler(container, position, centred);
  container->AddManaged(handler);
  container->SetOnUpdate(Generic<void, UIWidget*>(handler, &AnchorHandler::Update));
  return container;
}

void CreateUIOpacityBinder(UIWidget* source, UIWidget* target, bool invert) {
  OpacityBinder* binder = new OpacityBinder(source, target, invert);
  // The binder is managed by the target, which calls it, but it reads the source through a plain
  // pointer. The source therefore has to exist for as long as the target asks for its opacity.
  target->AddManaged(binder);
  target->SetOpacityMult(Generic<float>(binder, &OpacityBinder::Get));
}

UIWidget* CreateUISlider(const Generic<void, Tuple2<UIWidget*, float>>& onChange, float value) {
  UIWidget* track = nullptr;
  MakeSlider(onChange, value, track);
  return track;
}

UIWidget* CreateUISlider(float min, float max, float* value) {
  // The binder comes first because the slider's callback needs its address; its handler is filled
  // in from MakeSlider's result, before any update can run.
  SliderBinder* binder = new SliderBinder(value, min, max);
  UIWidget* track = nullptr;
  // An empty range divides by zero and gives NaN or infinity, in which case the slider starts at
  // 0.
  const float t = (*value - min) / (max - min);
  binder->handler = MakeSlider(Generic<void, Tuple2<UIWidget*, float>>(binder, &SliderBinder::Changed),
                               Finite(t) ? t : 0.0f, track);
  track->AddManaged(binder);
  track->SetOnUpdate(Generic<void, UIWidget*>(binder, &SliderBinder::Update));
  return track;
}

UIWidget* CreateUIScrollbar(UIWidget* content) {
  UIWidget* puck = CreateUIPuck()->Resize(V2(10, 40), false)->SetVisible(false, true);
  // The two handlers refer to each other, so the slider starts with an empty callback, which Down
  // checks for, and receives the real one once the ScrollHandler exists.
  SliderHandler* handler = new SliderHandler(0, puck, Generic<void, Tuple2<UIWidget*, float>>(), 1);
  // The bar's fill is a constant 0, so only the puck shows the scroll position.
  UIWidget* track = MakeTrack(handler, Generic<float>(0.0f), 1);
  track->SetColor(V3(0.15f, 0.15f, 0.15f));
  ScrollHandler* scroll = new ScrollHandler(handler, content, puck);
  track->AddManaged(scroll);
  handler->onChange = Generic<void, Tuple2<UIWidget*, float>>(scroll, &ScrollHandler::Changed);
  track->SetOnUpdate(Generic<void, UIWidget*>(scroll, &ScrollHandler::Update));
  return track;
}

UIWidget* CreateUIButtonGroup(const std::string& items, const Generic<int, int>& select, int initial,
                              bool allowNone) {
  std::vector<std::string> parts;
  Vex::StringSplit(items, parts, ',');
  std::vector<UIWidget*> panels;
  for (const std::string& part : parts) {
    UIWidget* panel = CreateUIPanel()->MakeMouseListener()->MakeToggleable();
    panel->Add(CreateUILabel(part, 1, false)->Center(), V2(0, 0));
    panels.push_back(panel);
  }
  return CreateUIRadioGroup(panels, select, initial, allowNone);
}

// --- Binders

UIWidget* CreateUIAxisBinder(Vex::AutoPtr<Vex::Axis>& axis) {
  AxisBinder* binder = new AxisBinder(&axis);
  UIWidget* root = CreateUIGroupY();
  // The root manages the binder although the panel's update calls it. The panel and both sliders,
  // which point into the binder, are children of that root.
  root->AddManaged(binder);
  binder->root = root;
  UIWidget* panel = CreateUIPanel()->MakeToggleable();
  panel->SetOnUpdate(Generic<void, UIWidget*>(binder, &AxisBinder::Update));
  // Passes the address of the name, not its text, so the label picks up the name of a newly
  // captured axis.
  panel->Add(CreateUILabel(Generic<std::string>(&binder->name), 1, false), V2(0, 0));
  root->Add(panel, V2(0, 0));
  root->Add(CreateUISlider(0.1f, 1.9f, &binder->scale), V2(0, 0));
  root->Add(CreateUISlider(0, 1, &binder->deadZone), V2(0, 0));
  return root;
}

UIWidget* CreateUIButtonBinder(Vex::AutoPtr<Vex::Button>& button) {
  ButtonBinder* binder = new ButtonBinder(&button);
  UIWidget* panel = CreateUIPanel()->MakeToggleable();
  panel->AddManaged(binder);
  binder->root = panel;
  panel->SetOnUpdate(Generic<void, UIWidget*>(binder, &ButtonBinder::Update));
  panel->Add(CreateUILabel(Generic<std::string>(&binder->name), 1, false), V2(0, 0));
  return panel;
}

UIWidget* CreateUIColorPicker(V3* color) {
  ColorPickerHandler* handler = new ColorPickerHandler(color);
  UIWidget* picker = CreateUIGroupZ();
  picker->AddManaged(handler);
  handler->picker = picker;
  // The wheel reads the handler's hsl through this pointer, so a press shows in the next draw
  // without any notification.
  handler->wheel = CreateUIColorWheel(Generic<V3>(&handler->hsl));
  const Generic<V3> rgb(handler, &ColorPickerHandler::GetRGB);
  // Both pucks use the same callable and show the resulting colour, not the hue or lightness
  // alone. Their fixed size and lack of greed matter because PlacePuck centres them by their
  // minimum size.
  handler->huePuck = CreateUIColorPuck(rgb)->Resize(V2(35, 35), false)->SetGreed(V2(0, 0));
  handler->lightnessPuck = CreateUIColorPuck(rgb)->Resize(V2(35, 35), false)->SetGreed(V2(0, 0));
  picker->Add(handler->wheel, V2(0, 0));
  picker->Add(handler->huePuck, V2(0, 0));
  picker->Add(handler->lightnessPuck, V2(0, 0));
  picker->MakeMouseListener()->SetGreed(V2(0, 0))->SetPadding(V2(0, 0))->Center();
  picker->SetHoverColor(Generic<V3>(V3(1, 1, 1)));
  // The picker itself receives the presses and Down works out from the distance which control was
  // meant, so neither the wheel nor the pucks have a callback of their own.
  picker->SetOnDown(Generic<void, UIMouseEvent>(handler, &ColorPickerHandler::Down));
  picker->SetOnResize(Generic<void, UIWidget*>(handler, &ColorPickerHandler::Resized));
  return picker;
}
