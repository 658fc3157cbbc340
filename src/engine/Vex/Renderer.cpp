/*
 * Puts matrices, cached OpenGL state, scissoring and drawing behind calls that chain. Matrices,
 * the scissor stack and the mesh bridge belong to one renderer, while the active stack, the
 * attribute and buffer caches and the triangle count exist once per process, so a bind made
 * through one renderer is seen by the others. Construction loads and checks OpenGL, resets its
 * state and then registers the bridge; destruction unlinks the bridge again. A mesh drawn through
 * the bridge reaches DrawMesh, which uploads if needed, binds through the cache, points the
 * attributes and draws. Set the matrices before SetShader or SetGLMatrices, since these hand over
 * the values of that moment.
 */
#include <Vex/Renderer.h>

#include <Vex/Assert.h>
#include <Vex/GL.h>
#include <Vex/Mesh.h>
#include <Vex/MeshRenderer.h>
#include <Vex/Profiler.h>
#include <Vex/ProgramLog.h>
#include <Vex/RendererDetail.h>
#include <Vex/Shader.h>
#include <Vex/Stack.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Vex {
namespace {

// One level of the scissor stack. A default entry means scissoring off, which PushScissorOff
// pushes and PopScissor falls back to on an empty stack.
struct ScissorEntry {
  bool enabled = false;
  V2 position;
  V2 size;
};

// Meshes reach the renderer through the mesh seam; this is the renderer's
// side of it. The one registered before it is put back when it goes.
class MeshBridge : public MeshRenderer {
public:
  // The constructor of Renderer fills in `previous` once the registration has returned the bridge
  // that was there before.
  explicit MeshBridge(Renderer* renderer) : renderer(renderer), previous(nullptr) {}
  void DrawMesh(const Mesh& mesh) override { renderer->DrawMesh(mesh); }
  void DeleteBuffers(uint vertexBuffer, uint indexBuffer) override;

  Renderer* renderer;
  MeshRenderer* previous;
};

// Process-wide state of every renderer. Never destroyed: a renderer or a
// mesh that lives until the process ends still finds it.
struct Shared {
  Stack<Renderer*> active;
  // Indexed by attribute number and grown on demand by SetAttribArray; an index beyond the end
  // counts as off.
  std::vector<bool> attribEnabled;
  uint vertexBuffer = 0;
  uint indexBuffer = 0;
  uint trisDrawn = 0;
  std::vector<MeshBridge*> bridges; // of the living renderers, oldest first
};
Shared& Global() {
  static Shared* shared = new Shared();
  return *shared;
}

// The profiler may call this hook at a time without a context, when glFinish must not be issued.
void WaitForGpu() {
  if (HasOpenGLContext()) glFinish();
}

const int kMeshVertexSize = static_cast<int>(sizeof(Vertex));

// Attributes 0, 1 and 2 at the mesh vertex's position, normal and texture
// coordinates; `base` is the first vertex (null: offset 0 of the bound
// vertex buffer).
void PointAttributes(Renderer& renderer, const Vertex* base) {
  // Byte arithmetic serves both cases: with a null base the sums are plain offsets into the bound
  // buffer, with a real base they are client addresses. The right vertex buffer (or 0) must be
  // bound before the calls below, because glVertexAttribPointer records the binding of that
  // moment.
  const char* start = reinterpret_cast<const char*>(base);
  renderer.EnableAttribArray(0)->EnableAttribArray(1)->EnableAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kMeshVertexSize, start + offsetof(Vertex, position));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kMeshVertexSize, start + offsetof(Vertex, normal));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kMeshVertexSize, start + offsetof(Vertex, u));
}

// glVertex3f emits the vertex with whatever attributes are current, so both texture coordinates
// have to be set before it.
void QuadCorner(float x, float y, float z, float u, float v) {
  glVertexAttrib2f(2, u, v);
  glTexCoord2f(u, v);
  glVertex3f(x, y, z);
}

void ApplyScissor(const ScissorEntry& entry) {
  if (!entry.enabled) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(entry.position.x), static_cast<GLint>(entry.position.y),
            static_cast<GLsizei>(entry.size.x), static_cast<GLsizei>(entry.size.y));
}

// Draws from client memory. `indexType` must describe Index, or OpenGL would read the indices at
// the wrong width.
template <class Index>
void DrawIndexed(Renderer& renderer, const BaseVector<Vertex>& vertices, const BaseVector<Index>& indices,
                 GLenum indexType) {
  // Taking the address of element 0 below needs at least one element in each array.
  if (vertices.Size() == 0 || indices.Size() == 0) return;
  // With a buffer still bound, OpenGL would read the client addresses as offsets into it.
  renderer.BindVertexBuffer(EasyGL::Buffer(0))->BindIndexBuffer(EasyGL::Buffer(0));
  PointAttributes(renderer, &vertices[0]);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.Size()), indexType, &indices[0]);
  Global().trisDrawn += indices.Size() / 3;
}

} // namespace

// What each renderer owns for itself. The bridge is a member, so the address registered for it
// stays valid exactly as long as the state does.
struct Renderer::State {
  Matrix world, view, proj, worldIT, worldViewProj;
  Stack<ScissorEntry> scissor;
  MeshBridge bridge;

  explicit State(Renderer* renderer) : bridge(renderer) {}
  // Positions go through world first, then view, then proj. Each setter of one of the three has to
  // call this, or the product goes stale.
  void Combine() { worldViewProj = proj * (view * world); }
};

// Without a context there is nothing to delete from, so the call returns early. The cache entries
// are cleared because glGenBuffers may hand out the same name again; a stale entry would make
// BindCached skip binding the new buffer.
void MeshBridge::DeleteBuffers(uint vertexBuffer, uint indexBuffer) {
  if (!HasOpenGLContext()) return;
  Shared& shared = Global();
  const GLuint buffers[2] = {vertexBuffer, indexBuffer};
  // glDeleteBuffers ignores the name 0, so a mesh that was never uploaded can be passed here.
  glDeleteBuffers(2, buffers);
  // OpenGL unbinds a deleted buffer.
  if (vertexBuffer != 0 && shared.vertexBuffer == vertexBuffer) shared.vertexBuffer = 0;
  if (indexBuffer != 0 && shared.indexBuffer == indexBuffer) shared.indexBuffer = 0;
}

// --- Start-up checks

std::vector<RequiredFunction> RequiredFunctions() {
// Pairs the function's name as text with whether its pointer is set. The pointers are filled by
// glewInit, so the list means something only when built after it.
#define VEX_REQUIRED(name) {#name, name != nullptr}
  return {VEX_REQUIRED(glActiveTexture),
          VEX_REQUIRED(glAttachShader),
          VEX_REQUIRED(glBindAttribLocation),
          VEX_REQUIRED(glBindBuffer),
          VEX_REQUIRED(glBindFragDataLocation),
          VEX_REQUIRED(glBindFramebuffer),
          VEX_REQUIRED(glBindRenderbuffer),
          VEX_REQUIRED(glBufferData),
          VEX_REQUIRED(glCompileShader),
          VEX_REQUIRED(glDeleteBuffers),
          VEX_REQUIRED(glDeleteProgram),
          VEX_REQUIRED(glDeleteShader),
          VEX_REQUIRED(glDisableVertexAttribArray),
          VEX_REQUIRED(glEnableVertexAttribArray),
          VEX_REQUIRED(glFramebufferTexture2D),
          VEX_REQUIRED(glGenBuffers),
          VEX_REQUIRED(glGenRenderbuffers),
          VEX_REQUIRED(glGenerateMipmap),
          VEX_REQUIRED(glGenFramebuffers),
          VEX_REQUIRED(glGetProgramiv),
          VEX_REQUIRED(glGetProgramInfoLog),
          VEX_REQUIRED(glGetShaderInfoLog),
          VEX_REQUIRED(glGetUniformLocation),
          VEX_REQUIRED(glLinkProgram),
          VEX_REQUIRED(glShaderSource),
          VEX_REQUIRED(glTexImage3D),
          VEX_REQUIRED(glTexSubImage3D),
          VEX_REQUIRED(glUniform1f),
          VEX_REQUIRED(glUniform2f),
          VEX_REQUIRED(glUniform3f),
          VEX_REQUIRED(glUniform4f),
          VEX_REQUIRED(glUniform1i),
          VEX_REQUIRED(glUniform2i),
          VEX_REQUIRED(glUniform3i),
          VEX_REQUIRED(glUniform4i),
          VEX_REQUIRED(glUniformMatrix2fv),
          VEX_REQUIRED(glUniformMatrix3fv),
          VEX_REQUIRED(glUniformMatrix4fv),
          VEX_REQUIRED(glUseProgram),
          VEX_REQUIRED(glVertexAttrib1f),
          VEX_REQUIRED(glVertexAttrib2f),
          VEX_REQUIRED(glVertexAttrib3f),
          VEX_REQUIRED(glVertexAttrib4f),
          VEX_REQUIRED(glVertexAttribPointer)};
#undef VEX_REQUIRED
}

// Goes from the general failure to the particular one: when the loader did not start, the missing
// functions are just a consequence, and the first message names the cause.
void CheckOpenGLSupport(bool loaderStarted, bool supportsOpenGL30, const std::vector<RequiredFunction>& functions) {
  if (!loaderStarted) ProgramLog::Critical("GLEW failed to initialize");
  if (!supportsOpenGL30) ProgramLog::Critical("GLEW failed to support OpenGL 3.0");
  for (const RequiredFunction& function : functions)
    if (!function.loaded)
      ProgramLog::Critical(std::string("GL failed to support ") + function.name + ". Hardware incompatibility!");
}

void ResynchroniseRenderers() {
  Shared& shared = Global();
  // One renderer is enough, since the caches are shared by all of them. The matrices and scissor
  // stacks of the renderers are not touched.
  if (!shared.bridges.empty()) shared.bridges.back()->renderer->ResetGlobalState();
}

// --- Life and activity

Renderer::Renderer() : state(new State(this)) {
  // Needs a current context. It must come before RequiredFunctions, which looks at the pointers it
  // loads, and the version flag is consulted only when it succeeded.
  const bool loaderStarted = glewInit() == GLEW_OK;
  CheckOpenGLSupport(loaderStarted, loaderStarted && GLEW_VERSION_3_0, RequiredFunctions());
  // Calls loaded entry points, so it has to follow the check above.
  ResetGlobalState();
  ClearMatrices();
  Shared& shared = Global();
  // Depends on the stack and not on the number of renderers: one constructed after the stack was
  // emptied is pushed as well.
  if (shared.active.Empty()) PushActive();

  state->bridge.previous = SetMeshRenderer(&state->bridge);
  // The hook is shared, so the first living renderer installs it and the last one to go removes
  // it.
  if (shared.bridges.empty()) Profiler::SetGpuWaitHook(&WaitForGpu);
  shared.bridges.push_back(&state->bridge);
}

Renderer::~Renderer() {
  Shared& shared = Global();
  MeshBridge* self = &state->bridge;
  // Leaves the list first, so that the loop and the emptiness test below see just the other
  // renderers.
  shared.bridges.erase(std::remove(shared.bridges.begin(), shared.bridges.end(), self), shared.bridges.end());
  // Put the registration before this one back; a renderer registered after
  // this one (and still alive) inherits it instead.
  if (GetMeshRenderer() == self) SetMeshRenderer(self->previous);
  // With A, B and C constructed in that order, destroying B makes A the `previous` of C. Otherwise
  // C would later register a bridge that is already deleted.
  for (MeshBridge* bridge : shared.bridges)
    if (bridge->previous == self) bridge->previous = self->previous;
  if (shared.bridges.empty()) Profiler::SetGpuWaitHook(nullptr);
  // Comes last because `self` points into the state.
  delete state;
}

Renderer* Renderer::PushActive() {
  Global().active.Push(this);
  return this;
}

// Removes the top of the shared stack, whichever renderer that is, and returns the one it was
// called on.
Renderer* Renderer::PopActive() {
  Shared& shared = Global();
  if (!(!shared.active.Empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Renderer", 118, "!gActiveStack.empty()");
  shared.active.Pop();
  return this;
}

Renderer* GetRenderer() {
  Shared& shared = Global();
  if (!(!shared.active.Empty())) VEX_ASSERT_FAILURE("src/engine/Vex/Renderer", 123, "!gActiveStack.empty()");
  return shared.active.Top();
}

// Calls OpenGL directly instead of going through the cached setters: the caches may be out of step
// here, and a cached setter would then skip a call that is needed.
Renderer* Renderer::ResetGlobalState() {
  Shared& shared = Global();
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  shared.attribEnabled.assign(4, false);
  for (GLuint i = 0; i < 4; ++i) glDisableVertexAttribArray(i);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  shared.vertexBuffer = 0;
  shared.indexBuffer = 0;
  Shader::UseFixedFunction();
  return this;
}

// --- Matrices

Renderer* Renderer::ClearMatrices() {
  state->world = state->view = state->proj = state->worldIT = state->worldViewProj = Matrix::Identity();
  return this;
}

Renderer* Renderer::SetWorldMatrix(const Matrix& world) {
  state->world = world;
  // Normals need the transposed inverse to stay perpendicular to a surface under uneven scaling: a
  // world scale of (2, 1, 1) gives a scale of (0.5, 1, 1) here. It depends on world alone, so the
  // view and projection setters leave it as it is.
  state->worldIT = Transpose(world.Inverse());
  state->Combine();
  return this;
}

Renderer* Renderer::SetViewMatrix(const Matrix& view) {
  state->view = view;
  state->Combine();
  return this;
}

Renderer* Renderer::SetProjMatrix(const Matrix& proj) {
  state->proj = proj;
  state->Combine();
  return this;
}

const Matrix& Renderer::GetWorldMatrix() const { return state->world; }
const Matrix& Renderer::GetWorldITMatrix() const { return state->worldIT; }
const Matrix& Renderer::GetViewMatrix() const { return state->view; }
const Matrix& Renderer::GetProjMatrix() const { return state->proj; }
const Matrix& Renderer::GetWorldViewProjMatrix() const { return state->worldViewProj; }

// The fixed-function pipeline has no separate world matrix, so view and world are multiplied into
// one. The matrix mode is left at GL_PROJECTION.
Renderer* Renderer::SetGLMatrices() {
  const Matrix modelView = state->view * state->world;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView.data);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(state->proj.data);
  return this;
}

// Binding comes first because glUniform calls write to the program in use. The matrix setters do
// not notify a shader, so call this again after changing a matrix.
Renderer* Renderer::SetShader(Shader* shader) {
  shader->Bind();
  shader->SetMatrices(state->world, state->view, state->proj, state->worldIT, state->worldViewProj);
  return this;
}

Renderer* Renderer::SetShaderFF() {
  Shader::UseFixedFunction();
  return this;
}

V3 ProjectThrough(const Matrix& view, const Matrix& proj, const V3& p) {
  const V3 v = view.TransformV3(p, 1);
  float w = 1;
  V3 c = proj.TransformV3(v, 1, w);
  c /= w;
  // Dividing by a negative w flips the sign of z, and this flips it back: clip coordinates (1, 2,
  // 3) with w = -2 become (-0.5, -1, -1.5), then z becomes 1.5. x and y stay mirrored.
  if (w < 0) c.z = -c.z;
  return c;
}

V3 Renderer::ProjectPoint(const V3& p) const { return ProjectThrough(state->view, state->proj, p); }

// --- State

Renderer* Renderer::SetBlendMode(BlendMode::Enum mode) {
  // For a source of 0.5 with alpha 0.5 over a destination of 0.8, Additive gives 0.25 + 0.8 = 1.05
  // (clamped to 1 in a normalised target), Alpha gives 0.25 + 0.4 = 0.65 and Multiply gives 0.5 *
  // 0.8 = 0.4.
  switch (mode) {
  case BlendMode::Additive:
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    break;
  case BlendMode::Alpha:
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    break;
  case BlendMode::Multiply:
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    break;
  // Disabled and any value outside the enumeration end here.
  default:
    glDisable(GL_BLEND);
    break;
  }
  return this;
}

Renderer* Renderer::SetCullMode(CullMode::Enum mode) {
  if (mode == CullMode::Back || mode == CullMode::Front) {
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
  } else {
    glDisable(GL_CULL_FACE);
  }
  return this;
}

// OpenGL writes no depth while the depth test is disabled, so `write` has an effect only together
// with `test`.
Renderer* Renderer::SetZBuffer(bool test, bool write) {
  if (test)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(write ? GL_TRUE : GL_FALSE);
  return this;
}

// Applies to every polygon drawn afterwards, full-screen quads included, until it is switched
// back.
Renderer* Renderer::SetWireframe(bool wireframe) {
  glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
  return this;
}

Renderer* Renderer::SetColor(const V3& rgb, float alpha) {
  glColor4f(rgb.x, rgb.y, rgb.z, alpha);
  return this;
}

Renderer* Renderer::SetViewport(const V2& position, const V2& size) {
  glViewport(static_cast<GLint>(position.x), static_cast<GLint>(position.y), static_cast<GLsizei>(size.x),
             static_cast<GLsizei>(size.y));
  return this;
}

// glClear obeys the scissor rectangle and the depth mask: with scissoring on only the rectangle is
// cleared, and after SetZBuffer with `write` false the depth stays as it was. The same holds for
// ClearDepth.
Renderer* Renderer::Clear(const V4& rgba) {
  glClearColor(rgba.x, rgba.y, rgba.z, rgba.w);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return this;
}

Renderer* Renderer::ClearDepth() {
  glClear(GL_DEPTH_BUFFER_BIT);
  return this;
}

Renderer* Renderer::Flush() {
  glFinish();
  return this;
}

namespace {

// The attribute array's state, changed only when the cache says it differs.
void SetAttribArray(uint index, bool enable) {
  std::vector<bool>& enabled = Global().attribEnabled;
  // New entries start as off, which is OpenGL's own initial state. Index 6 on a cache of 4 grows
  // it to 7 entries.
  if (index >= enabled.size()) enabled.resize(index + 1, false);
  if (enabled[index] == enable) return;
  if (enable)
    glEnableVertexAttribArray(index);
  else
    glDisableVertexAttribArray(index);
  enabled[index] = enable;
}

} // namespace

Renderer* Renderer::EnableAttribArray(uint index) {
  SetAttribArray(index, true);
  return this;
}

Renderer* Renderer::DisableAttribArray(uint index) {
  SetAttribArray(index, false);
  return this;
}

namespace {

// Binds the buffer to the target when forced or when the cache says another
// is bound there.
void BindCached(GLenum target, uint& cached, EasyGL::Buffer buffer, bool force) {
  // Forcing is for callers that cannot rely on the cache, such as DrawMesh just before it fills
  // new buffers.
  if (!force && cached == buffer.Get()) return;
  glBindBuffer(target, buffer.Get());
  cached = buffer.Get();
}

} // namespace

Renderer* Renderer::BindVertexBuffer(EasyGL::Buffer buffer, bool force) {
  BindCached(GL_ARRAY_BUFFER, Global().vertexBuffer, buffer, force);
  return this;
}

Renderer* Renderer::BindIndexBuffer(EasyGL::Buffer buffer, bool force) {
  BindCached(GL_ELEMENT_ARRAY_BUFFER, Global().indexBuffer, buffer, force);
  return this;
}

// The count is shared, so this also resets it for the other renderers.
Renderer* Renderer::ResetTrisDrawn() {
  Global().trisDrawn = 0;
  return this;
}

uint Renderer::GetTrisDrawn() const { return Global().trisDrawn; }

// --- Scissor rectangles

Renderer* Renderer::SetScissorOn(const V2& position, const V2& size) {
  // Entries pushed earlier are dropped, so a PopScissor after this call empties the stack and
  // turns scissoring off instead of bringing an older rectangle back.
  state->scissor = Stack<ScissorEntry>();
  return PushScissorOn(position, size);
}

Renderer* Renderer::SetScissorOff() {
  state->scissor = Stack<ScissorEntry>();
  glDisable(GL_SCISSOR_TEST);
  return this;
}

Renderer* Renderer::PushScissorOn(const V2& position, const V2& size) {
  ScissorEntry entry;
  entry.enabled = true;
  entry.position = position;
  entry.size = size;
  state->scissor.Push(entry);
  ApplyScissor(entry);
  return this;
}

Renderer* Renderer::PushScissorOff() {
  // The disabled entry takes a level of its own, so the matching PopScissor brings back the
  // rectangle below: push A, push off, pop leaves A applied.
  state->scissor.Push(ScissorEntry());
  ApplyScissor(ScissorEntry());
  return this;
}

Renderer* Renderer::PopScissor() {
  state->scissor.Pop();
  // Looks at the stack after the pop, so the entry applied is the one that was underneath.
  ApplyScissor(state->scissor.Empty() ? ScissorEntry() : state->scissor.Top());
  return this;
}

// --- Drawing

Renderer* Renderer::DrawLine(const V2& a, const V2& b) {
  glBegin(GL_LINES);
  glVertex2f(a.x, a.y);
  glVertex2f(b.x, b.y);
  glEnd();
  return this;
}

Renderer* Renderer::DrawLine(const V3& a, const V3& b) {
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
  return this;
}

// The corners run counter-clockwise when p0 is lower left and p1 upper right with y up, which
// makes the quad front-facing. Swapping the corners along one axis alone reverses the winding, and
// back-face culling then removes the quad.
Renderer* Renderer::DrawQuad(const V2& p0, const V2& p1, float z) {
  glBegin(GL_QUADS);
  QuadCorner(p0.x, p0.y, z, 0, 0);
  QuadCorner(p1.x, p0.y, z, 1, 0);
  QuadCorner(p1.x, p1.y, z, 1, 1);
  QuadCorner(p0.x, p1.y, z, 0, 1);
  glEnd();
  return this;
}

Renderer* Renderer::DrawQuadOutline(const V2& p0, const V2& p1) {
  glBegin(GL_LINE_LOOP);
  glVertex3f(p0.x, p0.y, 0);
  glVertex3f(p0.x, p1.y, 0);
  glVertex3f(p1.x, p1.y, 0);
  glVertex3f(p1.x, p0.y, 0);
  glEnd();
  return this;
}

Renderer* Renderer::DrawBox(const AABB& box) {
  // The edges join the corners whose numbers differ in one bit.
  glBegin(GL_LINES);
  for (uint corner = 0; corner < 8; ++corner) {
    for (uint bit = 1; bit < 8; bit <<= 1) {
      // Each edge is drawn from the end whose bit is clear, so none comes twice: 8 corners times 3
      // bits are 24 pairs, and half are skipped. Corner 5 (binary 101) skips bits 1 and 4 and
      // draws just the edge to corner 7.
      if (corner & bit) continue;
      const V3 a = box.GetCorner(corner), b = box.GetCorner(corner | bit);
      glVertex3f(a.x, a.y, a.z);
      glVertex3f(b.x, b.y, b.z);
    }
  }
  glEnd();
  return this;
}

// Sets the scissor test directly without using the scissor stack, and leaves it off. The quad
// fills the viewport when the current pipeline passes its positions through unchanged.
Renderer* Renderer::DrawFSQPart(int x, int y, int width, int height) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
  DrawQuad(V2(-1, -1), V2(1, 1), 0);
  glDisable(GL_SCISSOR_TEST);
  return this;
}

std::vector<Strip> FullScreenStrips(int width, int parts) {
  // Fewer than one part would divide by zero: one strip then.
  if (parts < 1) parts = 1;
  // Rounds down, and the last strip makes up the difference: width 100 in 3 parts gives (0, 33),
  // (33, 33) and (66, 34). With more parts than pixels the early strips have width 0 and the last
  // one covers everything, as for width 5 in 8 parts.
  const int stripWidth = width / parts;
  std::vector<Strip> strips;
  for (int k = 0; k < parts - 1; ++k) strips.push_back({k * stripWidth, stripWidth});
  strips.push_back({(parts - 1) * stripWidth, width - (parts - 1) * stripWidth});
  return strips;
}

Renderer* Renderer::DrawFSQInParts(int width, int height, int parts) {
  const std::vector<Strip> strips = FullScreenStrips(width, parts);
  glEnable(GL_SCISSOR_TEST);
  for (std::size_t k = 0; k < strips.size(); ++k) {
    glScissor(strips[k].x, 0, strips[k].width, height);
    DrawQuad(V2(-1, -1), V2(1, 1), 0);
    // Each strip is finished before the next is issued, so a costly shader reaches the GPU in
    // smaller pieces. The last strip is left to run on its own.
    if (k + 1 < strips.size()) glFinish();
  }
  glDisable(GL_SCISSOR_TEST);
  return this;
}

Renderer* Renderer::DrawVertices(const BaseVector<Vertex>& vertices, const BaseVector<uint>& indices) {
  DrawIndexed(*this, vertices, indices, GL_UNSIGNED_INT);
  return this;
}

Renderer* Renderer::DrawVertices(const BaseVector<Vertex>& vertices, const BaseVector<ushort>& indices) {
  DrawIndexed(*this, vertices, indices, GL_UNSIGNED_SHORT);
  return this;
}

// The mesh is const, yet its buffer names, stamp and index type are updated here, as a cache of
// what OpenGL holds for it.
Renderer* Renderer::DrawMesh(const Mesh& mesh) {
  if (mesh.uploadedStamp != mesh.GetStamp()) {
    // Goes through the bridge so that the shared binding cache forgets the deleted names too.
    state->bridge.DeleteBuffers(mesh.vertexBuffer, mesh.indexBuffer);
    mesh.vertexBuffer = mesh.indexBuffer = 0;
    mesh.uploadedStamp = mesh.GetStamp();
  }
  // True after a stamp change, and also when the stamp matches but the mesh has no buffer.
  if (mesh.vertexBuffer == 0) {
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    mesh.vertexBuffer = buffers[0];
    mesh.indexBuffer = buffers[1];
    // glBufferData fills whichever buffer is bound to the target, so both binds must precede the
    // uploads, and they are forced so that this does not hang on the cache.
    BindVertexBuffer(EasyGL::Buffer(mesh.vertexBuffer), true);
    BindIndexBuffer(EasyGL::Buffer(mesh.indexBuffer), true);
    // The count is widened before the multiplication, so the byte size is computed in
    // pointer-sized arithmetic and not in 32 bits.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.GetVertices()) * kMeshVertexSize,
                 mesh.GetVertexPointer(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.GetIndices()) * sizeof(uint),
                 mesh.GetIndexPointer(), GL_STATIC_DRAW);
    // Must match the element type uploaded above, since the draw call below reads the type from
    // the mesh.
    mesh.indexType = GL_UNSIGNED_INT;
  }
  // Right after an upload the cache already matches and these two do nothing; for a mesh uploaded
  // earlier they do the binding.
  BindVertexBuffer(EasyGL::Buffer(mesh.vertexBuffer));
  BindIndexBuffer(EasyGL::Buffer(mesh.indexBuffer));
  // Needs the mesh's vertex buffer bound. The null pointers here and in the draw call mean offset
  // 0 in the bound buffers.
  PointAttributes(*this, nullptr);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndices()), mesh.indexType, nullptr);
  Global().trisDrawn += mesh.GetTriangles();
  return this;
}

Renderer* Renderer::DrawMeshNormals(const Mesh& mesh) {
  // The lines are transformed by the fixed-function matrices, so SetGLMatrices has to be called
  // beforehand for them to line up with the mesh. The fixed-function pipeline stays current
  // afterwards.
  Shader::UseFixedFunction();
  glBegin(GL_LINES);
  for (uint i = 0; i < mesh.GetVertices(); ++i) {
    const V3 p = mesh[i].position;
    const V3 end = p + mesh[i].normal * 0.1f;
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(end.x, end.y, end.z);
  }
  glEnd();
  return this;
}

// --- Errors

const char* GLErrorName(unsigned code) {
  // The codes are OpenGL's error constants in decimal: 1280 is 0x0500, GL_INVALID_ENUM, and the
  // others follow on from it.
  switch (code) {
  case 0: return "No Error";
  case 1280: return "Invalid Enum";
  case 1281: return "Invalid Value";
  case 1282: return "Invalid Operation";
  case 1283: return "Stack Overflow";
  case 1284: return "Stack Underflow";
  case 1285: return "Out Of Memory";
  case 1286: return "Invalid Framebuffer Operation";
  default: return "Unknown Error";
  }
}

void CheckGLError(const std::string& location) {
  // glGetError returns a recorded error and clears it. The error may stem from any OpenGL call
  // since the last check, so `location` tells where it was noticed, not where it arose.
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  // Logged before the assertion, which stops the program.
  ProgramLog::Error(std::string("OpenGL Error: ") + GLErrorName(error) + " @ " + location);
  VEX_ASSERT_FAILURE("src/engine/Vex/Utility", 35, "NULL");
}

} // namespace Vex
