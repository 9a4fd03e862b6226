// Stream references, session-file entries, the entry set with its session iteration and menu closure, and its
// cache.
#include "dvd/model/SessionFileEditors.h"

#include <new>
#include <utility>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

// The version a session file written by this engine carries.
constexpr uint32_t kSFSessionVersion = 6;

// The entry types the engine gives a meaning.
constexpr uint32_t kSFSessionEntry = 0;
constexpr uint32_t kSFMenuEntry = 1;

uint32_t SFEntryType(const SFEditor& entry) {
    return static_cast<uint32_t>(entry.GetSFType());
}

// The full path a file reference resolves to with the default resolution; "" when it is unbound or
// empty, or resolves to nothing.
std::string SFResolvedPathOf(FileRef& reference) {
    if (!reference.IsValid() || reference.IsEmpty()) return std::string();
    FileSpec resolved;
    reference.Resolve(resolved, GetDefaultResolveFlags() | kResolveNoThrow, GetLocateChooser());
    return resolved.IsSet() ? resolved.GetPathNoThrow() : std::string();
}

// The session's stream-file array, or null when it has none (nothing is created).
const AVTreeArray* FindSessionStreamFiles(const Stream::SessionFileEditor& session) {
    return FieldKey::FindArray(Stream::SessionFileKeys::StreamFileArray,
                               static_cast<const AVTreeBase&>(session.AsTree()));
}

// The stream-file list editor of the session, its array created (logged) when absent.
Stream::StreamFileArray SessionStreamFilesOf(Stream::SessionFileEditor& session) {
    AVUndoAccessor log = session.GetAccessor();
    AVTreeArray* array =
        FieldKey::LocateArray(Stream::SessionFileKeys::StreamFileArray, session.AsTree(), &log);
    return Stream::StreamFileArray(EditorLocator{array, session.GetRoot(), session.GetAccessor(),
                                                 &Stream::SessionFileKeys::StreamFileArrayElement});
}

// The SFRef of the stream reference that is the `key` child of `layer`, when it is not empty.
void AddMenuStreamReference(const AVTreeKey& key, const AVTree* layer, SFNameSet& names) {
    if (layer == nullptr) return;
    const AVTree* reference = FieldKey::FindSubtree(key, *layer);
    if (reference == nullptr) return;
    const std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, *reference);
    if (!name.empty()) names.insert(name);
}

// The stream references of one menu item: image layer, subpicture layer, and the thumbnail
// layer's alpha mask, in that order. Each visit gets the layer node and the reference key.
template <class Visit> void ForEachMenuItemReference(AVTree& item, Visit&& visit) {
    using namespace MenuCore;
    visit(FieldKey::FindSubtree(MenuItemKeys::ImageLayer, item), ImageLayerKeys::Stream);
    visit(FieldKey::FindSubtree(MenuItemKeys::SubpictureLayer, item), SubpictureLayerKeys::Stream);
    AVTree* thumb = FieldKey::FindSubtree(MenuItemKeys::ThumbLayer, item);
    visit(thumb != nullptr ? FieldKey::FindSubtree(ThumbLayerKeys::AlphaMask, *thumb) : nullptr,
          AlphaMaskKeys::Stream);
}

// Every item of the menu node, in list order.
template <class Visit> void ForEachMenuItem(MenuCore::MenuEditor& menu, Visit&& visit) {
    AVTreeArray* items = FieldKey::FindArray(MenuCore::MenuKeys::MenuItems, menu.AsTree());
    if (items == nullptr) return;
    for (uint32_t i = 0; i < items->ChildCount(); ++i) {
        AVTree* item = AVTree::GetChildTreeAt(*items, i);
        if (item != nullptr) visit(*item);
    }
}

} // namespace

// ---- StreamRefEditor ---------------------------------------------------------------------------------

StreamRefEditor::~StreamRefEditor() = default;

void StreamRefEditor::RegisterPrototype() {
    DravelCore::StreamRefEditorBase::kSchema.SetPrototype(StreamRefEditor());
}

// ---- SFEditor ----------------------------------------------------------------------------------------

SFEditor::~SFEditor() = default;

void SFEditor::RegisterPrototypes() {
    StreamRefEditor::RegisterPrototype();
    DravelCore::SFEditorBase::kSchema.SetPrototype(SFEditor());
    RegisterStreamEditorPrototypes();
}

void SFEditor::GetSession(Stream::SessionFileEditor& out) {
    out = Stream::SessionFileEditor(GetSessionNode());
}

void SFEditor::GetMenu(MenuCore::MenuEditor& out) {
    out = MenuCore::MenuEditor(GetMenuNode());
}

void SFEditor::GetStreamFileArray(Stream::StreamFileArray& out) {
    Stream::SessionFileEditor session;
    GetSession(session);
    out = SessionStreamFilesOf(session);
}

uint32_t SFEditor::GetStreamFileCount() {
    Stream::SessionFileEditor session;
    GetSession(session);
    const AVTreeArray* files = FindSessionStreamFiles(session);
    return files != nullptr ? files->ChildCount() : 0;
}

void SFEditor::GetStreamFileAt(uint32_t index, Stream::StreamFileEditor& out) {
    Stream::StreamFileArray files;
    GetStreamFileArray(files);
    out = files.GetAt(index);
}

void SFEditor::FindStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out) {
    Stream::StreamFileArray files;
    GetStreamFileArray(files);
    for (const Stream::StreamFileEditor stream : files) {
        if (stream.GetUniqueID() == uniqueID) {
            out = stream;
            return;
        }
    }
}

bool SFEditor::HasStreamFile(uint32_t uniqueID) {
    Stream::StreamFileEditor found;
    FindStreamFile(uniqueID, found);
    return found.IsValid();
}

void SFEditor::AddStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out) {
    Stream::SessionFileEditor session;
    GetSession(session);
    Stream::StreamFileArray files = SessionStreamFilesOf(session);
    const Stream::StreamFileEditor stream = files.Append();
    AVUndoAccessor log = GetAccessor();
    AVTree* info = FieldKey::Locate(Stream::StreamFileKeys::StreamInfo, stream.AsTree(), &log);
    FieldKey::Set<uint32_t>(Stream::StreamInfoKeys::UniqueID, *info, uniqueID, &log);
    FieldKey::Set<uint32_t>(Stream::SessionFileKeys::LastUniqueID, session.AsTree(), uniqueID, &log);
    out = stream;
}

void SFEditor::FindStreamFileByFile(FileRef& file, Stream::StreamFileEditor& out) {
    out = Stream::StreamFileEditor();
    const std::string wanted = SFResolvedPathOf(file);
    Stream::StreamFileArray files;
    GetStreamFileArray(files);
    for (const Stream::StreamFileEditor stream : files) {
        FileRef part;
        stream.GetFirstPartFile(part);
        if (SFResolvedPathOf(part) == wanted) {
            out = stream;
            return;
        }
    }
}

void SFEditor::SetSessionCurrentVersion() {
    Stream::SessionFileEditor session;
    GetSession(session);
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<uint32_t>(Stream::SessionFileKeys::CurrentVersion, session.AsTree(), kSFSessionVersion,
                            &log);
}

FileRef SFEditor::GetSessionFileRef() {
    Stream::SessionFileEditor session;
    GetSession(session);
    AVUndoAccessor log = GetAccessor();
    AVTree* reference = FieldKey::Locate(Stream::SessionFileKeys::SessionFileRef, session.AsTree(), &log);
    return FileRef(EditorLocator{reference, GetRoot(), GetAccessor(), nullptr});
}

void SFEditor::SetSessionFileRef(const EditorBase& reference) {
    Stream::SessionFileEditor session;
    GetSession(session);
    AVUndoAccessor log = GetAccessor();
    FieldKey::InsertChild(Stream::SessionFileKeys::SessionFileRef, session.AsTree(), reference.GetNode(),
                          &log);
}

void SFEditor::CollectMenuReferences(SFNameSet& names) {
    if (SFEntryType(*this) != kSFMenuEntry) return;
    MenuCore::MenuEditor menu;
    GetMenu(menu);
    ForEachMenuItem(menu, [&names](AVTree& item) {
        ForEachMenuItemReference(item, [&names](AVTree* layer, const AVTreeKey& key) {
            AddMenuStreamReference(key, layer, names);
        });
    });
}

void SFEditor::RenameMenuReferences(const SFNameMap& renames) {
    if (SFEntryType(*this) != kSFMenuEntry) return;
    MenuCore::MenuEditor menu;
    GetMenu(menu);
    AVUndoAccessor log = GetAccessor();
    ForEachMenuItem(menu, [&](AVTree& item) {
        ForEachMenuItemReference(item, [&](AVTree* layer, const AVTreeKey& key) {
            AVTree* reference = layer != nullptr ? FieldKey::FindSubtree(key, *layer) : nullptr;
            if (reference == nullptr) return;
            const std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, *reference);
            if (name.empty()) return;
            const auto renamed = renames.find(name);
            if (renamed == renames.end()) return;
            FieldKey::Set<std::string>(DravelCore::StreamRefKeys::SFRef, *reference, renamed->second, &log);
        });
    });
}

SFSet SFEditor::GetParentSet() const {
    // The parent's editor belongs to the parent's cache: it is copied, never deleted here.
    return dynamic_cast<const SFSet&>(GetParentEditor());
}

DREditor SFEditor::GetDREditor() const {
    const SFSet set = GetParentSet();
    return dynamic_cast<const DREditor&>(set.GetParentEditor());
}

// ---- SFSetCache --------------------------------------------------------------------------------------

SFSetCache::~SFSetCache() = default;

void SFSetCache::SetSessionFileMgrCache(SessionFileMgrCache* cache) {
    // Handing over the cache already held keeps it: a second holder of the same object would
    // delete it while the first still refers to it.
    if (cache != nullptr && cache == manager_.get()) return;
    std::shared_ptr<SessionFileMgrCache> next;
    if (cache != nullptr) next.reset(cache);
    manager_ = std::move(next);
}

// ---- SFSet -------------------------------------------------------------------------------------------

void SFSet::SessionIterator::Skip() {
    const uint32_t count = set_->GetChildCount();
    while (index_ < count && SFEntryType(set_->GetAt(index_)) != kSFSessionEntry) ++index_;
}

SFSet::~SFSet() = default;

SFEditor SFSet::Adopt(SFSetCache& cache, SFEditor entry) {
    // The session version first: a copied entry whose session cannot take it (a text where the
    // version belongs, keys its class lacks under a bound entry) is taken out again, so that a
    // refused addition leaves the set and the cache list as they were.
    try {
        entry.SetSessionCurrentVersion();
    } catch (...) {
        EraseChildAt(static_cast<uint32_t>(entry.GetIndexInParent()));
        throw;
    }
    cache.AddName(entry.GetName());
    return entry;
}

SFEditor SFSet::AddNew() {
    SFSetCache& cache = GetCache(); // first: a cache of another class changes nothing
    return Adopt(cache, InsertAt(GetChildCount()));
}

SFEditor SFSet::FindOrAdd(const std::string& name) {
    const SFEditor found = FindByName(name);
    if (found.IsValid()) return found;
    SFSetCache& cache = GetCache();
    return Adopt(cache, InsertNamed(GetChildCount(), name));
}

SFEditor SFSet::AddCopy(const EditorBase& entry) {
    entry.CheckValid();
    SFSetCache& cache = GetCache();
    // The copy is taken as it is, bound to nothing (binding it after the insertion could refuse
    // it with the entry already in the set).
    return Adopt(cache, SFEditor(AddChild(*entry.GetNode())));
}

void SFSet::CollectMenuReferences(const SFEditorSet* editors, SFNameSet* names) const {
    if (names == nullptr || editors == nullptr) return;
    for (SFEditor entry : *editors) {
        if (entry.IsValid()) entry.CollectMenuReferences(*names);
    }
}

void SFSet::AddMenuReferencedEntries(SFEditorSet* entries) const {
    if (entries == nullptr || entries->empty()) return;
    // Each pass scans only the entries the previous pass found, until a pass finds nothing new.
    SFEditorSet found = *entries;
    std::size_t before = 0;
    do {
        before = entries->size();
        SFNameSet names;
        CollectMenuReferences(&found, &names);
        found.clear();
        for (const std::string& name : names) {
            const SFEditor entry = Find(name);
            entries->insert(entry);
            found.insert(entry);
        }
    } while (entries->size() > before);
}

void SFSet::EraseNamesNotIn(const SFNameSet& names) {
    // From the last entry down: erasing one leaves the indexes of those before it as they were.
    for (uint32_t i = GetChildCount(); i > 0; --i)
        if (names.count(GetAt(i - 1).GetName()) == 0) EraseChildAt(i - 1);
}

SFSetCache& SFSet::GetCache() {
    AVUndo::ClientCache* cache = EditorBase::GetCache();
    if (cache == nullptr) {
        SFSetCache* made = new (std::nothrow) SFSetCache();
        if (made == nullptr) ThrowKVErr(1);
        SetCache(made);
        return *made;
    }
    auto* own = dynamic_cast<SFSetCache*>(cache);
    if (own == nullptr) ThrowKVErr(1);
    return *own;
}

void SFSet::ClearCache() {
    GetCache().ClearNames();
}

SessionFileMgrCache* SFSet::GetSessionFileMgrCache() {
    return GetCache().GetSessionFileMgrCache();
}

void SFSet::SetSessionFileMgrCache(SessionFileMgrCache* cache) {
    GetCache().SetSessionFileMgrCache(cache);
}
