/*
 * Carries out the icon actions of graphics_probe, which ask for the shader of an icon whose field
 * cannot compile or is null. What the parent test checks is the printed text, the input left over
 * and the exit status.
 */
#include "IconProbe.h"

#include <Vex/Density.h>
#include <Vex/Icon.h>
#include <Vex/Renderer.h>
#include <Vex/ShaderImpl.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unistd.h>

using namespace Vex;

namespace VexTest {

bool RunIconAction(const std::string& action, Window& window) {
  const V3 origin(-1, -1, 0), du(2, 0, 0), dv(0, 2, 0);
  if (action == "icon-failed-build") {
    window.Create(320, 240, "vex-probe-" + std::to_string(static_cast<long>(getpid())), true, false);
    Renderer renderer;
    // Unset only after the window is open, since opening it needs the display.
    unsetenv("DISPLAY");
    const Reference<Density> field = DensitySphere(V3(0, 0, 0), std::numeric_limits<float>::quiet_NaN());
    std::unique_ptr<Icon> icon(CreateIcon(field, origin, du, dv));
    std::unique_ptr<Icon> other(CreateIcon(field, origin, du, dv));
    Shader* shader = icon->GetShader();
    std::printf("program %u, %s, %s\n", static_cast<ShaderImpl*>(shader)->program.Get(),
                icon->GetShader() == shader ? "kept" : "built again",
                other->GetShader() == shader ? "shared" : "not shared");
    // Reads to the end of the input, so the text shows how many characters the builds took: "xy"
    // less one is "y".
    std::string rest;
    for (int c; (c = std::getchar()) != EOF;) rest += static_cast<char>(c);
    std::printf("left on input <%s>\n", rest.c_str());
    return true;
  }
  if (action == "icon-null-field") {
    unsetenv("DISPLAY");
    std::unique_ptr<Icon> icon(CreateIcon(Reference<Density>(), origin, du, dv));
    icon->GetShader();
    return true;
  }
  return false;
}

} // namespace VexTest
