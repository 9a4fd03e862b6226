// Iterative listing of a disk folder tree into directory entries.
#include "dvd/image/FolderEntryWalk.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/schemas/image/DirEntryEditor.h"

namespace Image {

void WalkFolderEntries(const FileSpec& folder, DirEntryArray& entries, int32_t batchSize,
                       const std::function<void(const FileSpec& item, DirEntry& entry)>& fill) {
    // Folders still to list, each with the array its entries go into.
    std::vector<std::pair<FileSpec, DirEntryArray>> pending{{folder, entries}};
    while (!pending.empty()) {
        auto [disk, into] = pending.back();
        pending.pop_back();
        std::vector<FileSpec> batch;
        int32_t cursor = 0;
        // One search serves every batch of the folder: without the hold each batch would list the
        // folder again from its first entry, and a folder of n entries would cost n * n / batchSize.
        const FsEnumerationHold held(disk.GetHandle());
        for (;;) {
            int32_t count = batchSize;
            disk.GetEntries(batch, cursor, count);
            for (int32_t i = 0; i < count && i < static_cast<int32_t>(batch.size()); ++i) {
                const FileSpec& item = batch[static_cast<std::size_t>(i)];
                DirEntry entry = into.AppendNew();
                fill(item, entry);
                const bool isFolder = item.IsFolder();
                entry.SetIsDirectory(isFolder);
                if (isFolder && !item.IsLink()) pending.emplace_back(item, entry.GetEntries());
            }
            if (count < batchSize) break;
        }
    }
}

} // namespace Image
