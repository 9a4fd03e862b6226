// A change receiver attached to one node: it registers with the node's tree for as long as it is
// attached, and unregisters when it is detached or dies.
#pragma once

#include "dvd/tree/undo/TreeCache.h"

#include <memory>

class EditorBase;

// The node is held through a copy of the editor it was attached with. One thread at a time, as
// the tree's own notification.
class Notifier : public AVUndo::NotifyBase {
public:
    Notifier() = default;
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

private:
    std::unique_ptr<EditorBase> node_;
};
