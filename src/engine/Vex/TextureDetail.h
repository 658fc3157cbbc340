#pragma once

// The render-to-texture state, for the tests. Internal.

#include <Vex/EasyGL.h>
#include <Vex/Types.h>

namespace Vex {

class Texture;

// The framebuffer bound for drawing (0: the window).
EasyGL::Framebuffer GetActiveFramebuffer();
// The shared render-to-texture framebuffer, 0 before its first use.
EasyGL::Framebuffer GetRenderToTextureFramebuffer();
// The texture bound to colour attachment index (below 4), or null.
Texture* GetActiveAttachment(uint index);
// How many colour attachments drawing goes to.
int GetActiveDrawBufferCount();

} // namespace Vex
