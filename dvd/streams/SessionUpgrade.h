// Helpers of the session object's upgrade of older session records (the upgrade itself is
// DVDBaseSession::UpdateVersion).
#pragma once

class AVTreeMultiNode;

// Depth first over the tree under `node` (null: nothing): every multi-node that carries the undo
// layer's cache loses its notification editor and its child factory, so that the editors of
// another schema bind the nodes afresh. Editors bound to the nodes stay bound.
void ClearEditorBindings(AVTreeMultiNode* node);
