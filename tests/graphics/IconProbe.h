#pragma once

#include <Vex/Window.h>

#include <string>

namespace VexTest {

// The icon actions of graphics_probe; false for an action that is not one.
//   icon-failed-build  a field that does not compile: its shader built, asked
//                      for again and by a second icon, then what is left on
//                      standard input
//   icon-null-field    an icon without a field asked for its shader
bool RunIconAction(const std::string& action, Vex::Window& window);

} // namespace VexTest
