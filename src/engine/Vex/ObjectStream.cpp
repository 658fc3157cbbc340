/*
 * Checks existence, header and version in turn; the first check to fail puts its reason in error.
 */
#include <Vex/ObjectStream.h>

namespace Vex {

Serializer* OpenObjectStream(const Location& location, const char* what, std::string& error) {
  if (!location.Exists()) {
    error = "cannot be read";
    return nullptr;
  }
  // The AutoPtr frees the loader on the early returns; Release passes ownership to the caller.
  AutoPtr<Serializer> loader(CreateLoader(location));
  if (!loader->IsValid()) {
    error = std::string("not a ") + what + " file (too short for a stream header)";
    return nullptr;
  }
  if (loader->GetVersion() != 0) {
    error = std::string("not a ") + what + " file (stream version " + std::to_string(loader->GetVersion()) +
            ", expected 0)";
    return nullptr;
  }
  return loader.Release();
}

} // namespace Vex
