// Shared helpers of the project-model tests: a project tree with an undo root, registration, tree builders.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <sstream>
#include <string>
#include <typeinfo>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace roottest {

// Registers every prototype once per test program, as engine start-up does.
inline void EnsurePrototypes() {
    static const bool registered = [] {
        RegisterProjectEditorPrototypes();
        return true;
    }();
    (void)registered;
}

// A project root "DR" and, when asked, an undo root whose accessor the root editor carries.
struct Project {
    NodePtr root{new AVTree(InternName("DR"))};
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor editor;

    explicit Project(bool logged = false)
        : editor(root->AsMultiNode(), logged ? AVUndoAccessor(undo.Get()) : AVUndoAccessor()) {}
    AVTreeMultiNode& Root() const { return *root->AsMultiNode(); }
};

// The tree the text describes; a parse error fails the test.
inline NodePtr ParseTree(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

// The tree text of the node, as a project file stores it.
inline std::string TreeText(const AVTreeBase& node) {
    std::ostringstream out;
    out << node;
    return out.str();
}

// "KV_X <domain> <code>", the message of another exception prefixed with its kind, or "no error".
template <class Call> std::string Outcome(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        const uint32_t d = error.GetDomain();
        const char domain[5] = {char(d >> 24), char(d >> 16), char(d >> 8), char(d), 0};
        return std::string("KV_X ") + domain + " " + std::to_string(error.GetError());
    } catch (const std::bad_cast& error) {
        return std::string("bad_cast");
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

} // namespace roottest
