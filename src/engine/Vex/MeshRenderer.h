#pragma once

#include <Vex/Types.h>

namespace Vex {

class Mesh;

// The one place where meshes reach the GPU. Meshes hold no graphics code:
// drawing and deleting buffers go through the registered renderer, and with
// none registered a mesh draws nothing and owns no buffers.
class MeshRenderer {
public:
  virtual ~MeshRenderer();
  // Uploads the mesh when its stamp changed (or it has no buffers yet) and
  // draws it. The renderer keeps the mesh's buffer handles, index type and
  // uploaded stamp (public members of Mesh) up to date.
  virtual void DrawMesh(const Mesh& mesh) = 0;
  // Deletes the buffers of a mesh that goes away; a handle of 0 is no buffer.
  virtual void DeleteBuffers(uint vertexBuffer, uint indexBuffer) = 0;
};

// Registers the renderer meshes draw through (null: none) and returns the
// one registered before. The caller keeps it alive while registered.
MeshRenderer* SetMeshRenderer(MeshRenderer* renderer);
MeshRenderer* GetMeshRenderer();

} // namespace Vex
