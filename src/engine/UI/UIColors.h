#pragma once

// The tints of the widget core: the configured primary colour (toggled
// widgets) and secondary colour (hovered widgets).

#include <Vex/Vector.h>

Vex::V3 UIPrimaryColor();
Vex::V3 UISecondaryColor();
