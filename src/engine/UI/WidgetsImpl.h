#pragma once

// The drawing widget classes behind the factories of Vex/UI/Widgets.h, and
// the resources they share (internal: the engine's sources and the tests).

#include <Vex/Font.h>
#include <Vex/UI/Widgets.h>

#include <string>
#include <vector>

namespace Vex {
class Shader;
}

// The interface's programs, in the order of UIResources::programs.
enum UIProgram {
  UIProgramArrow,
  UIProgramSlider,
  UIProgramBox,
  UIProgramColorPuck,
  UIProgramColorPicker,
  UIProgramDivider,
  UIProgramGauge,
  UIProgramImage,
  UIProgramOutline,
  UIProgramPanel,
  UIProgramPuck,
  UIProgramShadow,
  UIProgramTargetBox,
  UIProgramCount
};

// Made by the first drawing widget, kept for the life of the program.
struct UIResources {
  Vex::Font font;
  Vex::Shader* programs[UIProgramCount];
  Generic<float> panelOpacity;
  Generic<bool> boxes, icons, labels, panels;

  UIResources();
};
// The shared resources, made on the first call.
UIResources& GetUIResources();

// A drawing widget: the widget is its own drawable's handler.
class UIDrawingWidget : public UIWidget, public UIDrawHandler {
public:
  UIDrawingWidget();
};

class UILabelImpl : public UIDrawingWidget {
public:
  std::string text;
  float scale;
  bool shadow;
  Generic<std::string> source; // empty for a fixed text
  Vex::AutoPtr<Vex::TextBuffer> buffer;
  unsigned builds = 0; // how often the buffer was laid out

  UILabelImpl(const std::string& text, const Generic<std::string>& source, float scale, bool shadow);
  void Draw(UIWidget* widget, UIState& state, const UIDrawInfo& info) override;
  Vex::V2 GetRequest() override;
  void SetText(const std::string& text);
};

class UIMultiLabelImpl : public UIDrawingWidget {
public:
  std::string text;
  float width;
  float scale;
  bool shadow;
  float gap = 10;
  std::vector<Vex::AutoPtr<Vex::TextBuffer>> lines;
  float height = 0;
  Vex::V2 wrapSize;  // the drawn size at the last wrap (the width at construction)
  float wrapWidth;   // the width of the last wrap
  unsigned wraps = 0;

  UIMultiLabelImpl(const std::string& text, float width, float scale, bool shadow);
  void Draw(UIWidget* widget, UIState& state, const UIDrawInfo& info) override;
  Vex::V2 GetRequest() override;
  void Wrap(float w);
};
