// The graphical tests' entry: Mesa's driver kept loaded before anything opens
// a window, and the resource folder made current before anything reads a
// resource.

#include "GraphicsSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  VexTest::KeepGLDriverLoaded();
  testing::InitGoogleTest(&argc, argv);
  if (!testing::GTEST_FLAG(list_tests)) VexTest::MakeGameFolderCurrent();
  return RUN_ALL_TESTS();
}
