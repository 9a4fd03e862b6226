// Editors: binding and registration, read-only views of the node, unique names and child operations.
#include "dvd/tree/editors/EditorBase.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace {

// Lets callers read and change one node of a document tree through small editor objects that point
// to the node and its root but own neither. Binding registers the editor with the node, and
// rebinding or destruction unregisters it; Detach only clears the node pointer, after which
// CheckValid raises. Child getters return an EditorLocator, from which a further editor can be
// built. Changes to children go through the AVUndo functions with the editor's accessor, whereas
// the name counters under the root are written straight to the tree. New child names come from
// MakeUniqueNameFor by way of NextUniqueName, which tests them against the node's present
// children.
constexpr const char* kUniqueCounts = "uniqueCounts";
// Stands in for the class name in plain editors and in containers without an element class, so
// both draw on the same counter.
constexpr const char* kUnknownClass = "unknown";

// The name lookups of the tree take C texts.
std::string NameText(std::string_view name) {
    // A string_view need not end in a NUL, but the copy's c_str() does. The temporary lives to the
    // end of the calling expression, which is long enough for a Find call.
    return std::string(name);
}

// The tree or array a child reference designates: a dynamic child's node, or the subtree held in
// a static slot (created when missing, as reading a static subtree slot does). Null for scalars.
AVTreeMultiNode* MultiNodeOfRef(const AVTreeRef& ref) {
    // The storage class is tested before GetNode, so a scalar child is turned away without its
    // node being asked for.
    if (ref.IsEmpty()) return nullptr;
    const int32_t storageClass = ref.GetStorageClass();
    if (storageClass != StorageClass::Tree && storageClass != StorageClass::Array) return nullptr;
    AVTreeBase* node = ref.GetNode();
    return node != nullptr ? node->AsMultiNode() : nullptr;
}

// Whether `node` is `ancestor` or lies below it.
bool IsWithin(const AVTreeBase* node, const AVTreeBase* ancestor) noexcept {
    // Climbs the parent links, starting with the node itself. A null node gives false.
    for (const AVTreeBase* walk = node; walk != nullptr; walk = walk->GetParent()) {
        if (walk == ancestor) return true;
    }
    return false;
}

} // namespace

// ---- Errors -----------------------------------------------------------------------------------------

BadEditorExcept::BadEditorExcept(std::string_view text)
    : std::runtime_error("Use of invalid editor : " + std::string(text)) {}

NamedItemNotFound::NamedItemNotFound(std::string_view name)
    : std::runtime_error("Item " + std::string(name) + " not found in array.") {}

// ---- Binding ----------------------------------------------------------------------------------------

EditorBase::EditorBase(const EditorLocator& locator) : root_(locator.root), accessor_(locator.accessor) {
    // Root and accessor are already set when the editor registers itself. If registration throws,
    // the destructor does not run, and nothing has been registered that it would have to undo.
    Bind(locator.node);
}

// Registration belongs to the address of an editor, so the copy needs its own and cannot share the
// one of `other`.
EditorBase::EditorBase(const EditorBase& other) : root_(other.root_), accessor_(other.accessor_) {
    Bind(other.node_);
}

EditorBase& EditorBase::operator=(const EditorBase& other) {
    // Rebind ignores the element class, hence the null; the defaulted assignment of
    // EditorContainerBase copies that member itself.
    if (this != &other) Rebind(EditorLocator{other.node_, other.root_, other.accessor_, nullptr});
    return *this;
}

EditorBase::~EditorBase() {
    // After Detach the node is null, and there is no registration left to remove.
    if (node_ != nullptr) AVUndo::UnregisterEditor(node_, this);
}

void EditorBase::Bind(AVTreeMultiNode* node) {
    // Registered first, so that a node whose cache refuses the editor leaves it unbound.
    if (node != nullptr) AVUndo::RegisterEditor(node, this);
    node_ = node;
}

void EditorBase::Rebind(const EditorLocator& locator) {
    // Root and accessor are taken over even when the node stays the same; only the registration is
    // skipped in that case.
    root_ = locator.root;
    accessor_ = locator.accessor;
    if (locator.node == node_) return;
    if (node_ != nullptr) {
        AVUndo::UnregisterEditor(node_, this);
        // Cleared before Bind, which may throw: the editor is then plainly unbound, and its
        // destructor does not unregister from the old node a second time.
        node_ = nullptr;
    }
    Bind(locator.node);
}

const char* EditorBase::GetClassName() const {
    return "EditorBase";
}

void EditorBase::CheckValid() const {
    if (node_ == nullptr) throw BadEditorExcept(GetClassName());
}

void EditorBase::Detach() noexcept {
    // Root and accessor keep their values, so a null node is the sole mark of an unbound editor.
    node_ = nullptr;
}

EditorLocator EditorBase::GetLocator() const {
    return EditorLocator{node_, root_, accessor_, nullptr};
}

void EditorBase::RequireValid(std::string_view name) const {
    if (node_ == nullptr) throw BadEditorExcept(name);
}

// ---- Reading the node -------------------------------------------------------------------------------

bool EditorBase::HasEqualTree(const EditorBase& other) const {
    return AVTreeRef::Equals(AVTreeRef(node_), AVTreeRef(other.node_));
}

AVTree& EditorBase::AsTree() const {
    CheckValid();
    AVTree* tree = node_->AsTree();
    // The exception puts its own prefix first, so the full text reads "Use of invalid editor :
    // Using an array as a tree."
    if (tree == nullptr) throw BadEditorExcept("Using an array as a tree.");
    return *tree;
}

AVTreeArray& EditorBase::AsArray() const {
    CheckValid();
    AVTreeArray* array = node_->AsArray();
    if (array == nullptr) throw BadEditorExcept("Using an tree as an array.");
    return *array;
}

std::string EditorBase::GetName() const {
    return AsTree().GetNameText();
}

// Returns 0 for the first child, but also when there is no node, no parent or no match, so 0 alone
// does not prove a position.
int32_t EditorBase::GetIndexInParent() const {
    if (node_ == nullptr) return 0;
    const AVTreeMultiNode* parent = node_->GetParent();
    if (parent == nullptr) return 0;
    // Called only for its check: an array node raises here. An array without a parent has already
    // returned 0 above.
    AsTree();
    // A static parent holds its subtrees in slots: compare the nodes the references designate.
    const uint32_t count = parent->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        AVTreeRef ref;
        parent->GetChildRef(i, ref);
        if (ref.Node() == node_) return static_cast<int32_t>(i);
        // For a static slot Node() is null and the subtree hangs on the slot's value. Reading that
        // pointer directly avoids GetNode, which creates missing subtrees.
        if (ref.Node() == nullptr && ref.Value() != nullptr && ref.GetStorageClass() == StorageClass::Tree &&
            ref.Value()->subtree == node_) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

bool EditorBase::IsInDynamicParent() const noexcept {
    if (node_ == nullptr) return false;
    const AVTreeMultiNode* parent = node_->GetParent();
    return parent != nullptr && !parent->HasStaticContainer();
}

bool EditorBase::IsInStaticParent() const noexcept {
    if (node_ == nullptr) return false;
    const AVTreeMultiNode* parent = node_->GetParent();
    return parent != nullptr && parent->HasStaticContainer();
}

uint32_t EditorBase::GetChildCount() const noexcept {
    return node_ != nullptr ? node_->ChildCount() : 0;
}

bool EditorBase::HasChild(std::string_view name) const {
    if (node_ == nullptr || name.empty()) return false;
    return node_->FindConst(NameText(name).c_str()).IsValid();
}

std::string EditorBase::GetChildNameAt(uint32_t index) const {
    CheckValid();
    const uint32_t count = node_->ChildCount();
    // Must come before the clamp: with no children, count - 1 would wrap to 4294967295. With three
    // children, index 9 is clamped to 2.
    if (count == 0) throw std::out_of_range("index out of range");
    AVTreeRef ref;
    node_->GetChildRef(std::min(index, count - 1), ref);
    return ref.GetName().Text();
}

EditorLocator EditorBase::GetChildAt(uint32_t index) const {
    CheckValid();
    AVTreeMultiNode* child = nullptr;
    // Unlike GetChildNameAt, the index is not clamped: one past the end leaves `child` null and
    // raises the same error as a scalar child.
    if (index < node_->ChildCount()) {
        AVTreeRef ref;
        node_->GetChildRef(index, ref);
        child = MultiNodeOfRef(ref);
    }
    if (child == nullptr) throw BadEditorExcept("Not multi-node in container.");
    return EditorLocator{child, root_, accessor_, nullptr};
}

EditorLocator EditorBase::FindChild(std::string_view name) const {
    CheckValid();
    if (name.empty()) throw std::runtime_error("Node name is empty");
    const AVTreeBase::ChildIterator it = node_->Find(NameText(name).c_str());
    if (!it.IsValid()) return EditorLocator{};
    AVTreeMultiNode* child = MultiNodeOfRef(*it);
    // A scalar child of that name gives the same empty locator as no child at all; HasChild tells
    // the two apart.
    if (child == nullptr) return EditorLocator{};
    return EditorLocator{child, root_, accessor_, nullptr};
}

void EditorBase::UnbindSchema(uint32_t flags) {
    CheckValid();
    node_->SetStatic(nullptr, nullptr, flags);
}

EditorLocator EditorBase::GetArrayLocator(ElementClass& elementClass) {
    AVTree& tree = AsTree();
    // For an element class with the text "pgc" the child is named "pgcArray".
    AVTreeArray* array = AVTreeBase::GetChildArray(tree, InternName(elementClass.Text() + "Array"), nullptr);
    return EditorLocator{array, root_, accessor_, &elementClass};
}

// ---- Unique names -------------------------------------------------------------------------------------

std::string EditorBase::MakeUniqueNameFor(const std::string& className) {
    // Without a root there is nowhere to keep a counter, so repeated calls return the same text.
    if (root_ == nullptr) return className;

    // The counter of the class in the root's "uniqueCounts" tree; neither is logged.
    AVTree* counts = AVTreeBase::GetChildTree(*root_, InternName(kUniqueCounts), nullptr);
    const AVTreeBase::ChildIterator it = counts->Find(className.c_str());
    // The stored value is the number last handed out, so the first name of a class takes 1. It is
    // written back before the letters are worked out, and a name that goes unused is not given
    // back.
    uint32_t n = it.IsValid() ? it->GetInt() + 1 : 1;
    if (it.IsValid()) {
        counts->SetAt<uint32_t>(it.Index(), n);
    } else {
        counts->AddChild(new AVTreeLeaf(InternName(className), n));
    }

    // Letters in base 26, least significant first: 1 to 26 give A to Z, 27 gives AA, 28 BA, 702
    // ZZ, 703 AAA. The span is 64-bit so that every 32-bit counter has its letters.
    uint32_t letters = 1;
    uint64_t span = 26;
    while (n > span) {
        // Takes off the names that have fewer letters, leaving the position among those of the
        // current length. For 28: 28 > 26 leaves 2 with two letters; v is then 1, which gives B,
        // then 0, which gives A, so "BA".
        n -= static_cast<uint32_t>(span);
        span *= 26;
        ++letters;
    }
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name;
    name.reserve(letters + className.size());
    uint32_t v = n - 1;
    for (uint32_t i = 0; i < letters; ++i) {
        name.push_back(kAlphabet[v % 26]);
        v /= 26;
    }
    return name + className;
}

std::string EditorBase::NextUniqueName() {
    // MakeUniqueName is declared only in the container class, so the cast is what lets an override
    // of it be reached from this base.
    auto* container = dynamic_cast<EditorContainerBase*>(this);
    const auto next = [&] {
        return container != nullptr ? container->MakeUniqueName() : MakeUniqueNameFor(kUnknownClass);
    };
    std::string name = next();
    // The counters of a document read from a file may lag behind the names its nodes already carry
    // (or be missing): a name a child of this node has is passed over, so that a new child never
    // replaces an old one. Only a document root keeps counters; without one the name never changes
    // and is given as it is. Each turn moves the counter on, so at most one turn per child is taken.
    if (root_ == nullptr || node_ == nullptr) return name;
    // The name made in the last turn needs no lookup: n children cannot hold all of n + 1
    // different names. With children Apgc and Bpgc and no counter yet, two turns pass over both
    // and Cpgc is returned.
    for (uint32_t turns = node_->ChildCount(); turns > 0 && node_->Find(name.c_str()).IsValid(); --turns)
        name = next();
    return name;
}

void EditorBase::MergeUniqueCounts(const EditorBase& other) {
    AVTreeMultiNode* otherRoot = other.root_;
    if (otherRoot == nullptr || root_ == nullptr || otherRoot == root_) return;
    // A lookup only, so a source document without counters is left without them, and this one gets
    // no empty counter tree either.
    const AVTreeBase::ConstChildIterator found = std::as_const(*otherRoot).FindConst(kUniqueCounts);
    if (!found.IsValid()) return;
    const AVTree* source = found.AsTree();
    if (source == nullptr) return;

    AVTree* counts = AVTreeBase::GetChildTree(*root_, InternName(kUniqueCounts), nullptr);
    if (counts == source) return;
    for (AVTreeBase::ConstChildIterator it = source->ChildBegin(); it.IsValid(); ++it) {
        const uint32_t value = it->GetInt();
        const AVTreeBase::ChildIterator mine = counts->Find(it->GetName());
        if (mine.IsValid()) {
            // The larger number wins: 5 here and 9 there becomes 9, while 9 here and 5 there stays
            // 9. Lowering a counter would hand out old names again.
            if (mine->GetInt() < value) counts->SetAt<uint32_t>(mine.Index(), value);
        } else {
            counts->AddChildCopy(it->Unconst());
        }
    }
}

// ---- Child operations -------------------------------------------------------------------------------

namespace {

EditorLocator LocatorOf(const AVTreeRef& ref, AVTreeMultiNode* root, const AVUndoAccessor& accessor) {
    return EditorLocator{MultiNodeOfRef(ref), root, accessor, nullptr};
}

// The logged edits copy the value; they take it as a writable reference.
AVTreeRef ValueRef(const AVTreeMultiNode& tree) {
    return AVTreeRef(const_cast<AVTreeMultiNode*>(&tree));
}

} // namespace

EditorLocator EditorBase::InsertChildAt(const AVTreeMultiNode& tree, uint32_t index) {
    CheckValid();
    // The virtual CheckValid has already raised for an unbound editor, so no number is spent on
    // one.
    const std::string name = NextUniqueName();
    AVTreeArray& array = AsArray();
    const AVTreeRef child = AVUndo::InsertChildAt(array, InternName(name), index, ValueRef(tree), &accessor_);
    return LocatorOf(child, root_, accessor_);
}

EditorLocator EditorBase::InsertNamedChild(const AVTreeMultiNode& tree, uint32_t index,
                                           std::string_view name) {
    CheckValid();
    // An empty name skips the test, so an array may hold several unnamed elements. The test also
    // precedes AsArray, so a tree node with a child of that name reports the duplicate and not its
    // kind.
    if (!name.empty() && HasChild(name)) {
        throw std::runtime_error("\"" + std::string(name) + "\" already in array.");
    }
    AVTreeArray& array = AsArray();
    const AVTreeRef child = AVUndo::InsertChildAt(array, InternName(name), index, ValueRef(tree), &accessor_);
    return LocatorOf(child, root_, accessor_);
}

EditorLocator EditorBase::AddChild(const AVTreeMultiNode& tree) {
    CheckValid();
    // Made before the kind of the node is checked, so a call on an array raises but has still used
    // up one number.
    const std::string name = NextUniqueName();
    AVTree& node = AsTree();
    const AVTreeRef child = AVUndo::LogSetChild(node, InternName(name), ValueRef(tree), &accessor_);
    return LocatorOf(child, root_, accessor_);
}

EditorLocator EditorBase::SetNamedChild(const AVTreeMultiNode& tree, std::string_view name) {
    CheckValid();
    AVTree& node = AsTree();
    const AVTreeRef child = AVUndo::LogSetChild(node, InternName(name), ValueRef(tree), &accessor_);
    return LocatorOf(child, root_, accessor_);
}

void EditorBase::EraseChildAt(uint32_t index) {
    CheckValid();
    AVUndo::EraseChildAt(*node_, index, &accessor_);
}

void EditorBase::MoveChild(uint32_t from, uint32_t to) {
    AVUndo::MoveChild(AsArray(), from, to, &accessor_);
}

void EditorBase::Clear() {
    CheckValid();
    // Going from the end keeps count - 1 a valid index while the children shrink. Each erasure is
    // a separate edit.
    for (uint32_t count = node_->ChildCount(); count > 0; --count) {
        AVUndo::EraseChildAt(*node_, count - 1, &accessor_);
    }
}

void EditorBase::AssignTree(const AVTreeMultiNode* node) {
    // Also covers null given to an unbound editor, which returns quietly; any other node given to
    // an unbound editor raises in Clear.
    if (node == node_) return;
    // A source inside this editor's node would be erased by Clear: copy it first.
    NodePtr copy;
    if (node != nullptr && node_ != nullptr && IsWithin(node, node_)) {
        // `copy` owns the clone until the function returns, so `node` stays valid through the loop
        // below.
        copy = node->Clone();
        node = copy->AsMultiNode();
    }
    Clear();
    if (node == nullptr) return;
    uint32_t next = 0;
    const uint32_t count = node->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTreeBase::ConstChildIterator it = node->GetChildRefAt(i);
        if (AVTreeBase::IsAbsent(it)) continue;
        // `next` moves only for children that are present, so the indexes have no gaps: present,
        // absent, present are inserted at 0 and 1.
        AVUndo::InsertChildAt(*node_, it->GetName(), next++, it->Unconst(), &accessor_);
    }
}

EditorBase& EditorBase::GetParentEditor() const {
    CheckValid();
    AVTreeMultiNode* parent = node_->GetParent();
    if (parent == nullptr) throw std::runtime_error("Tree has no parent.");
    // The parent editor gets this editor's root and accessor, so edits made through it use the
    // same accessor.
    EditorBase* editor = AVUndo::GetNotifyEditor(parent, root_, accessor_);
    if (editor == nullptr) throw std::runtime_error("Parent class is unregistered.");
    return *editor;
}

EditorBase& EditorBase::GetRootEditor() const {
    CheckValid();
    if (root_ == nullptr) throw std::runtime_error("Editor has no root.");
    EditorBase* editor = AVUndo::GetNotifyEditor(root_, root_, accessor_);
    if (editor == nullptr) throw std::runtime_error("Parent class is unregistered.");
    return *editor;
}

AVUndo::ClientCache* EditorBase::GetCache() const {
    CheckValid();
    return AVUndo::GetClientCache(node_);
}

void EditorBase::SetCache(AVUndo::ClientCache* cache) {
    if (node_ == nullptr) {
        delete cache; // handed over: not leaked when the editor turns out to be unbound
        // Raises, since the node is null, so the call below is reached only with a node.
        CheckValid();
    }
    AVUndo::SetCache(node_, cache);
}

void EditorBase::RegisterNotify(AVUndo::NotifyBase* receiver) {
    if (node_ != nullptr) AVUndo::RegisterNotify(node_, receiver);
}

void EditorBase::UnregisterNotify(AVUndo::NotifyBase* receiver) {
    if (node_ != nullptr) AVUndo::UnregisterNotify(node_, receiver);
}

bool EditorBase::IsNotifyRegistered(const AVUndo::NotifyBase* receiver) const {
    return node_ != nullptr && AVUndo::IsNotifyRegistered(node_, receiver);
}

void EditorBase::NotifySubtree() {
    if (node_ != nullptr) AVUndo::Notify(node_, root_, accessor_);
}

// ---- ConstEditorBase --------------------------------------------------------------------------------

ConstEditorBase::~ConstEditorBase() = default;

void ConstEditorBase::CheckValid() const {
    if (node_ == nullptr) throw BadEditorExcept(GetClassName());
}

const char* ConstEditorBase::GetClassName() const {
    // The same text as EditorBase gives, so error messages do not tell the two kinds of view
    // apart.
    return "EditorBase";
}

std::string ConstEditorBase::GetName() const {
    CheckValid();
    // Needs no tree, unlike EditorBase::GetName, so an array node can be asked for its name too.
    return node_->GetNameText();
}

uint32_t ConstEditorBase::GetChildCount() const noexcept {
    return node_ != nullptr ? node_->ChildCount() : 0;
}

// ---- Containers -----------------------------------------------------------------------------------------

EditorContainerBase::~EditorContainerBase() = default;

void EditorContainerBase::CheckValid() const {
    if (IsValid()) return;
    // Names the element class in place of GetClassName: an unbound container of "pgc" reports "Use
    // of invalid editor : pgc".
    throw BadEditorExcept(elementClass_ != nullptr ? elementClass_->Text() : std::string());
}

std::string EditorContainerBase::MakeUniqueName() {
    // Takes one step of the counter and does not look at the node's children; passing over names
    // in use is the work of NextUniqueName.
    return MakeUniqueNameFor(elementClass_ != nullptr ? elementClass_->Text() : std::string(kUnknownClass));
}

EditorLocator EditorContainerBase::GetContainerLocator() const {
    EditorLocator locator = GetLocator();
    // GetLocator leaves this field null. Without it, a container editor built from the locator
    // would name its children after "unknown".
    locator.elementClass = elementClass_;
    return locator;
}

EditorArrayBase::~EditorArrayBase() = default;

uint32_t EditorArrayBase::IndexOfName(std::string_view name) const {
    CheckValid();
    const AVTreeBase::ChildIterator it = GetNode()->Find(NameText(name).c_str());
    if (!it.IsValid()) throw NamedItemNotFound(name);
    return it.Index();
}

void EditorArrayBase::EraseByName(std::string_view name) {
    // The lookup raises before any edit is made, so an unknown name leaves the array unchanged.
    EraseChildAt(IndexOfName(name));
}

EditorSetBase::~EditorSetBase() = default;

// ---- Element classes ----------------------------------------------------------------------------------

void DeleteEditor(EditorBase* editor) noexcept {
    // The virtual destructor of EditorBase makes this right for derived editors as well.
    delete editor;
}

void SetElementPrototype(ElementClass& elementClass, const EditorContainerBase& prototype) {
    // The cast relies on Clone returning the prototype's own class, which derives from
    // EditorContainerBase. The caller keeps the original.
    auto* copy = static_cast<EditorContainerBase*>(prototype.Clone());
    // Set on the copy before the slot takes it over, whatever class the given prototype carried.
    copy->SetElementClass(&elementClass);
    elementClass.Prototype().Reset(copy, &DeleteEditor);
}

EditorContainerBase* GetElementPrototype(const ElementClass& elementClass) noexcept {
    // Gives null for an empty slot and also for a held editor that is not a container.
    return dynamic_cast<EditorContainerBase*>(elementClass.GetPrototype());
}
