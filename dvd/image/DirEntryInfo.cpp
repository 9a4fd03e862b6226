// Companions of the disc-image directory-entry editors: paths, search by source path, finder bytes,
// cached fork locations, volume parameters, the archive test and the non-negative pair.
#include "dvd/image/DirEntryInfo.h"

#include <cstring>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/VolumeParams.h"

namespace Image {

std::string GetFullPath(const DirEntry& entry) {
    std::string path;
    return entry.GetPath(path);
}

DirEntryInfo FindByPathname(const DirEntry& entry, const std::string& wanted) {
    if (!entry.GetIsDirectory()) return DirEntryInfo();
    // One level of the walk: a folder's sub-entries and the index of the next one to visit, so a
    // parent resumes where it stopped once a sub-folder is popped.
    struct OpenFolder {
        DirEntryArray entries;
        uint32_t next;
    };
    std::vector<OpenFolder> open;
    // Reading "entries" through a copy keeps the caller's editor as it is; an absent array is made empty.
    DirEntry start(entry);
    open.push_back({start.GetEntries(), 0});
    while (!open.empty()) {
        if (open.back().next >= open.back().entries.GetCount()) {
            open.pop_back();
            continue;
        }
        // The index moves on before any push below, which may reallocate `open`. With children A
        // (a folder holding X) and B, the visits run A, X, B.
        DirEntry child = open.back().entries.GetAt(open.back().next++);
        // A folder is compared before its contents are, so it can be the match itself; the
        // starting entry is never compared.
        if (child.GetPathname() == wanted) return DirEntryInfo(child.GetLocator());
        if (child.GetIsDirectory()) {
            DirEntryArray inner = child.GetEntries();
            if (inner.GetCount() != 0) open.push_back({inner, 0});
        }
    }
    return DirEntryInfo();
}

void GetFinderInfoBytes(const DirEntry& entry, uint8_t (&bytes)[32]) {
    const std::string text = entry.GetAVFinderInfo();
    // Clearing first supplies the padding: a 5-byte text fills bytes 0 to 4 and leaves 5 to 31
    // zero, while a 40-byte text is cut at 32.
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, text.data(), text.size() < sizeof bytes ? text.size() : sizeof bytes);
}

void SetFinderInfoBytes(DirEntry& entry, const uint8_t (&bytes)[32]) {
    // The explicit length keeps embedded zeros; without it the string would end at the first zero
    // byte.
    entry.SetAVFinderInfo(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool HasDataForkLocation(const DirEntry& entry) {
    return entry.GetDataForkCachedLocation() != 0;
}

bool HasResourceForkLocation(const DirEntry& entry) {
    return entry.GetResourceForkCachedLocation() != 0;
}

void GetVolumeParams(DirEntry& entry, VolumeParams& out) {
    out = VolumeParams(entry.GetVolumeParamsNode());
}

bool IsFirstFolderIncludeAs2(DREditor& project) {
    ImageScript script = project.GetImageScript();
    ImageSource source;
    script.GetSource(source);
    ImageFolders folders;
    source.GetFolders(folders);
    // Guards the GetAt(0) below, which needs at least one folder.
    if (folders.GetCount() == 0) return false;
    return folders.GetAt(0).GetIncludeAs() == static_cast<as_inclusions>(2);
}

} // namespace Image

// The two values are clamped independently: (-5, 7) becomes (0, 7).
ClampedPair::ClampedPair(const std::pair<int32_t, int32_t>& values)
    : first(ClampNonNegative(values.first)), second(ClampNonNegative(values.second)) {}
