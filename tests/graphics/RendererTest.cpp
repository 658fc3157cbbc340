#include "GraphicsSupport.h"

#include <Vex/GL.h>

using namespace Vex;
using namespace VexTest;

namespace {

class RendererTest : public GraphicsTest {};

TEST_F(RendererTest, DrawsAQuadInTheCurrentColour) {
  TheRenderer().SetColor(V3(1, 0, 0), 1)->DrawQuad(V2(10, 10), V2(20, 30), 0);
  EXPECT_EQ(Pixel(15, 20), kRed);
  EXPECT_EQ(Pixel(25, 20), kBlack);
}

} // namespace
