// Test support of the image tests: an image directory tree in memory, made from rows in depth-first
// order.
#pragma once

#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

// One entry of a test tree: a folder's entries follow it with a deeper level.
struct EntryRow {
    int level; // 1 for an entry of the root
    const char* name;
    bool folder;
    uint32_t extent;
    uint32_t sectors;
    uint64_t rawSize;
};

// An image directory tree in memory, made from rows in depth-first order.
class ImageTree {
public:
    explicit ImageTree(const std::vector<EntryRow>& rows, const std::string& rootName = "") {
        Image::RegisterDirEntryPrototypes();
        node_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(node_->AsMultiNode(), 0);
        root_ = Image::DirEntry(
            EditorLocator{node_->AsMultiNode(), node_->AsMultiNode(), AVUndoAccessor(), nullptr});
        root_.SetName(rootName);
        root_.SetIsDirectory(true);
        std::vector<Image::DirEntry> parents{root_};
        for (const EntryRow& row : rows) {
            parents.resize(static_cast<size_t>(row.level));
            Image::DirEntryArray entries = parents.back().GetEntries();
            const NodePtr blank(new AVTree(InternName("value")));
            entries.InsertChildAt(*blank->AsMultiNode(), entries.GetCount());
            Image::DirEntry entry = entries.GetAt(entries.GetCount() - 1);
            entry.SetName(row.name);
            entry.SetIsDirectory(row.folder);
            entry.SetExtent(row.extent);
            entry.SetSectors(row.sectors);
            entry.SetRawSize(row.rawSize);
            byName_.push_back(entry);
            parents.push_back(entry);
        }
    }
    Image::DirEntry& Root() { return root_; }
    // The entry made from the row at the index.
    Image::DirEntry& Entry(size_t row) { return byName_.at(row); }

private:
    NodePtr node_;
    Image::DirEntry root_;
    std::vector<Image::DirEntry> byName_;
};

} // namespace imagetest
