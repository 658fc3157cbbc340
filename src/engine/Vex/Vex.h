#pragma once

// The engine's public core headers.

#include <Vex/Array.h>
#include <Vex/Assert.h>
#include <Vex/AutoPtr.h>
#include <Vex/BaseVector.h>
#include <Vex/Hash.h>
#include <Vex/Lock.h>
#include <Vex/LockableVector.h>
#include <Vex/Module.h>
#include <Vex/ModuleManager.h>
#include <Vex/OS.h>
#include <Vex/Pointer.h>
#include <Vex/Profiler.h>
#include <Vex/ProfilerReport.h>
#include <Vex/ProgramLog.h>
#include <Vex/Reference.h>
#include <Vex/Stack.h>
#include <Vex/Timer.h>
#include <Vex/Types.h>
