// The shader preprocessor, in a child whose working folder holds the
// resources (the resource archive opens once per process).

#include <Vex/Archive.h>
#include <Vex/AutoPtr.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// One source for the preprocessor and what must come of it. Log and expansion are compared for
// equality, so an empty log means that a single unexpected warning fails the case.
struct PreprocessCase {
  const char* what;
  std::string source;
  std::string expanded;
  std::vector<std::string> log; // the log lines it writes, in order
};

// The output of one case: its log lines, then its expansion.
struct Preprocessed {
  std::vector<std::string> log;
  std::string expanded;
};

// Splits the child's output into results. Text up to a line end is a log line of the current case;
// a block from <<< to >>> is its expansion and closes the case. A line w followed by a block
// holding a gives one result with the log line w and the expansion a.
std::vector<Preprocessed> Parse(const std::string& out) {
  std::vector<Preprocessed> results;
  Preprocessed current;
  std::size_t at = 0;
  while (at < out.size()) {
    if (out.compare(at, 3, "<<<") == 0) {
      const std::size_t end = out.find(">>>\n", at);
      // A block that never closes ends the parse without a result, so the test's check of the
      // result count fails.
      if (end == std::string::npos) break;
      current.expanded = out.substr(at + 3, end - at - 3);
      results.push_back(current);
      // A fresh result keeps this case's log lines out of the next one.
      current = Preprocessed();
      at = end + 4;
      continue;
    }
    std::size_t lineEnd = out.find('\n', at);
    if (lineEnd == std::string::npos) lineEnd = out.size();
    current.log.push_back(out.substr(at, lineEnd - at));
    at = lineEnd + 1;
  }
  return results;
}

TEST(ShaderPreprocess, ExpandsIncludeLinesAndCopiesEveryOtherLine) {
  TempDir game;
  {
    // The block destroys the archive object before the child starts and reads the same file.
    AutoPtr<Archive> archive(Archive::Open(game / "resources.bin"));
    archive->Write("shaders/archived.jsl", ToBytes("from the archive\n"));
  }
  fs::create_directory(game / "shaders");
  WriteFile(game / "shaders/inc.jsl", "x\ny\n");
  // The missing line end is the point: the expansion must still put the next source line on a line
  // of its own.
  WriteFile(game / "shaders/unended.jsl", "z");
  WriteFile(game / "shaders/nested.jsl", "n1\n#include inc.jsl\nn2\n");
  WriteFile(game / "shaders/self.jsl", "s1\n#include self.jsl\ns2\n");
  WriteFile(game / "shaders/a.jsl", "a\n#include b.jsl\n");
  WriteFile(game / "shaders/b.jsl", "b\n#include a.jsl\n");

  const std::string cycle = "[Error] Shader include cycle: <";
  // A name starts after the eight characters of #include and one more character, whichever it is,
  // so a tab or an underscore serves as well as a space. For a.jsl the output is a, then b from
  // b.jsl, whose include of a.jsl meets a file still being expanded and is dropped with the error.
  const PreprocessCase cases[] = {
      {"an include", "a\n#include inc.jsl\nb", "a\nx\ny\nb\n", {}},
      {"an include of a file without a last line end", "#include unended.jsl\nafter\n", "z\nafter\n", {}},
      {"any character after #include", "#include\tinc.jsl\n#include_inc.jsl\n", "x\ny\nx\ny\n", {}},
      {"an include inside an include", "#include nested.jsl\n", "n1\nx\ny\nn2\n", {}},
      {"the same file twice, one after the other", "#include inc.jsl\n#include inc.jsl\n", "x\ny\nx\ny\n", {}},
      {"an entry of the resource archive", "#include archived.jsl\n", "from the archive\n", {}},
      {"short lines, empty lines and long lines that are no include",
       "int a;\n\n#inclu\n#Include inc.jsl\nvec4 colour = vec4(1.0);\n",
       "int a;\n\n#inclu\n#Include inc.jsl\nvec4 colour = vec4(1.0);\n",
       {}},
      {"a line of nine characters names the folder itself", "before\n#include \nafter\n", "before\nafter\n",
       {"[Warning] Failed to open file <./shaders/> for reading"}},
      {"a missing file", "#include missing.jsl\n", "", {"[Warning] Failed to open file <./shaders/missing.jsl> for reading"}},
      {"a carriage return is part of the name", "#include inc.jsl\r\n", "",
       {"[Warning] Failed to open file <./shaders/inc.jsl\r> for reading"}},
      {"a file that includes itself", "#include self.jsl\n", "s1\ns2\n", {cycle + "self.jsl> includes itself, not expanded again"}},
      {"two files that include each other", "#include a.jsl\n", "a\nb\n", {cycle + "a.jsl> includes itself, not expanded again"}},
      {"a bare #include", "x\n#include\ny\n", "x\ny\n", {"[Error] Shader line \"#include\" names no file: nothing included"}},
      {"nothing", "", "", {}},
  };

  // One child takes the paths of the sources in case order, so its results match the cases by
  // index.
  std::vector<std::string> argv = {HelperPath("shader_probe"), "preprocess"};
  int index = 0;
  for (const PreprocessCase& c : cases) {
    const std::string path = game / ("source" + std::to_string(index++) + ".txt");
    WriteFile(path, c.source);
    argv.push_back(path);
  }
  SandboxHome home;
  ChildOptions options = home.Options();
  options.workingDir = game.Path();
  const ChildResult run = RunChild(argv, options);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<Preprocessed> results = Parse(run.out);
  // Has to stop the test here: with more results than cases, the loop would read past the end of
  // the table.
  ASSERT_EQ(results.size(), std::size(cases)) << run.out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].expanded, cases[i].expanded) << cases[i].what;
    EXPECT_EQ(results[i].log, cases[i].log) << cases[i].what;
  }
}

} // namespace
