#pragma once

// The widget library: ready widgets made by free factories. Each returns a
// new widget that the caller adds to a container, which owns it from then
// on (the binding factories that return nothing change widgets the caller
// has). Drawing widgets paint one quad with one of the interface's shaders,
// or text in the interface font; compositions combine them with handler
// objects that the widget they belong to destroys. See docs/ui.md.
//
//   UIWidget* panel = CreateUIPanel()->SetLayout(UILayoutVertical);
//   panel->Add(CreateUILabel("Volume", 1, true));
//   panel->Add(CreateUISlider(0, 1, &settings.volume)->Resize(Vex::V2(200, 20), false));
//   panel->Add(CreateUIButton("Close", Generic<void, UIMouseEvent>(&menu, &Menu::Close)));
//
// The first drawing widget made loads what all of them share: the font
// "fonts/menus.ttf" at size 36, the thirteen programs of "vert_ui.jsl", the
// user setting "Panel Opacity" (group "Interface", 0 to 1, 0.75) and the
// developer switches "Boxes", "Icons", "Labels" and "Panels" of "Interface"
// (true), each of which, when false, stops its widgets' painting.

#include <Vex/AutoPtr.h>
#include <Vex/UI/RadioGroup.h>
#include <Vex/UI/UIWidget.h>

#include <string>
#include <vector>

namespace Vex {
class Axis;
class Button;
class Icon;
class Texture;
} // namespace Vex

// --- Drawing widgets

// A triangle pointing along the direction (in the widget's own axes, y down).
UIWidget* CreateUIArrow(const Generic<Vex::V2, void>& direction);
// A track lit up to the value (0 to 1), along x for dim 0 and y for dim 1;
// the primary colour, additive.
UIWidget* CreateUIBar(const Generic<float, void>& value, int dim);
// A dark box with rounded corners, padding (10, 10), at the opacity.
UIWidget* CreateUIBox(float opacity);
// A disc of the colour in a white ring, square.
UIWidget* CreateUIColorPuck(const Generic<Vex::V3, void>& color);
// Hue and saturation inside, the lightness ring outside, square; reads the
// hue and saturation of the HSL value.
UIWidget* CreateUIColorWheel(const Generic<Vex::V3, void>& hsl);
// A horizontal line, 10 pixels high, filling the width; additive.
UIWidget* CreateUIDivider();
// A ring lit clockwise from the top over the value; square, additive.
UIWidget* CreateUIGauge(const Generic<float, void>& value, float radius, float thickness);
// The icon read each frame (null draws nothing), turned by the angle, with a
// drop shadow of the opacity `shadow`; square.
UIWidget* CreateUIIcon(const Generic<Vex::Icon*, void>& icon, const Generic<float, void>& angle, float shadow);
// Takes the texture over (the caller's pointer becomes empty) and draws it
// at the largest size of its aspect that fits; a texture without pixels
// draws nothing.
UIWidget* CreateUIImage(Vex::AutoPtr<Vex::Texture>& texture);
// A thin line along the edge.
UIWidget* CreateUIOutline();
// The panel with its shadow, padding (10, 10), at "Panel Opacity"; it
// takes the mouse, so clicks do not reach what lies behind it.
UIWidget* CreateUIPanel();
// A slider's light puck; additive.
UIWidget* CreateUIPuck();
// Calls render with the widget's rectangle as viewport, depth on, blending
// off; nothing for an empty rectangle.
UIWidget* CreateUIRenderFrame(const Generic<void, void>& render);
// Four corner brackets.
UIWidget* CreateUITargetBox();
// A line of text at 0.5 x scale of the font's size, with a black shadow one
// pixel down and right when asked. The generic form reads the text every
// frame and lays it out again only when it changed.
UIWidget* CreateUILabel(const std::string& text, float scale, bool shadow);
UIWidget* CreateUILabel(const Generic<std::string, void>& text, float scale, bool shadow);
// A literal text (which would convert to either form).
UIWidget* CreateUILabel(const char* text, float scale, bool shadow);
// Text wrapped at spaces to the drawn width, never narrower than `width`;
// lines 10 pixels apart.
UIWidget* CreateUIMultiLabel(const std::string& text, float width, float scale, bool shadow);

// --- Containers with a scroll bar

// The content beside a vertical scroll bar shown while it overflows;
// deleting the content deletes the frame. The panel form has padding (10, 10).
UIWidget* CreateUIScrollFrame(UIWidget* content);
UIWidget* CreateUIScrollPanel(UIWidget* content);

// --- Compositions

// A panel with a label of the text (none when empty).
UIWidget* CreateUIButton(const std::string& text);
UIWidget* CreateUIButton(const std::string& text, const Generic<void, UIMouseEvent>& onClick);
// A clickable label, no panel.
UIWidget* CreateUITextButton(const std::string& text, const Generic<void, UIMouseEvent>& onClick, float scale);
// An icon of iconSize and a label side by side, in a panel or in a row.
UIWidget* CreateUIIconButton(const Generic<Vex::Icon*, void>& icon, const Generic<std::string, void>& text,
                             const Vex::V2& iconSize, float scale);
UIWidget* CreateUIIconLabel(const Generic<Vex::Icon*, void>& icon, const std::string& text, const Vex::V2& iconSize,
                            float scale);
// The bullet icon, size x size.
UIWidget* CreateUIBullet(float size);
// A label "X" that deletes (close) or hides (hide) its parent or the target.
UIWidget* CreateUICloseButton();
UIWidget* CreateUICloseButton(UIWidget* target);
UIWidget* CreateUIHideButton();
UIWidget* CreateUIHideButton(UIWidget* target);
// Clicking the button deletes the target.
void CreateUIDeleteBinding(UIWidget* button, UIWidget* target);
// The button becomes toggleable: on shows the target (hidden at once), off
// hides it; or on and off are kept in *value, which the button follows.
void CreateUIToggleBinding(UIWidget* button, UIWidget* target);
void CreateUIToggleBinding(UIWidget* button, bool* value);
// A button with ">>" that shows and hides the panel docked beside it.
UIWidget* CreateUIToggleDock(UIWidget* button, UIWidget* panel, const Vex::V2& padding, UIDockLocation location);
UIWidget* CreateUIToggleDock(const std::string& text, UIWidget* panel, const Vex::V2& padding,
                             UIDockLocation location);
// A column whose first child, the header, shows and hides the others,
// including those added later.
UIWidget* CreateUIDropDown(UIWidget* header);
UIWidget* CreateUIDropDown(const std::string& text);
// The widget kept at a window position (its middle when centred) and inside
// the window; z 8.
UIWidget* CreateUIAnchor(UIWidget* widget, const Vex::V2& position, bool centred);
// The target's opacity follows the source's (or its complement).
void CreateUIOpacityBinder(UIWidget* source, UIWidget* target, bool invert);
// A horizontal slider reporting 0 to 1, or editing *value between min and
// max and following it when it changes elsewhere.
UIWidget* CreateUISlider(const Generic<void, Tuple2<UIWidget*, float>>& onChange, float value);
UIWidget* CreateUISlider(float min, float max, float* value);
// A vertical bar scrolling the content (which needs a scrollable), shown
// only while the content overflows.
UIWidget* CreateUIScrollbar(UIWidget* content);
// Panels of the comma-separated items as a radio group.
UIWidget* CreateUIButtonGroup(const std::string& items, const Generic<int, int>& select, int initial,
                              bool allowNone);

// --- Binders

// The bound input's name ("No Binding" for none); clicking it captures the
// next input moved or pressed, which replaces the binding.
UIWidget* CreateUIAxisBinder(Vex::AutoPtr<Vex::Axis>& axis);
UIWidget* CreateUIButtonBinder(Vex::AutoPtr<Vex::Button>& button);
// A colour wheel editing *color (red, green, blue in [0, 1]).
UIWidget* CreateUIColorPicker(Vex::V3* color);
