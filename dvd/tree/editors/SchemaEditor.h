// Schema editors: generated editor classes driven by one constant descriptor per node class.
//
// The descriptor gives the child factory, BindSchema, the child getters and the prototype of its
// class, so that a generated class is only its descriptor and its accessor rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "dvd/tree/editors/EditorBase.h"
#include "dvd/tree/editors/FieldEditor.h"

class AVTreeBase;
class AVTreeKey;
struct KeyGroup;
namespace AVUndo {
struct ChildFactory;
}

struct SchemaClass;

// How a schema class holds one of its subtree fields.
enum class SchemaChildKind : uint8_t {
    Tree,  // a single child of one class
    Array, // elements by index, of one element class
    Set,   // uniquely named elements, of one element class
    // Elements by index that are themselves arrays (with no class of their own) whose elements are
    // of one class, for example a video manager's parental tables: one array per country, one
    // record per level. No child path leads below the outer array's elements.
    ArrayOfArrays,
};

// One row per tree, array or set field of a schema class. A set is stored as a tree whose children
// are the uniquely named elements; its key is a tree key.
struct SchemaChild {
    const AVTreeKey* key; // the field, one of the class's keys
    SchemaChildKind kind;
    const SchemaClass* schema; // the class of the child, or of the elements; null when it has none
    ElementClass* element;     // arrays and sets: the element-name record; null for a tree
};

// The constant descriptor of one node class of a schema. Descriptors are constant-initialised
// (they may refer to each other in any order, across files) and read-only; any thread may read
// them. The prototype lives in the key group's prototype slot.
//
// A generated class is this descriptor plus its rows:
//
//   namespace Ns {
//   class XEditorBase : public SchemaEditor {
//   public:
//       static const SchemaClass kSchema; // {"Ns::XEditorBase", &XKeys::kGroup, rows...}
//       XEditorBase() noexcept : SchemaEditor(kSchema) {}
//       explicit XEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
//       uint32_t GetCount() const { return GetField<StdFieldEditor<uint32_t>>(XKeys::count); }
//       void SetCount(uint32_t v) { SetField<LimitsFieldEditor<uint32_t, 0, 2>>(XKeys::count, v); }
//       EditorLocator GetPart() { return GetChildTree(XKeys::Part); }
//       EditorArray<YEditor> GetItems() { return EditorArray<YEditor>(GetChildContainer(XKeys::Items)); }
//       EditorSet<ZEditor> GetTags() { return EditorSet<ZEditor>(GetChildContainer(XKeys::Tags)); }
//       bool GetFlag(uint32_t i) const { return GetElementField<BoolArrayKey>(XKeys::flags, i); }
//       void SetFlag(uint32_t i, bool v) { SetElementField<BoolArrayKey>(XKeys::flags, i, v); }
//   };
//
// with rows {&XKeys::Part, SchemaChildKind::Tree, &PartEditorBase::kSchema, nullptr},
// {&XKeys::Items, SchemaChildKind::Array, &YEditorBase::kSchema, &XKeys::ItemsElement} and
// {&XKeys::Tags, SchemaChildKind::Set, &ZEditorBase::kSchema, &XKeys::TagsElement} (Tags a tree key).
//   }
struct SchemaClass {
    const char* className;         // qualified: "GrenwickPrefs::GrenwickPrefsEditorBase"
    const KeyGroup* keys;          // key table (slot order), node name and prototype slot
    const SchemaChild* firstChild; // the subtree rows; may be null with lastChild
    const SchemaChild* lastChild;

    // The registered prototype (an instance of the hand-written editor), or null.
    EditorBase* GetPrototype() const noexcept;
    // Deletes the prototype held before and keeps a Clone of `prototype`. Called at engine
    // start-up, before editors are made.
    void SetPrototype(const EditorBase& prototype) const;

    // The child factory: from a child path ("" for this class's own node; components separated by
    // "/") to the prototype editor of the node class there, or null. The head of the path names a
    // field exactly (case-sensitive: "cover" does not name "Cover"): a tree field hands the rest to
    // its class; an array or set field gives the element class's container prototype when nothing
    // follows, else the component after it names an element and the rest goes to the element
    // class. An array-of-arrays field gives its container prototype when nothing follows, else null.
    // An unknown head gives null.
    EditorBase* FindEditor(std::string_view path) const;
    // FindEditor as the function the tree cache calls (context: this descriptor).
    AVUndo::ChildFactory GetChildFactory() const noexcept;

    // Nothing for a null node. Otherwise the node is made static over this class's keys with the
    // flags (AVTreeMultiNode::SetStatic: children without a key or of another class raise the
    // tree's errors unless flag 2 is given, and the node is then left as it was). With flag 8 the
    // rows are walked in key order: every existing single child is bound to its class and every
    // element of every existing array child (an array) or set child (a tree) to the element
    // class, with the same flags; for an array-of-arrays child, every element of every element
    // that is an array (other elements are left as they are). Nothing is created and rows without
    // a class are left alone. An element that is not a tree or array raises the tree's bad cast.
    void BindSchema(AVTreeMultiNode* node, uint32_t flags) const;
    // BindSchema for a document read from a file, whose refusal must say where the file is wrong:
    // any refusal raises KV_X ('DVer', -19013) with the tree's message ("Named item (x) not found
    // in container", "bad cast", ...) and, as its context, the path of the node being bound (the
    // node names from the document root down, "/" between, an unnamed element by its index:
    // "DR/PGC/Apgc/overview"). An engine error (KV_X) keeps its domain, code and message and gets
    // the same context; std::bad_alloc passes unchanged. What was bound before the refused node
    // stays bound, as with BindSchema.
    void BindDocument(AVTreeMultiNode* node, uint32_t flags) const;

    // The row of a field, by key or by name (case-insensitive, as the key table is searched); null
    // when the class has none.
    const SchemaChild* FindChildRow(const AVTreeKey& key) const noexcept;
    const SchemaChild* FindChildRow(std::string_view name) const noexcept;
    // The row whose key's name is exactly `name` (case-sensitive), as the child factory matches.
    const SchemaChild* FindExactChildRow(std::string_view name) const noexcept;

private:
    // BindSchema's walk; `at` is the node being bound (or the element being reached) at any time,
    // so that a refusal can name it.
    void BindWalk(AVTreeMultiNode* node, uint32_t flags, const AVTreeBase*& at) const;
};

// Whether a tree child's getter installs the child class's factory on the child's cache.
enum class ChildFactoryUse : uint8_t {
    Register, // the rule: the child's cache learns the factory of the child's class
    Skip,     // the getter only binds or unbinds the child (the project root's to-do node)
};

// The base of every generated schema editor class: an editor with its class's descriptor, and the
// helpers the generated rows call.
class SchemaEditor : public EditorBase {
public:
    // The descriptor's qualified class name.
    const char* GetClassName() const override;
    const SchemaClass& GetSchema() const noexcept { return *schema_; }

    // CheckValid, then binds this editor's node with the class's BindSchema and the flags (10 for
    // a project read from a file, 8 for a new one). A generated class that declares its own static
    // BindSchema(node, flags) brings this one back with `using SchemaEditor::BindSchema;`.
    void BindSchema(uint32_t flags);

protected:
    explicit SchemaEditor(const SchemaClass& schema) noexcept : schema_(&schema) {}
    // Binds and installs the class's child factory on the node's cache, so that a schema editor
    // bound to a document root lets the root find the editor class of every node below it.
    SchemaEditor(const SchemaClass& schema, const EditorLocator& locator);
    SchemaEditor(const SchemaEditor& other) = default;
    SchemaEditor& operator=(const SchemaEditor& other) = default;
    ~SchemaEditor() override;

    // A value field through a temporary field editor of class FE over this editor's locator.
    template <class FE> typename FE::ValueType GetField(const AVTreeKey& key) const {
        return FE(*this, key).Get();
    }
    template <class FE> void SetField(const AVTreeKey& key, const typename FE::ValueType& value) {
        FE(*this, key).Set(value);
    }

    // An array-valued field (K: StringArrayKey, BoolArrayKey, ValueArrayKey, ...): its element
    // count, the element at an index (the element default past the end), and a logged write of an
    // element through this editor's accessor (padding with element defaults).
    template <class K> uint32_t GetElementCount(const AVTreeKey& key) const {
        return K::Count(key, AsTree());
    }
    template <class K> typename K::ValueType GetElementField(const AVTreeKey& key, uint32_t index) const {
        return K::At(key, AsTree(), index);
    }
    template <class K>
    void SetElementField(const AVTreeKey& key, uint32_t index, const typename K::ValueType& value) {
        K::SetAt(key, AsTree(), index, value, &GetAccessor());
    }

    // A tree field's child (FieldKey::Locate: created empty by a logged insertion when absent).
    // Unless `use` is Skip, the child class's factory is installed on the child's cache (what a
    // temporary editor of the child's class would do). Then, when this node is static, the child
    // is bound to its class without recursion (a child with unexpected children raises the tree's
    // errors); otherwise it is made dynamic. The locator carries this editor's root and accessor.
    EditorLocator GetChildTree(const AVTreeKey& key, ChildFactoryUse use = ChildFactoryUse::Register);
    // Sets a copy of the other editor's node as the tree field's child (an unbound editor clears
    // it); the new child.
    AVTree* SetChildTree(const AVTreeKey& key, const EditorBase& other);
    // An array field's array child (FieldKey::LocateArray) or a set field's tree child
    // (FieldKey::Locate), created empty by a logged insertion when absent (a child of the other
    // kind is replaced), with root, accessor and the field's element class: what EditorArray and
    // EditorSet of the element class are built over. Nothing is bound and no editor is made. A key
    // without a row is taken by its storage class.
    EditorLocator GetChildContainer(const AVTreeKey& key);

private:
    const SchemaClass* schema_;
};
