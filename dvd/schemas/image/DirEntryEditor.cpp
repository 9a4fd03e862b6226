// Editors of the entries of a disc image's directory tree: look-ups, navigation, paths, counts and sizes.
#include "dvd/schemas/image/DirEntryEditor.h"

#include <iterator>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace Image {

namespace {

constinit const SchemaChild kDirEntryChildren[] = {
    {&DirEntryKeys::entries, SchemaChildKind::Array, &DirEntryEditorBase::kSchema,
     &DirEntryKeys::entriesElement},
    {&DirEntryKeys::session_file, SchemaChildKind::Tree, &Stream::SessionFileEditorBase::kSchema, nullptr},
    {&DirEntryKeys::uniqueCounts, SchemaChildKind::Tree, nullptr, nullptr},
    {&DirEntryKeys::volume_params, SchemaChildKind::Tree, &VolumeParamsEditorBase::kSchema, nullptr},
};

// 'DVer' -27326 "Invalid Stream File": a path names an entry that the tree does not hold.
const TesmarMessage& DirInvalidPathMessage() {
    for (const TesmarMessage& record : ImageBuilderMessages::kImageBuilderMessages) {
        if (record.GetCode() == -27326) return record;
    }
    return ImageBuilderMessages::kImageBuilderMessages[0]; // not reached: the record is in the table
}

// The entry node at the index of an entries array, as a tree. A leaf element raises what an element
// editor raises for it; an array element what a tree accessor raises on an array.
AVTree* DirElementAt(const AVTreeMultiNode& array, uint32_t index) {
    AVTreeRef ref;
    array.GetChildRef(index, ref);
    const int32_t storageClass = ref.IsEmpty() ? -1 : ref.GetStorageClass();
    AVTreeBase* node =
        storageClass == StorageClass::Tree || storageClass == StorageClass::Array ? ref.GetNode() : nullptr;
    if (node == nullptr) throw BadEditorExcept("Not multi-node in container.");
    AVTree* tree = node->AsTree();
    if (tree == nullptr) throw BadEditorExcept("Using an array as a tree.");
    return tree;
}

bool DirIsFolder(const AVTree& entry) {
    return FieldKey::Get<bool>(DirEntryKeys::is_directory, entry);
}

// The folder's "entries" when it has a non-empty one; nothing is created.
const AVTreeArray* DirEntriesOf(const AVTree& folder) {
    const AVTreeArray* entries = FieldKey::FindArray(DirEntryKeys::entries, folder);
    return entries != nullptr && entries->ChildCount() != 0 ? entries : nullptr;
}

// The first element of the array whose text field equals `text` (exactly, or ignoring letter case).
AVTree* DirFindByField(const AVTreeMultiNode* array, const AVTreeKey& key, const std::string& text,
                       bool exact) {
    if (array == nullptr) return nullptr;
    const uint32_t count = array->ChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        AVTree* element = DirElementAt(*array, i);
        const std::string value = FieldKey::Get<std::string>(key, *element);
        if (exact ? value == text : EqualNoCase(value, text)) return element;
    }
    return nullptr;
}

// The folder entry whose "entries" hold `entry`, or null when `entry` is the document root or
// its parent is not such an array (the entry is a root).
AVTree* DirParentEntryOf(AVTree* entry, const AVTreeMultiNode* documentRoot) {
    if (entry == documentRoot) return nullptr;
    AVTreeMultiNode* array = entry->GetParent();
    if (array == nullptr || array->AsArray() == nullptr) return nullptr;
    AVTreeMultiNode* folder = array->GetParent();
    AVTree* folderTree = folder != nullptr ? folder->AsTree() : nullptr;
    if (folderTree == nullptr || FieldKey::FindArray(DirEntryKeys::entries, *folderTree) != array->AsArray())
        return nullptr;
    return folderTree;
}

// A name that JoinPath would append unchanged after one backslash: not empty, 7-bit (the code-page
// round trip keeps it), no backslash, no "." or ".." step.
bool DirIsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    for (const char c : name) {
        if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Walks the files and folders below `folder`, depth first in index order, calling
// visit(entry, isFolder) for each; folders among them are entered after their visit. The open
// folders are kept in a list.
template <class Visit> void DirWalkBelow(const AVTree& folder, Visit&& visit) {
    struct Open {
        const AVTreeArray* entries;
        uint32_t next;
    };
    std::vector<Open> open;
    if (const AVTreeArray* top = DirEntriesOf(folder)) open.push_back({top, 0});
    while (!open.empty()) {
        Open& current = open.back();
        if (current.next >= current.entries->ChildCount()) {
            open.pop_back();
            continue;
        }
        const AVTree* element = DirElementAt(*current.entries, current.next++);
        const bool isFolder = DirIsFolder(*element);
        visit(*element, isFolder);
        if (isFolder) {
            if (const AVTreeArray* inner = DirEntriesOf(*element))
                open.push_back({inner, 0}); // `current` may move
        }
    }
}

} // namespace

constinit const SchemaClass DirEntryEditorBase::kSchema{"Image::DirEntryEditorBase", &DirEntryKeys::kGroup,
                                                        std::begin(kDirEntryChildren),
                                                        std::end(kDirEntryChildren)};

// ---- Entry ---------------------------------------------------------------------------------------------

DirEntryArray DirEntry::GetEntries() {
    return DirEntryArray(GetEntriesNode());
}

DirEntryArray& DirEntry::GetEntries(DirEntryArray& out) {
    out = GetEntries();
    return out;
}

bool DirEntry::LookupEntry(const std::string& name, DirEntry& out, bool exact) {
    return GetEntries().Lookup(name, out, exact);
}

Stream::SessionFileEditor& DirEntry::GetSessionFile(Stream::SessionFileEditor& out) {
    out = Stream::SessionFileEditor(GetSessionFileNode());
    return out;
}

bool DirEntry::HasStreamFiles() {
    Stream::SessionFileEditor session;
    return GetSessionFile(session).GetStreamFileCount() != 0;
}

bool DirEntry::IsRoot() const {
    CheckValid();
    if (GetNode() == GetRoot()) return true;
    return dynamic_cast<const DirEntryArray*>(&GetParentEditor()) == nullptr;
}

DirEntryArray& DirEntry::GetParentArray() const {
    return dynamic_cast<DirEntryArray&>(GetParentEditor());
}

DirEntry& DirEntry::GetParentEntry() const {
    return GetParentArray().GetOwnerEntry();
}

DirEntry& DirEntry::GetRoot(DirEntry& out) const {
    AVTree* entry = &AsTree();
    while (AVTree* parent = DirParentEntryOf(entry, GetRoot())) entry = parent;
    out = DirEntry(EditorLocator{entry, GetRoot(), GetAccessor(), nullptr});
    return out;
}

std::string& DirEntry::GetPath(std::string& out) const {
    std::vector<const AVTree*> chain; // this entry first, the root last
    for (AVTree* entry = &AsTree(); entry != nullptr; entry = DirParentEntryOf(entry, GetRoot()))
        chain.push_back(entry);
    std::string path = FieldKey::Get<std::string>(DirEntryKeys::name, *chain.back());
    // JoinPath on every step gives the answer; while every name so far is plain, appending the
    // backslash and the name is the same text without rescanning the whole path each time.
    bool plain = DirIsPlainName(path);
    for (auto it = std::next(chain.rbegin()); it != chain.rend(); ++it) {
        const std::string name = FieldKey::Get<std::string>(DirEntryKeys::name, **it);
        if (plain && DirIsPlainName(name)) {
            path += PathSeparator();
            path += name;
        } else {
            plain = false;
            path = JoinPath(path, name);
        }
    }
    out = path;
    return out;
}

DirEntry& DirEntry::FindByPath(DirEntry& out, const std::string& path) const {
    AVTree* current = &AsTree();
    std::string rest = path;
    while (rest != FieldKey::Get<std::string>(DirEntryKeys::name, *current)) {
        // The first component names the current entry; the next one names a child.
        rest = GetPathWithoutDrive(rest);
        AVTree* child = DirFindByField(FieldKey::FindArray(DirEntryKeys::entries, *current),
                                       DirEntryKeys::name, GetFirstPathComponent(rest), true);
        if (child == nullptr) ThrowTesmarMessage(DirInvalidPathMessage());
        current = child;
    }
    out = DirEntry(EditorLocator{current, GetRoot(), GetAccessor(), nullptr});
    return out;
}

int32_t DirEntry::CountEntries(int32_t* folderCount) const {
    const AVTree& self = AsTree();
    if (!DirIsFolder(self)) return 0;
    uint32_t count = 0;
    DirWalkBelow(self, [&count, folderCount](const AVTree&, bool isFolder) {
        ++count;
        if (folderCount != nullptr && isFolder) ++*folderCount;
    });
    return static_cast<int32_t>(count);
}

uint64_t DirEntry::AddFileSizes(uint64_t& total) const {
    const AVTree& self = AsTree();
    if (!DirIsFolder(self)) return total;
    DirWalkBelow(self, [&total](const AVTree& entry, bool isFolder) {
        if (isFolder) return;
        const std::string source = FieldKey::Get<std::string>(DirEntryKeys::pathname, entry);
        try {
            const FileSpec file(source);
            if (file.IsSet() && file.Exists() && file.IsFile()) total += file.GetSize();
        } catch (const FileError&) {
            // A source the file layer cannot reach (no such drive, a bad path) adds nothing.
        }
    });
    return total;
}

// ---- Array ---------------------------------------------------------------------------------------------

bool DirEntryArray::Lookup(const std::string& name, DirEntry& out, bool exact) const {
    if (GetCount() == 0) return false;
    AVTree* found = DirFindByField(GetNode(), DirEntryKeys::name, name, exact);
    if (found == nullptr) return false;
    out = DirEntry(EditorLocator{found, GetRoot(), GetAccessor(), nullptr});
    return true;
}

bool DirEntryArray::Contains(const std::string& name, bool exact) const {
    DirEntry scratch;
    return Lookup(name, scratch, exact);
}

bool DirEntryArray::LookupByPathname(const std::string& path, DirEntry& out, bool exact) const {
    if (GetCount() == 0) return false;
    AVTree* found = DirFindByField(GetNode(), DirEntryKeys::pathname, path, exact);
    if (found == nullptr) return false;
    out = DirEntry(EditorLocator{found, GetRoot(), GetAccessor(), nullptr});
    return true;
}

bool DirEntryArray::ContainsPathname(const std::string& path, bool exact) const {
    DirEntry scratch;
    return LookupByPathname(path, scratch, exact);
}

DirEntry DirEntryArray::FindByName(const std::string& name) const {
    DirEntry found;
    if (!Lookup(name, found, true)) throw std::runtime_error("Entry Not Found");
    return found;
}

DirEntry DirEntryArray::GetEntry(uint32_t index) const {
    if (index >= GetCount()) throw std::runtime_error("Entry Not Found");
    return GetAt(index);
}

DirEntry& DirEntryArray::GetOwnerEntry() const {
    return dynamic_cast<DirEntry&>(GetParentEditor());
}

void RegisterDirEntryPrototypes() {
    DirEntryEditorBase::kSchema.SetPrototype(DirEntry());
    SetElementPrototype(DirEntryKeys::entriesElement, DirEntryArray());
}

} // namespace Image
