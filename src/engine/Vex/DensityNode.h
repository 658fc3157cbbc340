#pragma once

// What the density node kinds share: their kind ids, the transfer of their
// fields and the printing of numbers. Used by the Density sources only.

#include <Vex/Density.h>

#include <string>
#include <vector>

namespace Vex {
namespace DensityDetail {

// The kind ids, in the order of the stored format.
enum Kind : uint {
  kAdd,
  kBox,
  kSharpBox,
  kCapsule,
  kCylinder,
  kFractalWorley,
  kIntersection,
  kMirror,
  kMirrorRadial,
  kPolyhedron,
  kPolyhedron0,
  kRadial,
  kRepeat,
  kRing,
  kScale,
  kShell,
  kSphere,
  kSubtract,
  kSubtract0,
  kTranslate,
  kUnion,
  kUnion0,
  kWedge,
  kExpand,
  kExpandRadial,
  kMultiply,
  kPinchAxis,
  kPinchY,
  kKindCount
};

// Each registers its kinds under their ids; called once from Density.cpp.
void RegisterShapeKinds();
void RegisterCombinatorKinds();
void RegisterTransformKinds();

template <class Node>
Density* MakeNode() {
  return new Node();
}

template <class Node>
void RegisterKind(Kind kind) {
  Density::RegisterClass(&MakeNode<Node>, kind);
}

// The kinds without a CPU form stop the program here.
enum class Unsupported {
  CylinderEvaluate,
  FractalWorleyEvaluate,
  MirrorRadialEvaluate,
  WedgeEvaluate,
  WedgeBound,
  ExpandRadialEvaluate,
  PinchAxisEvaluate,
  PolyhedronWithoutPlanes
};
[[noreturn]] void Fail(Unsupported what);

// A child in the pointer form. Loading refuses (invalid loader, null child)
// a node that is still being read, which would make a node its own
// descendant, and a node whose use count is full.
void SerializeChild(Reference<Density>& child, Serializer& serializer);
void SerializeV3(V3& v, Serializer& serializer);
// The count and the planes; loading refuses an empty list.
void SerializePlanes(std::vector<PlaneT<float>>& planes, Serializer& serializer);

// Numbers as a default output stream prints them (6 significant digits,
// integral values without a point); vectors as "V3(x,y,z)".
std::string Text(float value);
std::string Text(const V3& value);

// The box of the whole space (the largest finite floats).
AABB InfiniteBox();

// 1 / (1 + e^-x).
float Sigmoid(float x);

} // namespace DensityDetail
} // namespace Vex
