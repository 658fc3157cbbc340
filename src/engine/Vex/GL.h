#pragma once

// OpenGL through GLEW, for the engine's graphical sources. Internal.

#include <GL/glew.h>

namespace Vex {

// Whether the global window is open, and so its OpenGL context alive. Code
// that may run after the window closed (objects that live until the process
// ends, the exit after a critical message or a broken invariant) deletes
// OpenGL objects only while it is.
bool HasOpenGLContext();

} // namespace Vex
