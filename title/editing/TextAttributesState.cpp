// The editor set: the editors, their group structures, the commit pass and the refreshes.
#include "title/editing/TextAttributesState.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <tuple>
#include <utility>

#include "title/editing/editors/BackgroundEditor.h"
#include "title/editing/editors/ControlPointEditors.h"
#include "title/editing/editors/GraphicsEditors.h"
#include "title/editing/editors/LayoutPropertiesEditor.h"
#include "title/editing/editors/RenderGroupEditors.h"
#include "title/editing/editors/StyleEditor.h"
#include "title/editing/editors/StyleStructures.h"
#include "title/editing/editors/TextChainEditors.h"
#include "title/editing/editors/TextObjectEditors.h"
#include "title/editing/editors/TypeEditors.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {

// Builds the set of attribute editors, hangs their structures into named groups and keeps them in
// step with the selection and the document. A refresh goes through RetargetEditors, which turns
// the selection into target lists and hands them to the editors; then the editors are refreshed
// from the layout, and the changed groups are reported by name path. CommitEditors goes the other
// way and has the editors write to the layout. The state owns editors, groups and placeholders,
// works under its own write lock and brackets its work with Suspend and Resume, which must pair.
// CreateEditors comes first; DestroyEditors undoes it.
inline constexpr int32_t kTextAttributesType = 65546;
inline constexpr int32_t kGraphicsAttributesType = 65556;
inline constexpr int32_t kTextAndGraphicsAttributesType = 65576;
inline constexpr int32_t kDefaultAttributesType = 67886;
inline constexpr int32_t kTextChainDefaultsType = 68016;
// The rows of the layout's text chain defaults that have an editor.
inline constexpr int32_t kChainDefaultsRows[4] = {0, 2, 4, 6};

// The fifth value is where the group's structure pointer lies in the record, in bytes: with 8-byte
// pointers index 3 gives 24. An index must therefore match the slot that CreateEditors fills in
// the matching array.
constexpr KeyTableEntry GroupKey(const char* name, size_t index) {
    return {name, ValueType::kStructure, 0, 0, static_cast<uintptr_t>(index * sizeof(Lumaret::Structure*)),
            -1};
}

// The keys of the groups, in the groups' order.
const KeyTableEntry kTextAttributesKeys[] = {GroupKey("text specification", 0),
                                             GroupKey("per character attributes", 1),
                                             GroupKey("text chain attributes", 2),
                                             GroupKey("text object properties", 3),
                                             GroupKey("selection", 4),
                                             GroupKey("per line attributes", 5)};
const KeyTableEntry kTextAndGraphicsKeys[] = {GroupKey("style data", 0), GroupKey("placement", 1),
                                              GroupKey("render group", 2), GroupKey("logo data", 3),
                                              GroupKey("spline control points", 4)};
const KeyTableEntry kGraphicsAttributesKeys[] = {GroupKey("graphic properties", 0)};
const KeyTableEntry kChainDefaultsKeys[] = {
    GroupKey("normal text chain defaults", 0), GroupKey("text in a box chain defaults", 1),
    GroupKey("block text chain defaults", 2), GroupKey("text on a spline chain defaults", 3)};
const KeyTableEntry kDefaultAttributesKeys[] = {GroupKey("style data", 0), GroupKey("text specification", 1),
                                                GroupKey("text chain defaults", 2),
                                                GroupKey("graphic object defaults", 3)};

// An editor's structure, or null without the editor.
template <class T> Lumaret::Structure* StructureOf(T* editor) {
    return editor != nullptr ? editor->GetStructure() : nullptr;
}

// Sorts the ids and keeps each once.
template <class T> void SortUnique(std::vector<T>* ids) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
}

template <size_t N, size_t K>
Lumaret::Structure* MakeGroup(Lumaret::TransactionSafety* locks, Lumaret::ReferenceCount* count,
                              Lumaret::Structure* (&record)[N], const KeyTableEntry (&keys)[K],
                              int32_t type) {
    static_assert(N == K, "one structure per key");
    return UA_Details::ChildUniversalKeyAccessor::Create(locks, count, record, record + N, std::begin(keys),
                                                         std::end(keys), type, nullptr, nullptr);
}

// The member is null before the destructor runs, so code reached from there cannot find a
// half-destroyed editor, and a second call deletes null, which does nothing.
template <class T> void DeleteMember(T*& member) {
    delete std::exchange(member, nullptr);
}

} // namespace

TextAttributesState::TextAttributesState() : layoutProvider_(this) {}

TextAttributesState::~TextAttributesState() {
    DestroyEditors();
}

// The provider asks the state again at each call, so an editor that was given it at Invalidate
// gets the layout that is current when it asks, not the one of the refresh.
LDLayout TextAttributesState::StateLayout::CurrentLayout() {
    return state_->EditedLayout();
}

LDLayout TextAttributesState::EditedLayout() {
    return GetLayoutRec();
}

// Pairs nest: RefreshAllEditors suspends, then calls RetargetEditors, which suspends and resumes
// again inside. Every path that calls Suspend has to reach Resume, or the two holds stay.
void TextAttributesState::Suspend() {
    HoldFirst();
    HoldSecond();
}

void TextAttributesState::Resume() {
    ReleaseFirst();
    ReleaseSecond();
}

bool TextAttributesState::CreateEditors() {
    // Methods below take this lock again while their caller already holds it on the same thread,
    // so it has to be one that its owner can enter again.
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return false;
    if (created_ != 0) return true;
    auto* const context = static_cast<Lumaret::TransactionSafety*>(this);
    auto* const parent = static_cast<ReportBacker*>(this);
    auto* const count = static_cast<Lumaret::ReferenceCount*>(this);
    Suspend();
    // These three are made anew each time the body runs, while the editors below are made only
    // where the member is still null.
    DeleteMember(styleStructures_);
    DeleteMember(typeSpecStructures_);
    DeleteMember(placementStructures_);
    styleStructures_ = new (std::nothrow) StyleStructures(context, parent);
    typeSpecStructures_ = new (std::nothrow) TypeSpecStructures(context, parent);
    placementStructures_ = new (std::nothrow) PlacementStructures(context, parent);
    if (graphicsProperties_ == nullptr) graphicsProperties_ = CreateGraphicsPropertiesEditor(context, parent);
    if (textObjectProperties_ == nullptr)
        textObjectProperties_ = CreateTextObjectPropertiesEditor(context, parent);
    if (renderGroup_ == nullptr) renderGroup_ = CreateRenderGroupEditor(context, parent);
    if (perCharacter_ == nullptr) perCharacter_ = CreatePerCharacterAttributesEditor(context, parent);
    if (textChain_ == nullptr) textChain_ = CreateTextChainEditor(context, parent);
    if (perLine_ == nullptr) perLine_ = CreatePerLineEditor(context, parent);
    if (multiPlacement_ == nullptr) multiPlacement_ = CreateMultiPlacement(context, parent);
    if (layoutProperties_ == nullptr) layoutProperties_ = CreateLayoutPropertiesEditor(context, parent);
    if (controlPointList_ == nullptr) controlPointList_ = CreateControlPointListEditor(context, parent);
    if (controlPoint_ == nullptr) controlPoint_ = CreateControlPointPropertiesEditor(context, parent);
    if (textSelection_ == nullptr) textSelection_ = CreateTextSelectionEditor(context, parent);
    if (defaultStyle_ == nullptr) {
        defaultStyle_ = CreateStyleEditor(context, parent);
        // This editor and the other default editors work on the layout's defaults, so
        // RetargetEditors gives them no targets from the selection.
        if (defaultStyle_ != nullptr) defaultStyle_->EditDefaultStyle();
    }
    if (defaultTextSpec_ == nullptr) {
        defaultTextSpec_ = CreateTextSpecHeavy(context, parent);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->UseLayoutDefault();
    }
    if (graphicDefaults_ == nullptr)
        graphicDefaults_ = CreateDefaultGraphicsPropertiesEditor(context, parent);
    for (size_t i = 0; i < std::size(chainDefaults_); ++i)
        if (chainDefaults_[i] == nullptr)
            chainDefaults_[i] = CreateTextChainDefaultsEditor(context, parent, kChainDefaultsRows[i]);
    if (logo_ == nullptr) logo_ = CreateLogoEditor(context, parent);

    // Slot numbers follow the key tables at the top: textAttributesKeys_[4] is shown as
    // "selection". A slot is null when its editor could not be made.
    textAttributesKeys_[0] = StructureOf(typeSpecStructures_);
    textAttributesKeys_[1] = StructureOf(perCharacter_);
    textAttributesKeys_[2] = StructureOf(textChain_);
    textAttributesKeys_[3] = StructureOf(textObjectProperties_);
    textAttributesKeys_[4] = StructureOf(textSelection_);
    textAttributesKeys_[5] = StructureOf(perLine_);
    graphicsAttributesKeys_[0] = StructureOf(graphicsProperties_);
    textAndGraphicsKeys_[0] = StructureOf(styleStructures_);
    textAndGraphicsKeys_[1] = StructureOf(placementStructures_);
    textAndGraphicsKeys_[2] = StructureOf(renderGroup_);
    textAndGraphicsKeys_[3] = StructureOf(logo_);
    textAndGraphicsKeys_[4] = StructureOf(controlPointList_);
    for (size_t i = 0; i < std::size(chainDefaults_); ++i)
        chainDefaultsKeys_[i] = StructureOf(chainDefaults_[i]);
    defaultAttributesKeys_[0] = StructureOf(defaultStyle_);
    defaultAttributesKeys_[1] = StructureOf(defaultTextSpec_);
    defaultAttributesKeys_[3] = StructureOf(graphicDefaults_);

    // Made before the other groups because it is itself a member of one: its pointer has to be in
    // slot 2 before the default attributes group is built over that array.
    chainDefaultsGroup_ =
        MakeGroup(context, count, chainDefaultsKeys_, kChainDefaultsKeys, kTextChainDefaultsType);
    defaultAttributesKeys_[2] = chainDefaultsGroup_;
    structures_[kTextAttributes] =
        MakeGroup(context, count, textAttributesKeys_, kTextAttributesKeys, kTextAttributesType);
    structures_[kGraphicsAttributes] =
        MakeGroup(context, count, graphicsAttributesKeys_, kGraphicsAttributesKeys, kGraphicsAttributesType);
    structures_[kDefaultAttributes] =
        MakeGroup(context, count, defaultAttributesKeys_, kDefaultAttributesKeys, kDefaultAttributesType);
    // These three attributes show an editor's own structure directly, with no group around it, so
    // they are borrowed and DestroyEditors does not release them.
    structures_[kControlPointAttributes] = StructureOf(controlPoint_);
    structures_[kMultipleObjectPosition] = StructureOf(multiPlacement_);
    structures_[kLayoutProperties] = StructureOf(layoutProperties_);
    structures_[kTextAndGraphicsAttributes] =
        MakeGroup(context, count, textAndGraphicsKeys_, kTextAndGraphicsKeys, kTextAndGraphicsAttributesType);

    // The observer does no refresh itself, it only sets a flag; the id is kept so that
    // DestroyEditors can take the observer off again.
    deferRefreshId_ = AddSelectionObserver(&TextAttributesState::DeferRefresh, this);

    if (structures_[kBackground] == nullptr) {
        if (background_ == nullptr) background_ = CreateBackgroundEditor(context, parent);
        structures_[kBackground] = background_ != nullptr ? background_->GetStructure() : nullptr;
    }
    if (structures_[kActionAreas] == nullptr) {
        if (actionAreas_ == nullptr) actionAreas_ = CreateActionAreasEditor(context, parent);
        structures_[kActionAreas] = actionAreas_ != nullptr ? actionAreas_->GetStructure() : nullptr;
    }
    Resume();

    // A structure the root shows that could not be made is shown as one without keys.
    const int32_t types[kAttributeCount] = {
        kTextAttributesType,   kGraphicsAttributesType, kTextAndGraphicsAttributesType, -1, -1, -1, -1, -1,
        kDefaultAttributesType};
    // After this loop each attribute has a non-null structure. Keyless ones are also noted in
    // placeholders_, which is how DestroyEditors tells a placeholder from a real group.
    for (int32_t i = 0; i < kAttributeCount; ++i) {
        if (structures_[i] != nullptr) continue;
        placeholders_[i] = UA_Details::ChildUniversalKeyAccessor::Create(context, count, &placeholderRecord_,
                                                                         &placeholderRecord_ + 1, nullptr,
                                                                         nullptr, types[i], nullptr, nullptr);
        // created_ stays 0 here, so the next call goes through the creation again instead of
        // answering true.
        if (placeholders_[i] == nullptr) return false;
        structures_[i] = placeholders_[i];
    }
    created_ = 1;
    return true;
}

// No reference is added, so a caller must not use the pointer past DestroyEditors. Null for a
// value outside the range and after DestroyEditors.
Lumaret::Structure* TextAttributesState::GetAttributeStructure(Attribute attribute) const {
    return attribute >= 0 && attribute < kAttributeCount ? structures_[attribute] : nullptr;
}

// user is the pointer given at registration, which was a TextAttributesState*, so the cast back is
// exact. Setting the flag makes RefreshAfterSelectionChange return at once until
// RunDeferredRefresh has cleared it; several selection changes thus cost one refresh.
void TextAttributesState::DeferRefresh(LayoutStateSelection*, void* user) {
    auto* const state = static_cast<TextAttributesState*>(user);
    if (state != nullptr) state->deferredRefresh_ = 1;
}

void TextAttributesState::ReportChangedPath(std::initializer_list<const char*> names) {
    ObservationMaster* const master = GetObservationMaster();
    if (master == nullptr || names.size() == 0) return;
    NamePath path;
    // The path holds the addresses of the names, not copies of their characters, so the names must
    // outlive its use; the callers here pass string literals, which live as long as the program.
    for (const char* name : names) path.push_back(reinterpret_cast<uintptr_t>(name));
    master->MarkChanged(path);
}

// The style data, text specification and spline control points are not in this list:
// RetargetEditors reports them itself when their targets changed, and ReportTextStyleChanged
// reports the first two regardless.
void TextAttributesState::ReportAllGroupsChanged() {
    ReportChangedPath({"actions"});
    ReportChangedPath({"text and graphics attributes", "render group"});
    ReportChangedPath({"text and graphics attributes", "logo data"});
    ReportChangedPath({"text and graphics attributes", "placement"});
    ReportChangedPath({"text attributes", "text object properties"});
    ReportChangedPath({"text attributes", "per line attributes"});
    ReportChangedPath({"text attributes", "text chain attributes"});
    ReportChangedPath({"text attributes", "selection"});
    ReportChangedPath({"text attributes", "per character attributes"});
    ReportChangedPath({"graphics attributes", "graphic properties"});
    ReportChangedPath({"default attributes"});
    ReportChangedPath({"multiple object position"});
    ReportChangedPath({"layout properties"});
    ReportChangedPath({"control point attributes"});
}

void TextAttributesState::ReportTextStyleChanged() {
    ReportChangedPath({"text and graphics attributes", "style data"});
    ReportChangedPath({"text attributes", "text specification"});
}

void TextAttributesState::ReportStyleDataChanged() {
    ReportChangedPath({"text and graphics attributes", "style data"});
}

namespace {

// The style and text-description runs of a chain's characters [start, end): an end of line lengthens
// the current runs and opens none; the first other character opens both.
void CollectStyleRuns(int32_t end, int32_t start, LDLayout layout, uint32_t chain, StyleStructures* styles,
                      TypeSpecStructures* types) {
    // The end comes before the start in the parameter list. A range with end <= start gives no
    // runs, which is why TargetTextObjects treats an empty object as a caret.
    const int32_t asked = end - start;
    if (asked <= 0) return;
    std::vector<uint32_t> styleIds(static_cast<size_t>(asked));
    std::vector<uint32_t> descriptionIds(static_cast<size_t>(asked));
    std::vector<int32_t> lineEnds(static_cast<size_t>(asked));
    int32_t read =
        LDGetCharStyles(layout, chain, start, asked, styleIds.data(), descriptionIds.data(), lineEnds.data());
    // An answer larger than asked is cut to what was asked.
    read = std::min(read, asked);
    // Style and description runs split independently. From start 10, styles 5 5 7 7 and
    // descriptions 3 3 3 4 give the style runs 5 at 10 for 2 characters and 7 at 12 for 2, and the
    // description runs 3 at 10 for 3 and 4 at 13 for 1.
    bool open = false;
    uint32_t style = 0, description = 0;
    int32_t styleStart = start, descriptionStart = start;
    for (int32_t i = 0; i < read; ++i) {
        const auto at = static_cast<size_t>(i);
        // Skipped before any comparison, so the ids reported for an end of line cannot split a
        // run. With style 5, an end of line and style 7 from position 0, run 5 covers 0 and 1 and
        // run 7 starts at 2.
        if (lineEnds[at] != 0) continue;
        const int32_t position = start + i;
        if (!open) {
            open = true;
            style = styleIds[at];
            description = descriptionIds[at];
            // The first runs begin at start, not at position, so that ends of line before the
            // first other character are covered too.
            styleStart = descriptionStart = start;
            continue;
        }
        if (styleIds[at] != style) {
            if (styles != nullptr)
                styles->AddTarget(style, chain, static_cast<uint32_t>(styleStart),
                                  static_cast<uint32_t>(position - styleStart), 0);
            style = styleIds[at];
            styleStart = position;
        }
        if (descriptionIds[at] != description) {
            if (types != nullptr)
                types->AddRun(description, chain, descriptionStart, position - descriptionStart);
            description = descriptionIds[at];
            descriptionStart = position;
        }
    }
    // Nothing was read, or only ends of line: no run is added, since style and description never
    // took a character's ids.
    if (!open) return;
    // Counts what was read, not what was asked: trailing ends of line join the last runs, and
    // characters the document did not answer for stay out.
    const int32_t last = start + read;
    if (styles != nullptr)
        styles->AddTarget(style, chain, static_cast<uint32_t>(styleStart),
                          static_cast<uint32_t>(last - styleStart), 0);
    if (types != nullptr) types->AddRun(description, chain, descriptionStart, last - descriptionStart);
}

// The style at a caret: the character before it (the first at 0), or, when that is an end of line or
// cannot be read, what the caret's own object answers at its insertion point.
void CollectCaretStyle(uint32_t chain, int32_t chainIndex, LDLayout layout, uint32_t object, int32_t index,
                       StyleStructures* styles, TypeSpecStructures* types) {
    uint32_t style = 0, description = 0;
    int32_t lineEnd = 0;
    // A caret at 7 takes the style of character 6; a caret at 0 has nothing before it and looks at
    // character 0.
    const int32_t before = chainIndex > 0 ? chainIndex - 1 : 0;
    const int32_t read = LDGetCharStyles(layout, chain, before, 1, &style, &description, &lineEnd);
    if (read < 1 || lineEnd != 0) {
        // The call above may have filled in the ids of an end of line; they are cleared so that a
        // fallback that writes nothing ends with 0, which adds no target.
        style = 0;
        description = 0;
        static_cast<void>(LDGetCharStyle(layout, object, &style, index));
        static_cast<void>(LDGetCharTextDescription(layout, object, &description, index));
    }
    // The length 0 marks a caret: the target has a place but no characters. CollectStyleRuns
    // cannot produce the same, as its runs hold at least one character.
    if (style != 0 && styles != nullptr)
        styles->AddTarget(style, chain, static_cast<uint32_t>(chainIndex), 0, 0);
    if (description != 0 && types != nullptr) types->AddRun(description, chain, chainIndex, 0);
}

// The lines that hold the chain's characters [start, end], when the document finds any.
void AddLineSpan(LDLayout layout, uint32_t chain, int32_t start, int32_t end, std::vector<LineSpan>* spans) {
    int32_t line = 0, lines = 0;
    if (LDGetLineSpan(layout, chain, start, end, &line, &lines) != 0 && lines > 0)
        spans->push_back({static_cast<int32_t>(chain), line, line + lines - 1});
}

// Every logo that the chain's characters [first, first + count) show; an answer larger than asked is cut.
void CollectLogos(LDLayout layout, uint32_t chain, int32_t first, int32_t count, std::vector<uint32_t>* ids) {
    if (count <= 0) return;
    std::vector<int32_t> logos(static_cast<size_t>(count)), lineEnds(static_cast<size_t>(count));
    const int32_t read = std::min(count, LDGetCharAttributes(layout, chain, first, count, nullptr, nullptr,
                                                             nullptr, logos.data(), lineEnds.data()));
    // An answer below 1 ends the loop before its first pass. The same logo may be added many
    // times; RetargetEditors sorts the list and keeps each id once.
    for (int32_t i = 0; i < read; ++i)
        if (logos[static_cast<size_t>(i)] != 0)
            ids->push_back(static_cast<uint32_t>(logos[static_cast<size_t>(i)]));
}

// The text objects (16-bit ids) appended to the selected objects list.
void AppendSelectedObjects(const std::vector<uint32_t>& ids, std::vector<uint16_t>* objects) {
    for (const uint32_t id : ids) objects->push_back(static_cast<uint16_t>(id));
}

} // namespace

std::vector<uint16_t> TextAttributesState::TextObjectList() {
    std::vector<uint16_t> ids;
    if (!GetSelectedTextObjects(&ids)) ids.clear();
    return ids;
}

void TextAttributesState::TargetCaret(LDLayout layout) {
    EditorTargetLists& t = targets_;
    ObjectTextPosition caret;
    uint32_t chain = 0;
    int32_t offset = 0;
    if (GetCaret(&caret) && LDResolveTextPosition(layout, caret.id, caret.index, &chain, &offset) != 0) {
        AddLineSpan(layout, chain, offset, offset, &t.lineSpans);
        // The character before the caret (the first one at the text's start).
        const int32_t before = offset > 0 ? offset - 1 : 0;
        // Length 1, unlike the style target's 0: the per-character editor is given a character to
        // read although a caret selects none.
        t.characterSpans.push_back({chain, before, 1});
        t.chains.push_back(static_cast<int32_t>(chain));
        if (const uint32_t group = LDGetObjectGroup(layout, caret.id); group != 0)
            t.renderGroups.push_back(group);
        if (caret.id != 0) t.textObjects.push_back(caret.id);
        int32_t logo = 0, lineEnd = 0;
        // A logo reported for an end of line does not count, so a caret right after a line break
        // adds none.
        if (LDGetCharAttributes(layout, chain, before, 1, nullptr, nullptr, nullptr, &logo, &lineEnd) > 0 &&
            logo != 0 && lineEnd == 0)
            t.logos.push_back(static_cast<uint32_t>(logo));
        if (placementStructures_ != nullptr) placementStructures_->AddObject(caret.id);
        CollectCaretStyle(chain, offset, layout, caret.id, caret.index, styleStructures_,
                          typeSpecStructures_);
    }
    // Outside the condition, so that a true left from an earlier text range is cleared even when
    // the caret cannot be resolved.
    if (styleStructures_ != nullptr) styleStructures_->SetCopyOnCommit(false);
    if (typeSpecStructures_ != nullptr) typeSpecStructures_->SetCopyOnCommit(false);
    SortUnique(&t.chains);
    SortUnique(&t.textObjects);
    AppendSelectedObjects(t.textObjects, &t.selectedObjects);
}

void TextAttributesState::TargetTextRange(LDLayout layout, bool copy) {
    EditorTargetLists& t = targets_;
    ChainTextPosition first, second;
    if (GetTextRangeEnds(&first, &second)) {
        // The range may run backwards; the positions are swapped whole, so chain and offset stay
        // together. 9 to 4 becomes 4 to 9, length 5.
        if (second.offset < first.offset) std::swap(first, second);
        const int32_t length = std::max(0, second.offset - first.offset);
        t.characterSpans.push_back({first.chain, first.offset, length});
        AddLineSpan(layout, first.chain, first.offset, first.offset + length, &t.lineSpans);
        CollectLogos(layout, first.chain, first.offset, length, &t.logos);
        CollectStyleRuns(second.offset, first.offset, layout, first.chain, styleStructures_,
                         typeSpecStructures_);
    }
    // The objects come from the selection's own list, not from the range ends, so chains, render
    // groups and placements are gathered even when those ends could not be read.
    for (const uint16_t id : TextObjectList()) {
        if (id != 0) t.textObjects.push_back(id);
        t.chains.push_back(LDGetChainKey(layout, id));
        if (const uint32_t group = LDGetObjectGroup(layout, id); group != 0) t.renderGroups.push_back(group);
        if (placementStructures_ != nullptr) placementStructures_->AddObject(id);
    }
    // RetargetEditors passes true: only a text range asks for copies at commit, the caret and text
    // object paths switch it off.
    if (styleStructures_ != nullptr) styleStructures_->SetCopyOnCommit(copy);
    if (typeSpecStructures_ != nullptr) typeSpecStructures_->SetCopyOnCommit(copy);
    SortUnique(&t.chains);
    SortUnique(&t.textObjects);
    AppendSelectedObjects(t.textObjects, &t.selectedObjects);
}

void TextAttributesState::TargetTextObjects(LDLayout layout) {
    EditorTargetLists& t = targets_;
    std::vector<LineSpan> lineSpans;
    for (const uint16_t id : TextObjectList()) {
        uint32_t chain = 0, endChain = 0;
        int32_t start = 0, end = 0, textEnd = 0;
        // An object whose start cannot be resolved adds nothing here at all, neither spans nor
        // chains, groups, logos or styles.
        if (LDResolveTextPosition(layout, id, 0, &chain, &start) == 0) continue;
        static_cast<void>(LDGetTextEnd(layout, id, &textEnd));
        // An end that cannot be resolved, or that lies before the start, collapses the span to the
        // start: length 0 and the caret path below.
        if (LDResolveTextPosition(layout, id, textEnd, &endChain, &end) == 0 || end < start) end = start;
        const int32_t length = end - start;
        t.characterSpans.push_back({chain, start, length});
        AddLineSpan(layout, chain, start, start + length, &lineSpans);
        if (id != 0) t.textObjects.push_back(id);
        t.chains.push_back(static_cast<int32_t>(chain));
        if (const uint32_t group = LDGetObjectGroup(layout, id); group != 0) t.renderGroups.push_back(group);
        CollectLogos(layout, chain, start, length, &t.logos);
        if (placementStructures_ != nullptr) placementStructures_->AddObject(id);
        // An empty object is read like a caret at its index 0, so the style editors can still get
        // a target; CollectStyleRuns would add none for it.
        if (length == 0)
            CollectCaretStyle(chain, start, layout, id, 0, styleStructures_, typeSpecStructures_);
        else
            CollectStyleRuns(end, start, layout, chain, styleStructures_, typeSpecStructures_);
    }
    if (styleStructures_ != nullptr) styleStructures_->SetCopyOnCommit(false);
    if (typeSpecStructures_ != nullptr) typeSpecStructures_->SetCopyOnCommit(false);
    SortUnique(&t.chains);
    SortUnique(&t.textObjects);
    AppendSelectedObjects(t.textObjects, &t.selectedObjects);
    std::sort(lineSpans.begin(), lineSpans.end(), [](const LineSpan& a, const LineSpan& b) {
        return std::tie(a.textObject, a.firstLine, a.lastLine) <
               std::tie(b.textObject, b.firstLine, b.lastLine);
    });
    t.lineSpans.insert(t.lineSpans.end(), lineSpans.begin(), lineSpans.end());
}

void TextAttributesState::TargetGraphicObjects(LDLayout layout) {
    EditorTargetLists& t = targets_;
    std::vector<uint16_t> ids;
    if (!GetSelectedGraphicObjects(&ids)) ids.clear();
    for (const uint16_t id : ids) {
        t.graphicObjects.push_back(id);
        if (const uint32_t group = LDGetObjectGroup(layout, id); group != 0) t.renderGroups.push_back(group);
        if (const uint32_t logo = LDGetGraphicLogo(layout, id); logo != 0) t.logos.push_back(logo);
        if (placementStructures_ != nullptr) placementStructures_->AddObject(id);
        uint32_t style = 0;
        // For a graphic, the object id stands where a text target has its chain, the position and
        // length are 0 and the last argument is 1 instead of 0.
        if (styleStructures_ != nullptr && LDGetGraphicStyle(layout, id, &style) != 0)
            styleStructures_->AddTarget(style, id, 0, 0, 1);
    }
    t.selectedObjects.insert(t.selectedObjects.end(), ids.begin(), ids.end());
}

void TextAttributesState::RetargetEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    Suspend();
    if (typeSpecStructures_ != nullptr) typeSpecStructures_->ClearRuns();
    if (styleStructures_ != nullptr) styleStructures_->ClearTargets();
    if (placementStructures_ != nullptr) placementStructures_->ClearObjects();
    targets_ = EditorTargetLists{};
    if (!CopySelectedObjects(&targets_.selectedObjects)) targets_.selectedObjects.clear();
    // Given the list as CopySelectedObjects made it: the Target calls below append text and
    // graphic objects to it, and controlPointList_ gets that longer list.
    if (multiPlacement_ != nullptr)
        multiPlacement_->SetObjects(targets_.selectedObjects.data(),
                                    targets_.selectedObjects.data() + targets_.selectedObjects.size());

    const LDLayout layout = EditedLayout();
    // Without a layout, kind is 0 and none of the branches runs, but the empty lists are still
    // handed out, so the editors are not left with the targets of the previous selection.
    const int32_t kind = layout != nullptr ? GetKind() : 0;
    if (kind == 1) TargetCaret(layout);
    if (kind == 2) TargetTextRange(layout, true);
    // Kind 7 takes both this branch and the next one: text objects and graphics are targeted
    // together.
    if (kind == 3 || kind == 7) TargetTextObjects(layout);
    if (kind == 6 || kind == 7) TargetGraphicObjects(layout);
    // Waits until here because text objects and graphics both add to these two lists under kind 7;
    // chains and text objects were already reduced where they were filled.
    SortUnique(&targets_.renderGroups);
    SortUnique(&targets_.logos);
    if (textChain_ != nullptr) textChain_->SetTargets(targets_.chains);
    if (perCharacter_ != nullptr) perCharacter_->SetTargets(targets_.characterSpans);
    if (perLine_ != nullptr) {
        perLine_->ClearTargets();
        perLine_->AppendTargets(targets_.lineSpans);
    }
    if (textObjectProperties_ != nullptr) textObjectProperties_->SetTargets(targets_.textObjects);
    if (graphicsProperties_ != nullptr) graphicsProperties_->SetTargets(targets_.graphicObjects);
    if (logo_ != nullptr) logo_->SetTargets(targets_.logos);
    if (renderGroup_ != nullptr) renderGroup_->SetTargets(targets_.renderGroups);
    // ReportAllGroupsChanged leaves the style data out, so this is where a selection change gets
    // it reported, and only when the editor says its targets changed.
    if (styleStructures_ != nullptr && styleStructures_->TakeTargetsChanged())
        ReportChangedPath({"text and graphics attributes", "style data"});
    if (typeSpecStructures_ != nullptr && typeSpecStructures_->TakeRunsChanged())
        ReportChangedPath({"text attributes", "text specification"});
    if (placementStructures_ != nullptr) placementStructures_->PushObjects();
    if (controlPoint_ != nullptr) {
        uint16_t object = 0;
        int32_t index = 0;
        if (GetSelectedControlPoint(&object, &index)) targets_.controlPoints.push_back({object, index});
        controlPoint_->SetTargets(targets_.controlPoints);
    }
    if (controlPointList_ != nullptr && controlPointList_->SetTargets(targets_.selectedObjects))
        ReportChangedPath({"text and graphics attributes", "spline control points"});
    Resume();
}

void TextAttributesState::CommitEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // Finding the flag set means that an editor's commit has led back here on the same thread; the
    // lock lets its owner in again, so the flag is what stops a second pass inside the first.
    if (!lock.IsLocked() || commitInProgress_ != 0) return;
    // The guard and the link flag end with the commit even when an editor's commit throws (out of
    // memory): a guard left set would make every later commit return at once and lose its edits.
    struct CommitScope {
        uint8_t& inProgress;
        uint8_t& link;
        // The scope is declared after the lock and so destroyed before it: both flags are cleared
        // while the lock is still held.
        ~CommitScope() {
            link = 0;
            inProgress = 0;
        }
    } scope{commitInProgress_, linkWithinObjects_};
    commitInProgress_ = 1;
    const LDLayout layout = EditedLayout();
    // Taken into a local before the editors run. The request serves one commit, and is dropped
    // even when there is no layout to write to.
    const bool link = linkWithinObjects_ != 0;
    if (layout != nullptr) {
        if (styleStructures_ != nullptr) styleStructures_->Commit(layout, link);
        if (background_ != nullptr) background_->Commit(layout);
        if (actionAreas_ != nullptr) actionAreas_->Commit(layout);
        if (perCharacter_ != nullptr) perCharacter_->Commit(layout);
        if (textChain_ != nullptr) textChain_->Commit(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Commit(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Commit(layout);
        if (controlPointList_ != nullptr) controlPointList_->Commit(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Commit(layout, link);
        if (placementStructures_ != nullptr) placementStructures_->Commit(layout);
        if (textSelection_ != nullptr) textSelection_->Commit(layout, this);
        if (perLine_ != nullptr) perLine_->Commit(layout);
        if (defaultStyle_ != nullptr) defaultStyle_->Commit(layout);
        if (defaultTextSpec_ != nullptr) defaultTextSpec_->Commit(layout);
        if (graphicDefaults_ != nullptr) graphicDefaults_->Commit(layout);
        for (TextChainEditor* row : chainDefaults_)
            if (row != nullptr) row->Commit(layout);
        if (logo_ != nullptr) logo_->Commit(layout);
        if (controlPoint_ != nullptr) controlPoint_->Commit(layout);
        if (graphicsProperties_ != nullptr) graphicsProperties_->Commit(layout);
        if (textObjectProperties_ != nullptr) textObjectProperties_->Commit(layout);
        if (renderGroup_ != nullptr) renderGroup_->Commit(layout);
    }
}

void TextAttributesState::MarkLinkWithinObjects() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    SetFirst();
    SetSecond();
    // Holds until the next CommitEditors, which hands it to the style and text specification
    // editors and clears it; setting it again before then changes nothing.
    linkWithinObjects_ = 1;
}

void TextAttributesState::RefreshAllEditors() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    Suspend();
    // Comes first, since the editors then refresh for whatever targets they hold; refreshed before
    // it, they would show the previous selection.
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) {
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (perCharacter_ != nullptr) perCharacter_->Refresh(layout);
        if (textChain_ != nullptr) textChain_->Refresh(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (controlPointList_ != nullptr) controlPointList_->Refresh(layout);
        if (perLine_ != nullptr) perLine_->Refresh(layout);
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
        if (textSelection_ != nullptr) textSelection_->Refresh(layout, this);
        RefreshDefaultsAndObjectEditors(layout);
    }
    RefreshTabs();
    RefreshActionAreas();
    RefreshBackground();
    Resume();
    ReportAllGroupsChanged();
    // RetargetEditors reports these two only for changed targets, but here the values may have
    // changed under the same targets.
    ReportTextStyleChanged();
}

// Shared by RefreshAllEditors and RefreshAfterSelectionChange. RunDeferredRefresh does not use it:
// it refreshes the object editors itself and leaves the default editors alone.
void TextAttributesState::RefreshDefaultsAndObjectEditors(LDLayout layout) {
    if (defaultStyle_ != nullptr) defaultStyle_->Refresh(layout);
    if (defaultTextSpec_ != nullptr) defaultTextSpec_->Refresh(layout);
    if (graphicDefaults_ != nullptr) graphicDefaults_->Refresh(layout);
    for (TextChainEditor* row : chainDefaults_)
        if (row != nullptr) row->Refresh(layout);
    if (logo_ != nullptr) logo_->Refresh(layout);
    if (controlPoint_ != nullptr) controlPoint_->Refresh(layout);
    if (graphicsProperties_ != nullptr) graphicsProperties_->Refresh(layout);
    if (textObjectProperties_ != nullptr) textObjectProperties_->Refresh(layout);
    if (renderGroup_ != nullptr) renderGroup_->Refresh(layout);
}

// The ids are only tested for being there; the refresh reads the selection itself. An empty pair,
// null and null included, does nothing.
void TextAttributesState::OnSelectionChanged(const uint16_t* first, const uint16_t* end) {
    if (first != end) RefreshAfterSelectionChange();
}

void TextAttributesState::RefreshAfterSelectionChange() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // With a deferred refresh waiting, the work is left to RunDeferredRefresh, which retargets
    // from the selection as it then is.
    if (!lock.IsLocked() || deferredRefresh_ != 0) return;
    Suspend();
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr && styleStructures_ != nullptr) styleStructures_->Refresh(layout);
    RefreshTabs();
    if (layout != nullptr) {
        if (perCharacter_ != nullptr) perCharacter_->Refresh(layout);
        if (textChain_ != nullptr) textChain_->Refresh(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (controlPointList_ != nullptr) controlPointList_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
        if (textSelection_ != nullptr) textSelection_->Refresh(layout, this);
        if (perLine_ != nullptr) perLine_->Refresh(layout);
        RefreshDefaultsAndObjectEditors(layout);
    }
    Resume();
    ReportAllGroupsChanged();
}

void TextAttributesState::RunDeferredRefresh() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || deferredRefresh_ == 0) return;
    Suspend();
    // Cleared before the work, so that a selection change reported while the editors refresh sets
    // it again and is not lost.
    deferredRefresh_ = 0;
    RetargetEditors();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) {
        if (perCharacter_ != nullptr) perCharacter_->Refresh(layout);
        if (perLine_ != nullptr) perLine_->Refresh(layout);
        if (textChain_ != nullptr) textChain_->Refresh(layout);
        if (multiPlacement_ != nullptr) multiPlacement_->Refresh(layout);
        if (layoutProperties_ != nullptr) layoutProperties_->Refresh(layout);
        if (controlPointList_ != nullptr) controlPointList_->Refresh(layout);
        if (typeSpecStructures_ != nullptr) typeSpecStructures_->Refresh(layout);
        if (textSelection_ != nullptr) textSelection_->Refresh(layout, this);
        if (controlPoint_ != nullptr) controlPoint_->Refresh(layout);
        if (styleStructures_ != nullptr) styleStructures_->Refresh(layout);
        if (placementStructures_ != nullptr) placementStructures_->Invalidate(&layoutProvider_);
        if (logo_ != nullptr) logo_->Refresh(layout);
        if (renderGroup_ != nullptr) renderGroup_->Refresh(layout);
        if (graphicsProperties_ != nullptr) graphicsProperties_->Refresh(layout);
        if (textObjectProperties_ != nullptr) textObjectProperties_->Refresh(layout);
    }
    Resume();
    ReportAllGroupsChanged();
}

// Takes no lock of its own; both callers here, RefreshAllEditors and RefreshBackgroundIfCurrent,
// hold it already.
void TextAttributesState::RefreshBackground() {
    if (background_ == nullptr) return;
    Suspend();
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) background_->Refresh(layout, GetObservationMaster());
    Resume();
    ReportChangedPath({"background"});
}

void TextAttributesState::RefreshBackgroundIfCurrent(uint32_t shaderId) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    // A change to any other shader leaves the background's editor and its observers alone.
    if (background_ != nullptr && background_->GetShaderId() == shaderId) RefreshBackground();
}

void TextAttributesState::RefreshActionAreas() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || actionAreas_ == nullptr) return;
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) actionAreas_->Refresh(layout);
    ReportChangedPath({"action areas"});
}

// The ids are not looked at: unlike RefreshStyleData, which first asks whether a changed style is
// in use, this refreshes for any change.
void TextAttributesState::RefreshTextSpecification(const std::vector<uint32_t>&) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || typeSpecStructures_ == nullptr) return;
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) typeSpecStructures_->Refresh(layout);
    ReportChangedPath({"text attributes", "text specification"});
}

void TextAttributesState::RefreshStyleData(const std::vector<uint32_t>& ids) {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // The structures are refreshed and reported only when they use one of the ids, which spares
    // observers a report for styles outside the selection.
    if (!lock.IsLocked() || styleStructures_ == nullptr || !styleStructures_->UsesAnyStyle(ids)) return;
    const LDLayout layout = EditedLayout();
    if (layout != nullptr) styleStructures_->Refresh(layout);
    ReportChangedPath({"text and graphics attributes", "style data"});
}

void TextAttributesState::RefreshTabs() {
    const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return;
    Suspend();
    // A path three names deep: it reports the tabs alone, inside the text object properties, not
    // the whole group.
    ReportChangedPath({"text attributes", "text object properties", "tabs"});
    const LDLayout layout = EditedLayout();
    if (textObjectProperties_ != nullptr && layout != nullptr) textObjectProperties_->Refresh(layout);
    Resume();
}

void TextAttributesState::DestroyEditors() {
    // The observer goes first, so that no selection change calls back into a state being taken
    // apart. The id is 0 afterwards, so a second call, such as the destructor's after an explicit
    // one, does not remove it twice.
    if (deferRefreshId_ != 0) RemoveSelectionObserver(std::exchange(deferRefreshId_, 0));
    DeleteMember(styleStructures_);
    DeleteMember(background_);
    DeleteMember(actionAreas_);
    DeleteMember(perCharacter_);
    DeleteMember(textChain_);
    DeleteMember(multiPlacement_);
    DeleteMember(layoutProperties_);
    DeleteMember(controlPointList_);
    DeleteMember(typeSpecStructures_);
    DeleteMember(placementStructures_);
    DeleteMember(textSelection_);
    DeleteMember(perLine_);
    DeleteMember(defaultStyle_);
    DeleteMember(defaultTextSpec_);
    DeleteMember(graphicDefaults_);
    for (TextChainEditor*& row : chainDefaults_) DeleteMember(row);
    DeleteMember(logo_);
    DeleteMember(controlPoint_);
    DeleteMember(graphicsProperties_);
    DeleteMember(textObjectProperties_);
    DeleteMember(renderGroup_);
    // The groups are the state's own; the other structures belong to their editors.
    for (int32_t i : {kTextAttributes, kGraphicsAttributes, kTextAndGraphicsAttributes, kDefaultAttributes})
        if (structures_[i] != placeholders_[i]) ReleaseReference(structures_[i]);
    // Not in structures_, only in slot 2 of the default attributes, so the loop above misses it
    // and it is released by itself.
    ReleaseReference(std::exchange(chainDefaultsGroup_, nullptr));
    // Placeholders are released here only; the loop above skips an entry that equals its
    // placeholder, or the reference would be given back twice.
    for (Lumaret::Structure*& placeholder : placeholders_)
        ReleaseReference(std::exchange(placeholder, nullptr));
    // The entries that came from editors belonged to objects now deleted, so GetAttributeStructure
    // must not hand them out any more.
    for (Lumaret::Structure*& structure : structures_) structure = nullptr;
    created_ = 0;
}

} // namespace Lumaret::Implementation
