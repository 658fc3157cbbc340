// The call stack of the assertion report: return addresses from the C
// library's backtrace, resolved to function, file and line through the
// program's debug information with elfutils' libdw.
//
// Resolving allocates and reads files in a process that may be out of memory
// or have a damaged heap, and libdw ends the process when an allocation
// fails. So a child process resolves the frames, and its lines are copied
// only when it has written them all; otherwise each frame is written from
// what the loader knows (address, module, symbol), without debug information.

#include <Vex/Platform/Platform.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace Vex {
namespace Platform {
namespace {

// The child's lines end with this byte once they are all written.
const char kEndOfFrames = '\0';
// How long the child may take before its frames are written bare.
const int kResolveMilliseconds = 20000;
// The resolved lines, read from the child (static: the report allocates as
// little as it can).
char gResolved[1 << 18];

std::string Demangle(const char* name) {
  if (!name) return "(function-name not available)";
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && plain) ? plain : name;
  std::free(plain);
  return result;
}

// One line per frame, through the debug information where there is some.
void WriteResolvedFrames(std::FILE* out, void* const* frames, int count) {
  char* debuginfoPath = nullptr;
  Dwfl_Callbacks callbacks = {};
  callbacks.find_elf = dwfl_linux_proc_find_elf;
  callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  callbacks.debuginfo_path = &debuginfoPath;
  Dwfl* dwfl = dwfl_begin(&callbacks);
  if (dwfl) {
    if (dwfl_linux_proc_report(dwfl, ::getpid()) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
      dwfl_end(dwfl);
      dwfl = nullptr;
    }
  }

  for (int i = 0; i < count; ++i) {
    // A return address points after its call; look up the call itself.
    const Dwarf_Addr address = reinterpret_cast<Dwarf_Addr>(frames[i]);
    const Dwarf_Addr pc = i > 0 ? address - 1 : address;
    Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, pc) : nullptr;
    const char* function = module ? dwfl_module_addrname(module, pc) : nullptr;
    const char* file = nullptr;
    int line = 0;
    if (module) {
      if (Dwfl_Line* source = dwfl_module_getsrc(module, pc)) file = dwfl_lineinfo(source, nullptr, &line, nullptr, nullptr, nullptr);
    }
    if (file) {
      std::fprintf(out, "%s\t(%d):\t%s\n", file, line, Demangle(function).c_str());
    } else {
      const char* moduleName = module ? dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) : nullptr;
      std::fprintf(out, "%p\t(%s):\t%s: %s\n", frames[i], moduleName ? moduleName : "(module-name not available)",
                   "(filename not available)", Demangle(function).c_str());
    }
  }
  if (dwfl) dwfl_end(dwfl);
}

// One line per frame from the loader's tables: no debug information, no
// allocation, names as the program's symbol table holds them.
void WriteBareFrames(std::FILE* out, void* const* frames, int count) {
  for (int i = 0; i < count; ++i) {
    Dl_info info = {};
    const bool found = ::dladdr(frames[i], &info) != 0;
    const char* module = found && info.dli_fname && *info.dli_fname ? info.dli_fname : "(module-name not available)";
    const char* function = found && info.dli_sname ? info.dli_sname : "(function-name not available)";
    std::fprintf(out, "%p\t(%s):\t(filename not available): %s\n", frames[i], module, function);
  }
}

// The resolved lines from a child process into gResolved; their length, or
// -1 when the child did not finish them (it died, hung or wrote too much).
long ResolveInChild(void* const* frames, int count) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // Only what reaches the pipe counts: the parent reads no exit status.
    if (std::FILE* out = ::fdopen(pipeEnds[1], "w")) {
      WriteResolvedFrames(out, frames, count);
      std::fputc(kEndOfFrames, out);
      std::fflush(out);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  if (child < 0) {
    ::close(pipeEnds[0]);
    return -1;
  }

  std::size_t size = 0;
  bool finished = false;
  pollfd wait = {pipeEnds[0], POLLIN, 0};
  while (!finished && size < sizeof gResolved) {
    const int ready = ::poll(&wait, 1, kResolveMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // hung, or the pipe failed
    const ssize_t got = ::read(pipeEnds[0], gResolved + size, sizeof gResolved - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the child ended before its last line
    size += static_cast<std::size_t>(got);
    finished = gResolved[size - 1] == kEndOfFrames;
  }
  ::close(pipeEnds[0]);
  if (!finished) ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return finished ? static_cast<long>(size - 1) : -1;
}

} // namespace

void WriteCallStack(std::FILE* out) {
  void* frames[128];
  const int count = ::backtrace(frames, 128);
  const long resolved = ResolveInChild(frames, count);
  if (resolved >= 0) {
    std::fwrite(gResolved, 1, static_cast<std::size_t>(resolved), out);
  } else {
    WriteBareFrames(out, frames, count);
  }
}

} // namespace Platform
} // namespace Vex
