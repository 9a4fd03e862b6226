// The undo layer's calls into editors: detaching, cloning and rebinding them, read-only views.
#include "dvd/tree/editors/EditorBase.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoInternal.h"

namespace AVUndo {

void EditorLink::Detach(EditorBase& editor) noexcept {
    editor.Detach();
}

void EditorLink::Delete(EditorBase* editor) noexcept {
    delete editor;
}

EditorBase* EditorLink::Clone(const EditorBase& prototype) {
    return prototype.Clone();
}

// GetNotifyEditor calls this on every request, so an editor kept in a node's cache follows the
// root and accessor of the current call.
void EditorLink::Bind(EditorBase& editor, AVTreeMultiNode* node, AVTreeMultiNode* root,
                      const AVUndoAccessor& accessor) {
    EditorLocator locator;
    locator.node = node;
    locator.root = root;
    locator.accessor = accessor;
    editor.Rebind(locator); // keeps the editor's element class
}

// A null or unbound editor gives false, so Deliver can pass on whatever GetNotifyEditor returned.
bool EditorLink::IsBoundContainer(const EditorBase* editor) noexcept {
    return editor != nullptr && editor->IsValid() &&
           dynamic_cast<const EditorContainerBase*>(editor) != nullptr;
}

void EditorLink::SendNodeRemoved(NotifyBase& receiver, AVTreeMultiNode& node) {
    receiver.OnTreeGone(ConstEditorBase(&node));
}

void NotifyBase::OnTreeGone(ConstEditorBase) {}

void NotifyRelay::OnTreeGone(ConstEditorBase node) {
    // The loop runs over a copy because a receiver may unregister during the call, as
    // Notifier::OnTreeGone does through Detach. The HasReceiver check then skips one that an
    // earlier receiver removed.
    const std::vector<NotifyBase*> receivers = receivers_;
    for (NotifyBase* receiver : receivers) {
        if (HasReceiver(receiver)) receiver->OnTreeGone(node);
    }
}

Action::Action(const EditorBase& editor, uint32_t type)
    : Action(editor.GetAccessor(), type, editor.GetRoot()) {}

} // namespace AVUndo
