// Patch::Apply where POSIX behaviour is needed to set the scene: a file
// turned into a link out of the folder before it is written back, and a
// write cut short by a file size limit.

#include "PatchFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace Vex;
using namespace VexTest;

namespace {

TEST_F(PatchFixture, AFileTurnedIntoALinkOutOfTheFolderIsNotWrittenBackThroughIt) {
  Release release;
  TempDir outside;
  WriteFile(outside / "a.exe", "not yours");
  AutoPtr<Patch> patch(CreatePatch());
  AddFile(*patch, "a.exe", release.oldBytes[0], release.newBytes[0]);
  // While the second file is read, someone makes the first a link to a file
  // outside; the read fails and the first file is to be written back.
  WriteFile(Path("b.exe"), release.oldBytes[1]);
  const auto failures = std::make_shared<int>(0), writes = std::make_shared<int>(0);
  patch->Add(FlakyLocation(Path("b.exe"), failures, FlakyLocation::kNoBytes, writes,
                           [&] {
                             std::filesystem::remove(dir / "a.exe");
                             std::filesystem::create_symlink(outside / "a.exe", dir / "a.exe");
                           }),
             LocationMemory(ToBytes(release.newBytes[1])));
  *failures = 1;
  LogWatch log;
  EXPECT_FALSE(patch->Apply());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Warning] Patch application failed, attempting to restore",
                             "[Error] File <" + Path("a.exe") + "> lies outside the folder being patched",
                             "[Warning] Failed to restore file [File: " + Path("a.exe") + "]",
                         }));
  EXPECT_EQ(ReadFile(outside / "a.exe"), "not yours");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.exe"));
}

// Files of this process may not grow beyond a size while it lives, as on a
// disk that fills up; writes past it fail (and raise no signal).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : handler(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }

private:
  void (*handler)(int);
  rlimit before;
};

TEST_F(PatchFixture, AFileWhoseWriteFailsPartWayKeepsItsOldBytesAndTheOthersAreRestored) {
  Release release;
  AutoPtr<Patch> patch(CreatePatch());
  // The first file keeps its 3000 bytes; the second grows from 3500 to 4200.
  for (int i = 0; i < 2; ++i) AddFile(*patch, release.names[i], release.oldBytes[i], release.newBytes[i]);
  LogWatch log;
  bool applied = true;
  {
    const FileSizeLimit limit(4000);
    applied = patch->Apply();
  }
  EXPECT_FALSE(applied);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "[Warning] Failed to write file <" + Path("b.exe") + ">",
                             "[Warning] Patch application failed, attempting to restore",
                             "[Warning] Successfully restored [File: " + Path("a.exe") + "]",
                         }));
  EXPECT_TRUE(Contents("a.exe") == release.oldBytes[0]);
  EXPECT_TRUE(Contents("b.exe") == release.oldBytes[1]);
  // The part written went to a temporary file, which is gone.
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"a.exe", "b.exe"}));
}

} // namespace
