#pragma once

#include <Vex/AutoPtr.h>

namespace Vex {

class Location;
class Serializer;

// An ordered list of file entries, each a location and the diff that turns
// the location's current bytes into its new bytes. A patch is built from the
// old and new version of each file (Add), stored with the serializer, and
// later loaded and applied in place. When one entry fails, every file this
// run has already changed is written back from the copy taken just before.
class Patch {
public:
  virtual ~Patch();

  // Appends one entry: location is the place to be patched (its current
  // bytes, or none when it does not exist yet), newVersion a location holding
  // the bytes it must end up with. The entry keeps a clone of location.
  virtual void Add(const Location& location, const Location& newVersion) = 0;

  // Applies every entry in order. On the first failure, writes back the
  // files already changed and returns false. Leaves the patch unchanged.
  virtual bool Apply() = 0;
};

// A new empty patch, owned by the caller.
Patch* CreatePatch();

// The patch's entries: the count, then each entry's location and diff through
// the pointer form. A patch has a single implementation, so no class id.
// A loaded entry without a location or a diff makes the loader invalid.
void Serialize(Patch& patch, Serializer& serializer);
Patch* CreateNew(Patch*, Serializer& serializer);

// The stream of a patch as vex-patch writes it and the updater embeds it:
// the 4-byte version, the patch through the pointer form, then its digests
// (PatchDigests.h), which a reader that knows only patches never reads.
// Loading works as LoadObject for the patch and then reads the digests when
// they follow; their absence or damage never makes it fail (the patch then
// applies without checks).
bool LoadPatchStream(AutoPtr<Patch>& patch, const Location& location, int minimumVersion);
void SavePatchStream(AutoPtr<Patch>& patch, const Location& location, int version);

} // namespace Vex
