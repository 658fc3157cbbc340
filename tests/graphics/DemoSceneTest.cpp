// vex-demo's scene pieces, without a window: the knot mesh and the icon
// gallery's cells and seeds.

#include <DemoLayout.h>
#include <DemoMesh.h>
#include <IconGallery.h>

#include <Vex/AutoPtr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

using Vex::V3;

namespace {

TEST(DemoKnot, IsAClosedTubeWhoseNormalsPointAwayFromItsCentreLine) {
  VexDemo::KnotShape shape;
  shape.rings = 90;
  shape.sides = 12;
  Vex::AutoPtr<Vex::Mesh> mesh = VexDemo::CreateKnotMesh(shape);
  ASSERT_EQ(mesh->GetVertices(), 90u * 12u);
  ASSERT_EQ(mesh->GetTriangles(), 2u * 90u * 12u);

  // Closed: every edge is shared by exactly two triangles, once each way.
  std::map<std::pair<Vex::uint, Vex::uint>, int> edges;
  const Vex::uint* indices = mesh->GetIndexPointer();
  for (Vex::uint t = 0; t < mesh->GetTriangles(); ++t)
    for (int corner = 0; corner < 3; ++corner) ++edges[{indices[3 * t + corner], indices[3 * t + (corner + 1) % 3]}];
  for (const auto& edge : edges) {
    EXPECT_EQ(edge.second, 1) << edge.first.first << "-" << edge.first.second;
    EXPECT_EQ(edges.count({edge.first.second, edge.first.first}), 1u) << edge.first.first << "-" << edge.first.second;
  }

  // Each ring's vertices lie around its point of the centre line, raised by
  // the noise at most by `bumps`, and their normals (from the faces) point
  // away from it.
  for (int i = 0; i < shape.rings; ++i) {
    const V3 centre = VexDemo::KnotPoint(6.28318530718f * static_cast<float>(i) / static_cast<float>(shape.rings));
    for (int j = 0; j < shape.sides; ++j) {
      const Vex::Vertex& vertex = (*mesh)[static_cast<Vex::uint>(i * shape.sides + j)];
      const V3 out = vertex.position - centre;
      const float distance = std::sqrt(Dot(out, out));
      EXPECT_GE(distance, shape.radius - 1e-4f) << i << ", " << j;
      EXPECT_LE(distance, shape.radius + shape.bumps + 1e-4f) << i << ", " << j;
      EXPECT_GT(Dot(vertex.normal, out) / distance, 0.5f) << i << ", " << j;
      EXPECT_GE(vertex.u, 0.0f);
      EXPECT_LE(vertex.u, 1.0f);
      EXPECT_GE(vertex.v, 0.35f);
      EXPECT_LE(vertex.v, 1.0f);
    }
  }
}

TEST(DemoKnot, IsRaisedAndColouredByTheNoise) {
  // Not a plain tube: the radii and the colours vary over the surface, and
  // the same shape gives the same mesh.
  VexDemo::KnotShape shape;
  shape.rings = 60;
  shape.sides = 10;
  Vex::AutoPtr<Vex::Mesh> mesh = VexDemo::CreateKnotMesh(shape);
  Vex::AutoPtr<Vex::Mesh> again = VexDemo::CreateKnotMesh(shape);
  float lowest = std::numeric_limits<float>::max(), highest = 0, leastU = 1, mostU = 0;
  for (Vex::uint k = 0; k < mesh->GetVertices(); ++k) {
    const int ring = static_cast<int>(k) / shape.sides;
    const V3 centre = VexDemo::KnotPoint(6.28318530718f * static_cast<float>(ring) / static_cast<float>(shape.rings));
    const V3 out = (*mesh)[k].position - centre;
    const float distance = std::sqrt(Dot(out, out));
    lowest = std::min(lowest, distance);
    highest = std::max(highest, distance);
    leastU = std::min(leastU, (*mesh)[k].u);
    mostU = std::max(mostU, (*mesh)[k].u);
    EXPECT_EQ((*again)[k].position, (*mesh)[k].position);
  }
  EXPECT_GT(highest - lowest, shape.bumps / 2);
  EXPECT_GT(mostU - leastU, 0.3f);
}

TEST(DemoGallery, LabelsEachCellWithItsIconAndSeed) {
  VexDemo::IconGallery gallery(40);
  EXPECT_EQ(gallery.CellLabel(0), "Bullet");
  EXPECT_EQ(gallery.CellLabel(1), "Close");
  EXPECT_EQ(gallery.CellLabel(2), "Expand");
  EXPECT_EQ(gallery.CellLabel(VexDemo::kFixedIcons), "Seed 40");
  const int last = VexDemo::kFixedIcons + VexDemo::kRandomIcons - 1;
  EXPECT_EQ(gallery.CellLabel(last), "Seed " + std::to_string(40 + VexDemo::kRandomIcons - 1));

  EXPECT_EQ(gallery.IconOfCell(0), Vex::Icon::Bullet());
  EXPECT_EQ(gallery.IconOfCell(1), Vex::Icon::Close());
  EXPECT_EQ(gallery.IconOfCell(2), Vex::Icon::Expand());
  // A random icon is made once per seed and found again when the slider
  // comes back to it.
  Vex::Icon* first = gallery.IconOfCell(VexDemo::kFixedIcons);
  Vex::Icon* second = gallery.IconOfCell(VexDemo::kFixedIcons + 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(gallery.IconOfCell(VexDemo::kFixedIcons), first);
  gallery.SetFirstSeed(41);
  EXPECT_EQ(gallery.IconOfCell(VexDemo::kFixedIcons), second);
  EXPECT_EQ(gallery.CellLabel(VexDemo::kFixedIcons), "Seed 41");
  gallery.SetFirstSeed(40);
  EXPECT_EQ(gallery.IconOfCell(VexDemo::kFixedIcons), first);
}

TEST(DemoGallery, TheSliderReachesEveryFirstSeedAndNoOther) {
  struct Case {
    float t;
    int seed;
  };
  const Case cases[] = {{0, 1},
                        {-1, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 1},
                        {1, VexDemo::kLastFirstSeed},
                        {2, VexDemo::kLastFirstSeed},
                        {0.5f, 1 + (VexDemo::kLastFirstSeed - 1) / 2 + 1},
                        {1.0f / static_cast<float>(VexDemo::kLastFirstSeed - 1), 2}};
  for (const Case& c : cases) EXPECT_EQ(VexDemo::IconGallery::SeedOfSlider(c.t), c.seed) << c.t;
  VexDemo::IconGallery gallery;
  const int limits[][2] = {{0, 1}, {-5, 1}, {VexDemo::kLastFirstSeed + 1, VexDemo::kLastFirstSeed}, {500, 500}};
  for (const auto& limit : limits) {
    gallery.SetFirstSeed(limit[0]);
    EXPECT_EQ(gallery.FirstSeed(), limit[1]) << limit[0];
  }
}

} // namespace
