// The shader preprocessor in a process of its own, whose working folder holds
// the resources it includes from (the resource archive opens once per
// process). Every build has the preprocessor, the Windows build included.
//   preprocess FILE...: for each file, Shader::Preprocess of its bytes (read
//   as they are, carriage returns included) between "<<<" and ">>>" and a
//   line end; the log lines of each come before it on standard output.

#include <Vex/ProgramLog.h>
#include <Vex/Shader.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  Vex::ProgramLog::KeepToConsole();
  const std::string action = argc > 1 ? argv[1] : "";
  if (action == "preprocess" && argc > 2) {
    for (int i = 2; i < argc; ++i) {
      std::ifstream file(argv[i], std::ios::binary);
      const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      const std::string result = Vex::Shader::Preprocess(source);
      std::printf("<<<%s>>>\n", result.c_str());
      std::fflush(stdout);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: shader_probe preprocess FILE...\n");
  return 2;
}
