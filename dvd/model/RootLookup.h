// The project-root editor of any editor bound into a project tree.
#pragma once

#include "dvd/model/DREditor.h"

// The root editor that the tree's cache keeps for the project's root node (EditorBase::
// GetRootEditor), as a DREditor. The cache owns it: the caller must not delete it. Raises
// std::runtime_error "Editor has no root." or "Parent class is unregistered." when the tree has no
// root or the root's class has no registered prototype, and std::bad_cast when the root's editor
// is not a project-root editor.
DREditor& GetDREditor(const EditorBase& editor);
