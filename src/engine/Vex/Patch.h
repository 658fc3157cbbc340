#pragma once

#include <Vex/Array.h>
#include <Vex/AutoPtr.h>
#include <Vex/Types.h>

#include <string>
#include <vector>

namespace Vex {

class Diff;
class Location;
class PatchDigests;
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
// The same for a stream of version 0 as vex-patch writes it, saying why one
// does not load: error receives the reason ("not a patch file (...)",
// "corrupt patch file (...)", ...) when the location is not such a stream,
// the stream ends or breaks off inside the patch, holds no patch, or an
// entry's diff does not fit its sizes.
bool LoadPatchStream(AutoPtr<Patch>& patch, const Location& location, std::string& error);
// Writes the stream; false when the location's write fails. size, when
// given, receives the stream's length.
bool SavePatchStream(AutoPtr<Patch>& patch, const Location& location, int version, uint* size = nullptr);

// --- Looking into a patch, for tools that show, check or apply one. These
// are free functions over the patch's single implementation; the class's
// own operations stay Add and Apply.

uint GetEntryCount(const Patch& patch);
// The place entry index patches, and its diff (index below the count).
const Location& GetEntryLocation(const Patch& patch, uint index);
const Diff& GetEntryDiff(const Patch& patch, uint index);
// The path of a file entry as stored (relative to the folder the patch is
// applied in); false for an entry of another kind of location.
bool GetEntryPath(const Patch& patch, uint index, std::string& path);

// The form under which two entry paths name the same file: "." and empty
// components dropped, a component and a ".." after it dropped, '/' and '\\'
// both taken as separators, ASCII letters in lower case (the same on every
// platform).
std::string EntryPathKey(const std::string& path);
// Whether every file entry's path can be applied: not empty, no NUL byte, no
// separator at its end, and no two naming the same file (by EntryPathKey).
// Loading a patch stream refuses a patch that fails this; false with the
// problem otherwise.
bool CheckEntryPaths(const Patch& patch, std::string& problem);

// The lengths and digests stored after the patch (PatchDigests.h).
const PatchDigests& GetDigests(const Patch& patch);
// Whether the digests are present, one per entry, and of the lengths each
// diff was made for: only then are files checked against them.
bool HasUsableDigests(const Patch& patch);
// Forgets the digests, so that the patch is stored without them.
void RemoveDigests(Patch& patch);

// What a file holds, as far as one entry can tell.
enum class EntryFileState {
  kOld,        // what the entry turns into the new version
  kNew,        // already the new version
  kNeither,    // another length, or (with usable digests) other content
  kUnreadable  // exists but cannot be read
};
// Classifies the bytes at file for entry index. A missing file holds no
// bytes (the old version of a file the patch creates). Its length decides
// first: only the length the entry's diff applies to, or with usable digests
// the new version's length, can be old or new. With usable digests the
// content decides between old, new and neither; without them a file of the
// source length counts as old.
EntryFileState ClassifyEntryFile(const Patch& patch, uint index, const Location& file);

// What applying did with each entry.
enum class EntryOutcome {
  kNotReached,     // an earlier entry failed
  kRebuilt,        // written with its new bytes, and kept
  kAlreadyNew,     // held its new bytes already (usable digests only), left alone
  kFailed,         // this entry failed: its file was not changed
  kRestored,       // rebuilt, then written back after a later entry failed
  kRestoreFailed   // rebuilt, and could not be written back
};
// Patch::Apply, telling each entry's outcome: outcomes receives one per entry.
bool ApplyPatch(Patch& patch, std::vector<EntryOutcome>& outcomes);

} // namespace Vex
