#pragma once

#include <Vex/AABB.h>
#include <Vex/BaseVector.h>
#include <Vex/EasyGL.h>
#include <Vex/Matrix.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>
#include <Vex/Vertex.h>

#include <string>

namespace Vex {

class Font;
class Mesh;
class Shader;

struct BlendMode {
  enum Enum : int {
    Additive = 0, // source alpha, one
    Alpha = 1,    // source alpha, one minus source alpha
    Disabled = 2,
    Multiply = 3  // destination colour, zero
  };
};

struct CullMode {
  // Any value but Back and Front turns culling off.
  enum Enum : int { Back = 0, Front = 1, None = 2 };
};

// The engine's front to OpenGL: the transformation matrices, a few cached
// pieces of OpenGL state, the scissor stack and immediate drawing.
//
// Construct it once the window exists: it loads the OpenGL entry points and
// ends the process with a critical message when OpenGL 3.0 or an entry point
// the engine needs is missing. Renderers form a stack of at most 100 whose
// top is GetRenderer(); the first one constructed goes on it. While one
// lives, meshes draw through it and the profiler waits for the GPU through it.
//
// The caches (enabled attribute arrays, bound vertex and index buffers) are
// shared by all renderers and assume nothing else changes that state;
// ResetGlobalState puts them and OpenGL back in step. Operations return the
// renderer, so calls chain.
class Renderer {
public:
  Renderer();
  // Leaves the active stack alone.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Renderer* PushActive();
  Renderer* PopActive();

  // Back faces culled (counter-clockwise is front), seamless cube maps,
  // attribute arrays 0 to 3 off, no buffers bound, the fixed-function
  // pipeline.
  Renderer* ResetGlobalState();

  // All five matrices become the identity.
  Renderer* ClearMatrices();
  // Each keeps worldIT (the transposed inverse of world) and worldViewProj
  // (proj * view * world) up to date.
  Renderer* SetWorldMatrix(const Matrix& world);
  Renderer* SetViewMatrix(const Matrix& view);
  Renderer* SetProjMatrix(const Matrix& proj);
  const Matrix& GetWorldMatrix() const;
  const Matrix& GetWorldITMatrix() const;
  const Matrix& GetViewMatrix() const;
  const Matrix& GetProjMatrix() const;
  const Matrix& GetWorldViewProjMatrix() const;
  // view * world and proj into the fixed-function matrices.
  Renderer* SetGLMatrices();
  // Binds the shader and gives it world, view, proj, worldIT and
  // worldViewProj.
  Renderer* SetShader(Shader* shader);
  Renderer* SetShaderFF();
  // The point in normalised device coordinates through view and proj (not
  // world); z is negated for a point behind the eye.
  V3 ProjectPoint(const V3& p) const;

  Renderer* SetBlendMode(BlendMode::Enum mode);
  Renderer* SetCullMode(CullMode::Enum mode);
  Renderer* SetZBuffer(bool test, bool write);
  Renderer* SetWireframe(bool wireframe);
  // The fixed-function vertex colour.
  Renderer* SetColor(const V3& rgb, float alpha);
  // The OpenGL viewport, values truncated.
  Renderer* SetViewport(const V2& position, const V2& size);
  // Clears colour and depth.
  Renderer* Clear(const V4& rgba);
  Renderer* ClearDepth();
  // Waits until OpenGL has finished every command.
  Renderer* Flush();

  // Each changes OpenGL state only when the cache says it differs (or when
  // forced).
  Renderer* EnableAttribArray(uint index);
  Renderer* DisableAttribArray(uint index);
  Renderer* BindVertexBuffer(EasyGL::Buffer buffer, bool force = false);
  Renderer* BindIndexBuffer(EasyGL::Buffer buffer, bool force = false);

  // Triangles drawn by DrawVertices and DrawMesh.
  Renderer* ResetTrisDrawn();
  uint GetTrisDrawn() const;

  // Scissor rectangles in window pixels (OpenGL's origin, values truncated),
  // kept on a stack of at most 100. A pushed rectangle replaces the one
  // below; it is not intersected with it.
  Renderer* SetScissorOn(const V2& position, const V2& size); // empties the stack, then pushes
  Renderer* SetScissorOff();                                  // empties the stack
  Renderer* PushScissorOn(const V2& position, const V2& size);
  Renderer* PushScissorOff();
  // The new top applies; an empty stack turns scissoring off.
  Renderer* PopScissor();

  // Immediate drawing in the current matrices and pipeline.
  Renderer* DrawLine(const V2& a, const V2& b);
  Renderer* DrawLine(const V3& a, const V3& b);
  // Corners (p0.x, p0.y), (p1.x, p0.y), (p1.x, p1.y), (p0.x, p1.y) with
  // texture coordinates (0, 0), (1, 0), (1, 1), (0, 1) as attribute 2 and as
  // the fixed-function texture coordinate.
  Renderer* DrawQuad(const V2& p0, const V2& p1, float z);
  // A loop through (p0.x, p0.y), (p0.x, p1.y), (p1.x, p1.y), (p1.x, p0.y) at z = 0.
  Renderer* DrawQuadOutline(const V2& p0, const V2& p1);
  // The box's twelve edges.
  Renderer* DrawBox(const AABB& box);
  // The quad (-1, -1) to (1, 1) cut by the scissor rectangle.
  Renderer* DrawFSQPart(int x, int y, int width, int height);
  // The same quad in `parts` vertical strips of width / parts pixels (the
  // last one takes the rest), waiting for OpenGL after each but the last.
  Renderer* DrawFSQInParts(int width, int height, int parts);
  // Triangles from client-side arrays (no buffers bound).
  Renderer* DrawVertices(const BaseVector<Vertex>& vertices, const BaseVector<uint>& indices);
  Renderer* DrawVertices(const BaseVector<Vertex>& vertices, const BaseVector<ushort>& indices);
  // Uploads the mesh when its stamp changed since the last upload (32-bit
  // indices, static buffers) and draws it from its buffers.
  Renderer* DrawMesh(const Mesh& mesh);
  // A line from each vertex along a tenth of its normal (fixed function).
  Renderer* DrawMeshNormals(const Mesh& mesh);

  // Text in the window's pixels (y down from the top edge) at the floored
  // position, its visible glyphs starting there when alignToBounds; colour
  // components times 255, truncated. The glyphs are smoothed when scaled
  // (scale not 1). Attribute arrays 0 to 3 are off, buffer 0 is bound and
  // the fixed-function pipeline is current afterwards; the rest of OpenGL's
  // state is as it was.
  Renderer* DrawText(const Font& font, const std::string& text, const V2& position, float scale, const V3& rgb,
                     float alpha, bool alignToBounds);
  // The same centred on the point as the active camera and viewport show it;
  // nothing for a point behind the camera.
  Renderer* DrawTextWorld(const Font& font, const std::string& text, const V3& worldPosition, float scale,
                          const V3& rgb, float alpha, bool alignToBounds);

  struct State;

private:
  State* state;
};

// The top of the active stack; an empty stack stops the program.
Renderer* GetRenderer();

// When OpenGL reports an error: the error line "OpenGL Error: <name> @
// <location>", then the program stops.
void CheckGLError(const std::string& location);

} // namespace Vex
