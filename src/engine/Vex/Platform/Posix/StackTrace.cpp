// The call stack of the assertion report: return addresses from the C
// library's backtrace, resolved to function, file and line through the
// program's debug information with elfutils' libdw.

#include <Vex/Platform/Platform.h>

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Vex {
namespace Platform {
namespace {

std::string Demangle(const char* name) {
  if (!name) return "(function-name not available)";
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && plain) ? plain : name;
  std::free(plain);
  return result;
}

} // namespace

void WriteCallStack(std::FILE* out) {
  void* frames[128];
  const int count = ::backtrace(frames, 128);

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

} // namespace Platform
} // namespace Vex
