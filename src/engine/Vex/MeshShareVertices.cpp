// Mesh::ShareVertices: welding vertices with an exact nearest-neighbour
// search over the positions seen so far (a dynamic k-d tree).

#include <Vex/Mesh.h>

// The library copies a default-built box of an empty tree, which GCC reports
// as possibly uninitialised when the template lands in this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <nanoflann.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Vex {

namespace {

// The points in the tree, in double precision, in the order they were
// inserted (the tree numbers them so), each with its vertex number.
struct PointCloud {
  std::vector<double> coordinates;  // x, y, z per point
  std::vector<std::uint32_t> vertex;

  std::size_t kdtree_get_point_count() const { return vertex.size(); }
  double kdtree_get_pt(std::size_t index, std::size_t axis) const { return coordinates[3 * index + axis]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

typedef nanoflann::L2_Simple_Adaptor<double, PointCloud, double, std::uint32_t> Metric;
typedef nanoflann::KDTreeSingleIndexDynamicAdaptor<Metric, PointCloud, 3, std::uint32_t> Tree;

// Keeps the single nearest point; among points at the same distance the one
// with the lowest vertex number, whatever order the tree visits them in. The
// tree offers a point only when it is strictly closer than worstDist(), so
// that reports the next double above the best distance.
class NearestResult {
public:
  typedef double DistanceType;
  typedef std::uint32_t IndexType;

  bool full() const { return found; }
  std::size_t size() const { return found ? 1 : 0; }
  double worstDist() const {
    return found ? std::nextafter(squaredDistance, std::numeric_limits<double>::infinity())
                 : std::numeric_limits<double>::max();
  }
  bool addPoint(double distance, std::uint32_t index) {
    if (!found || distance < squaredDistance || (distance == squaredDistance && index < nearest)) {
      found = true;
      squaredDistance = distance;
      nearest = index;
    }
    return true;
  }

  bool found = false;
  double squaredDistance = 0;
  std::uint32_t nearest = 0;
};

} // namespace

Mesh* Mesh::ShareVertices(float tolerance) {
  const std::size_t count = vertices.size();
  std::vector<std::int64_t> parent(count, -1);
  if (count > 0) {
    PointCloud cloud;
    cloud.coordinates.reserve(3 * count);
    cloud.vertex.reserve(count);
    // The tree starts empty and grows by one point a step.
    Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10), count);
    const nanoflann::SearchParams search(32, 0.0f, false);
    for (std::size_t i = 0; i < count; ++i) {
      const V3& position = vertices[i].position;
      // A position that is not finite is no finite distance from anything:
      // it is never welded, and it stays out of the tree, whose splits it
      // would spoil.
      if (!position.IsFinite()) continue;
      const double point[3] = {position.x, position.y, position.z};
      if (!cloud.vertex.empty()) {
        NearestResult nearest;
        tree.findNeighbors(nearest, point, search);
        // The tree measures squared distances.
        if (nearest.found && std::sqrt(nearest.squaredDistance) <= static_cast<double>(tolerance))
          parent[i] = cloud.vertex[nearest.nearest];
      }
      cloud.coordinates.insert(cloud.coordinates.end(), point, point + 3);
      cloud.vertex.push_back(static_cast<std::uint32_t>(i));
      const std::uint32_t added = static_cast<std::uint32_t>(cloud.vertex.size() - 1);
      tree.addPoints(added, added);
    }
  }

  std::vector<Vertex> kept;
  std::vector<uint> remap(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (parent[i] != -1) continue;
    remap[i] = static_cast<uint>(kept.size());
    kept.push_back(vertices[i]);
  }
  // A parent comes before its child, so its own root is already resolved.
  for (std::size_t i = 0; i < count; ++i)
    if (parent[i] != -1) remap[i] = remap[static_cast<std::size_t>(parent[i])];
  vertices.swap(kept);
  for (uint& index : indices) index = remap[index];
  Touch();
  return this;
}

} // namespace Vex
