#pragma once

// The engine's public headers.

#include <Vex/AABB.h>
#include <Vex/Archive.h>
#include <Vex/Array.h>
#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/BaseVector.h>
#include <Vex/Basis.h>
#include <Vex/ClassRegistry.h>
#include <Vex/Color.h>
#include <Vex/DistanceNoise3D.h>
#include <Vex/Hash.h>
#include <Vex/LCG.h>
#include <Vex/Location.h>
#include <Vex/LockableVector.h>
#include <Vex/Math.h>
#include <Vex/Matrix.h>
#include <Vex/Noise.h>
#include <Vex/PatchDigests.h>
#include <Vex/OS.h>
#include <Vex/Plane.h>
#include <Vex/Pointer.h>
#include <Vex/ProgramLog.h>
#include <Vex/Rand.h>
#include <Vex/RandomGenerator.h>
#include <Vex/Ray.h>
#include <Vex/Reference.h>
#include <Vex/Serializer.h>
#include <Vex/Stack.h>
#include <Vex/Types.h>
#include <Vex/Vector.h>
#include <Vex/VoronoiNoise3D.h>
