// Shared pieces of the editor tests: a plain editor class, a catcher of exception texts, tree builders.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <typeinfo>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/EditorBase.h"
#include "dvd/tree/undo/TreeCache.h"

namespace editortest {

// An editor with nothing of its own.
class PlainEditor : public EditorBase {
public:
    using EditorBase::EditorBase;
    EditorBase* Clone() const override { return new PlainEditor(*this); }
};

using PlainArray = EditorArray<PlainEditor>;

// The locator of a node, with a root, without accessor or element class.
inline EditorLocator On(AVTreeMultiNode* node, AVTreeMultiNode* root = nullptr) {
    return EditorLocator{node, root, AVUndoAccessor(), nullptr};
}

// The message of the exception of class E the call raises; "no error" when it raises nothing, and
// "other <type>: <message>" for an exception of another class.
template <class E, class F> std::string Raised(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other ") + typeid(e).name() + ": " + e.what();
    }
    return "no error";
}

// Child names in container order, joined by commas; unnamed children as "-".
inline std::string ChildNames(const AVTreeMultiNode& node) {
    std::string text;
    for (uint32_t i = 0; i < node.ChildCount(); ++i) {
        AVTreeRef ref;
        node.GetChildRef(i, ref);
        if (i != 0) text += ',';
        text += ref.GetName().IsNull() ? std::string("-") : ref.GetName().Text();
    }
    return text;
}

// A new empty tree (array) of that name, held by the caller.
inline NodePtr NewTree(const char* name) {
    return NodePtr(new AVTree(InternName(name)));
}
inline NodePtr NewArray(const char* name) {
    return NodePtr(new AVTreeArray(InternName(name)));
}

// How many editors the node's tree cache has registered; 0 without a cache.
inline std::size_t RegisteredEditors(const AVTreeMultiNode* node) {
    const AVUndo::AVTreeCache* cache = AVUndo::FindCache(node);
    return cache != nullptr ? cache->GetRegistry().EditorCount() : 0;
}

} // namespace editortest
