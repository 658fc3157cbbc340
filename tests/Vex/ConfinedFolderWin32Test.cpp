// ConfinedFolder on Windows against a folder on the way that is a link: one
// that leads outside is refused like "..", one that stays inside is
// followed. (Wine shows no reparse point for a link to a file, so linked
// files are tested on POSIX systems only.)

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/Bytes.h"
#include "support/ConfinedFolders.h"
#include "support/FolderLinks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Vex;
using namespace VexTest;
namespace fs = std::filesystem;

namespace {

// A folder link out of the installation and one that stays inside.
class FolderLinks : public GameBesideOther {
protected:
  void SetUp() override {
    GameBesideOther::SetUp();
    for (const auto& link : {std::make_pair("../other", "folder-out"), std::make_pair("data", "inside-folder")}) {
      if (!MakeFolderLink(link.first, dir / ("game/" + std::string(link.second))))
        GTEST_SKIP() << "this system makes no folder links for a test";
      made.push_back(dir / ("game/" + std::string(link.second)));
    }
  }
  void TearDown() override {
    for (const std::string& link : made) RemoveFolderLink(link);
  }
  std::vector<std::string> made;
};

TEST_F(FolderLinks, AFolderLinkOutOfTheFolderIsRefusedForEveryOperation) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  for (const char* path : {"folder-out/secret", "folder-out/new", "folder-out\\secret"})
    ExpectRefusedAsOutside(*folder, path);
  ExpectOtherUntouched();
}

TEST_F(FolderLinks, AFolderLinkThatStaysInsideIsFollowed) {
  AutoPtr<ConfinedFolder> folder = OpenFolder(dir / "game");
  Array<uchar> bytes;
  uint64 size = 0;
  EXPECT_EQ(folder->Inspect("inside-folder/real.pak", size), ConfinedFolder::kOk);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(folder->Read("inside-folder/real.pak", bytes, 100), ConfinedFolder::kOk);
  EXPECT_EQ(ToText(&bytes), "inside bytes");
  EXPECT_EQ(folder->Replace("inside-folder/real.pak", "new bytes", 9), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/real.pak"), "new bytes");
  EXPECT_EQ(folder->Replace("inside-folder/added.pak", "added", 5), ConfinedFolder::kOk);
  EXPECT_EQ(ReadFile(dir / "game/data/added.pak"), "added");
  EXPECT_EQ(folder->CreateParentFolders("inside-folder/deeper/x"), ConfinedFolder::kOk);
  EXPECT_TRUE(fs::is_directory(dir / "game/data/deeper"));
  ExpectOtherUntouched();
}

} // namespace
