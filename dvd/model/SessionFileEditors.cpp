// Stream references, session-file entries, the entry set with its session iteration and menu closure, and its cache.
#include "dvd/model/SessionFileEditors.h"

#include <new>
#include <utility>

#include "dvd/files/FileRef.h"
#include "dvd/model/DREditor.h"
#include "dvd/schemas/menu/MenuEditor.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace {

// The version a session file written by this engine carries.
constexpr uint32_t kSessionVersion = 6;

// The entry type of a menu entry and of a session entry.
constexpr uint32_t kSessionEntry = 0;
constexpr uint32_t kMenuEntry = 1;

uint32_t EntryType(const SFEditor& entry) {
    return static_cast<uint32_t>(entry.GetSFType());
}

// The full path a file reference resolves to with the default resolution; "" when it is empty or
// resolves to nothing.
std::string ResolvedPathOf(FileRef& reference) {
    if (!reference.IsValid() || reference.IsEmpty()) return std::string();
    FileSpec resolved;
    reference.Resolve(resolved, GetDefaultResolveFlags() | kResolveNoThrow, GetLocateChooser());
    return resolved.IsSet() ? resolved.GetPathNoThrow() : std::string();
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

uint32_t SFEditor::GetStreamFileCount() {
    Stream::SessionFileEditor session;
    GetSession(session);
    return session.GetStreamFileCount();
}

void SFEditor::GetStreamFileAt(uint32_t index, Stream::StreamFileEditor& out) {
    Stream::SessionFileEditor session;
    GetSession(session);
    session.GetStreamFile(index, out);
}

void SFEditor::FindStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out) {
    Stream::SessionFileEditor session;
    GetSession(session);
    session.FindStreamFileByID(uniqueID, out);
}

bool SFEditor::HasStreamFile(uint32_t uniqueID) {
    Stream::SessionFileEditor session;
    GetSession(session);
    return session.HasStreamFileID(uniqueID);
}

void SFEditor::AddStreamFile(uint32_t uniqueID, Stream::StreamFileEditor& out) {
    Stream::SessionFileEditor session;
    GetSession(session);
    session.AddStreamFileWithID(uniqueID, out);
}

void SFEditor::FindStreamFileByFile(FileRef& file, Stream::StreamFileEditor& out) {
    out = Stream::StreamFileEditor();
    const std::string wanted = ResolvedPathOf(file);
    Stream::SessionFileEditor session;
    GetSession(session);
    const uint32_t count = session.GetStreamFileCount();
    for (uint32_t i = 0; i < count; ++i) {
        Stream::StreamFileEditor stream;
        session.GetStreamFile(i, stream);
        FileRef part = stream.GetFirstPartFile();
        if (ResolvedPathOf(part) == wanted) {
            out = stream;
            return;
        }
    }
}

void SFEditor::SetSessionCurrentVersion() {
    Stream::SessionFileEditor session;
    GetSession(session);
    session.SetCurrentVersion(kSessionVersion);
}

void SFEditor::CollectMenuReferences(SFNameSet& names) {
    if (EntryType(*this) != kMenuEntry) return;
    MenuCore::MenuEditor menu;
    GetMenu(menu);
    menu.CollectSFReferences(names);
}

void SFEditor::RenameMenuReferences(const SFNameMap& renames) {
    if (EntryType(*this) != kMenuEntry) return;
    MenuCore::MenuEditor menu;
    GetMenu(menu);
    menu.RenameSFReferences(renames);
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
    while (index_ < count && EntryType(set_->GetAt(index_)) != kSessionEntry) ++index_;
}

SFSet::~SFSet() = default;

SFEditor SFSet::Adopt(SFSetCache& cache, const EditorLocator& added) {
    // A new entry follows its owner: bound to its class when the set's owner is bound.
    const AVTreeMultiNode* owner = GetNode()->GetParent();
    if (owner != nullptr && owner->HasStaticContainer()) {
        DravelCore::SFEditorBase::kSchema.BindSchema(added.node, 0);
    }
    SFEditor entry(added);
    cache.AddName(entry.GetName());
    entry.SetSessionCurrentVersion();
    return entry;
}

SFEditor SFSet::AddNew() {
    SFSetCache& cache = GetCache(); // first: a wrong cache changes nothing
    return Adopt(cache, AddChild(AVTree::GetEmpty()));
}

SFEditor SFSet::FindOrAdd(const std::string& name) {
    CheckValid();
    if (HasChild(name)) return Find(name);
    SFSetCache& cache = GetCache();
    return Adopt(cache, SetNamedChild(AVTree::GetEmpty(), name));
}

SFEditor SFSet::AddCopy(const EditorBase& entry) {
    entry.CheckValid();
    SFSetCache& cache = GetCache();
    return Adopt(cache, AddChild(*entry.GetNode()));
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
