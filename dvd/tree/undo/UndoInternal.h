// Internals shared by the undo layer's source files: value copies and the few calls into editors.
#pragma once

#include "dvd/tree/AVTree.h"

class AVUndoAccessor;
class EditorBase;

namespace AVUndo {

class NotifyBase;

// A copy of the referenced value as a node of its own (no parent, count 0): a static scalar slot
// becomes a leaf of its class, a static subtree slot that was never made an empty subtree.
AVTreeBase* CopyOfValue(const AVTreeRef& ref);

// The editor operations the cache and the notification need; defined with the editors' headers
// in EditorLinks.cpp, the one source of this layer that includes them.
namespace EditorLink {
// The editor forgets its node (it becomes unbound).
void Detach(EditorBase& editor) noexcept;
void Delete(EditorBase* editor) noexcept;
EditorBase* Clone(const EditorBase& prototype);
// Rebinds the editor to (node, root, accessor).
void Bind(EditorBase& editor, AVTreeMultiNode* node, AVTreeMultiNode* root, const AVUndoAccessor& accessor);
// The editor is bound to a node and is a container editor (array or set).
bool IsBoundContainer(const EditorBase* editor) noexcept;
// OnTreeGone with a read-only view of the node.
void SendNodeRemoved(NotifyBase& receiver, AVTreeMultiNode& node);
} // namespace EditorLink

} // namespace AVUndo
