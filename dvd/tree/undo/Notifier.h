// A change receiver attached to one node: it registers with the node's tree for as long as it is
// attached, and unregisters when it is detached or dies.
#pragma once

#include "dvd/tree/undo/TreeCache.h"

#include <memory>

class EditorBase;

// The node is held through a copy of the editor it was attached with. One thread at a time, as
// the tree's own notification.
//
// When the attached node leaves its document (the node's OnTreeGone notice) the receiver
// unregisters and forgets it, and stays unattached until attached again. When the tree is
// destroyed first, its cache detaches the copied editor, so the destructor touches nothing of it.
class Notifier : public AVUndo::NotifyBase {
public:
    Notifier() = default;
    // Attaches to the editor's node; an unbound editor leaves it unattached, registered nowhere.
    explicit Notifier(const EditorBase& editor);
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    ~Notifier() override;

    // Detaches from the current node, then registers with the editor's node (nothing for an
    // unbound editor).
    void Attach(const EditorBase& editor);
    // Unregisters and forgets the node; nothing when not attached.
    void Detach();
    // Forgets the node without unregistering (the node's tree is going away).
    void ClearNode() { node_.reset(); }
    // The editor of the attached node, or null.
    const EditorBase* GetNode() const { return node_.get(); }

    // The attached node leaving the document: Detach. A derived receiver that overrides this
    // calls it too.
    void OnTreeGone(ConstEditorBase node) override;

private:
    std::unique_ptr<EditorBase> node_;
};
