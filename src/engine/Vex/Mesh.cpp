/*
 * Builds, edits and queries an indexed triangle mesh held in two arrays, vertices and indices,
 * with three consecutive indices forming a triangle. Building calls append to the arrays, and
 * editing calls rewrite them in place and return the mesh so that calls can be chained.
 * Translating, scaling and rotating all pass through Transform, and the sizing calls first measure
 * the bounding box. Touch advances the stamp that the renderer compares with its uploaded one.
 * Connectivity queries fill new meshes, while drawing and buffer deletion go through the
 * registered renderer, which may be null.
 */
#include <Vex/Mesh.h>

#include <Vex/Assert.h>
#include <Vex/MeshRenderer.h>
#include <Vex/Rand.h>

#include <climits>
#include <cmath>
#include <limits>

namespace Vex {

namespace {

// Divides by the length when it exceeds 1e-8.
V3 NormalizeIfLong(const V3& v) { return SafeNormalize(v); }

} // namespace

Mesh::Mesh() : vertexBuffer(0), indexBuffer(0), indexType(0), uploadedStamp(0), stamp(0) {}

// Needs a registered renderer to release anything. A mesh that was never uploaded, or was cleared,
// has two zero handles and makes no call.
Mesh::~Mesh() {
  MeshRenderer* renderer = GetMeshRenderer();
  if ((vertexBuffer != 0 || indexBuffer != 0) && renderer) renderer->DeleteBuffers(vertexBuffer, indexBuffer);
}

// Wraps by hand from 32767 to -32768, so the step never leaves the range of a short.
void Mesh::Touch() { stamp = stamp == SHRT_MAX ? static_cast<short>(SHRT_MIN) : static_cast<short>(stamp + 1); }

// Leaves the length in, because the callers use it as an area weight. With p0 (0, 0, 0), p1 (1, 0,
// 0) and p2 (0, 1, 0) the result is (0, 0, -1): length 1 for an area of 0.5. The triangle number
// must be below GetTriangles().
V3 Mesh::FaceNormal(uint triangle) const {
  const V3& p0 = vertices[indices[3 * triangle]].position;
  const V3& p1 = vertices[indices[3 * triangle + 1]].position;
  const V3& p2 = vertices[indices[3 * triangle + 2]].position;
  return Cross(p2 - p0, p1 - p0);
}

Vertex* Mesh::GetVertexPointer() { return vertices.empty() ? nullptr : vertices.data(); }
const Vertex* Mesh::GetVertexPointer() const { return vertices.empty() ? nullptr : vertices.data(); }
// Points into the interleaved vertex array, so a reader must step by sizeof(Vertex). Appending
// vertices can reallocate the array and invalidate the pointer.
const V3* Mesh::GetVertexNormalPointer() const { return vertices.empty() ? nullptr : &vertices[0].normal; }
const float* Mesh::GetVertexTexCoordPointer() const { return vertices.empty() ? nullptr : &vertices[0].u; }
const uint* Mesh::GetIndexPointer() const { return indices.empty() ? nullptr : indices.data(); }

// The other overloads end here, so each appended vertex moves the stamp exactly once.
void Mesh::AddVertex(const Vertex& vertex) {
  vertices.push_back(vertex);
  Touch();
}

void Mesh::AddVertex(const V3& position, const V3& normal, float u, float v) {
  AddVertex(Vertex(position, normal, u, v));
}

void Mesh::AddVertex(float x, float y, float z) { AddVertex(Vertex(V3(x, y, z), V3(1, 0, 0), 0, 0)); }

void Mesh::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  AddVertex(Vertex(V3(x, y, z), V3(nx, ny, nz), u, v));
}

void Mesh::AddTriangle(uint a, uint b, uint c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
  Touch();
}

void Mesh::AddQuad(uint a, uint b, uint c, uint d) {
  // Both triangles share the diagonal from a to c and keep the winding of the four corners.
  const uint quad[6] = {a, b, c, a, c, d};
  indices.insert(indices.end(), quad, quad + 6);
  Touch();
}

Mesh* Mesh::AddMesh(const Mesh* other, const Matrix& m, bool deleteOther) {
  if (!other) return this;
  const Matrix normalMatrix = Transpose(m.Inverse());
  // Must be read before any vertex is appended: it is the offset that moves the other mesh's
  // indices past the vertices already here. With 4 vertices present, index 2 becomes 6.
  const uint base = GetVertices();
  // Counts taken first, so that a mesh can be appended to itself.
  const std::size_t vertexCount = other->vertices.size();
  const std::size_t indexCount = other->indices.size();
  vertices.reserve(vertices.size() + vertexCount);
  for (std::size_t i = 0; i < vertexCount; ++i) {
    // Taken by value, because other may be this mesh, whose array grows inside the loop.
    const Vertex source = other->vertices[i];
    AddVertex(m.TransformPoint(source.position), normalMatrix.TransformVector(source.normal), source.u, source.v);
  }
  indices.reserve(indices.size() + indexCount);
  for (std::size_t i = 0; i < indexCount; ++i) indices.push_back(other->indices[i] + base);
  // Comes after the last read of other.
  if (deleteOther) delete other;
  Touch();
  return this;
}

Mesh* Mesh::AddMesh(const Mesh* other) { return AddMesh(other, Matrix::Identity(), true); }

Mesh* Mesh::Clear() {
  vertices.clear();
  indices.clear();
  stamp = 0;
  // Zero handles mark the mesh as having no buffers, so the next draw uploads it even if the reset
  // stamp happens to equal uploadedStamp.
  vertexBuffer = 0;
  indexBuffer = 0;
  return this;
}

// Buffer handles are not copied: with shared handles, both destructors would delete the same
// buffers.
Mesh* Mesh::Clone() const {
  Mesh* copy = new Mesh();
  copy->vertices = vertices;
  copy->indices = indices;
  return copy;
}

Mesh* Mesh::Transform(const Matrix& m) {
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling, where
  // m itself would tilt them. It requires m to be invertible.
  const Matrix normalMatrix = Transpose(m.Inverse());
  for (Vertex& vertex : vertices) {
    // The last argument is the homogeneous w: 1 lets the translation move positions, 0 keeps it
    // out of the normals below.
    vertex.position = m.TransformV3(vertex.position, 1);
    vertex.normal = NormalizeIfLong(normalMatrix.TransformV3(vertex.normal, 0));
  }
  Touch();
  return this;
}

Mesh* Mesh::Translate(float x, float y, float z) { return Transform(Matrix::Translation(x, y, z)); }
Mesh* Mesh::Translate(const V3& offset) { return Transform(Matrix::Translation(offset)); }
Mesh* Mesh::Scale(float x, float y, float z) { return Transform(Matrix::Scale(x, y, z)); }
Mesh* Mesh::Scale(const V3& scale) { return Transform(Matrix::Scale(scale)); }
Mesh* Mesh::Rotate(float yaw, float pitch, float roll) { return Transform(Matrix::RotationYPR(yaw, pitch, roll)); }
Mesh* Mesh::Rotate(const V3& yawPitchRoll) { return Transform(Matrix::RotationYPR(yawPitchRoll)); }

// An empty mesh reports a box at the origin, so the shift is then zero.
Mesh* Mesh::TranslateToCenter() { return Translate(-GetAABB().GetCenter()); }

// The scaling is about the origin, not the box centre: a box from x = 1 to 5 set to width 10 is
// scaled by 2.5 and then spans 2.5 to 12.5. The box needs a nonzero extent on x; SetHeight and
// SetDepth need the same on their axes.
Mesh* Mesh::SetWidth(float width) {
  const AABB box = GetAABB();
  return Scale(width / (box.upper.x - box.lower.x), 1, 1);
}

Mesh* Mesh::SetHeight(float height) {
  const AABB box = GetAABB();
  return Scale(1, height / (box.upper.y - box.lower.y), 1);
}

Mesh* Mesh::SetDepth(float depth) {
  const AABB box = GetAABB();
  return Scale(1, 1, depth / (box.upper.z - box.lower.z));
}

Mesh* Mesh::ReverseWinding() {
  // Starting at the second index keeps the first corner in place; swapping the other two flips the
  // sign of FaceNormal.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
  return this;
}

Mesh* Mesh::TextureMap(Mapping::Enum mode, float scaleU, float scaleV, bool absU, bool absV) {
  // These modes have no mapping: asking for one fails whether or not there
  // are vertices to map.
  if (mode == Mapping::Spherical)
    VEX_ASSERT_FAILURE("src/engine/Vex/Mesh", 163, "\"\" == \"MapType::Spherical not implemented\"");
  if (mode == Mapping::CylindricalY)
    VEX_ASSERT_FAILURE("src/engine/Vex/Mesh", 165, "\"\" == \"MapType::CylindricalY not implemented\"");
  for (Vertex& vertex : vertices) {
    const V3& p = vertex.position;
    switch (mode) {
    case Mapping::PlanarZ:
      vertex.u = p.x;
      vertex.v = p.y;
      break;
    case Mapping::PlanarY:
      vertex.u = p.x;
      vertex.v = p.z;
      break;
    case Mapping::PlanarX:
      vertex.u = p.y;
      vertex.v = p.z;
      break;
    case Mapping::Cubic: {
      const V3 n = Abs(vertex.normal);
      // Ties go to x first, then y: a normal of (0.5, -0.5, 0) is mapped by x and takes (y, z).
      if (n.x >= n.y && n.x >= n.z) {
        vertex.u = p.y;
        vertex.v = p.z;
      } else if (n.y >= n.z) {
        vertex.u = p.x;
        vertex.v = p.z;
      } else {
        vertex.u = p.x;
        vertex.v = p.y;
      }
      break;
    }
    default:
      break;
    }
    // Scaling precedes the absolute value, so a negative scale is folded too: -2 scaled by 0.5
    // gives -1, then 1 with absU.
    vertex.u *= scaleU;
    vertex.v *= scaleV;
    if (absU) vertex.u = std::fabs(vertex.u);
    if (absV) vertex.v = std::fabs(vertex.v);
  }
  Touch();
  return this;
}

Mesh* Mesh::TextureAtlasIndex(uint index, float value) {
  for (Vertex& vertex : vertices) {
    vertex.u = static_cast<float>(index);
    vertex.v = value;
  }
  Touch();
  return this;
}

Mesh* Mesh::ComputeNormals() {
  // Old normals must be cleared first, since the loop below only adds to them.
  for (Vertex& vertex : vertices) vertex.normal = V3(0, 0, 0);
  for (uint t = 0; t < GetTriangles(); ++t) {
    const V3 face = FaceNormal(t);
    // Adds the face normal at full length, so larger triangles pull the shared normal further
    // their way.
    for (uint corner = 0; corner < 3; ++corner) vertices[indices[3 * t + corner]].normal += face;
  }
  for (Vertex& vertex : vertices) vertex.normal = NormalizeIfLong(vertex.normal);
  return this;
}

Mesh* Mesh::SmoothNormals(float falloff) {
  // Contributions are collected apart, so every blend reads the original normals and the triangle
  // order does not feed back into the weights.
  std::vector<V3> sum(vertices.size());
  for (uint t = 0; t < GetTriangles(); ++t) {
    for (uint edge = 0; edge < 3; ++edge) {
      const uint a = indices[3 * t + edge];
      const uint b = indices[3 * t + (edge + 1) % 3];
      // The weight is 1 at distance 0 and about 0.37 when the edge is as long as falloff. An edge
      // used by two triangles is visited, and counted, twice.
      const float w = std::exp(-Length(vertices[a].position - vertices[b].position) / falloff);
      sum[a] += w * vertices[b].normal;
      sum[b] += w * vertices[a].normal;
    }
  }
  for (std::size_t i = 0; i < vertices.size(); ++i)
    vertices[i].normal = NormalizeIfLong(vertices[i].normal + sum[i]);
  return this;
}

// The result depends on triangle order. The first face with area at a vertex claims it, and later
// corners are compared with that original vertex, not with copies already split off. At a cube
// corner with one triangle per side and threshold 0.5, the perpendicular sides give a dot of 0, so
// the first keeps the vertex and the other two get copies.
Mesh* Mesh::UnshareVertices(float threshold) {
  for (Vertex& vertex : vertices) vertex.normal = V3(0, 0, 0);
  for (uint t = 0; t < GetTriangles(); ++t) {
    const V3 face = FaceNormal(t);
    const V3 faceDirection = SafeNormalize(face);
    for (uint corner = 0; corner < 3; ++corner) {
      uint& index = indices[3 * t + corner];
      const V3 gathered = vertices[index].normal;
      if (LengthSquared(gathered) > 0 && Dot(faceDirection, SafeNormalize(gathered)) < threshold) {
        Vertex copy = vertices[index];
        copy.normal = face;
        // Read before the push, when the vertex count equals the position the copy will take.
        index = GetVertices();
        vertices.push_back(copy);
      } else {
        vertices[index].normal += face;
      }
    }
  }
  for (Vertex& vertex : vertices) vertex.normal = NormalizeIfLong(vertex.normal);
  return this;
}

Mesh* Mesh::RemoveDegeneracies(float minArea) const {
  Mesh* result = new Mesh();
  // Keeping all vertices lets the surviving triangles reuse their indices unchanged.
  result->vertices = vertices;
  for (uint t = 0; t < GetTriangles(); ++t) {
    const uint i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
    const V3& p0 = vertices[i0].position;
    const V3& p1 = vertices[i1].position;
    const V3& p2 = vertices[i2].position;
    // The comparison is strict, so a minArea of 0 still drops triangles of zero area.
    if (Length(Cross(p2 - p1, p0 - p1)) > minArea) {
      result->indices.push_back(i0);
      result->indices.push_back(i1);
      result->indices.push_back(i2);
    }
  }
  return result;
}

// Builds a list of edge neighbours per vertex, flood-fills each part from the lowest unvisited
// vertex, then hands out the triangles. New numbers follow the stack order: for a lone triangle
// (0, 1, 2), vertex 2 is popped before 1, so the part stores it as (0, 2, 1) over reordered
// vertices.
void Mesh::ComputeDecomp(std::vector<Mesh*>& parts) const {
  const std::size_t count = vertices.size();
  std::vector<std::vector<uint>> neighbours(count);
  const auto link = [&neighbours](uint a, uint b) {
    std::vector<uint>& list = neighbours[a];
    for (uint known : list)
      if (known == b) return;
    list.push_back(b);
  };
  for (uint t = 0; t < GetTriangles(); ++t) {
    for (uint edge = 0; edge < 3; ++edge) {
      const uint a = indices[3 * t + edge];
      const uint b = indices[3 * t + (edge + 1) % 3];
      link(a, b);
      link(b, a);
    }
  }

  std::vector<bool> visited(count, false);
  std::vector<uint> newIndex(count, 0);
  std::vector<Mesh*> partOf(count, nullptr);
  std::vector<uint> stack;
  std::size_t next = 0;
  while (true) {
    while (next < count && visited[next]) ++next;
    if (next == count) break;
    Mesh* part = new Mesh();
    parts.push_back(part);
    visited[next] = true;
    stack.push_back(static_cast<uint>(next));
    while (!stack.empty()) {
      const uint v = stack.back();
      stack.pop_back();
      newIndex[v] = part->GetVertices();
      partOf[v] = part;
      part->AddVertex(vertices[v]);
      for (uint neighbour : neighbours[v]) {
        if (visited[neighbour]) continue;
        // Marked when pushed rather than when popped, so a vertex reached from several neighbours
        // enters the stack once.
        visited[neighbour] = true;
        stack.push_back(neighbour);
      }
    }
  }

  for (uint t = 0; t < GetTriangles(); ++t) {
    const uint i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
    // The first corner's part serves for all three, because a triangle's own edges link its
    // corners. This has to wait until every vertex has its new number.
    partOf[i0]->AddTriangle(newIndex[i0], newIndex[i1], newIndex[i2]);
  }
}

Mesh* Mesh::ComputePrincipleComponent() const {
  std::vector<Mesh*> parts;
  ComputeDecomp(parts);
  if (parts.empty()) return nullptr;
  Mesh* best = parts[0];
  for (Mesh* part : parts)
    if (part->GetVertices() > best->GetVertices()) best = part;
  // The losing parts are deleted here, since only the returned one passes to the caller.
  for (Mesh* part : parts)
    if (part != best) delete part;
  return best;
}

void Mesh::Draw() const {
  if (MeshRenderer* renderer = GetMeshRenderer()) renderer->DrawMesh(*this);
}

AABB Mesh::GetAABB() const {
  if (vertices.empty()) return AABB(V3(0, 0, 0));
  // Starts from the first vertex, so the origin is not drawn into the box.
  AABB box(vertices[0].position);
  for (std::size_t i = 1; i < vertices.size(); ++i) box.AddPoint(vertices[i].position);
  return box;
}

Mesh* Mesh::GetCollisionMesh() const { return Clone(); }

bool Mesh::Intersects(const Ray& ray, float* distance, V3* normal) const {
  float best = std::numeric_limits<float>::max();
  bool hit = false;
  for (uint t = 0; t < GetTriangles(); ++t) {
    const V3& p0 = vertices[indices[3 * t]].position;
    const V3& p1 = vertices[indices[3 * t + 1]].position;
    const V3& p2 = vertices[indices[3 * t + 2]].position;
    float along = 0;
    // The strict test keeps the earlier triangle when two are equally near.
    if (!ray.IntersectsTri(p0, p1, p2, along) || !(along < best)) continue;
    best = along;
    hit = true;
    // Rewritten at each nearer hit, so the last write belongs to the nearest triangle. On a miss
    // the caller's normal stays untouched.
    if (normal) *normal = Normalize(Cross(p2 - p0, p1 - p0));
  }
  if (distance) *distance = best;
  return hit;
}

V3 Mesh::Sample() const {
  // Also keeps the modulo below from dividing by zero.
  if (vertices.empty()) return V3(0, 0, 0);
  return vertices[Rand15() % vertices.size()].position;
}

std::ostream& operator<<(std::ostream& out, const Mesh& mesh) {
  out << "vertices:\n";
  for (uint i = 0; i < mesh.GetVertices(); ++i) out << "\t" << mesh[i] << "\n";
  out << "indices:\n";
  // Null for a mesh without indices, but the loop then runs zero times.
  const uint* indices = mesh.GetIndexPointer();
  for (uint t = 0; t < mesh.GetTriangles(); ++t)
    out << "\t" << indices[3 * t] << ", " << indices[3 * t + 1] << ", " << indices[3 * t + 2] << "\n";
  return out;
}

} // namespace Vex
