#pragma once

// The renderer's seams for the window and the tests. Internal.

#include <Vex/Matrix.h>
#include <Vex/Vector.h>

#include <string>
#include <vector>

namespace Vex {

// p through view and proj to normalised device coordinates; z is negated
// for a point behind the eye (w < 0), so that it keeps the sign of depth.
V3 ProjectThrough(const Matrix& view, const Matrix& proj, const V3& p);

// An OpenGL entry point the engine needs, and whether the loader found it.
struct RequiredFunction {
  const char* name;
  bool loaded;
};
// Every entry point the engine needs, in the order they are checked.
std::vector<RequiredFunction> RequiredFunctions();
// The renderer's start-up checks: the first failure is a critical message,
// which ends the process.
void CheckOpenGLSupport(bool loaderStarted, bool supportsOpenGL30, const std::vector<RequiredFunction>& functions);

// One vertical strip of DrawFSQInParts: x and width in pixels.
struct Strip {
  int x;
  int width;
};
std::vector<Strip> FullScreenStrips(int width, int parts);

// "Invalid Enum" and the rest, "Unknown Error" for a code OpenGL does not have.
const char* GLErrorName(unsigned code);

// After the window opened again (a new context): ResetGlobalState when a
// renderer lives.
void ResynchroniseRenderers();

} // namespace Vex
