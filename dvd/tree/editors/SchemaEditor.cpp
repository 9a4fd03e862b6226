// Schema editors: the child factory, BindSchema, prototypes and child getters over class descriptors.
#include "dvd/tree/editors/SchemaEditor.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace {

EditorBase* FactoryThunk(const void* context, std::string_view path) {
    return static_cast<const SchemaClass*>(context)->FindEditor(path);
}

// The tree or array element at the index; a leaf raises the tree's bad cast. `at` becomes the
// element's node first, so that a refusal can name it.
AVTreeMultiNode* ElementAt(const AVTreeMultiNode& container, uint32_t index, const AVTreeBase*& at) {
    AVTreeRef element;
    container.GetChildRef(index, element);
    if (element.GetNode() != nullptr) at = element.GetNode();
    return element.AsMultiNode();
}

// The path of the node a refusal names: its names from the document root down, "/" between, an
// unnamed element by its index.
std::string RefusedPath(const AVTreeBase* at) {
    return at != nullptr ? at->GetPathText() : std::string();
}

// Code of 'DVer' for a file whose records do not fit together.
constexpr int32_t kErrBadFile = -19013;

// KV_X ('DVer', -19013) with the message and the context. A copied KV_X starts without context, so
// the context is set on the thrown object itself.
[[noreturn]] void ThrowRefusal(const std::string& message, const std::string& context) {
    try {
        throw KV_X(kDomainDVD, kErrBadFile, message);
    } catch (KV_X& refused) {
        refused.SetContext(context);
        throw;
    }
}

// The element at the index when it is an array, else null.
const AVTreeMultiNode* ArrayElementAt(const AVTreeMultiNode& container, uint32_t index) {
    AVTreeRef element;
    container.GetChildRef(index, element);
    return element.GetStorageClass() == StorageClass::Array ? element.AsMultiNode() : nullptr;
}

} // namespace

// ---- Descriptor ---------------------------------------------------------------------------------------

EditorBase* SchemaClass::GetPrototype() const noexcept {
    return keys->prototype->Get();
}

void SchemaClass::SetPrototype(const EditorBase& prototype) const {
    keys->prototype->Reset(prototype.Clone(), &DeleteEditor);
}

EditorBase* SchemaClass::FindEditor(std::string_view path) const {
    // One class per step down the path, in a loop: the path of a node is as deep as the tree that
    // was read.
    const SchemaClass* schema = this;
    for (;;) {
        std::string_view rest;
        const std::string_view head = SplitChildPath(path, rest);
        if (head.empty()) return schema->GetPrototype();
        const SchemaChild* row = schema->FindExactChildRow(head);
        if (row == nullptr) return nullptr;
        if (row->kind == SchemaChildKind::Tree) {
            path = rest;
        } else {
            if (rest.empty()) return row->element != nullptr ? row->element->GetPrototype() : nullptr;
            // The elements of an array of arrays have no class: no path leads into them.
            if (row->kind == SchemaChildKind::ArrayOfArrays) return nullptr;
            // The first component of the rest names the element; what follows belongs to its class.
            SplitChildPath(rest, path);
        }
        if (row->schema == nullptr) return nullptr;
        schema = row->schema;
    }
}

AVUndo::ChildFactory SchemaClass::GetChildFactory() const noexcept {
    return AVUndo::ChildFactory{&FactoryThunk, this};
}

void SchemaClass::BindSchema(AVTreeMultiNode* node, uint32_t flags) const {
    const AVTreeBase* at = nullptr;
    BindWalk(node, flags, at);
}

void SchemaClass::BindDocument(AVTreeMultiNode* node, uint32_t flags) const {
    const AVTreeBase* at = nullptr;
    try {
        BindWalk(node, flags, at);
    } catch (KV_X& error) {
        error.SetContext(RefusedPath(at));
        throw;
    } catch (const std::bad_alloc&) {
        throw; // the machine's refusal, not the file's
    } catch (const std::exception& error) {
        ThrowRefusal(error.what(), RefusedPath(at));
    }
}

void SchemaClass::BindWalk(AVTreeMultiNode* node, uint32_t flags, const AVTreeBase*& at) const {
    if (node == nullptr) return;
    at = node;
    node->SetStatic(keys->begin(), keys->end(), flags);
    if ((flags & kStaticRecursive) == 0) return;
    // The nodes being bound, depth first, each with its class, the row it is at and, in an array
    // row, the next element. A class may hold elements of its own class (directory entries), so the
    // depth comes from the file that was read: it is kept in a list rather than on the stack. Nodes
    // are bound and looked up in the same order as a recursive walk.
    struct Frame {
        const SchemaClass* schema;
        AVTreeMultiNode* node;
        const SchemaChild* row;
        const AVTreeMultiNode* array; // the array or set of the current row while its elements are bound
        uint32_t next;
        uint32_t count;
        const AVTreeMultiNode* outer; // an array-of-arrays row: the outer array while it is walked
        uint32_t outerNext;
        uint32_t outerCount;
    };
    std::vector<Frame> open{{this, node, firstChild, nullptr, 0, 0, nullptr, 0, 0}};
    const auto enter = [&open, &at, flags](const SchemaClass& schema, AVTreeMultiNode* child) {
        if (child == nullptr) return;
        at = child;
        child->SetStatic(schema.keys->begin(), schema.keys->end(), flags);
        open.push_back({&schema, child, schema.firstChild, nullptr, 0, 0, nullptr, 0, 0});
    };
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.array != nullptr) {
            if (frame.next < frame.count) {
                const SchemaClass& elementClass = *frame.row->schema;
                enter(elementClass, ElementAt(*frame.array, frame.next++, at)); // `frame` may move
                continue;
            }
            frame.array = nullptr;
            if (frame.outer == nullptr) ++frame.row;
            continue;
        }
        if (frame.outer != nullptr) {
            // The next element of the outer array that is an array has its elements bound next.
            const AVTreeMultiNode* inner = nullptr;
            while (inner == nullptr && frame.outerNext < frame.outerCount) {
                inner = ArrayElementAt(*frame.outer, frame.outerNext++);
            }
            if (inner != nullptr) {
                frame.array = inner;
                frame.next = 0;
                frame.count = inner->ChildCount();
            } else {
                frame.outer = nullptr;
                ++frame.row;
            }
            continue;
        }
        if (frame.row == frame.schema->lastChild) {
            open.pop_back();
            continue;
        }
        const SchemaChild& row = *frame.row;
        at = frame.node;
        if (row.schema == nullptr) {
            ++frame.row;
            continue;
        }
        if (row.kind == SchemaChildKind::Tree) {
            ++frame.row;
            enter(*row.schema, FieldKey::FindSubtree(*row.key, *frame.node)); // `frame` may move
            continue;
        }
        // An array row's elements are an array's; a set row's are the children of a tree.
        const AVTreeMultiNode* array =
            row.kind == SchemaChildKind::Set
                ? static_cast<const AVTreeMultiNode*>(FieldKey::FindSubtree(*row.key, *frame.node))
                : FieldKey::FindArray(*row.key, *frame.node);
        if (array == nullptr) {
            ++frame.row;
            continue;
        }
        if (row.kind == SchemaChildKind::ArrayOfArrays) {
            frame.outer = array;
            frame.outerNext = 0;
            frame.outerCount = array->ChildCount();
            continue;
        }
        frame.array = array;
        frame.next = 0;
        frame.count = array->ChildCount();
    }
}

const SchemaChild* SchemaClass::FindChildRow(const AVTreeKey& key) const noexcept {
    for (const SchemaChild* row = firstChild; row != lastChild; ++row) {
        if (row->key == &key) return row;
    }
    return nullptr;
}

const SchemaChild* SchemaClass::FindExactChildRow(std::string_view name) const noexcept {
    for (const SchemaChild* row = firstChild; row != lastChild; ++row) {
        if (row->key->GetNameText() == name) return row;
    }
    return nullptr;
}

const SchemaChild* SchemaClass::FindChildRow(std::string_view name) const noexcept {
    const std::string text(name);
    for (const SchemaChild* row = firstChild; row != lastChild; ++row) {
        if (EqualNoCase(row->key->GetNameText(), text)) return row;
    }
    return nullptr;
}

// ---- Editor -------------------------------------------------------------------------------------------

SchemaEditor::SchemaEditor(const SchemaClass& schema, const EditorLocator& locator)
    : EditorBase(locator), schema_(&schema) {
    AVUndo::SetChildFactory(locator.node, schema.GetChildFactory());
}

SchemaEditor::~SchemaEditor() = default;

const char* SchemaEditor::GetClassName() const {
    return schema_->className;
}

void SchemaEditor::BindSchema(uint32_t flags) {
    CheckValid();
    schema_->BindSchema(GetNode(), flags);
}

EditorLocator SchemaEditor::GetChildTree(const AVTreeKey& key, ChildFactoryUse use) {
    AVTree& tree = AsTree();
    AVUndoAccessor log = GetAccessor();
    AVTree* child = FieldKey::Locate(key, tree, &log);
    const SchemaChild* row = schema_->FindChildRow(key);
    const SchemaClass* childClass = row != nullptr ? row->schema : nullptr;
    if (childClass != nullptr && use == ChildFactoryUse::Register) {
        AVUndo::SetChildFactory(child, childClass->GetChildFactory());
    }
    if (tree.HasStaticContainer()) {
        if (childClass != nullptr) childClass->BindSchema(child, 0);
    } else {
        child->SetStatic(nullptr, nullptr, 0);
    }
    return EditorLocator{child, GetRoot(), GetAccessor(), nullptr};
}

AVTree* SchemaEditor::SetChildTree(const AVTreeKey& key, const EditorBase& other) {
    AVTree& tree = AsTree();
    AVUndoAccessor log = GetAccessor();
    return FieldKey::InsertChild(key, tree, other.GetNode(), &log);
}

EditorLocator SchemaEditor::GetChildContainer(const AVTreeKey& key) {
    AVTree& tree = AsTree();
    AVUndoAccessor log = GetAccessor();
    const SchemaChild* row = schema_->FindChildRow(key);
    const bool isSet =
        row != nullptr ? row->kind == SchemaChildKind::Set : key.GetStorageClass() == StorageClass::Tree;
    AVTreeMultiNode* container = isSet ? static_cast<AVTreeMultiNode*>(FieldKey::Locate(key, tree, &log))
                                       : FieldKey::LocateArray(key, tree, &log);
    return EditorLocator{container, GetRoot(), GetAccessor(), row != nullptr ? row->element : nullptr};
}
