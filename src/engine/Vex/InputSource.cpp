/*
 * Picks the installed source or the platform's at each request, so replacements apply immediately.
 */
#include <Vex/InputSource.h>

namespace Vex {
namespace {

InputSource* gSource = nullptr;

} // namespace

InputSource* GetInputSource() { return gSource ? gSource : GetPlatformInputSource(); }

void SetInputSource(InputSource* source) { gSource = source; }

} // namespace Vex
