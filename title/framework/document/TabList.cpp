// The tab-stop list model: its state and style record held by the ball, the list's callbacks that make,
// park and reuse tab editors, and the loading and saving over the document library's chain tabs.
#include "title/framework/document/TabList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <new>

#include "title/framework/EnumerationValues.h"
#include "title/framework/Lists.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/layout/ReportLinks.h"

namespace Lumaret::Implementation {

namespace {

// Keeps an ordered set of tab editors in step with a keyed dynamic list and with the tab stops of
// one chain in a layout. CreateTabList builds the model around a ball that owns the shared state,
// the style record and the editors; edits made through the model or through the list's callbacks
// work on that same state under the ball's lock. SetObjects has to name the objects before Load or
// Save, since their chain keys select the chain. Load sizes the editors to the chain and refreshes
// them, and Save writes count, stops and mode back. Deleted tabs are parked behind those in use
// and taken up again before a new editor is made.
std::atomic<TabEditorFactory> gTabEditorFactory{nullptr};

// The tab-style enumeration ("ZEB", "Word Processor") and the structure type of the model.
constexpr int32_t kTabStyleEnumeration = 0x15276;
constexpr int32_t kTabListStructureType = 0x10906;
// Origins closer than this are the same origin.
constexpr double kOriginTolerance = 0.000001;

using TabStructureList = VectorList<Lumaret::Structure*>;

} // namespace

// The record behind the model's two keys. The tab-style enumeration is a key enumeration whose index
// cell is the style value: its elements stand in the order of the tab mode codes.
struct TabStyleRecord {
    Lumaret::DynamicList* tabs = nullptr;     // "list"
    Lumaret::Enumeration* tabStyle = nullptr; // "tab style"
    int32_t styleValue = 0;                   // the chain's tab mode, the enumeration's index
    int32_t valueState = 2;                   // 2 no value, 1 read from the chain
    int32_t furtherInteger = 0;               // the enumeration record's further value fields
    double furtherReal = 1.0;
    const char* styleName = nullptr; // the current element's name

    // Returns the value fields to "no value" but leaves styleValue, styleName and the two pointers
    // alone, so the list and the enumeration stay attached across a Load.
    void Reset() {
        valueState = 2;
        furtherInteger = 0;
        furtherReal = 1.0;
    }
};

// What the model and the list's callbacks share.
struct TabListState {
    SuperReferenceBall* ball = nullptr;
    // The first countInUse entries are the tabs in list order. Parked entries behind them stay
    // owned by the ball, so dropping one from the vector never frees it.
    std::vector<TabEditor*> editors; // the tabs in use first, then parked editors
    int32_t countInUse = 0;
    // Handed to an editor when it is acquired; renumbering keeps the tag an editor already has.
    int32_t tag = 1;
    TabStructureList* list = nullptr;
    Lumaret::Structure* structure = nullptr;
    TabStyleRecord* style = nullptr;
    // Set by list edits, and by the enumeration and the structure through the pointers
    // CreateTabList gives them. Save writes the tab count and the mode only while it is set.
    bool changed = false;
    double origin = 0.0;

    Lumaret::ThreadSafety* Locks() const { return static_cast<Lumaret::ThreadSafety*>(ball); }
};

namespace {

// Each row ties a key to its field by byte offset, so the accessor reads and writes the record
// directly. A field whose type changes needs its row's value type changed with it.
constexpr KeyTableRow kTabListKeys[] = {
    {"list", Lumaret::ValueType::kListDynamic, 0, 0, offsetof(TabStyleRecord, tabs), -1},
    {"tab style", Lumaret::ValueType::kEnumeration, kTabStyleEnumeration, 0,
     offsetof(TabStyleRecord, tabStyle), -1},
};

void DeleteState(void* data) {
    delete static_cast<TabListState*>(data);
}
void DeleteStyleRecord(void* data) {
    delete static_cast<TabStyleRecord*>(data);
}
// The pointer comes back as void*, so it must have been registered as exactly a TabEditor*; a
// pointer to another base of the same object would be misread here.
void DeleteEditor(void* data) {
    delete static_cast<TabEditor*>(data);
}

// The list is part of the test because CreateTabList still returns a model when the list could not
// be made; edits, Load and Save then do nothing.
bool Usable(const TabListState* state) {
    return state != nullptr && state->ball != nullptr && state->list != nullptr;
}

// Moves the entry at from to position to, the entries between shifting by one.
void MoveEntry(std::vector<TabEditor*>& editors, size_t from, size_t to) {
    if (from == to) return;
    const auto first = editors.begin();
    // With A B C D, moving 1 to 3 rotates the range 1..3 left by one and gives A C D B; moving 3
    // to 1 rotates it right by one and gives A D B C.
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
}

} // namespace

void SetTabEditorFactory(TabEditorFactory factory) {
    // Release here pairs with the acquire in CreateTabEditor: a thread that sees the factory also
    // sees what was written before it was set.
    gTabEditorFactory.store(factory, std::memory_order_release);
}

// Null when no factory has been set, which makes adding a tab fail unless a parked editor is at
// hand.
TabEditor* CreateTabEditor(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context) {
    const TabEditorFactory factory = gTabEditorFactory.load(std::memory_order_acquire);
    return factory != nullptr ? factory(parentBall, context) : nullptr;
}

// Returns an editor already counted as in use and moved to its place, or null with the count
// unchanged when none can be made. The caller still has to put its structure into the list and
// renumber, since the editors behind the new one keep their old indexes until then.
TabEditor* TabListImpl::AcquireTabEditor(TabListState* state, int32_t index) {
    TabEditor* editor = nullptr;
    // A parked editor follows the tabs in use; null entries are dropped on the way.
    while (static_cast<size_t>(state->countInUse) < state->editors.size()) {
        const auto at = state->editors.begin() + state->countInUse;
        if (*at != nullptr) {
            editor = *at;
            ++state->countInUse;
            break;
        }
        state->editors.erase(at);
    }
    if (editor == nullptr) {
        editor = CreateTabEditor(state->ball, state->ball->SafetyFace());
        if (editor == nullptr) return nullptr;
        editor->SetOffset(state->origin);
        state->ball->AddDestroyCallback(editor, DeleteEditor);
        state->editors.push_back(editor);
        // The loop above ends without an editor only when no entry is left past the count, so the
        // vector's size is the new count.
        state->countInUse = static_cast<int32_t>(state->editors.size());
        auto* const link = dynamic_cast<ReportBacker*>(editor->GetStructure());
        auto* const listLink = dynamic_cast<ReportBacker*>(static_cast<Lumaret::DynamicList*>(state->list));
        // Links the editor's structure to the list as its parent. This is done once, at creation,
        // so a reused editor keeps the link it has.
        if (link != nullptr && listLink != nullptr) link->SetParent(listLink, 0);
    }
    // The new tab's place, within the tabs in use.
    const int32_t last = state->countInUse - 1;
    // With three tabs and one parked editor, A B C P, index 1 finds the count raised to 4 and last
    // at 3; P moves from 3 to 1 and the order becomes A P B C. An index of -1 or past the end
    // leaves the editor last.
    if (index == -1 || index > last) index = last;
    if (index < 0) index = 0;
    MoveEntry(state->editors, static_cast<size_t>(last), static_cast<size_t>(index));
    editor->SetTab(state->tag, index, false);
    state->changed = true;
    return editor;
}

// Moves the editor to the very end but leaves countInUse to the caller, which must lower it before
// the next acquire; otherwise the editor behind the gap would count as a tab.
bool TabListImpl::ParkTabEditor(TabListState* state, int32_t index, bool mark) {
    auto& editors = state->editors;
    // Searches by the index the editor holds, not by its position, so the editors must have been
    // renumbered after the previous edit.
    const auto found = std::find_if(editors.begin(), editors.end(), [index](TabEditor* editor) {
        return editor != nullptr && editor->GetTab().index == index;
    });
    if (found == editors.end()) return false;
    // Marking comes before the move, while the range from the found editor to the end is still the
    // one whose numbers will change. Deleting 1 from A B C marks B and C, and C then becomes tab
    // 1.
    if (mark)
        for (auto it = found; it != editors.end(); ++it)
            if (*it != nullptr) (*it)->MarkModified();
    MoveEntry(editors, static_cast<size_t>(found - editors.begin()), editors.size() - 1);
    return true;
}

// Parked editors are numbered too, from countInUse upward, so no two editors share an index and
// ParkTabEditor's search stays unambiguous.
void TabListImpl::RenumberTabEditors(TabListState* state) {
    for (size_t position = 0; position < state->editors.size(); ++position) {
        TabEditor* const editor = state->editors[position];
        if (editor == nullptr) continue;
        const TabPlacement placement = editor->GetTab();
        editor->SetTab(placement.tag, static_cast<int32_t>(position), placement.detached);
    }
}

// Gives the distinct nonzero keys in ascending order: objects with keys 7, 0, 3 and 7 give 3 and
// 7. Load takes the first of them, while Save goes on only when there is exactly one.
std::vector<int32_t> TabListImpl::CollectChainKeys(LDLayout layout, const std::vector<uint32_t>& ids) {
    std::vector<int32_t> keys;
    for (const uint32_t id : ids) {
        const int32_t key = LDGetChainKey(layout, id);
        if (key != 0) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// List callback; user is the TabListState passed to the list's constructor. The editor vector and
// the list are changed under one lock so that position n means the same tab in both.
bool TabListImpl::InsertTab(void* user, int32_t index) {
    auto* const state = static_cast<TabListState*>(user);
    if (!Usable(state)) return false;
    WriteLock lock(state->Locks());
    TabEditor* const editor = AcquireTabEditor(state, index);
    Lumaret::Structure* const structure = editor != nullptr ? editor->GetStructure() : nullptr;
    if (structure == nullptr) return false;
    state->list->Insert(structure, index);
    state->changed = true;
    RenumberTabEditors(state);
    return true;
}

bool TabListImpl::AddTab(void* user) {
    auto* const state = static_cast<TabListState*>(user);
    if (!Usable(state)) return false;
    WriteLock lock(state->Locks());
    TabEditor* const editor = AcquireTabEditor(state, -1);
    Lumaret::Structure* const structure = editor != nullptr ? editor->GetStructure() : nullptr;
    if (structure == nullptr) return false;
    state->list->Append(structure);
    state->changed = true;
    RenumberTabEditors(state);
    return true;
}

bool TabListImpl::DeleteTab(void* user, int32_t index) {
    auto* const state = static_cast<TabListState*>(user);
    if (!Usable(state)) return false;
    WriteLock lock(state->Locks());
    // The count test keeps a parked editor, which also has an index, from being deleted a second
    // time.
    if (index >= state->countInUse || !ParkTabEditor(state, index, true)) return false;
    state->list->Erase(index);
    --state->countInUse;
    state->changed = true;
    RenumberTabEditors(state);
    return true;
}

TabListImpl::~TabListImpl() {
    // The state is freed by the ball's destroy callback, not here, so it outlives the model for as
    // long as someone else holds the ball.
    if (state_ != nullptr && state_->ball != nullptr)
        static_cast<Lumaret::ReferenceCount*>(state_->ball)->Release();
    state_ = nullptr;
}

void TabListImpl::SetEditorTag(int32_t tag) {
    if (state_ == nullptr || state_->ball == nullptr) return;
    WriteLock lock(state_->Locks());
    state_->tag = tag;
}

bool TabListImpl::AppendTab() {
    if (!Usable(state_)) return false;
    // AddTab takes the same lock again, so the lock must allow nested write locks on one thread.
    WriteLock lock(state_->Locks());
    return AddTab(state_);
}

bool TabListImpl::RemoveLastTab() {
    if (!Usable(state_)) return false;
    WriteLock lock(state_->Locks());
    if (state_->countInUse == 0) return false;
    // A tab that cannot be parked stays: answering true then would let "remove until false" loop.
    if (!DeleteTab(state_, state_->countInUse - 1)) return false;
    RenumberTabEditors(state_);
    return true;
}

void TabListImpl::Load(LDLayout layout) {
    if (layout == nullptr || !Usable(state_)) return;
    WriteLock lock(state_->Locks());
    if (!lock.IsLocked()) return;
    int32_t chain = 0;
    // No objects means no tabs. Objects without any chain key leave the tabs as they are, because
    // chain stays 0 and the sizing below is skipped.
    if (objects_.empty()) {
        while (RemoveLastTab()) {
        }
    } else {
        const std::vector<int32_t> keys = CollectChainKeys(layout, objects_);
        if (!keys.empty()) chain = keys.front();
    }
    // Comes before the sizing, because an editor takes its offset from the state's origin when it
    // is created.
    SetOrigin(0.0);
    if (chain != 0) {
        uint32_t count = 0;
        if (LDGetChainTabCount(layout, chain, &count) == 0) count = 0;
        // Both loops stop at the first failure, since the count would no longer move and the loop
        // would not end. From 2 tabs to a chain of 5, three are appended.
        while (static_cast<uint32_t>(state_->countInUse) < count)
            if (!AppendTab()) break;
        while (static_cast<uint32_t>(state_->countInUse) > count)
            if (!RemoveLastTab()) break;
        for (TabEditor* const editor : state_->editors)
            if (editor != nullptr) editor->Refresh(layout, chain);
    }
    // Cleared after the sizing, whose appends and removals set it; loading alone must not make
    // Save rewrite the count or the mode.
    state_->changed = false;
    TabStyleRecord* const style = state_->style;
    // Reset before the read, so a mode that cannot be read leaves the state at 2 and Save will not
    // write a style.
    style->Reset();
    int32_t mode = 0;
    if (LDGetChainTabMode(layout, chain, &mode) != 0) {
        style->styleValue = mode;
        style->valueState = 1;
    }
}

void TabListImpl::Save(LDLayout layout) {
    if (layout == nullptr || !Usable(state_)) return;
    WriteLock lock(state_->Locks());
    const std::vector<int32_t> keys = CollectChainKeys(layout, objects_);
    // Objects on several chains, or on none, are not saved: one list of tabs cannot stand for
    // different chains.
    if (keys.size() != 1) return;
    const int32_t chain = keys.front();
    const uint32_t inUse = static_cast<uint32_t>(state_->countInUse);
    if (state_->changed) {
        uint32_t count = 0;
        // A count that cannot be read is written as well. This runs before the commits, so the
        // chain already has as many stops as there are tabs to commit.
        if (LDGetChainTabCount(layout, chain, &count) == 0 || count != inUse)
            LDSetChainTabCount(layout, chain, inUse);
    }
    // Only the tabs in use: a parked editor is marked modified and numbered from the new count upward,
    // so its commit would append the deleted stop to the chain again.
    for (uint32_t position = 0; position < inUse && position < state_->editors.size(); ++position)
        if (state_->editors[position] != nullptr) state_->editors[position]->Commit(layout, chain);
    if (state_->changed) {
        int32_t mode = 0;
        const TabStyleRecord* const style = state_->style;
        // The mode is written only when the chain's own can be read, the record holds a value, and
        // the two differ.
        if (LDGetChainTabMode(layout, chain, &mode) != 0 && style->valueState == 1 &&
            style->styleValue != mode)
            LDSetChainTabMode(layout, chain, style->styleValue);
    }
}

// The editors are parked, not freed, so a later Load can reuse them. With keepChanged the removals
// leave the changed mark set, provided there was a tab to remove.
void TabListImpl::RemoveAll(bool keepChanged) {
    if (!Usable(state_)) return;
    WriteLock lock(state_->Locks());
    if (!lock.IsLocked()) return;
    while (RemoveLastTab()) {
    }
    if (!keepChanged) state_->changed = false;
}

Lumaret::Structure* TabListImpl::GetStructure() {
    if (state_ == nullptr || state_->ball == nullptr) return nullptr;
    ReadLock lock(state_->Locks());
    return state_->structure;
}

void TabListImpl::SetOrigin(double origin) {
    if (state_ == nullptr || state_->ball == nullptr) return;
    WriteLock lock(state_->Locks());
    // Only the state's origin changes; editors that already exist are not told.
    if (std::fabs(origin - state_->origin) >= kOriginTolerance) state_->origin = origin;
}

void TabListImpl::SetObjects(const std::vector<uint32_t>& ids) {
    // Takes effect at the next Load or Save; the tabs on hand are not touched.
    objects_ = ids;
}

const std::vector<TabEditor*>& TabListImpl::Editors() const {
    // This and the three getters below take no lock and need a model whose state is set. The
    // vector is the live one, parked editors included, so read only the first CountInUse entries
    // as tabs.
    return state_->editors;
}
int32_t TabListImpl::CountInUse() const {
    return state_->countInUse;
}
bool TabListImpl::Changed() const {
    return state_->changed;
}
double TabListImpl::Origin() const {
    return state_->origin;
}

TabList* CreateTabList(int32_t tag, Lumaret::ReferenceCount* parentBall,
                       Lumaret::TransactionSafety* parentContext) {
    auto* const model = new (std::nothrow) TabListImpl();
    auto* const state = new (std::nothrow) TabListState();
    auto* const ball = new (std::nothrow) SuperReferenceBall(parentContext, parentBall, "TabListImpl ball");
    auto* const style = new (std::nothrow) TabStyleRecord();
    // Nothing is registered with the ball yet, so each part is freed on its own; the ball is
    // reference-counted and is released instead of deleted.
    if (model == nullptr || state == nullptr || ball == nullptr || style == nullptr) {
        delete model;
        delete state;
        delete style;
        if (ball != nullptr) static_cast<Lumaret::ReferenceCount*>(ball)->Release();
        return nullptr;
    }
    state->tag = tag;
    state->ball = ball;
    state->style = style;
    model->state_ = state;
    // From here on the ball owns the state and the style record, and deleting them anywhere else
    // would free them twice.
    ball->AddDestroyCallback(state, DeleteState);
    ball->AddDestroyCallback(style, DeleteStyleRecord);

    // The enumeration works directly on the style record's cells and the state's changed mark, so
    // both must stay at a fixed address for as long as it lives.
    style->tabStyle =
        EnumerationImpl<const char*>::Create(ball, kTabStyleEnumeration, 0, &style->styleName,
                                             &style->styleValue, &state->changed, &style->valueState);
    if (style->tabStyle != nullptr)
        ball->AddReference(dynamic_cast<Lumaret::ReferenceCount*>(style->tabStyle));

    // The list gets the state, not the model, as its user pointer, so its callbacks do not depend
    // on the model being alive.
    state->list = new (std::nothrow) TabStructureList(ball, &TabListImpl::InsertTab, &TabListImpl::DeleteTab,
                                                      &TabListImpl::AddTab, state, &state->changed);
    if (state->list != nullptr) {
        ball->AddReference(state->list->Count());
        style->tabs = state->list;
    }
    // The changed mark is one byte: the structure's writes set it as the list's edits do.
    WrappedStructure* const structure = UA_Details::ChildUniversalKeyAccessor::Create(
        ball->SafetyFace(), ball->CountFace(), style, RecordEnd(style), std::begin(kTabListKeys),
        std::end(kTabListKeys), kTabListStructureType, nullptr, reinterpret_cast<uint8_t*>(&state->changed));
    if (structure != nullptr) {
        structure->LinkChildren();
        ball->AddReference(static_cast<Lumaret::ReferenceCount*>(structure));
        state->structure = structure;
    }
    return model;
}

} // namespace Lumaret::Implementation
