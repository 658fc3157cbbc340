#include "UI/UIColors.h"

// The configuration's defaults: a blue and its complement.
Vex::V3 UIPrimaryColor() { return Vex::V3(0.1f, 0.5f, 1.0f); }
Vex::V3 UISecondaryColor() { return Vex::V3(0.9f, 0.5f, 0.0f); }
