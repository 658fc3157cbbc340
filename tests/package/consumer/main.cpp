// A program outside the engine's tree, built against the installed package.
#include <Vex/Module/SoundEngine.h>
#include <Vex/UI/Generic.h>
#include <Vex/Vex.h>

#include <cstdio>

int main() {
  Vex::ProgramLog::KeepToConsole();
  std::printf("hash %08x\n", Vex::Hash("abc", 3));
  Vex::ProgramLog::Message("logged through the installed engine");
  std::printf("resources at %s, working in %s\n", Vex::GetResourcePath().c_str(), Vex::OS::GetWorkingDir().c_str());
  std::printf("registry: '%s'\n", Vex::OS::GetRegistryString("SOFTWARE\\Nobody", "Version").c_str());
  // From the resources.bin that vex_add_resources packed beside the program.
  Vex::AutoPtr<Vex::Array<Vex::uchar>> greeting(Vex::LocationResource("text/greeting.txt").Read());
  std::printf("resource: %.*s", static_cast<int>(greeting->size), reinterpret_cast<const char*>(greeting->data));
  return Vex::ProgramLog::GetEntries() == 1 ? 0 : 1;
}
