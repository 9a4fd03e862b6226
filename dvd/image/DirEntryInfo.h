// Companions of the disc-image directory-entry editors: an entry editor that knows its parent, entry
// paths, a depth-first search by source path, fixed-size finder information, cached fork locations,
// volume parameters, the archive test on the first source folder, and a non-negative integer pair.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "dvd/schemas/image/DirEntryEditor.h"

class DREditor;
class EditorBase;

namespace Image {

class VolumeParams;

// A directory-entry editor over one entry node of an image script, bound with the node's parent and
// the document root (the locator); an unbound one (the default) stands for "not found".
class DirEntryInfo : public DirEntry {
public:
    DirEntryInfo() noexcept = default;
    explicit DirEntryInfo(const EditorLocator& locator) : DirEntry(locator) {}
    EditorBase* Clone() const override { return new DirEntryInfo(*this); }
};

// The entry's path inside the image script's tree: the names from the topmost entry down to this one
// joined by JoinPath; the entry's own "name" when it is not held in an "entries" array of another
// entry. The entry must be bound (BadEditorExcept otherwise).
std::string GetFullPath(const DirEntry& entry);

// The first entry below `entry`, depth first in array order, whose "pathname" equals `wanted` exactly;
// a sub-folder is searched completely before its next sibling. An unbound result when `entry` is not a
// folder, has no sub-entries or holds no match. The walk keeps its open folders in a list, so a deep
// tree read from a file cannot exhaust the stack. Nothing is created.
DirEntryInfo FindByPathname(const DirEntry& entry, const std::string& wanted);

// The 32 bytes of finder information ("AVFinderInfo"): the first 32 bytes of the stored text, a
// shorter text completed with zero bytes.
void GetFinderInfoBytes(const DirEntry& entry, uint8_t (&bytes)[32]);
// Stores the 32 bytes, zeros included, as the "AVFinderInfo" text of length 32.
void SetFinderInfoBytes(DirEntry& entry, const uint8_t (&bytes)[32]);

// "data_fork_cached_location" / "resource_fork_cached_location" is not 0.
bool HasDataForkLocation(const DirEntry& entry);
bool HasResourceForkLocation(const DirEntry& entry);

// `out` is bound to the "volume_params" child of the entry (created empty when absent).
void GetVolumeParams(DirEntry& entry, VolumeParams& out);

// True when the first source folder of the project's image script includes the project as a full
// archive ("include_as" 2). A script without source folders answers false.
bool IsFirstFolderIncludeAs2(DREditor& project);

} // namespace Image

// Two signed 32-bit integers, each the given value or 0 when that is negative.
struct ClampedPair {
    int32_t first;
    int32_t second;

    explicit ClampedPair(const std::pair<int32_t, int32_t>& values);

    bool operator==(const ClampedPair&) const = default;
};
