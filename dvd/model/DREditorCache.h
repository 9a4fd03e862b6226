// The per-project state a project root keeps beside its tree: file locations, saved mark, temporary-copy
// flag.
#pragma once

#include <cstdint>

#include "dvd/files/FileSpec.h"
#include "dvd/tree/undo/TreeCache.h"

// A point in a project's undo log: the number of the last action and of the last change recorded
// in it. Both counters only grow while the log lives, so equal marks mean that nothing was recorded
// in between (or that it was undone again). {0, 0} is "none": an empty or unbound log.
struct ChangeMark {
    uint32_t action = 0;
    uint32_t change = 0;

    friend bool operator==(const ChangeMark& a, const ChangeMark& b) noexcept {
        return a.action == b.action && a.change == b.change;
    }
    friend bool operator!=(const ChangeMark& a, const ChangeMark& b) noexcept { return !(a == b); }
};

// The client cache of a project root's node (made on first need by DREditor::GetEditorCache and
// owned by the root's tree cache from then on). Nothing of it is saved with the project.
class DREditorCache : public AVUndo::ClientCache {
public:
    DREditorCache() = default;
    DREditorCache(const DREditorCache& other) = default;
    DREditorCache& operator=(const DREditorCache& other) = default;
    ~DREditorCache() override;
    // A copy of all five fields (the cache of a copied root).
    ClientCache* Clone() const override;

    FileSpec projectFile;      // the file the tree was read from or is saved to; unset at first
    FileSpec projectFolder;    // the folder of the project's working files; unset: the file's folder
    FileSpec tempFolder;       // the folder for temporary files; unset: the system temporary "Tesmar"
    ChangeMark savedMark;      // the undo log's last action and change when the project was saved
    bool temporaryCopy = true; // the project is worked on as a copy in the temporary folder
};
