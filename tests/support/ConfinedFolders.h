#pragma once

#include <Vex/AutoPtr.h>
#include <Vex/ConfinedFolder.h>

#include <gtest/gtest.h>

#include <string>

namespace VexTest {

// The folder at path as a confined folder; a failure of the test when it
// cannot be opened.
inline Vex::AutoPtr<Vex::ConfinedFolder> OpenFolder(const std::string& path) {
  std::string error;
  Vex::AutoPtr<Vex::ConfinedFolder> folder(Vex::ConfinedFolder::Open(path, error));
  EXPECT_TRUE(folder.Get()) << path << ": " << error;
  return folder;
}

} // namespace VexTest
