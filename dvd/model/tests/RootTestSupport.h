// Shared helpers of the project-model tests: a project tree with an undo root, registration, tree builders,
// projects read, bound and saved.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/tests/EditorTestSupport.h"
#include "dvd/tree/formats/TreeBinary.h"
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

// A project read from a file: parsed and bound with flags 10.
inline NodePtr ReadProject(const std::string& text) {
    NodePtr root = ParseTree(text);
    EXPECT_TRUE(root);
    if (root) DravelCore::DREditorBase::kSchema.BindSchema(root->AsMultiNode(), 10);
    return root;
}

// The node reached from the root through the child names of the path; null when one is missing.
inline AVTreeMultiNode* NodeAt(const NodePtr& root, const std::vector<const char*>& path) {
    AVTreeMultiNode* node = root->AsMultiNode();
    for (const char* name : path) {
        const EditorLocator child =
            editortest::PlainEditor(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr})
                .FindChild(name);
        if (child.node == nullptr) return nullptr;
        node = child.node;
    }
    return node;
}

// The project read from its text and bound as an opened project (flags 10), saved in binary form,
// read and bound again, then once more through the text form. A step that reads nothing fails the
// test and gives a null pointer.
inline NodePtr LoadSaveLoad(const std::string& projectText) {
    NodePtr first = ParseTree(projectText);
    EXPECT_TRUE(first);
    if (!first) return NodePtr();
    DREditor(first->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    std::ostringstream binary(std::ios::binary);
    WriteAVTreeBinaryShared(binary, *first);
    const std::string bytes = binary.str();
    MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    NodePtr second(ReadAVTreeBinary(in));
    EXPECT_TRUE(second);
    if (!second) return NodePtr();
    DREditor(second->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    NodePtr third = ParseTree(TreeText(*second));
    EXPECT_TRUE(third);
    if (third) DREditor(third->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    return third;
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

// For a refused project file: "<message> at <context>" of the KV_X ('DVer', -19013) the call
// raises; Outcome of anything else.
template <class Call> std::string RefusalOf(Call&& call) {
    std::string refusal;
    const std::string outcome = Outcome([&] {
        try {
            call();
        } catch (const KV_X& error) {
            if (error.GetDomain() != kDomainDVD || error.GetError() != -19013) throw;
            refusal = std::string(error.what()) + " at " + error.GetContext();
        }
    });
    return refusal.empty() ? outcome : refusal;
}

} // namespace roottest
