#pragma once

// The engine's public core headers.

#include <Vex/Array.h>
#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/BaseVector.h>
#include <Vex/Hash.h>
#include <Vex/LockableVector.h>
#include <Vex/OS.h>
#include <Vex/Patch.h>
#include <Vex/Pointer.h>
#include <Vex/ProgramLog.h>
#include <Vex/Reference.h>
#include <Vex/Stack.h>
#include <Vex/Types.h>
