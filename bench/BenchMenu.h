// Shared set-up of the menu compositor benchmarks: a project parsed from its text (editor
// prototypes registered once) and a compositor manager with one plain 720 x 480 compositor.
#pragma once

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"

#include <memory>
#include <sstream>
#include <string>

// The constructor parses the project first, then builds the manager and its compositor, so a
// benchmark starts from a finished object. Members are destroyed in reverse order: the manager
// goes before the accessor and the two trees.
struct MenuBenchBase {
    NodePtr project;
    NodePtr undo{new AVTree(InternName("Undo"))};
    // Must stay declared after undo, whose node it is built from.
    AVUndoAccessor accessor{undo.Get()};
    std::unique_ptr<TesmarCompositor::CompositorMgr> manager;
    TesmarCompositor::MenuCompositor* compositor = nullptr;

    explicit MenuBenchBase(const std::string& projectText) {
        // The static's initialiser runs on the first construction only, before any project text is
        // parsed.
        static const bool registered = [] {
            RegisterProjectEditorPrototypes();
            return true;
        }();
        (void)registered;
        std::istringstream in(projectText);
        project = NodePtr(ParseAVTreeText(in));
        AVUndo::SetChildFactory(project->AsMultiNode(), DravelCore::DREditorBase::kSchema.GetChildFactory());
        manager = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager->Initialize();
        // What NewCompositor returns is the key by which GetCompositor finds the compositor.
        compositor = manager->GetCompositor(manager->NewCompositor(TesmarCompositor::kCompositorPlain));
        compositor->SetSize(720, 480);
    }
    AVTreeMultiNode* Root() const { return project->AsMultiNode(); }
};
