/*
 * Holds one global renderer pointer, initially null; replacing it returns the previous pointer
 * without deleting it.
 */
#include <Vex/MeshRenderer.h>

namespace Vex {

namespace {

MeshRenderer* gMeshRenderer = nullptr;

} // namespace

MeshRenderer::~MeshRenderer() = default;

MeshRenderer* SetMeshRenderer(MeshRenderer* renderer) {
  MeshRenderer* previous = gMeshRenderer;
  gMeshRenderer = renderer;
  return previous;
}

MeshRenderer* GetMeshRenderer() { return gMeshRenderer; }

} // namespace Vex
