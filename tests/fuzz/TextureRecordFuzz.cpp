// Stored texture records (width, height, format, pixels), as a texture loads
// them before it uploads anything: a record that loads valid has a known
// format and exactly width x height x 4 bytes of pixels, and saves and loads
// back to the same record.

#include "FuzzSupport.h"

#include <Vex/Location.h>
#include <Vex/Serializer.h>
#include <Vex/TextureData.h>

using namespace Vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VexFuzz::AllocationWatch watch(size, 8);
  LocationMemory in(VexFuzz::ToArray(data, size));
  TextureRecord record;
  if (!LoadObject(record, in, 0)) {
    VexFuzz::Check(record.pixels.size == 0, "a record that did not load keeps pixels");
    return 0;
  }
  uint bytes = 0;
  VexFuzz::Check(IsTextureFormat(record.format), "a record loaded with an unknown format");
  VexFuzz::Check(RgbaByteCount(record.width, record.height, bytes) && record.pixels.size == bytes,
                 "a record loaded with pixels that are not width x height x 4 bytes");

  LocationMemory out;
  SaveObject(record, out, 0);
  TextureRecord again;
  VexFuzz::Check(LoadObject(again, out, 0), "a saved record does not load");
  VexFuzz::Check(again.width == record.width && again.height == record.height && again.format == record.format &&
                     again.pixels == record.pixels,
                 "a record does not load back as saved");
  return 0;
}
