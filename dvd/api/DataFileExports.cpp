// The engine's exported C functions that edit and read the data files a disc carries beside its
// video (a folder tree in the project's disc-image script) and add up their sizes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/session/engine/DiscDataFiles.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/tree/AVTree.h"

using DR_UTILITIES::RunFramed;

namespace {

// The name a data tree gets when the first data file is added.
constexpr const char* kUntitledRoot = "Untitled";

// The root entry of the project's data tree.
Image::DirEntry DataRoot(DR_Project handle) {
    Image::ImageScript script = ExportSupport::RootOf(handle).GetImageScript();
    Image::ImageSource source;
    Image::FileDescriptor folder;
    script.GetSource(source).GetDataFolder(folder);
    return Image::DirEntry(folder.GetDirEntryNode());
}

// What a walk does at a component no entry of the folder carries.
enum class Missing { kMakeFolder, kRaise, kStop };

// The entry the backslash path names below `from`; false only for kStop at a missing component.
bool Walk(const Image::DirEntry& from, const std::string& path, Missing missing, Image::DirEntry& out) {
    std::vector<std::string> names;
    SplitFolderPath(path, names);
    Image::DirEntry current = from;
    for (const std::string& name : names) {
        Image::DirEntryArray entries = current.GetEntries();
        Image::DirEntry next;
        if (!entries.Lookup(name, next, true)) {
            if (missing == Missing::kStop) return false;
            if (missing == Missing::kRaise) next = entries.FindByName(name); // "Entry Not Found"
            next = entries.AppendNew();
            next.SetName(name);
            next.SetIsDirectory(true);
            next.SetExpanded(true);
        }
        current = next;
    }
    out = current;
    return true;
}

// The path of one list element: only 8-bit records are taken (false for another kind); null raises.
bool ListedPath(DR_String* const* list, uint32_t index, std::string& path) {
    if (list == nullptr) throw std::invalid_argument("no list of paths given");
    const DR_String& record = ExportSupport::RequireRecord(list[index]);
    if (record.kind != 0) return false;
    path = ExportSupport::NarrowText(&record);
    return true;
}

// The entry a path must name, never the root itself.
Image::DirEntry EntryAt(const Image::DirEntry& root, const std::string& path) {
    std::vector<std::string> names;
    SplitFolderPath(path, names);
    if (names.empty()) throw std::invalid_argument("the path names the root of the data files");
    Image::DirEntry entry;
    (void)Walk(root, path, Missing::kRaise, entry);
    return entry;
}

// The entry's position in the "entries" of its folder.
uint32_t PositionInFolder(const Image::DirEntry& entry, Image::DirEntryArray& folder) {
    folder = entry.GetParentArray();
    for (uint32_t i = 0; i < folder.GetCount(); ++i)
        if (folder.GetAt(i).GetNode() == entry.GetNode()) return i;
    throw std::logic_error("an entry is missing from its folder");
}

// Whether `entry` is `folder` or lies below it.
bool IsWithin(const Image::DirEntry& entry, const Image::DirEntry& folder) {
    for (Image::DirEntry walk = entry;; walk = walk.GetParentEntry()) {
        if (walk.GetNode() == folder.GetNode()) return true;
        if (walk.IsRoot()) return false;
    }
}

// The folder the path names below the root, its missing folders made.
Image::DirEntry TargetFolder(const Image::DirEntry& root, DR_String* folderPath) {
    Image::DirEntry target;
    (void)Walk(root, ExportSupport::NarrowText(folderPath), Missing::kMakeFolder, target);
    return target;
}

} // namespace

DR_API_EXPORT bool DR_ROMAdd(DR_Project handle, DR_String* const* paths, uint32_t count,
                             DR_String* folderPath) {
    bool added = false;
    RunFramed([&] {
        Image::DirEntry root = DataRoot(handle);
        std::string rootName;
        root.GetName(&rootName);
        if (rootName.empty()) {
            root.SetName(kUntitledRoot);
            root.SetIsDirectory(true);
        }
        Image::DirEntry target = TargetFolder(root, folderPath);
        for (uint32_t i = 0; i < count; ++i) {
            std::string path;
            if (!ListedPath(paths, i, path)) return; // another kind: false, no error
            const FileSpec item = ExportSupport::FileOf(paths[i]);
            Image::DirEntryArray entries = target.GetEntries();
            // A link to a folder is not followed: it goes in as a file entry of its own.
            if (item.IsFolder() && !item.IsLink()) {
                Image::DirEntry folder = entries.AppendNew();
                folder.SetExpanded(true);
                folder.SetName(item.GetName());
                folder.SetIsDirectory(true);
                Image::DirEntryArray inside = folder.GetEntries();
                try {
                    AddFolderEntries(item, inside);
                } catch (...) {
                    // A folder refused part way (a name the code page cannot hold) leaves no entry.
                    entries.EraseChildAt(entries.GetChildCount() - 1);
                    throw;
                }
            } else {
                AddFileEntry(item, entries);
            }
        }
        added = true;
    });
    return added;
}

DR_API_EXPORT bool DR_ROMDelete(DR_Project handle, DR_String* const* paths, uint32_t count) {
    bool deleted = false;
    RunFramed([&] {
        Image::DirEntry root = DataRoot(handle);
        for (uint32_t i = 0; i < count; ++i) {
            std::string path;
            if (!ListedPath(paths, i, path)) return;
            std::vector<std::string> names;
            SplitFolderPath(path, names);
            if (names.empty()) continue; // the root is never erased
            Image::DirEntry entry = EntryAt(root, path);
            Image::DirEntryArray folder;
            const uint32_t at = PositionInFolder(entry, folder);
            folder.EraseChildAt(at);
        }
        deleted = true;
    });
    return deleted;
}

DR_API_EXPORT bool DR_ROMMove(DR_Project handle, DR_String* const* paths, uint32_t count,
                              DR_String* folderPath) {
    bool moved = false;
    RunFramed([&] {
        Image::DirEntry root = DataRoot(handle);
        Image::DirEntry target = TargetFolder(root, folderPath);
        for (uint32_t i = 0; i < count; ++i) {
            std::string path;
            if (!ListedPath(paths, i, path)) return;
            Image::DirEntry source = EntryAt(root, path);
            // A folder moved into itself would be erased with its own copy.
            if (IsWithin(target, source)) throw std::invalid_argument("a folder cannot move into itself");
            Image::DirEntryArray from;
            const uint32_t at = PositionInFolder(source, from);
            Image::DirEntryArray into = target.GetEntries();
            Image::DirEntry copy(into.InsertChildAt(*source.GetNode(), into.GetCount()));
            if (copy.GetIsDirectory()) copy.SetExpanded(true);
            from.EraseChildAt(at);
        }
        moved = true;
    });
    return moved;
}

DR_API_EXPORT bool DR_ROMRename(DR_Project handle, DR_String* const* paths, DR_String* const* newNames,
                                uint32_t count) {
    bool renamed = false;
    RunFramed([&] {
        Image::DirEntry root = DataRoot(handle);
        for (uint32_t i = 0; i < count; ++i) {
            std::string path, newName;
            if (!ListedPath(paths, i, path)) return;
            Image::DirEntry entry = EntryAt(root, path);
            if (!ListedPath(newNames, i, newName)) return;
            std::vector<std::string> names;
            SplitFolderPath(newName, names);
            if (names.empty()) throw std::invalid_argument("the new name is empty");
            entry.SetName(names.back());
        }
        renamed = true;
    });
    return renamed;
}

DR_API_EXPORT int32_t DR_ROMEntryCount(DR_Project handle, DR_String* folderPath) {
    int32_t count = 0;
    RunFramed([&] {
        Image::DirEntry folder;
        if (!Walk(DataRoot(handle), ExportSupport::NarrowText(folderPath), Missing::kStop, folder)) return;
        count = int32_t(folder.GetEntries().GetCount());
    });
    return count;
}

DR_API_EXPORT bool DR_ROMGetEntryAttribArray(DR_Project handle, DR_String* folderPath,
                                             DR_ROMEntryAttrib* const* records) {
    bool filled = false;
    RunFramed([&] {
        Image::DirEntry folder;
        if (!Walk(DataRoot(handle), ExportSupport::NarrowText(folderPath), Missing::kStop, folder)) return;
        Image::DirEntryArray entries = folder.GetEntries();
        if (entries.GetCount() != 0 && records == nullptr) throw std::invalid_argument("no records given");
        for (uint32_t j = 0; j < entries.GetCount(); ++j) {
            if (records[j] == nullptr || records[j]->path.data == nullptr)
                throw std::invalid_argument("no record or buffer given");
            DR_ROMEntryAttrib& record = *records[j];
            Image::DirEntry entry = entries.GetAt(j);
            const std::string pathname = entry.GetPathname();
            // The buffer holds the record's length in bytes and a zero: a longer path is cut there.
            const size_t room = std::min<size_t>(pathname.size(), record.path.length);
            char* buffer = static_cast<char*>(record.path.data);
            std::memcpy(buffer, pathname.data(), room);
            buffer[room] = '\0';
            record.path.length = uint32_t(pathname.size());
            record.path.kind = 0;
            uint64_t size = 0;
            if (entry.GetIsDirectory())
                (void)entry.AddFileSizes(size);
            else
                size = FileSpec(pathname).GetSize();
            record.size = size;
        }
        filled = true;
    });
    return filled;
}

DR_API_EXPORT uint64_t DR_ROMEstimate(DR_Project handle) {
    uint64_t bytes = 0;
    RunFramed([&] {
        // Summed on a copy of the script: taking the data folder adds the standard folder
        // descriptors a script lacks, which the project must not receive from an estimate.
        Image::ImageScript live = ExportSupport::RootOf(handle).GetImageScript();
        NodePtr tree;
        Image::ImageScript script = ExportSupport::CopyOfScript(live, tree);
        Image::ImageSource source;
        Image::FileDescriptor folder;
        script.GetSource(source).GetDataFolder(folder);
        (void)Image::DirEntry(folder.GetDirEntryNode()).AddFileSizes(bytes);
    });
    return bytes;
}
