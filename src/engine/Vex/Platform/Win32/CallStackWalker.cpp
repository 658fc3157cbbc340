/*
 * Walks the current thread's own stack on 32-bit x86 Windows and writes one line of text per
 * frame. WriteCallStack wraps the output file in a walker, whose ShowCallStack finds the debug
 * help functions at run time, starts the symbol handler, captures the registers, then steps frame
 * by frame and looks up names as it goes. Frames and failure messages alike leave through the
 * virtual OnOutput, so a subclass decides where the text ends up. The symbol handler has to be
 * started before the first step and is released after the last.
 */
#include "CallStackWalker.h"

#include "DebugHelp.h"

#include <Vex/Platform/Platform.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Vex {
namespace Platform {
namespace {

// Bounds the walk, so a damaged stack whose frames lead in a circle still ends.
const int kMaxFrames = 128;
const char* const kNoFile = "(filename not available)";
const char* const kNoModule = "(module-name not available)";
const char* const kNoFunction = "(function-name not available)";

// The entry points the walk uses, all from one loaded library.
struct Symbols {
  // decltype only borrows each function's type from the header, so these uses need no link-time
  // import of the library.
  explicit Symbols(const DebugHelp& help)
      : setOptions(help.Find<decltype(::SymSetOptions)>("SymSetOptions")),
        initialize(help.Find<decltype(::SymInitialize)>("SymInitialize")),
        cleanup(help.Find<decltype(::SymCleanup)>("SymCleanup")),
        stackWalk(help.Find<decltype(::StackWalk64)>("StackWalk64")),
        functionTableAccess(help.Find<decltype(::SymFunctionTableAccess64)>("SymFunctionTableAccess64")),
        moduleBase(help.Find<decltype(::SymGetModuleBase64)>("SymGetModuleBase64")),
        fromAddress(help.Find<decltype(::SymFromAddr)>("SymFromAddr")),
        lineFromAddress(help.Find<decltype(::SymGetLineFromAddr64)>("SymGetLineFromAddr64")),
        moduleInfo(help.Find<decltype(::SymGetModuleInfo64)>("SymGetModuleInfo64")) {}

  // ShowCallStack calls the pointers without further checks, so a newly added entry point has to
  // be tested here too.
  bool Complete() const {
    return setOptions && initialize && cleanup && stackWalk && functionTableAccess && moduleBase && fromAddress &&
           lineFromAddress && moduleInfo;
  }

  decltype(::SymSetOptions)* setOptions;
  decltype(::SymInitialize)* initialize;
  decltype(::SymCleanup)* cleanup;
  decltype(::StackWalk64)* stackWalk;
  decltype(::SymFunctionTableAccess64)* functionTableAccess;
  decltype(::SymGetModuleBase64)* moduleBase;
  decltype(::SymFromAddr)* fromAddress;
  decltype(::SymGetLineFromAddr64)* lineFromAddress;
  decltype(::SymGetModuleInfo64)* moduleInfo;
};

// The folder of the program, where its debug information lies; null when it
// cannot be told (the library then searches its defaults).
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that does not fit is cut and reported as MAX_PATH long, so that length counts as a
  // failure.
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string folder(path, length);
  const std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

class LogWalker : public CallStackWalker {
public:
  explicit LogWalker(std::FILE* out) : out(out) {}

protected:
  // Written with fputs, so a percent sign in a symbol or file name is plain text.
  void OnOutput(const char* text) override { std::fputs(text, out); }

private:
  std::FILE* out;
};

} // namespace

CallStackWalker::~CallStackWalker() = default;

// Not inlined, so that its own frame is the first one walked and the context
// captured here stays valid during the walk.
__attribute__((noinline)) void CallStackWalker::ShowCallStack() {
  DebugHelp help;
  const Symbols symbols(help);
  if (!symbols.Complete()) {
    OnOutput("Call stack not available: cannot load DbgHelp.dll\n");
    return;
  }

  const HANDLE process = ::GetCurrentProcess();
  const HANDLE thread = ::GetCurrentThread();
  // Set before the handler starts, because TRUE below makes it enumerate the loaded modules at
  // once; deferred loading puts off reading their symbols until an address needs them.
  symbols.setOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS |
                     SYMOPT_NO_PROMPTS);
  const std::string folder = ProgramFolder();
  if (!symbols.initialize(process, folder.empty() ? nullptr : folder.c_str(), TRUE)) {
    OnOutput("Call stack not available: cannot initialise the symbol handler\n");
    return;
  }

  CONTEXT context;
  std::memset(&context, 0, sizeof context);
  context.ContextFlags = CONTEXT_FULL;
  ::RtlCaptureContext(&context);

  STACKFRAME64 frame;
  std::memset(&frame, 0, sizeof frame);
  // The first step starts from these three registers. Eip, Ebp and Esp exist only in the 32-bit
  // x86 context and match the machine type passed to the walk.
  frame.AddrPC.Offset = context.Eip;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrFrame.Offset = context.Ebp;
  frame.AddrFrame.Mode = AddrModeFlat;
  frame.AddrStack.Offset = context.Esp;
  frame.AddrStack.Mode = AddrModeFlat;

  // SYMBOL_INFO ends in a name of MaxNameLen characters.
  union {
    SYMBOL_INFO info;
    // Room behind the structure for the name, matching the MaxNameLen of 1024 set in the loop.
    char bytes[sizeof(SYMBOL_INFO) + 1024];
  } symbol;

  for (int index = 0; index < kMaxFrames; ++index) {
    // Each step updates frame and context in place for the next one, so nothing else in the loop
    // may change them.
    if (!symbols.stackWalk(IMAGE_FILE_MACHINE_I386, process, thread, &frame, &context, nullptr,
                           symbols.functionTableAccess, symbols.moduleBase, nullptr))
      break;
    // Frame 0 is looked up as it is; a later return address of 0x401005 is looked up at 0x401004,
    // still inside the call even if that call ends its function.
    const DWORD64 address = frame.AddrPC.Offset;
    if (address == 0) break;
    // A return address points after its call: look up the call itself.
    const DWORD64 lookup = index > 0 ? address - 1 : address;

    std::memset(&symbol, 0, sizeof symbol);
    symbol.info.SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol.info.MaxNameLen = 1024;
    DWORD64 symbolDisplacement = 0;
    // May point into symbol, which the next round clears, so the line is formatted and output
    // within this round.
    const char* function = symbols.fromAddress(process, lookup, &symbolDisplacement, &symbol.info) && symbol.info.Name[0]
                               ? symbol.info.Name
                               : kNoFunction;

    IMAGEHLP_LINE64 line;
    std::memset(&line, 0, sizeof line);
    line.SizeOfStruct = sizeof line;
    DWORD lineDisplacement = 0;
    char text[2048];
    if (symbols.lineFromAddress(process, lookup, &lineDisplacement, &line) && line.FileName) {
      std::snprintf(text, sizeof text, "%s\t(%d):\t%s\n", line.FileName, static_cast<int>(line.LineNumber), function);
    } else {
      IMAGEHLP_MODULE64 module;
      std::memset(&module, 0, sizeof module);
      module.SizeOfStruct = sizeof module;
      const char* moduleName = symbols.moduleInfo(process, address, &module) && module.ModuleName[0] ? module.ModuleName : kNoModule;
      std::snprintf(text, sizeof text, "%p\t(%s):\t%s: %s\n", reinterpret_cast<void*>(static_cast<UINT_PTR>(address)),
                    moduleName, kNoFile, function);
    }
    OnOutput(text);
  }
  symbols.cleanup(process);
}

void WriteCallStack(std::FILE* out) {
  LogWalker walker(out);
  walker.ShowCallStack();
}

} // namespace Platform
} // namespace Vex
