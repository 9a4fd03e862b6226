// The clipboard editor and the owner of scratch trees.
#include "dvd/tree/editors/EditorClipboard.h"

#include <string>

#include "dvd/tree/undo/TreeCache.h"

EditorClipboard::~EditorClipboard() = default;

EditorBase* EditorClipboard::Clone() const {
    return new EditorClipboard(*this);
}

OwnedTree::OwnedTree(std::string_view name) : tree_(new AVTree(InternName(name))) {}

OwnedTree::~OwnedTree() {
    AVUndo::AnnounceRemoval(tree_.Get());
}

AVTree* OwnedTree::Get() const noexcept {
    return static_cast<AVTree*>(tree_.Get());
}
