// Shared pieces of the program-chain, track and segment tests: a program-chain document, a root of
// another class, and a catcher of exception texts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/tests/EditorTestSupport.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace pgctest {

// The message of the exception of class E the call raises; "no error" when it raises nothing, and
// "other <type>: <message>" for an exception of another class.
template <class E, class F> std::string RaisedText(F&& call) {
    return editortest::Raised<E>(std::forward<F>(call));
}

// A project root "Project" (plain, with the project root's child factory) whose "PGC" array holds
// one program chain "Apgc", with an undo log its edits are recorded in. The program chain is plain,
// or bound to its key table with its children (flags 8). The program chain's classes are
// registered first, as engine start-up does.
struct PgcDocument {
    NodePtr root{new AVTree(InternName("Project"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
    AVTree* node = nullptr;
    PGCEditor pgc;

    explicit PgcDocument(bool bound = false) {
        PGCEditor::RegisterPrototypes();
        AVUndo::SetChildFactory(root->AsMultiNode(), DravelCore::DREditorBase::kSchema.GetChildFactory());
        node = root->AsTree()->NewChildArray("PGC")->NewChildTree("Apgc");
        if (bound) DravelCore::PGCEditorBase::kSchema.BindSchema(node, 8);
        pgc = PGCEditor(EditorLocator{node, root->AsMultiNode(), accessor, nullptr});
    }

    TrackArray Tracks() { return pgc.GetTrackArray(); }

    // Appends one track per type code, in order, without renumbering.
    TrackArray WithTracks(const std::vector<int32_t>& types) {
        TrackArray tracks = Tracks();
        for (const int32_t type : types) tracks.InsertTrackAt(tracks.GetChildCount(), type, false);
        return tracks;
    }

    // The track type codes of the list, in order.
    static std::vector<int32_t> Types(const TrackArray& tracks) {
        std::vector<int32_t> types;
        for (const TrackEditor& track : tracks) types.push_back(track.GetTrackTypeCode());
        return types;
    }
};

// A document root of a class that is no program chain: the root hands out a plain editor for
// itself and the registered track list for its "track" array, so that the way up from a track
// list or a track ends at an editor of another class.
using PlainRootEditor = editortest::PlainEditor;

inline EditorBase* ForeignRootFactory(const void*, std::string_view path) {
    static PlainRootEditor rootPrototype;
    if (path.empty()) return &rootPrototype;
    if (path == "track") return GetElementPrototype(DravelCore::PGCKeys::trackElement);
    return nullptr;
}

struct ForeignDocument {
    NodePtr root{new AVTree(InternName("holder"))};

    ForeignDocument() {
        PGCEditor::RegisterPrototypes();
        AVUndo::SetChildFactory(root->AsMultiNode(), AVUndo::ChildFactory{&ForeignRootFactory, nullptr});
    }
    EditorLocator On(AVTreeMultiNode* node, ElementClass* element = nullptr) {
        return EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), element};
    }
};

} // namespace pgctest
