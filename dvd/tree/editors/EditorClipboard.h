// The editor over a detached clipboard tree, and the owner of scratch trees.
#pragma once

#include <string_view>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorBase.h"

// An editor over a detached tree that it does not own, which is both its node and its document
// root; copy and paste work on such a tree through it. The tree must outlive the editor's use (the
// editor is detached when the tree dies).
class EditorClipboard : public EditorBase {
public:
    EditorClipboard(AVTreeMultiNode* tree, const AVUndoAccessor& accessor)
        : EditorBase(EditorLocator{tree, tree, accessor, nullptr}) {}
    EditorClipboard(const EditorClipboard& other) = default;
    EditorClipboard& operator=(const EditorClipboard& other) = default;
    ~EditorClipboard() override;

    EditorBase* Clone() const override;
};

// Owns one new, empty tree of a given name. On destruction the removal of the tree's whole subtree
// is announced to change notification first (children before parents), then the tree is released.
class OwnedTree {
public:
    explicit OwnedTree(std::string_view name);
    OwnedTree(const OwnedTree&) = delete;
    OwnedTree& operator=(const OwnedTree&) = delete;
    ~OwnedTree();

    AVTree* Get() const noexcept;
    AVTree* operator->() const noexcept { return Get(); }
    AVTree& operator*() const noexcept { return *Get(); }

private:
    NodePtr tree_;
};
