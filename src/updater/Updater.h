#pragma once

#include <cstddef>

namespace Updater {

// The machine-wide registry key the game's installer wrote, used for every
// read and write of the installation's values.
extern const char* const kRegistryKey;
extern const char* const kVersionValue; // "Version"
extern const char* const kPathValue;    // "Path"
extern const char* const kSourceVersion; // the version this patch applies to
extern const char* const kTargetVersion; // the version it produces

// The embedded patch image: a serializer stream of version 0 holding one
// patch, padded with zeros to exactly kPatchImageSize bytes (4 MiB, the
// build's VEX_PATCH_IMAGE_SIZE).
const std::size_t kPatchImageSize = VEX_PATCH_IMAGE_SIZE;
const unsigned char* PatchImage();

// The installation check: finds the installation through the registry,
// makes it the working directory and runs the patch. Returns the exit status.
int Run();

// The box of a patch that could not be applied.
void ShowFailure();

// The patch run, in the installation directory: loads the embedded patch,
// applies it, reports the outcome and records the new version on success.
// Returns 0 after a successful patch, 1 otherwise.
int RunPatch();

} // namespace Updater
