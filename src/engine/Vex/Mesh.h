#pragma once

// An indexed triangle mesh: vertices, 32-bit indices (three per triangle)
// and a 16-bit stamp that tells the renderer when to upload the data again.
//
// Stamp rule: every AddVertex, AddTriangle, AddQuad, Transform (and the
// operations built on it), TextureMap, TextureAtlasIndex and ShareVertices
// adds 1 (wrapping in 16 bits); AddMesh adds 1 per appended vertex and once
// more at its end. ComputeNormals, SmoothNormals, UnshareVertices and
// ReverseWinding leave it, Clear sets it to 0.
//
// Face normals are cross(p2 - p0, p1 - p0) for a triangle (i0, i1, i2); their
// length is twice the triangle's area. Indices are trusted everywhere: one at
// or past the vertex count is outside what a mesh may hold.

#include <Vex/AABB.h>
#include <Vex/Geometry.h>
#include <Vex/Matrix.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>
#include <Vex/Vertex.h>

#include <ostream>
#include <vector>

namespace Vex {

struct Mapping {
  // Texture-mapping modes of Mesh::TextureMap.
  enum Enum {
    PlanarZ = 0,       // (x, y)
    PlanarY = 1,       // (x, z)
    PlanarX = 2,       // (y, z)
    Spherical = 3,     // not implemented: stops the program
    CylindricalY = 4,  // not implemented: stops the program
    Cubic = 5          // by the largest absolute normal component: x (y, z), y (x, z), z (x, y)
  };
};

class Mesh : public Geometry {
public:
  // The renderer's state of this mesh (see MeshRenderer): buffer handles (0:
  // none), the index type of the uploaded buffer and the stamp at upload.
  mutable uint vertexBuffer;
  mutable uint indexBuffer;
  mutable uint indexType;
  mutable short uploadedStamp;

  Mesh();
  // Deletes the GPU buffers through the renderer when there are any.
  ~Mesh() override;

  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  Vertex& operator[](uint index) { return vertices[index]; }
  const Vertex& operator[](uint index) const { return vertices[index]; }
  // Null for a mesh without vertices (or indices).
  Vertex* GetVertexPointer();
  const Vertex* GetVertexPointer() const;
  const V3* GetVertexNormalPointer() const;
  const float* GetVertexTexCoordPointer() const;
  const uint* GetIndexPointer() const;
  uint GetVertices() const { return static_cast<uint>(vertices.size()); }
  uint GetIndices() const { return static_cast<uint>(indices.size()); }
  uint GetTriangles() const { return GetIndices() / 3; }

  // Building.
  void AddVertex(const Vertex& vertex);
  void AddVertex(const V3& position, const V3& normal, float u, float v);
  // Normal (1, 0, 0), u = v = 0.
  void AddVertex(float x, float y, float z);
  void AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
  void AddTriangle(uint a, uint b, uint c);
  // The triangles (a, b, c) and (a, c, d).
  void AddQuad(uint a, uint b, uint c, uint d);
  // Appends other's vertices (positions by m, normals by the transpose of its
  // inverse, not renormalised) and its indices; deletes other when asked.
  // Nothing happens for a null other.
  Mesh* AddMesh(const Mesh* other, const Matrix& m, bool deleteOther);
  // AddMesh(other, identity, true): takes other and deletes it.
  Mesh* AddMesh(const Mesh* other);
  // Empties the mesh and forgets its buffers without deleting them.
  Mesh* Clear();
  // A new mesh with copies of the arrays (stamp 0, no buffers).
  Mesh* Clone() const;

  // Editing; each returns this mesh.
  // Positions by m, normals by the transpose of its inverse, renormalised.
  Mesh* Transform(const Matrix& m);
  Mesh* Translate(float x, float y, float z);
  Mesh* Translate(const V3& offset);
  Mesh* Scale(float x, float y, float z);
  Mesh* Scale(const V3& scale);
  Mesh* Rotate(float yaw, float pitch, float roll);
  Mesh* Rotate(const V3& yawPitchRoll);
  // Moves the centre of the bounding box to the origin.
  Mesh* TranslateToCenter();
  // Scales along one axis so that the bounding box gets the given size.
  Mesh* SetWidth(float width);
  Mesh* SetHeight(float height);
  Mesh* SetDepth(float depth);
  // Swaps the second and third index of every triangle.
  Mesh* ReverseWinding();
  // Texture coordinates by the mode (a mode outside 0 to 5 keeps them), then
  // scaled, then made absolute where asked. Spherical and CylindricalY stop
  // the program, whether or not there are vertices.
  Mesh* TextureMap(Mapping::Enum mode, float scaleU, float scaleV, bool absU, bool absV);
  // u = index, v = value on every vertex.
  Mesh* TextureAtlasIndex(uint index, float value);
  // Area-weighted vertex normals from the face normals.
  Mesh* ComputeNormals();
  // Blends each normal with those of its edge neighbours, weighted by
  // exp(-distance / falloff).
  Mesh* SmoothNormals(float falloff);
  // Gives a corner its own vertex (with the face normal) where its face turns
  // away from the normal gathered so far at the vertex: dot of the unit
  // normals below threshold. 1 splits at every angle, -1 never.
  Mesh* UnshareVertices(float threshold);
  // Welds each vertex to the nearest vertex before it when they lie within
  // tolerance (Euclidean); a merged vertex keeps its root's data. A negative
  // tolerance welds nothing. The index count never changes.
  Mesh* ShareVertices(float tolerance);

  // A new mesh with all vertices and the triangles whose face normal is
  // longer than minArea (twice their area exceeds it).
  Mesh* RemoveDegeneracies(float minArea) const;
  // Splits into parts connected by triangle edges, appended to parts (owned
  // by the caller). A vertex in no triangle is a part of its own.
  void ComputeDecomp(std::vector<Mesh*>& parts) const;
  // The part with the most vertices (the first on ties), or null for a mesh
  // without vertices. Owned by the caller.
  Mesh* ComputePrincipleComponent() const;

  // Geometry.
  // Draws through the registered renderer; nothing without one.
  void Draw() const override;
  // The box of the vertex positions; the box at the origin without vertices.
  AABB GetAABB() const override;
  // A new copy on every call, owned by the caller.
  Mesh* GetCollisionMesh() const override;
  short GetStamp() const override { return stamp; }
  // The nearest triangle hit; distance receives the largest finite float when
  // nothing is hit. A degenerate hit triangle fails the normalisation
  // invariant when a normal is asked for.
  bool Intersects(const Ray& ray, float* distance, V3* normal) const override;
  // The position of a vertex chosen by the engine generator (Rand15() modulo
  // the vertex count); the origin without vertices.
  V3 Sample() const override;

private:
  void Touch();
  V3 FaceNormal(uint triangle) const;

  std::vector<Vertex> vertices;
  std::vector<uint> indices;
  short stamp;
};

// "vertices:\n", a tab, each vertex and "\n"; "indices:\n", a tab, each
// triangle's indices separated by ", " and "\n".
std::ostream& operator<<(std::ostream& out, const Mesh& mesh);

} // namespace Vex
