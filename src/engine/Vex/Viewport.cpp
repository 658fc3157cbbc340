/*
 * Converts between pixels, a viewport's unit square and normalised device coordinates, and keeps
 * one shared stack whose top is the active viewport. A viewport constructed while the stack is
 * empty becomes active by itself; others take over through PushActive and leave in reverse order
 * through PopActive. Use hands the rectangle to OpenGL, LoadMatrix the matching projection to the
 * renderer.
 */
#include <Vex/Viewport.h>

#include <Vex/Assert.h>
#include <Vex/GL.h>
#include <Vex/Matrix.h>
#include <Vex/Renderer.h>
#include <Vex/Window.h>

#include <vector>

namespace Vex {
namespace {

const std::size_t kMaxActive = 100;

// Never destroyed: a viewport that lives until the process ends (the
// window's, in a static program object) still finds it.
std::vector<Viewport*>& ActiveStack() {
  static std::vector<Viewport*>* stack = new std::vector<Viewport*>();
  return *stack;
}

} // namespace

Viewport::Viewport(bool isWindow) : isWindow(isWindow) {
  std::vector<Viewport*>& active = ActiveStack();
  if (active.empty()) active.push_back(this);
}

Viewport::~Viewport() {
  std::vector<Viewport*>& active = ActiveStack();
  if (!active.empty() && active.back() == this) active.pop_back();
}

void Viewport::PushActive() {
  std::vector<Viewport*>& active = ActiveStack();
  if (!(active.size() < kMaxActive)) VEX_ASSERT_FAILURE("src/engine/Vex/Viewport", 15, "gActive.size() < 100");
  active.push_back(this);
}

void Viewport::PopActive() {
  std::vector<Viewport*>& active = ActiveStack();
  if (!(!active.empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Viewport", 20, "!gActive.empty()");
  if (!(active.back() == this)) VEX_ASSERT_FAILURE("src/engine/Vex/Viewport", 21, "gActive.back() == this");
  active.pop_back();
}

Viewport* GetViewport() {
  const std::vector<Viewport*>& active = ActiveStack();
  return active.empty() ? nullptr : active.back();
}

Viewport* Viewport::Use() {
  float y = position.y;
  if (isWindow) {
    // Without a window there is nothing to mirror against.
    const Window* window = GetWindow();
    const float windowHeight = window ? static_cast<float>(window->GetHeight()) : position.y + size.y;
    // OpenGL counts y from the bottom edge: in a window 600 high, position.y 10 and size.y 100
    // give 490.
    y = windowHeight - (position.y + size.y);
  }
  glViewport(static_cast<GLint>(position.x), static_cast<GLint>(y), static_cast<GLsizei>(size.x),
             static_cast<GLsizei>(size.y));
  return this;
}

void Viewport::LoadMatrix() const {
  // A window viewport gets y scale -2 / size.y and offset 1, any other 2 / size.y and -1, the same
  // signs as in ToNDC. Position is left out because glViewport already applies it.
  const float s = isWindow ? 1.0f : -1.0f;
  GetRenderer()->SetProjMatrix(Matrix::Translation(-1, s, 0) * Matrix::Scale(2 / size.x, -2 * s / size.y, 1));
}

V2 Viewport::Transform(const V2& p) const { return p * size + position; }

// Divides by each component of size, so neither may be 0.
V2 Viewport::InvTransform(const V2& p) const { return (p - position) / size; }

V2 Viewport::FromNDC(const V2& p) const {
  // Device y 1 is the top edge, so (0, 1) maps to (0.5, 0) here but to (0.5, 1) below.
  if (isWindow) return Transform(V2(p.x * 0.5f + 0.5f, 0.5f - p.y * 0.5f));
  return Transform(V2(p.x * 0.5f + 0.5f, p.y * 0.5f + 0.5f));
}

V2 Viewport::ToNDC(const V2& p) const {
  const V2 t = InvTransform(p);
  if (isWindow) return V2(2 * t.x - 1, 1 - 2 * t.y);
  return V2(2 * t.x - 1, 2 * t.y - 1);
}

} // namespace Vex
