// The one listing of a disk folder tree into directory entries of the disc-image script, shared by
// the formatters and the disc data-file functions.
#pragma once

#include <cstdint>
#include <functional>

class FileSpec;

namespace Image {

class DirEntry;
class DirEntryArray;

// Appends one directory entry to `entries` for every file and folder below `folder`, at every depth,
// folders being listed with a loop rather than a recursion. Each folder is read in batches of
// `batchSize` (FileSpec::GetEntries) until a batch delivers fewer; for every item, in the order
// delivered, a new entry is appended, `fill` sets its fields, and "is_directory" takes
// FileSpec::IsFolder. A folder's contents go into its entry's "entries" array; a linked folder
// (FileSpec::IsLink) gets its entry but is not entered, so link loops end. File-system errors pass
// through; entries appended before stay.
void WalkFolderEntries(const FileSpec& folder, DirEntryArray& entries, int32_t batchSize,
                       const std::function<void(const FileSpec& item, DirEntry& entry)>& fill);

} // namespace Image
