// Schema editors: the child factory, BindSchema, prototypes and child getters over class descriptors.
#include "dvd/tree/editors/SchemaEditor.h"

#include "dvd/platform/text/TextConversion.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace {

EditorBase* FactoryThunk(const void* context, std::string_view path) {
    return static_cast<const SchemaClass*>(context)->FindEditor(path);
}

// The tree or array element at the index; a leaf raises the tree's bad cast.
AVTreeMultiNode* ElementAt(const AVTreeMultiNode& container, uint32_t index) {
    AVTreeRef element;
    container.GetChildRef(index, element);
    return element.AsMultiNode();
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
    std::string_view rest;
    const std::string_view head = SplitChildPath(path, rest);
    if (head.empty()) return GetPrototype();
    const SchemaChild* row = FindChildRow(head);
    if (row == nullptr) return nullptr;
    if (row->kind == SchemaChildKind::Tree)
        return row->schema != nullptr ? row->schema->FindEditor(rest) : nullptr;
    if (rest.empty()) return row->element != nullptr ? row->element->GetPrototype() : nullptr;
    // The first component of the rest names the element; what follows belongs to its class.
    std::string_view below;
    SplitChildPath(rest, below);
    return row->schema != nullptr ? row->schema->FindEditor(below) : nullptr;
}

AVUndo::ChildFactory SchemaClass::GetChildFactory() const noexcept {
    return AVUndo::ChildFactory{&FactoryThunk, this};
}

void SchemaClass::BindSchema(AVTreeMultiNode* node, uint32_t flags) const {
    if (node == nullptr) return;
    node->SetStatic(keys->begin(), keys->end(), flags);
    if ((flags & kStaticRecursive) == 0) return;
    for (const SchemaChild* row = firstChild; row != lastChild; ++row) {
        if (row->schema == nullptr) continue;
        if (row->kind == SchemaChildKind::Tree) {
            row->schema->BindSchema(FieldKey::FindSubtree(*row->key, *node), flags);
            continue;
        }
        const AVTreeArray* array = FieldKey::FindArray(*row->key, *node);
        if (array == nullptr) continue;
        const uint32_t count = array->ChildCount();
        for (uint32_t i = 0; i < count; ++i) row->schema->BindSchema(ElementAt(*array, i), flags);
    }
}

const SchemaChild* SchemaClass::FindChildRow(const AVTreeKey& key) const noexcept {
    for (const SchemaChild* row = firstChild; row != lastChild; ++row) {
        if (row->key == &key) return row;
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

EditorLocator SchemaEditor::GetChildTree(const AVTreeKey& key) {
    AVTree& tree = AsTree();
    AVUndoAccessor log = GetAccessor();
    AVTree* child = FieldKey::Locate(key, tree, &log);
    if (tree.HasStaticContainer()) {
        const SchemaChild* row = schema_->FindChildRow(key);
        if (row != nullptr && row->schema != nullptr) row->schema->BindSchema(child, 0);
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
    AVTreeArray* array = FieldKey::LocateArray(key, tree, &log);
    const SchemaChild* row = schema_->FindChildRow(key);
    return EditorLocator{array, GetRoot(), GetAccessor(), row != nullptr ? row->element : nullptr};
}
