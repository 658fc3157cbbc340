/*
 * Checks the mesh class through its public interface: building, editing, texture mapping, normals,
 * vertex welding and splitting, decomposition, queries, printing and drawing. Small hand-built
 * shapes go in, and the tests read vertices and indices back through a few helpers to compare them
 * with values worked out by hand, or in one case with a slow reference implementation. Two kinds
 * of state outlive a single call: the random generator's seed, which the tests that draw numbers
 * set first, and the registered renderer, which the last test must unregister before its local
 * recorder is destroyed.
 */
#include <Vex/Mesh.h>
#include <Vex/MeshRenderer.h>
#include <Vex/Rand.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Vex;

namespace {

// The tolerance is absolute and applies to each component separately. EXPECT_NEAR is non-fatal, so
// one call can report up to three failures, each printing both whole vectors.
void ExpectNear(const V3& actual, const V3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// Copies the indices out, so the result stays valid after the mesh changes or is deleted. A null
// index pointer gives an empty vector.
std::vector<uint> Indices(const Mesh& mesh) {
  const uint* indices = mesh.GetIndexPointer();
  return indices ? std::vector<uint>(indices, indices + mesh.GetIndices()) : std::vector<uint>();
}

std::vector<V3> Positions(const Mesh& mesh) {
  std::vector<V3> positions;
  for (uint i = 0; i < mesh.GetVertices(); ++i) positions.push_back(mesh[i].position);
  return positions;
}

// The unit triangle (0,0,0), (1,0,0), (0,1,0).
Mesh* UnitTriangle() {
  // The caller owns the returned mesh and must delete it or hand it to an AddMesh call that takes
  // it over. Its four building calls leave the stamp at 4.
  Mesh* mesh = new Mesh();
  mesh->AddVertex(0, 0, 0);
  mesh->AddVertex(1, 0, 0);
  mesh->AddVertex(0, 1, 0);
  mesh->AddTriangle(0, 1, 2);
  return mesh;
}

// A unit square in z = 0 as two triangles sharing the diagonal 0-2.
Mesh* Square() {
  // Ownership is the same as for UnitTriangle. Four vertices and one quad leave the stamp at 5,
  // and the index list is 0, 1, 2, 0, 2, 3.
  Mesh* mesh = new Mesh();
  mesh->AddVertex(0, 0, 0);
  mesh->AddVertex(1, 0, 0);
  mesh->AddVertex(1, 1, 0);
  mesh->AddVertex(0, 1, 0);
  mesh->AddQuad(0, 1, 2, 3);
  return mesh;
}

// The mesh has no vertices here, so this also fixes that AddQuad stores its indices without
// needing the vertices to exist yet.
TEST(MeshBuilding, AddQuadMakesTwoTrianglesAroundTheFirstCorner) {
  Mesh mesh;
  mesh.AddQuad(0, 1, 2, 3);
  EXPECT_EQ(Indices(mesh), (std::vector<uint>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh.GetTriangles(), 2u);
}

TEST(MeshBuilding, VertexFormsFillTheDefaults) {
  Mesh mesh;
  mesh.AddVertex(1, 2, 3);
  mesh.AddVertex(V3(4, 5, 6), V3(0, 1, 0), 0.25f, 0.75f);
  mesh.AddVertex(7, 8, 9, 0, 0, 1, 0.5f, 1.5f);
  ASSERT_EQ(mesh.GetVertices(), 3u);
  // A vertex given by position alone gets the normal (1, 0, 0) and texture coordinates of zero.
  // Later tests rely on this, for instance to tell a reset normal from an untouched one.
  EXPECT_EQ(mesh[0].normal, V3(1, 0, 0));
  EXPECT_EQ(mesh[0].u, 0.0f);
  EXPECT_EQ(mesh[1].position, V3(4, 5, 6));
  EXPECT_EQ(mesh[1].v, 0.75f);
  EXPECT_EQ(mesh[2].normal, V3(0, 0, 1));
  EXPECT_EQ(mesh[2].u, 0.5f);
  // The renderer's pointers into the one 32-byte record per vertex.
  EXPECT_EQ(reinterpret_cast<const char*>(mesh.GetVertexNormalPointer()) -
                reinterpret_cast<const char*>(mesh.GetVertexPointer()),
            12);
  // Three floats of position and three of normal come before the texture coordinates, so these
  // start at byte 24. The two remaining floats fill the record up to 32.
  EXPECT_EQ(reinterpret_cast<const char*>(mesh.GetVertexTexCoordPointer()) -
                reinterpret_cast<const char*>(mesh.GetVertexPointer()),
            24);
  // Indexing the pointer steps by whole records, so element 2 is the third vertex only if the
  // records are packed without gaps.
  EXPECT_EQ(mesh.GetVertexPointer()[2].position, V3(7, 8, 9));
}

TEST(MeshBuilding, AddMeshTransformsPositionsAndNormalsAndOffsetsIndices) {
  Mesh mesh;
  mesh.AddVertex(5, 5, 5);
  Mesh* other = UnitTriangle();
  (*other)[1].normal = V3(1, 1, 0);
  // Taken after the first AddVertex, so that the difference checked below covers the AddMesh call
  // alone.
  const short before = mesh.GetStamp();
  // The right-hand matrix acts first: (1, 0, 0) is moved to (2, 0, 0) and then scaled to (4, 0,
  // 0). The opposite order would give (3, 0, 0). The last argument is false, so the caller keeps
  // ownership of the other mesh.
  mesh.AddMesh(other, Matrix::Scale(2, 1, 1) * Matrix::Translation(1, 0, 0), false);
  ASSERT_EQ(mesh.GetVertices(), 4u);
  EXPECT_EQ(mesh[2].position, V3(4, 0, 0));
  // The transpose of the inverse, without renormalising.
  ExpectNear(mesh[2].normal, V3(0.5f, 1, 0));
  // The appended indices 0, 1, 2 are raised by 1, the number of vertices the mesh held before the
  // call.
  EXPECT_EQ(Indices(mesh), (std::vector<uint>{1, 2, 3}));
  // One per vertex and one at the end.
  EXPECT_EQ(mesh.GetStamp(), before + 3 + 1);
  EXPECT_EQ(other->GetVertices(), 3u);
  delete other;

  // A null mesh is ignored, even when the last argument asks for it to be deleted.
  mesh.AddMesh(nullptr, Matrix::Identity(), true);
  EXPECT_EQ(mesh.GetVertices(), 4u);
}

TEST(MeshBuilding, AddMeshCanAppendTheMeshToItself) {
  Mesh* mesh = UnitTriangle();
  // Source and destination are the same object, so the append must work from the counts it started
  // with: a loop bounded by the growing vertex count would not end. The last argument has to be
  // false here, or the mesh would delete itself.
  mesh->AddMesh(mesh, Matrix::Translation(0, 0, 1), false);
  EXPECT_EQ(mesh->GetVertices(), 6u);
  EXPECT_EQ(Indices(*mesh), (std::vector<uint>{0, 1, 2, 3, 4, 5}));
  // Vertex 5 is the copy of vertex 2, (0, 1, 0), moved by one along z.
  EXPECT_EQ((*mesh)[5].position, V3(0, 1, 1));
  delete mesh;
}

TEST(MeshBuilding, AddMeshOfOneArgumentTakesTheOtherMesh) {
  // Run under the leak checker: the appended mesh must be deleted.
  Mesh mesh;
  mesh.AddMesh(UnitTriangle());
  EXPECT_EQ(mesh.GetVertices(), 3u);
  EXPECT_EQ(mesh.GetTriangles(), 1u);
}

TEST(MeshBuilding, ClearAndCloneStartAgainFromStampZero) {
  Mesh* mesh = Square();
  mesh->vertexBuffer = 0;
  EXPECT_NE(mesh->GetStamp(), 0);
  Mesh* copy = mesh->Clone();
  // A clone has the same data but not the same stamp: it starts at 0 whatever number of changes
  // the source has seen.
  EXPECT_EQ(copy->GetStamp(), 0);
  EXPECT_EQ(Positions(*copy), Positions(*mesh));
  EXPECT_EQ(Indices(*copy), Indices(*mesh));
  mesh->Clear();
  EXPECT_EQ(mesh->GetStamp(), 0);
  EXPECT_EQ(mesh->GetVertices(), 0u);
  EXPECT_EQ(mesh->GetIndices(), 0u);
  EXPECT_EQ(mesh->GetVertexPointer(), nullptr);
  // Clearing the source leaves the clone's vertices alone, so the two share no storage.
  EXPECT_EQ(copy->GetVertices(), 4u);
  delete copy;
  delete mesh;
}

TEST(MeshStamp, FollowsTheOperationsThatChangeTheData) {
  struct Case {
    const char* name;
    std::function<void(Mesh&)> operation;
    // How far the stamp must move in one call. Zero means it stays put, which holds for some
    // operations that do rewrite normals or indices.
    int change;
  };
  // Each row runs on a fresh Square, so the index and vertex numbers used in the rows exist.
  // AddMesh expects 4 because the triangle brings three vertices, counted one by one, plus one
  // step for the call itself.
  const Case cases[] = {
      {"AddVertex", [](Mesh& m) { m.AddVertex(1, 1, 1); }, 1},
      {"AddTriangle", [](Mesh& m) { m.AddTriangle(0, 1, 2); }, 1},
      {"AddQuad", [](Mesh& m) { m.AddQuad(0, 1, 2, 3); }, 1},
      {"Transform", [](Mesh& m) { m.Transform(Matrix::Identity()); }, 1},
      {"Translate", [](Mesh& m) { m.Translate(1, 2, 3); }, 1},
      {"Scale", [](Mesh& m) { m.Scale(V3(2, 2, 2)); }, 1},
      {"Rotate", [](Mesh& m) { m.Rotate(0.1f, 0.2f, 0.3f); }, 1},
      {"TranslateToCenter", [](Mesh& m) { m.TranslateToCenter(); }, 1},
      {"SetWidth", [](Mesh& m) { m.SetWidth(3); }, 1},
      {"TextureMap", [](Mesh& m) { m.TextureMap(Mapping::PlanarZ, 1, 1, false, false); }, 1},
      {"TextureAtlasIndex", [](Mesh& m) { m.TextureAtlasIndex(2, 0.5f); }, 1},
      {"ShareVertices", [](Mesh& m) { m.ShareVertices(0); }, 1},
      {"AddMesh", [](Mesh& m) { m.AddMesh(UnitTriangle()); }, 4},
      {"ComputeNormals", [](Mesh& m) { m.ComputeNormals(); }, 0},
      {"SmoothNormals", [](Mesh& m) { m.SmoothNormals(1); }, 0},
      {"UnshareVertices", [](Mesh& m) { m.UnshareVertices(2); }, 0},
      {"ReverseWinding", [](Mesh& m) { m.ReverseWinding(); }, 0},
      {"RemoveDegeneracies", [](Mesh& m) { delete m.RemoveDegeneracies(0); }, 0},
      {"ComputePrincipleComponent", [](Mesh& m) { delete m.ComputePrincipleComponent(); }, 0},
  };
  for (const Case& c : cases) {
    Mesh* mesh = Square();
    const short before = mesh->GetStamp();
    c.operation(*mesh);
    // The sum is computed as int, so it is cast back to the stamp's 16-bit type before the
    // comparison.
    EXPECT_EQ(mesh->GetStamp(), static_cast<short>(before + c.change)) << c.name;
    delete mesh;
  }
}

// TextureAtlasIndex moves the stamp by one even on a mesh without vertices, which makes it a cheap
// way to count. After 32767 the stamp goes to -32768, and 32768 further calls bring it back to 0,
// so a stamp of 0 does not prove that a mesh is unchanged.
TEST(MeshStamp, WrapsInSixteenBits) {
  Mesh mesh;
  for (int i = 0; i < 32767; ++i) mesh.TextureAtlasIndex(0, 0);
  EXPECT_EQ(mesh.GetStamp(), 32767);
  mesh.TextureAtlasIndex(0, 0);
  EXPECT_EQ(mesh.GetStamp(), -32768);
  for (int i = 0; i < 32768; ++i) mesh.TextureAtlasIndex(0, 0);
  EXPECT_EQ(mesh.GetStamp(), 0);
}

TEST(MeshEditing, TransformMovesPositionsAndKeepsNormalsPerpendicular) {
  Mesh mesh;
  mesh.AddVertex(V3(1, 1, 0), Normalize(V3(1, 1, 0)), 0, 0);
  // The normal goes through the transpose of the inverse, which halves x while the position's x
  // doubles. Unlike AddMesh, Transform then brings the normal back to unit length.
  mesh.Transform(Matrix::Scale(2, 1, 1));
  EXPECT_EQ(mesh[0].position, V3(2, 1, 0));
  ExpectNear(mesh[0].normal, Normalize(V3(0.5f, 1, 0)));
  mesh.Translate(V3(1, 0, -1));
  EXPECT_EQ(mesh[0].position, V3(3, 1, -1));
  ExpectNear(mesh[0].normal, Normalize(V3(0.5f, 1, 0)));
  mesh.Rotate(std::acos(-1.0f) / 2, 0, 0);  // yaw: +90 degrees about y
  // The turn maps (x, y, z) to (z, y, -x), so (3, 1, -1) becomes (-1, 1, -3). The angle is a
  // rounded float, hence the comparison with a tolerance.
  ExpectNear(mesh[0].position, V3(-1, 1, -3));

  // A last row other than (0, 0, 0, 1): positions are not divided by w, and
  // normals are transformed with w = 0.
  Mesh projected;
  projected.AddVertex(V3(1, 2, 3), V3(0, 1, 0), 0, 0);
  // The last row gives w = z + 1 = 4 for this vertex, so a division would shrink the position to
  // (0.25, 0.5, 0.75). For the normal, w = 1 instead of 0 would add a z part of -1.
  projected.Transform(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1));
  EXPECT_EQ(projected[0].position, V3(1, 2, 3));
  ExpectNear(projected[0].normal, V3(0, 1, 0));
}

TEST(MeshEditing, CenteringAndSizingUseTheBoundingBox) {
  Mesh* mesh = Square();
  // The moved square spans x 2 to 3, y 4 to 5 and z 6 to 6, so its centre (2.5, 4.5, 6) is what
  // gets subtracted. The editing calls return the mesh, which allows chaining.
  mesh->Translate(2, 4, 6)->TranslateToCenter();
  EXPECT_EQ(mesh->GetAABB(), AABB(V3(-0.5f, -0.5f, 0), V3(0.5f, 0.5f, 0)));
  // Each sizing scales one axis only, by the box's extent along it (not by
  // its upper corner: the box straddles every axis' zero).
  mesh->AddVertex(0, 0, 1);
  // These two vertices give the flat square a depth of 2, so that SetDepth has an extent to scale
  // by.
  mesh->AddVertex(0, 0, -1);
  // The width is 1, so x is scaled by 4 / 1 and runs from -2 to 2. Dividing by the upper corner
  // 0.5 would scale by 8 instead.
  mesh->SetWidth(4)->SetHeight(2);
  EXPECT_EQ(mesh->GetAABB(), AABB(V3(-2, -1, -1), V3(2, 1, 1)));
  mesh->SetDepth(1);
  EXPECT_EQ(mesh->GetAABB(), AABB(V3(-2, -1, -0.5f), V3(2, 1, 0.5f)));
  delete mesh;
}

TEST(MeshEditing, ReverseWindingSwapsTheLastTwoCorners) {
  Mesh* mesh = Square();
  mesh->ReverseWinding();
  // Only the second and third corner of each triangle trade places. The first stays, so 0, 2, 3
  // becomes 0, 3, 2.
  EXPECT_EQ(Indices(*mesh), (std::vector<uint>{0, 2, 1, 0, 3, 2}));
  delete mesh;
}

TEST(MeshTextureMap, ModesPickTheirCoordinates) {
  struct Case {
    Mapping::Enum mode;
    V3 normal;
    // Expected coordinates at scale 1, so they are plain components of the position: x and y for
    // PlanarZ, x and z for PlanarY, y and z for PlanarX. Cubic makes the same choice for each
    // vertex, from the normal's largest component.
    float u, v;
  };
  // Vertex at (1, 2, 3).
  const Case cases[] = {
      {Mapping::PlanarZ, V3(0, 0, 1), 1, 2},
      {Mapping::PlanarY, V3(0, 0, 1), 1, 3},
      {Mapping::PlanarX, V3(0, 0, 1), 2, 3},
      {Mapping::Cubic, V3(0.6f, 0.6f, 0.5f), 2, 3},   // tie of x and y goes to x
      {Mapping::Cubic, V3(-0.9f, 0.3f, 0.1f), 2, 3},  // by absolute value
      {Mapping::Cubic, V3(0.1f, -0.8f, 0.8f), 1, 3},  // tie of y and z goes to y
      {Mapping::Cubic, V3(0.1f, 0.2f, -0.9f), 1, 2},
      {static_cast<Mapping::Enum>(7), V3(0, 0, 1), 7, 8},  // unknown: kept
  };
  for (const Case& c : cases) {
    Mesh mesh;
    // The starting coordinates 7 and 8 occur nowhere in the position, so a mode that writes
    // nothing can be told from one that does.
    mesh.AddVertex(V3(1, 2, 3), c.normal, 7, 8);
    mesh.TextureMap(c.mode, 1, 1, false, false);
    EXPECT_EQ(mesh[0].u, c.u) << c.mode << " " << c.normal;
    EXPECT_EQ(mesh[0].v, c.v) << c.mode << " " << c.normal;
  }
}

TEST(MeshTextureMap, ScalesThenTakesAbsoluteValues) {
  Mesh mesh;
  mesh.AddVertex(V3(-1, 2, 3), V3(0, 0, 1), 0, 0);
  // The two flags take the absolute value of u and v separately. Here u = |-1 * 2| = 2, while v =
  // 2 * -3 = -6 keeps its sign.
  mesh.TextureMap(Mapping::PlanarZ, 2, -3, true, false);
  EXPECT_EQ(mesh[0].u, 2.0f);
  EXPECT_EQ(mesh[0].v, -6.0f);
  // Now v is |2 * -1| = 2. Taking the absolute value before scaling would leave -2.
  mesh.TextureMap(Mapping::PlanarZ, 1, -1, false, true);
  EXPECT_EQ(mesh[0].u, -1.0f);
  EXPECT_EQ(mesh[0].v, 2.0f);
  mesh.TextureAtlasIndex(5, 0.25f);
  EXPECT_EQ(mesh[0].u, 5.0f);
  EXPECT_EQ(mesh[0].v, 0.25f);
}

TEST(MeshNormals, ComputeNormalsOfTheUnitTriangleFaceDownZ) {
  Mesh* mesh = UnitTriangle();
  // The face normal is cross(c - a, b - a), here cross((0, 1, 0), (1, 0, 0)) = (0, 0, -1). The
  // order of the factors decides which side a face shows, and many expected normals below depend
  // on it.
  mesh->ComputeNormals();
  for (uint i = 0; i < 3; ++i) EXPECT_EQ((*mesh)[i].normal, V3(0, 0, -1)) << i;
  delete mesh;
}

TEST(MeshNormals, ComputeNormalsWeighsLargerFacesMore) {
  // Two faces meeting at vertex 0: a small one facing -z and a large one facing +y.
  Mesh mesh;
  mesh.AddVertex(0, 0, 0);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(0, 1, 0);
  mesh.AddVertex(0, 0, 3);
  mesh.AddVertex(3, 0, 0);
  mesh.AddTriangle(0, 1, 2);  // face normal (0, 0, -1)
  mesh.AddTriangle(3, 4, 0);  // face normal cross((0,0,-3), (3,0,-3)) = (0, -9, 0)
  mesh.AddVertex(9, 9, 9);    // in no triangle: stays as it is (zero after the reset)
  mesh.ComputeNormals();
  // Face normals are summed at their full length and normalized only at the end. A face normal is
  // twice as long as the face's area, so the larger face pulls the result towards itself.
  ExpectNear(mesh[0].normal, Normalize(V3(0, -9, -1)));
  // Vertex 3 starts the second triangle and is no corner of the first.
  ExpectNear(mesh[1].normal, V3(0, 0, -1));
  ExpectNear(mesh[3].normal, V3(0, -1, 0));
  // Normals are reset before the sum, so the default (1, 0, 0) is gone. A zero sum must come out
  // as zero and not as the result of a division by zero length.
  EXPECT_EQ(mesh[5].normal, V3(0, 0, 0));
}

TEST(MeshNormals, SmoothNormalsBlendsEdgeNeighboursByDistance) {
  Mesh* mesh = UnitTriangle();
  (*mesh)[0].normal = V3(1, 0, 0);
  (*mesh)[1].normal = V3(0, 1, 0);
  (*mesh)[2].normal = V3(0, 0, 1);
  // A second triangle far off: each triangle's last edge closes on its own first corner.
  mesh->AddMesh(UnitTriangle(), Matrix::Translation(0, 0, 50), true);
  // Each vertex keeps its own normal with weight 1 and adds those of its edge neighbours with
  // weight exp(-distance), about 0.37 at length 1 and 0.24 at length 1.41. The sums must read the
  // normals from before the call: using vertex 0's new normal for vertex 1 would change the
  // result.
  mesh->SmoothNormals(1);
  const float near = std::exp(-1.0f);          // edges 0-1 and 2-0 have length 1
  const float far = std::exp(-std::sqrt(2.0f));  // edge 1-2
  ExpectNear((*mesh)[0].normal, Normalize(V3(1, near, near)));
  ExpectNear((*mesh)[1].normal, Normalize(V3(near, 1, far)));
  ExpectNear((*mesh)[2].normal, Normalize(V3(near, far, 1)));
  delete mesh;
}

TEST(MeshUnshareVertices, MinusOneOnlyAveragesNormals) {
  Mesh* mesh = Square();
  (*mesh)[0].normal = V3(5, 5, 5);
  // The threshold is compared with the cosine between normals. No cosine is below -1, so nothing
  // is split, but the normals are still rebuilt from the faces and (5, 5, 5) disappears.
  mesh->UnshareVertices(-1);
  EXPECT_EQ(mesh->GetVertices(), 4u);
  EXPECT_EQ(Indices(*mesh), (std::vector<uint>{0, 1, 2, 0, 2, 3}));
  for (uint i = 0; i < 4; ++i) ExpectNear((*mesh)[i].normal, V3(0, 0, -1));
  delete mesh;
}

TEST(MeshUnshareVertices, TwoGivesEveryLaterCornerItsOwnVertex) {
  Mesh* mesh = Square();
  // Every cosine is below 2, so any corner whose vertex was already used by an earlier corner gets
  // a copy. New vertices are appended, so existing numbers stay valid.
  mesh->UnshareVertices(2);
  // Corners 0 and 2 of the second triangle met their vertices before.
  EXPECT_EQ(Indices(*mesh), (std::vector<uint>{0, 1, 2, 4, 5, 3}));
  ASSERT_EQ(mesh->GetVertices(), 6u);
  EXPECT_EQ((*mesh)[4].position, V3(0, 0, 0));
  EXPECT_EQ((*mesh)[5].position, V3(1, 1, 0));
  // The copies carry the normal of their own face. The square is flat, so all six agree.
  for (uint i = 0; i < 6; ++i) ExpectNear((*mesh)[i].normal, V3(0, 0, -1));
  delete mesh;
}

TEST(MeshUnshareVertices, SplitsACreaseSharperThanTheThreshold) {
  // Two faces folded at a right angle along the edge 0-1.
  struct Case {
    float threshold;
    uint vertices;
  };
  // The faces' normals are (0, 0, -1) and (0, -1, 0), with cosine 0. That is below 0.5, so both
  // corners on the shared edge are split and 4 vertices become 6. The comparison is strict, so a
  // threshold of 0 splits nothing.
  const Case cases[] = {{0.5f, 6}, {0.0f, 4}, {-0.5f, 4}};  // cos 90 = 0 is not below 0
  for (const Case& c : cases) {
    Mesh mesh;
    mesh.AddVertex(0, 0, 0);
    mesh.AddVertex(1, 0, 0);
    mesh.AddVertex(0, 1, 0);
    mesh.AddVertex(0, 0, 1);
    mesh.AddTriangle(0, 1, 2);
    mesh.AddTriangle(1, 0, 3);
    mesh.UnshareVertices(c.threshold);
    EXPECT_EQ(mesh.GetVertices(), c.vertices) << c.threshold;
    if (c.vertices == 6) {
      EXPECT_EQ(Indices(mesh), (std::vector<uint>{0, 1, 2, 4, 5, 3}));
      ExpectNear(mesh[0].normal, V3(0, 0, -1));
      // Vertex 4 is the second triangle's copy of vertex 1 and carries that face's normal alone.
      ExpectNear(mesh[4].normal, V3(0, -1, 0));
    } else {
      // Unsplit, vertex 0 belongs to both faces, and its normal is their normalized sum.
      ExpectNear(mesh[0].normal, Normalize(V3(0, -1, -1)));
    }
  }
}

// Welding by brute force: each vertex against every vertex before it, the
// nearest (lowest number among equals) within tolerance being its parent.
void ShareByBruteForce(std::vector<V3>& positions, std::vector<uint>& indices, float tolerance) {
  const std::size_t count = positions.size();
  // A value of -1 marks a root. A parent always has a lower number than its child, so following
  // parents must end.
  std::vector<long> parent(count, -1);
  for (std::size_t i = 1; i < count; ++i) {
    double best = std::numeric_limits<double>::infinity();
    long nearest = -1;
    for (std::size_t j = 0; j < i; ++j) {
      // Subtracting in double keeps rounding of the differences from deciding which side of the
      // tolerance a pair falls on.
      const double dx = double(positions[i].x) - positions[j].x;
      const double dy = double(positions[i].y) - positions[j].y;
      const double dz = double(positions[i].z) - positions[j].z;
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // The strict comparison keeps the lowest number among equal distances. It is also false for
      // NaN, so a vertex that is not finite never finds a nearest one and best stays infinite.
      if (d < best) {
        best = d;
        nearest = static_cast<long>(j);
      }
    }
    if (best <= tolerance) parent[i] = nearest;
  }
  std::vector<V3> kept;
  std::vector<uint> remap(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t root = i;
    while (parent[root] != -1) root = static_cast<std::size_t>(parent[root]);
    if (root == i) {
      // Roots are numbered in the order they appear, so the kept vertices hold their relative
      // order.
      remap[i] = static_cast<uint>(kept.size());
      kept.push_back(positions[i]);
    } else {
      // The root comes before i, so its entry is already filled in.
      remap[i] = remap[root];
    }
  }
  for (uint& index : indices) index = remap[index];
  positions = kept;
}

TEST(MeshShareVertices, ZeroWeldsOnlyCoincidentPositionsAndKeepsTheRootsData) {
  Mesh mesh;
  mesh.AddVertex(0, 0, 0, 1, 0, 0, 0.5f, 0.5f);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(0, 0, 0, 0, 1, 0, 0.9f, 0.9f);
  mesh.AddVertex(1, 0, 1e-6f);
  mesh.AddVertex(1, 0, 0);
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 4);
  mesh.ShareVertices(0);
  EXPECT_EQ(Positions(mesh), (std::vector<V3>{V3(0, 0, 0), V3(1, 0, 0), V3(1, 0, 1e-6f)}));
  // Vertices 0 to 4 map to 0, 1, 0, 2, 1, so the second triangle 2, 3, 4 becomes 0, 2, 1. The
  // first now repeats a corner and is still kept: welding rewrites indices but removes no
  // triangles.
  EXPECT_EQ(Indices(mesh), (std::vector<uint>{0, 1, 0, 0, 2, 1}));
  EXPECT_EQ(mesh[0].normal, V3(1, 0, 0));
  EXPECT_EQ(mesh[0].u, 0.5f);
}

TEST(MeshShareVertices, ComparesEachVertexWithTheNearestVertexBeforeIt) {
  struct Case {
    const char* name;
    std::vector<float> xs;
    float tolerance;
    std::vector<float> kept;
    std::vector<uint> remap;  // new vertex of each old vertex
  };
  // In the chain row, vertex 2 joins vertex 1, which has joined vertex 0, so it ends at a root 2
  // away although the tolerance is 1. In the negative row even a distance of 0 exceeds the
  // tolerance.
  const Case cases[] = {
      // The tolerance is a distance, not a squared distance.
      {"at the tolerance", {0, 0.5f}, 0.5f, {0}, {0, 0}},
      {"beyond the tolerance", {0, 0.5f}, 0.4f, {0, 0.5f}, {0, 1}},
      {"far apart, wide tolerance", {0, 2}, 3, {0}, {0, 0}},
      {"far apart, tolerance between distance and its square", {0, 2}, 2.5f, {0}, {0, 0}},
      // Chains follow the parents to their root.
      {"chain", {0, 1, 2}, 1, {0}, {0, 0, 0}},
      // Only the nearest earlier vertex counts: 0.9 joins 1.5 (0.6 away),
      // not 0 (0.9 away), and 1.5 is a root of its own.
      {"nearest only", {0, 1.5f, 0.9f}, 1, {0, 1.5f}, {0, 1, 1}},
      // Of two earlier vertices at the same distance the lower one wins.
      {"tie", {-1, 1, 0}, 1, {-1, 1}, {0, 1, 0}},
      {"negative tolerance", {3, 3, 3}, -1, {3, 3, 3}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    for (float x : c.xs) mesh.AddVertex(x, 0, 0);
    std::vector<uint> all;
    // Index i starts out naming vertex i, so after welding the first entries read directly as the
    // map from old to new vertices. Padding with zeros completes the last triangle and is not
    // compared.
    for (uint i = 0; i < c.xs.size(); ++i) all.push_back(i);
    while (all.size() % 3) all.push_back(0);
    for (std::size_t t = 0; t < all.size(); t += 3) mesh.AddTriangle(all[t], all[t + 1], all[t + 2]);
    const uint indexCount = mesh.GetIndices();
    mesh.ShareVertices(c.tolerance);
    std::vector<float> kept;
    for (const V3& p : Positions(mesh)) kept.push_back(p.x);
    EXPECT_EQ(kept, c.kept) << c.name;
    ASSERT_EQ(mesh.GetIndices(), indexCount) << c.name;
    for (uint i = 0; i < c.xs.size(); ++i) EXPECT_EQ(Indices(mesh)[i], c.remap[i]) << c.name << " vertex " << i;
  }
}

TEST(MeshShareVertices, AgreesWithBruteForceOnACloudOfNearPoints) {
  // Points on a coarse lattice with small jitter: many exact duplicates and
  // many neighbours just inside or outside the tolerance.
  SeedRand(7);
  Mesh mesh;
  std::vector<V3> positions;
  for (int i = 0; i < 3000; ++i) {
    // About a quarter of the points leave the lattice, along x only. The lattice spacing of 0.25
    // is exact in a float, so the other points that share a site are equal to the last bit.
    const float jitter = (Rand15() % 4 == 0) ? (Rand() - 0.5f) * 0.2f : 0.0f;
    // The language does not fix the order in which these arguments draw their numbers, so the
    // cloud may differ between compilers. The comparison holds regardless, because the same p goes
    // to both sides.
    const V3 p(static_cast<float>(Rand15() % 12) * 0.25f + jitter, static_cast<float>(Rand15() % 12) * 0.25f,
               static_cast<float>(Rand15() % 12) * 0.25f);
    positions.push_back(p);
    mesh.AddVertex(p.x, p.y, p.z);
  }
  std::vector<uint> indices;
  for (int t = 0; t < 2000; ++t) {
    const uint a = Rand15() % 3000, b = Rand15() % 3000, c = Rand15() % 3000;
    mesh.AddTriangle(a, b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // Zero welds exact duplicates only, 0.05 adds some jittered points, and 0.3 exceeds the lattice
  // spacing, so neighbouring sites weld too and long parent chains form.
  for (float tolerance : {0.0f, 0.05f, 0.3f}) {
    // Welding changes the mesh in place, so each tolerance starts from its own copy.
    Mesh* copy = mesh.Clone();
    copy->ShareVertices(tolerance);
    std::vector<V3> expectedPositions = positions;
    std::vector<uint> expectedIndices = indices;
    ShareByBruteForce(expectedPositions, expectedIndices, tolerance);
    EXPECT_EQ(Positions(*copy), expectedPositions) << tolerance;
    EXPECT_EQ(Indices(*copy), expectedIndices) << tolerance;
    // Guards against a cloud in which nothing welds, where the two comparisons above would prove
    // little.
    EXPECT_LT(copy->GetVertices(), 3000u);
    delete copy;
  }
}

TEST(MeshShareVertices, PositionsThatAreNotFiniteAreNeverWelded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Mesh mesh;
  for (int i = 0; i < 40; ++i) {
    // The 14 multiples of 3 from 0 to 39 give a finite vertex, the other 26 a NaN. Infinity minus
    // infinity is NaN as well, so equal infinite positions have no usable distance.
    mesh.AddVertex(i % 3 ? nan : 1.0f, 0, 0);
    mesh.AddVertex(inf, 0, 0);
    mesh.AddVertex(1, 0, 0);
  }
  mesh.AddTriangle(0, 1, 2);
  mesh.ShareVertices(0.5f);
  // All finite vertices are at (1, 0, 0) and become vertex 0; each of the
  // 26 NaN and 40 infinite ones keeps a vertex of its own.
  EXPECT_EQ(mesh.GetVertices(), 1u + 26 + 40);
  EXPECT_EQ(mesh[0].position, V3(1, 0, 0));
  EXPECT_EQ(Indices(mesh), (std::vector<uint>{0, 1, 0}));
}

TEST(MeshShareVertices, EmptyMeshStaysEmpty) {
  Mesh mesh;
  mesh.ShareVertices(1);
  EXPECT_EQ(mesh.GetVertices(), 0u);
  // The stamp moves even though there was nothing to weld.
  EXPECT_EQ(mesh.GetStamp(), 1);
}

TEST(MeshRemoveDegeneracies, ZeroDropsOnlyFlatTriangles) {
  // Away from the origin: the area must not depend on where a triangle lies.
  Mesh mesh;
  mesh.AddVertex(5, 7, 0);
  mesh.AddVertex(6, 7, 0);
  mesh.AddVertex(5, 8, 0);
  mesh.AddVertex(7, 7, 0);
  mesh.AddVertex(7, 7, 7);  // in no triangle, still copied
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 0, 1);
  mesh.AddTriangle(0, 1, 3);  // collinear
  mesh.AddTriangle(1, 1, 2);  // repeated corner
  // The result is a new mesh that the caller deletes. The source is left as it was, which lets the
  // calls below start from the same four triangles.
  Mesh* result = mesh.RemoveDegeneracies(0);
  EXPECT_EQ(Indices(*result), (std::vector<uint>{0, 1, 2, 2, 0, 1}));
  EXPECT_EQ(result->GetVertices(), 5u);
  EXPECT_EQ(result->GetStamp(), 0);
  delete result;

  // The right triangle with unit legs has a face normal of length 1: twice its area.
  result = mesh.RemoveDegeneracies(1);
  EXPECT_EQ(result->GetIndices(), 0u);
  delete result;
  result = mesh.RemoveDegeneracies(0.999f);
  EXPECT_EQ(result->GetTriangles(), 2u);
  delete result;
}

TEST(MeshDecomposition, SplitsIntoEdgeConnectedParts) {
  Mesh mesh;
  for (int i = 0; i < 3; ++i) mesh.AddVertex(static_cast<float>(i), 0, 0);
  mesh.AddVertex(9, 9, 9);  // alone
  for (int i = 0; i < 3; ++i) mesh.AddVertex(static_cast<float>(i), 5, 0);
  mesh.AddVertex(0, 5, 1);
  mesh.AddTriangle(4, 5, 6);
  // This triangle is collinear, yet it still joins its vertices: only the indices decide what is
  // connected.
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(5, 4, 7);  // folded onto the first along the edge 4-5
  std::vector<Mesh*> parts;
  mesh.ComputeDecomp(parts);
  // Fatal on purpose, since the lines below index into the vector.
  ASSERT_EQ(parts.size(), 3u);
  // Depth first from the lowest unvisited vertex: 0, then its last pushed
  // neighbour 2, then 1.
  EXPECT_EQ(Positions(*parts[0]), (std::vector<V3>{V3(0, 0, 0), V3(2, 0, 0), V3(1, 0, 0)}));
  EXPECT_EQ(Indices(*parts[0]), (std::vector<uint>{0, 2, 1}));
  EXPECT_EQ(Positions(*parts[1]), (std::vector<V3>{V3(9, 9, 9)}));
  EXPECT_EQ(parts[1]->GetIndices(), 0u);
  // Every edge links: 4 pushes 5, 6 and 7, and 7 comes out first.
  EXPECT_EQ(Positions(*parts[2]), (std::vector<V3>{V3(0, 5, 0), V3(0, 5, 1), V3(2, 5, 0), V3(1, 5, 0)}));
  // Vertices are visited in the order 4, 7, 6, 5 and get the new numbers 0, 1, 2, 3. Triangle 4,
  // 5, 6 therefore becomes 0, 3, 2, and 5, 4, 7 becomes 3, 0, 1. The triangles keep their order
  // and winding.
  EXPECT_EQ(Indices(*parts[2]), (std::vector<uint>{0, 3, 2, 3, 0, 1}));
  for (Mesh* part : parts) delete part;

  // The vector still holds pointers to the meshes just deleted, so it must be emptied before it is
  // used again.
  parts.clear();
  Mesh empty;
  empty.ComputeDecomp(parts);
  EXPECT_TRUE(parts.empty());
}

TEST(MeshDecomposition, PrincipleComponentIsTheLargestPart) {
  Mesh* mesh = UnitTriangle();
  Mesh* square = Square();
  // Translate returns the square itself, and the last argument hands it over to be deleted, so it
  // must not be deleted here.
  mesh->AddMesh(square->Translate(5, 0, 0), Matrix::Identity(), true);
  Mesh* largest = mesh->ComputePrincipleComponent();
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(largest->GetVertices(), 4u);
  EXPECT_EQ(largest->GetTriangles(), 2u);
  EXPECT_EQ(largest->GetAABB(), AABB(V3(5, 0, 0), V3(6, 1, 0)));
  delete largest;
  delete mesh;

  // Equal parts: the first.
  Mesh twins;
  twins.AddVertex(0, 0, 0);
  twins.AddVertex(1, 1, 1);
  largest = twins.ComputePrincipleComponent();
  EXPECT_EQ(Positions(*largest), (std::vector<V3>{V3(0, 0, 0)}));
  delete largest;

  // An empty mesh has no parts, so callers must be ready for a null result.
  EXPECT_EQ(Mesh().ComputePrincipleComponent(), nullptr);
}

TEST(MeshQueries, BoundingBoxOfThePositions) {
  // Without vertices the box collapses to the origin.
  EXPECT_EQ(Mesh().GetAABB(), AABB(V3(0, 0, 0), V3(0, 0, 0)));
  Mesh mesh;
  mesh.AddVertex(1, -2, 3);
  mesh.AddVertex(-1, 5, 0);
  mesh.AddVertex(0, 0, 4);
  EXPECT_EQ(mesh.GetAABB(), AABB(V3(-1, -2, 0), V3(1, 5, 4)));
}

TEST(MeshQueries, CollisionMeshIsANewCopyEachTime) {
  Mesh* mesh = Square();
  Mesh* first = mesh->GetCollisionMesh();
  Mesh* second = mesh->GetCollisionMesh();
  EXPECT_NE(first, second);
  EXPECT_NE(first, mesh);
  EXPECT_EQ(Positions(*first), Positions(*mesh));
  EXPECT_EQ(Indices(*second), Indices(*mesh));
  delete first;
  delete second;
  delete mesh;
}

TEST(MeshQueries, IntersectsReportsTheNearestHit) {
  Mesh mesh;
  // Two parallel squares at z = 5 and z = 2, the far one first.
  Mesh* far = Square();
  Mesh* near = Square();
  mesh.AddMesh(far->Translate(-0.5f, -0.5f, 5), Matrix::Identity(), true);
  mesh.AddMesh(near->Translate(-0.5f, -0.5f, 2), Matrix::Identity(), true);
  float distance = 0;
  V3 normal;
  // The ray passes through (0.1, 0.2), inside both shifted squares but off their diagonal x = y,
  // so it meets one triangle of each and not a shared edge. The direction has length 1, so the
  // distance is simply the z of the hit.
  EXPECT_TRUE(mesh.Intersects(Ray(V3(0.1f, 0.2f, 0), V3(0, 0, 1)), &distance, &normal));
  EXPECT_FLOAT_EQ(distance, 2);
  ExpectNear(normal, V3(0, 0, -1));
  // Both outputs are optional.
  EXPECT_TRUE(mesh.Intersects(Ray(V3(0.1f, 0.2f, 0), V3(0, 0, 1)), nullptr, nullptr));

  EXPECT_FALSE(mesh.Intersects(Ray(V3(3, 3, 0), V3(0, 0, 1)), &distance, &normal));
  // A miss still writes the distance, replacing the 2 from the earlier hit.
  EXPECT_EQ(distance, std::numeric_limits<float>::max());
  EXPECT_FALSE(Mesh().Intersects(Ray(V3(0, 0, 0), V3(0, 0, 1)), &distance, nullptr));
}

TEST(MeshQueries, SampleDrawsAVertexFromTheEngineGenerator) {
  Mesh mesh;
  for (int i = 0; i < 7; ++i) mesh.AddVertex(static_cast<float>(i), 0, 0);
  SeedRand(42);
  std::vector<uint> draws;
  // Predicts the samples: one Rand15 draw per call, reduced by the vertex count. Reseeding below
  // replays the sequence, so an extra draw inside Sample would shift every later result. The x
  // coordinate equals the vertex number and tells which one was chosen.
  for (int i = 0; i < 20; ++i) draws.push_back(Rand15() % 7);
  SeedRand(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(mesh.Sample(), V3(static_cast<float>(draws[i]), 0, 0)) << i;
  EXPECT_EQ(Mesh().Sample(), V3(0, 0, 0));
}

TEST(MeshPrinting, ListsVerticesAndTriangles) {
  Mesh mesh;
  mesh.AddVertex(0, 0.5f, 0, 0, 0, 1, 0.25f, 1);
  mesh.AddVertex(1, 0, 0);
  mesh.AddVertex(0, 1, 0);
  mesh.AddTriangle(0, 1, 2);
  std::ostringstream out;
  out << mesh;
  // The text is compared exactly, including tabs, the missing spaces inside the vectors and the
  // final line break.
  EXPECT_EQ(out.str(),
            "vertices:\n"
            "\t{p : V3(0,0.5,0), n : V3(0,0,1), uv : {0.25,1}}\n"
            "\t{p : V3(1,0,0), n : V3(1,0,0), uv : {0,0}}\n"
            "\t{p : V3(0,1,0), n : V3(1,0,0), uv : {0,0}}\n"
            "indices:\n"
            "\t0, 1, 2\n");
}

// Records what meshes ask of the renderer.
class RecordingRenderer : public MeshRenderer {
public:
  // Addresses only, kept for comparison. They may outlive the meshes and must not be followed.
  std::vector<const Mesh*> drawn;
  std::vector<std::pair<uint, uint>> deleted;

  void DrawMesh(const Mesh& mesh) override {
    drawn.push_back(&mesh);
    // The mesh arrives const, so its buffer fields must be writable through a const reference. The
    // numbers are arbitrary non-zero handles that the test looks for when the mesh is deleted,
    // while zero stands for no buffer.
    mesh.vertexBuffer = 11;
    mesh.indexBuffer = 12;
    mesh.uploadedStamp = mesh.GetStamp();
  }
  void DeleteBuffers(uint vertexBuffer, uint indexBuffer) override { deleted.emplace_back(vertexBuffer, indexBuffer); }
};

TEST(MeshRendering, DrawAndBufferDeletionGoThroughTheRegisteredRenderer) {
  Mesh* unregistered = Square();
  unregistered->Draw();  // nothing to draw with
  EXPECT_EQ(unregistered->vertexBuffer, 0u);

  RecordingRenderer renderer;
  // Registering returns the renderer that was set before, here null because none was.
  EXPECT_EQ(SetMeshRenderer(&renderer), nullptr);
  EXPECT_EQ(GetMeshRenderer(), &renderer);
  Mesh* mesh = Square();
  EXPECT_EQ(mesh->vertexBuffer, 0u);
  mesh->Draw();
  EXPECT_EQ(renderer.drawn, (std::vector<const Mesh*>{mesh}));
  // The destructor passes both handles to the registered renderer, so the renderer must still be
  // registered when drawn meshes are deleted.
  delete mesh;
  EXPECT_EQ(renderer.deleted, (std::vector<std::pair<uint, uint>>{{11, 12}}));
  delete unregistered;  // no buffers: nothing to delete
  EXPECT_EQ(renderer.deleted.size(), 1u);

  // Clear forgets the buffers.
  Mesh* cleared = Square();
  cleared->Draw();
  cleared->Clear();
  EXPECT_EQ(cleared->vertexBuffer, 0u);
  EXPECT_EQ(cleared->indexBuffer, 0u);
  delete cleared;
  // Still one entry: Clear set the handles to zero without calling DeleteBuffers, and the
  // destructor then found nothing to give back.
  EXPECT_EQ(renderer.deleted.size(), 1u);

  // A mesh that holds one buffer only gives that one back too.
  for (const std::pair<uint, uint>& buffers : {std::make_pair(21u, 0u), std::make_pair(0u, 22u)}) {
    Mesh* half = Square();
    half->vertexBuffer = buffers.first;
    half->indexBuffer = buffers.second;
    delete half;
    EXPECT_EQ(renderer.deleted.back(), buffers);
  }
  EXPECT_EQ(renderer.deleted.size(), 3u);
  // The renderer is a local object, so it has to be unregistered before it goes out of scope, or
  // the global pointer would dangle for any mesh deleted later.
  EXPECT_EQ(SetMeshRenderer(nullptr), &renderer);
}

} // namespace
