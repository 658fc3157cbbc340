// The embedded patch image, placed in read-only data at build time. The build
// names the stream file in VEX_PATCH_IMAGE_FILE; the assembler copies it in
// whole and pads it with zeros to exactly kPatchImageSize bytes (the build has
// already refused a stream that does not fit).

#include "Updater.h"

#ifndef VEX_PATCH_IMAGE_FILE
#error "VEX_PATCH_IMAGE_FILE must name the patch stream to embed"
#endif

#ifndef VEX_PATCH_IMAGE_SIZE
#error "VEX_PATCH_IMAGE_SIZE must give the image's size in bytes"
#endif

#define VEX_IMAGE_TEXT_(x) #x
#define VEX_IMAGE_TEXT(x) VEX_IMAGE_TEXT_(x)
// The symbol as the assembler sees it (a leading underscore on some targets).
#define VEX_IMAGE_SYMBOL VEX_IMAGE_TEXT(__USER_LABEL_PREFIX__) "vexPatchImage"

#define VEX_IMAGE_SIZE VEX_IMAGE_TEXT(VEX_PATCH_IMAGE_SIZE)

#if defined(__ELF__)
#define VEX_IMAGE_SECTION ".section .rodata\n"
#define VEX_IMAGE_TYPE ".type " VEX_IMAGE_SYMBOL ", @object\n.size " VEX_IMAGE_SYMBOL ", " VEX_IMAGE_SIZE "\n"
#else
#define VEX_IMAGE_SECTION ".section .rdata,\"dr\"\n"
#define VEX_IMAGE_TYPE ""
#endif

asm(VEX_IMAGE_SECTION
    ".balign 16\n"
    ".globl " VEX_IMAGE_SYMBOL "\n"
    VEX_IMAGE_TYPE
    VEX_IMAGE_SYMBOL ":\n"
    ".incbin \"" VEX_PATCH_IMAGE_FILE "\"\n"
    ".if (. - " VEX_IMAGE_SYMBOL ") > " VEX_IMAGE_SIZE "\n"
    ".error \"the patch stream is larger than the image\"\n"
    ".endif\n"
    ".fill " VEX_IMAGE_SIZE " - (. - " VEX_IMAGE_SYMBOL "), 1, 0\n"
    ".text\n");

extern "C" const unsigned char vexPatchImage[Updater::kPatchImageSize];

namespace Updater {

const unsigned char* PatchImage() { return vexPatchImage; }

} // namespace Updater
