#pragma once

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace VexTest {

// The folder at path as a confined folder; a failure of the test when it
// cannot be opened.
inline Vex::AutoPtr<Vex::ConfinedFolder> OpenFolder(const std::string& path) {
  std::string error;
  Vex::AutoPtr<Vex::ConfinedFolder> folder(Vex::ConfinedFolder::Open(path, error));
  EXPECT_TRUE(folder.Get()) << path << ": " << error;
  return folder;
}

// An installation ("game/", with "data/real.pak") beside a folder of someone
// else's ("other/", with "secret"), for planting links in the installation.
class GameBesideOther : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "game/data");
    std::filesystem::create_directories(dir / "other");
    WriteFile(dir / "game/data/real.pak", "inside bytes");
    WriteFile(dir / "other/secret", "not yours");
  }
  void ExpectOtherUntouched() const {
    EXPECT_EQ(FolderNames(dir / "other"), std::vector<std::string>{"secret"});
    EXPECT_EQ(ReadFile(dir / "other/secret"), "not yours");
  }
  TempDir dir;
};

// Every operation on path refuses it as leading outside the folder, and none
// removes anything.
inline void ExpectRefusedAsOutside(const Vex::ConfinedFolder& folder, const std::string& path) {
  Vex::uint64 size = 0;
  Vex::Array<Vex::uchar> bytes;
  EXPECT_EQ(folder.Inspect(path, size), Vex::ConfinedFolder::kOutside) << path;
  EXPECT_EQ(folder.Read(path, bytes, 100), Vex::ConfinedFolder::kOutside) << path;
  EXPECT_EQ(folder.Replace(path, "written", 7), Vex::ConfinedFolder::kOutside) << path;
  EXPECT_EQ(folder.CreateParentFolders(path + "/x"), Vex::ConfinedFolder::kOutside) << path;
  EXPECT_EQ(folder.RemoveLeftovers(path), 0u) << path;
}

} // namespace VexTest
