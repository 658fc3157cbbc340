#pragma once

// The probe's actions on textures and fonts (TextureProbe.cpp).

#include <Vex/Window.h>

#include <string>

namespace VexTest {

// Runs the action if it is one of these; false if it is not.
bool RunTextureAction(const std::string& action, const std::string& argument, Vex::Window& window);

} // namespace VexTest
