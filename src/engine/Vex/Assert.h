#pragma once

// Broken invariants end here. The file argument is the source's relative path
// without extension ("src/engine/Vex/Serializer"), the statement the failed
// expression as text; an impossible case passes a negated string literal.

namespace Vex {

[[noreturn]] void AssertFailure(const char* file, int line, const char* statement);
void PrintFile(const char* file, int line);

// Hooks of the layers above the core. Each may be null.
typedef void (*CloseWindowHook)();
typedef const char* (*SectionNameHook)();
void SetCloseWindowHook(CloseWindowHook hook);      // closes the application window
void SetSectionNameHook(SectionNameHook hook);      // names the open profiler section
void CloseApplicationWindow();                      // calls the hook when set
const char* GetOpenSectionName();                   // "" without a profiler

// True once the process is ending through a broken invariant or a critical
// message, so that work done at exit (storing the configuration) can skip
// state that was left half-built.
bool IsEndingOnFailure();
void MarkEndingOnFailure();                         // ProgramLog::Critical calls it

} // namespace Vex

#define VEX_ASSERT_FAILURE(file, line, statement) ::Vex::AssertFailure((file), (line), (statement))
#define VEX_PRINT_FILE(file, line) ::Vex::PrintFile((file), (line))

// Checks an invariant and reports it with the given source name and line.
#define VEX_ASSERT(condition, file, line) \
  do { \
    if (!(condition)) VEX_ASSERT_FAILURE((file), (line), #condition); \
  } while (0)
