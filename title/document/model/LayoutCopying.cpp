// Copying objects and text between layouts, updating one layout's text from another's, and unlinking
// the resources of grouped objects.
#include "title/document/model/LayoutCopying.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/CharacterStyles.h"
#include "title/document/model/Groups.h"
#include "title/document/model/LayoutBuilding.h"
#include "title/document/model/Looks.h"
#include "title/document/model/ObjectLifetime.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/ObjectPlacement.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/References.h"
#include "title/document/model/StyleResources.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextEditing.h"
#include "title/document/model/TextPlacement.h"
#include "title/document/model/TextQueries.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/Measurement.h"

namespace restrel {

namespace {

constexpr uint32_t kCopiedObjectChange = 1;
constexpr uint32_t kCopiedObjectBounds = 0x2;

// References carried from the source layout into the destination through one copy context.
class CarriedReferences : public ReferenceMapping {
public:
    // Only references are held, so both layouts and the context must outlive this object. Sharing
    // one context is what makes a style or text description met twice map to the same new one.
    CarriedReferences(LayoutRecord& destination, LayoutRecord& source, CopyContext& context)
        : destination_(destination), source_(source), context_(context) {}
    // The returned style already carries one content use taken by MapStyle; whoever receives it
    // has to account for that use.
    uint32_t Style(uint32_t style) override { return MapStyle(destination_, source_, style, context_); }
    uint32_t TextDescription(uint32_t td) override {
        return MapTextDescription(destination_, source_, td, context_, true);
    }
    // The context has no map for logos, so each call makes a new entry in the destination, even
    // for a logo that was copied before.
    uint32_t Logo(uint32_t logo) override { return CopyLogoEntryFrom(destination_, source_, logo); }

private:
    LayoutRecord& destination_;
    LayoutRecord& source_;
    CopyContext& context_;
};

// Call this once the object has its content and place, because the box stored in the record is
// measured here, in the order left, top, right, bottom.
void RecordCopiedObject(LayoutRecord& layout, GenericRenderObject& object) {
    ChangeRecord record = MakeChangeRecord(object);
    record.kind = kCopiedObjectChange;
    const Bounds b = object.GetBounds(layout, kCopiedObjectBounds);
    const double box[4] = {b.left, b.top, b.right, b.bottom};
    std::copy(box, box + 4, record.newBox);
    RecordObjectChange(layout, record);
}

// The record at a chain offset; null past the chain's records.
TextCharacter* ChainRecordAt(LayoutRecord& layout, uint32_t chainKey, int32_t chainOffset, TE_RECORD** line) {
    // The chain offset is turned into a line and an offset in that line. An offset equal to the
    // line's record count is a valid caret place but has no record, so it gives null as well. The
    // line is written only on success.
    const TextPosition p = TextPosition::FromChain(layout, chainKey, chainOffset);
    TE_RECORD* found = p.objectId ? LookupTextObject(layout, p.objectId) : nullptr;
    if (!found || p.objectOffset < 0 || size_t(p.objectOffset) >= found->characters.size()) return nullptr;
    if (line) *line = found;
    return &found->characters[size_t(p.objectOffset)];
}

// The chain's text as a caret walks it (a hard line end is a line feed), from one chain offset to another.
std::u16string ChainTextBetween(LayoutRecord& layout, uint16_t anyLine, int32_t from, int32_t to) {
    // The first call has no buffer and only asks for the size, which counts the closing null; a
    // size of 1 or less therefore means no text. The null is cut off after the second call.
    const int32_t size = GetChainText(&layout, anyLine, nullptr, 0);
    if (size <= 1) return {};
    std::u16string text(size_t(size), u'\0');
    static_cast<void>(GetChainText(&layout, anyLine, text.data(), uint32_t(size)));
    text.resize(size_t(size - 1));
    // Both ends are clamped, and to never falls below from, so a reversed range gives an empty
    // string. With 5 units of text, 2 to 9 becomes 2 to 5 and gives 3 units. Callers can pass the
    // largest int32_t to mean the end of the text.
    from = std::clamp(from, 0, int32_t(text.size()));
    to = std::clamp(to, from, int32_t(text.size()));
    return text.substr(size_t(from), size_t(to - from));
}

// The style and text description the chain uses throughout, 0 each when it uses several.
void ChainSingleAttributes(const TextChain& chain, uint32_t& style, uint32_t& textDescription) {
    // A chain without characters leaves both sets empty and so gives 0 for both, the same answer
    // as for mixed use.
    std::set<uint32_t> styles, descriptions;
    for (const TE_RECORD* line : chain.lines)
        for (const TextCharacter& c : line->characters) {
            styles.insert(c.style);
            descriptions.insert(c.textDescription);
        }
    style = styles.size() == 1 ? *styles.begin() : 0;
    textDescription = descriptions.size() == 1 ? *descriptions.begin() : 0;
}

// A new line of the destination chain that the source chain maps to (made and mapped the first time),
// with the source line's content, settings and place.
TE_RECORD* CopyLineInto(LayoutRecord& destination, uint32_t layer, const TextChain& from,
                        const TE_RECORD& source, CopyContext& context, ReferenceMapping& refs) {
    // The map remembers the chain's key and not a pointer, so the chain is looked up for each
    // line. When the key no longer leads to a chain, a new one is made and replaces the mapping.
    auto mapped = context.chains.find(from.key);
    TextChain* chain =
        mapped == context.chains.end() ? nullptr : FindChainOfObject(destination, mapped->second);
    if (!chain) {
        const int32_t key = CreateTextChain(destination, layer);
        chain = key ? FindChainOfObject(destination, key) : nullptr;
        if (!chain) return nullptr;
        CopyChainSettings(*chain, from);
        chain->positionX = from.positionX;
        chain->positionY = from.positionY;
        chain->anchorX = from.anchorX;
        chain->anchorY = from.anchorY;
        context.chains[from.key] = key;
    }
    // The line is created inside the mapped chain, so lines copied one after another from the same
    // source chain end up together in one destination chain.
    const uint32_t id = CreateTextObject(destination, layer, source.GetId(), chain->key);
    TE_RECORD* line = id ? LookupTextObject(destination, id) : nullptr;
    if (!line) return nullptr;
    CopyLineContent(destination, *line, source, refs);
    line->XPos = source.XPos;
    line->txBase = source.txBase;
    line->cursor = source.cursor;
    line->name = source.name;
    // The line is placed after its content has been copied and recorded only after that, so the
    // change record holds the box at the final place.
    static_cast<void>(SetObjectPosition(destination, *line, source.GetOrigin(), 0));
    RecordCopiedObject(destination, *line);
    return line;
}

// The source text object copied into the layer: a box or block chain's first line brings its whole
// chain. The first new line's id, 0 when none was made.
uint16_t CopyTextObject(LayoutRecord& destination, uint32_t layer, LayoutRecord& source, TE_RECORD& line,
                        CopyContext& context, ReferenceMapping& refs) {
    TextChain* from = FindChainOfTextObject(source, line.GetId(), nullptr);
    if (!from) return 0;
    // By default just the given line is copied. A later line of a box or block chain also goes
    // alone; only the first line stands for the whole chain.
    std::vector<TE_RECORD*> lines{&line};
    if (IsBoxOrBlockLine(line) && !from->lines.empty() && from->lines.front() == &line) lines = from->lines;
    uint16_t first = 0;
    TextChain* made = nullptr;
    for (TE_RECORD* each : lines) {
        TE_RECORD* copy = CopyLineInto(destination, layer, *from, *each, context, refs);
        // The first failure ends the copying, but the lines made so far stay and are still grouped
        // and laid out below.
        if (!copy) break;
        if (first == 0) {
            first = copy->GetId();
            made = FindChainOfTextObject(destination, first, nullptr);
        }
    }
    if (first == 0) return 0;
    // The group is made for the first new line only, which represents its chain. CarryGroup may
    // afterwards move that line to the group its source's group maps to.
    static_cast<void>(CreateObjectGroup(&destination, layer, first));
    if (made) {
        // The lines of a box or block chain are stacked before the reflow, which then works on
        // lines that already have their order and places.
        if (IsBoxOrBlockLine(*made->lines.front())) StackLines(destination, *made);
        static_cast<void>(ReflowChain(destination, *made));
    }
    return first;
}

// The new object joins the group its source's group maps to; else its own new group is mapped to the
// source's and takes its switches.
void CarryGroup(LayoutRecord& destination, LayoutRecord& source, const GenericRenderObject& from,
                GenericRenderObject& copy, CopyContext& context) {
    const uint32_t group = from.GetGroup();
    if (group == 0) return;
    // The first member copied from a source group sets the mapping and later members join it. If
    // objects 4 and 9 share a source group, the copy of 4 keeps its own new group and the copy of
    // 9 is added to that one.
    if (auto mapped = context.groups.find(group); mapped != context.groups.end()) {
        static_cast<void>(AddObjectToGroup(&destination, mapped->second, copy.GetId()));
        return;
    }
    const uint32_t own = copy.GetGroup();
    if (own == 0) return;
    context.groups[group] = own;
    GroupPropertiesData properties{};
    // The version and a full opacity are filled in before the source group is asked for its
    // properties; they are applied to the new group only if that call succeeds.
    properties.version = 2;
    properties.opacity = 1.0;
    if (GetGroupProperties(&source, group, &properties))
        static_cast<void>(SetGroupProperties(&destination, own, &properties));
    // Despite its name, this field keeps the first group mapped in this copy, because it is
    // written only while it is 0. StackCopiedGroups starts from that group's position.
    if (context.lastGroup == 0) context.lastGroup = own;
}

// The mapped groups stacked, in their sources' order, from the remembered group's position on.
void StackCopiedGroups(LayoutRecord& destination, LayoutRecord& source, const CopyContext& context) {
    if (context.lastGroup == 0) return;
    std::vector<std::pair<int32_t, uint32_t>> order;
    // Sorting by the source index restores the source's stacking order, whatever order the ids
    // were copied in. If source groups at indices 5 and 2 were copied, the copy of the one at 2 is
    // placed first and the other directly after it.
    for (const auto& [from, to] : context.groups) order.emplace_back(GetGroupIndex(&source, from), to);
    std::sort(order.begin(), order.end());
    int32_t position = GetGroupIndex(&destination, context.lastGroup);
    for (const auto& [index, group] : order) {
        if (position < 0) break;
        static_cast<void>(MoveGroup(&destination, group, uint32_t(position)));
        // The index is read back after each move, since taking a group out of its old place can
        // shift the others. A negative index means there is no position to go on from.
        position = GetGroupIndex(&destination, group) + 1;
    }
}

uint16_t CopyOneObject(LayoutRecord& destination, uint32_t layer, LayoutRecord& source, uint16_t id,
                       CopyContext& context, ReferenceMapping& refs) {
    // An id that finds no object makes both casts fail, so copy stays 0 and the function returns
    // before the object is dereferenced.
    GenericRenderObject* object = LookupObject(source, id);
    uint16_t copy = 0;
    if (auto* line = dynamic_cast<TE_RECORD*>(object)) {
        copy = CopyTextObject(destination, layer, source, *line, context, refs);
    } else if (auto* graphic = dynamic_cast<GE_RECORD*>(object)) {
        copy = CopyGraphicInto(destination, *graphic, layer, graphic->cursor, refs);
        if (GenericRenderObject* made = copy ? LookupObject(destination, copy) : nullptr)
            RecordCopiedObject(destination, *made);
    }
    GenericRenderObject* made = copy ? LookupObject(destination, copy) : nullptr;
    if (!made) return 0;
    CarryGroup(destination, source, *object, *made, context);
    double x = 0.0, y = 0.0;
    // Each coordinate is carried over only if the source can report it. This comes after the group
    // step, so it has the last word on where the copy lies.
    if (GetObjectX(&source, id, &x)) static_cast<void>(SetObjectX(&destination, copy, x));
    if (GetObjectY(&source, id, &y)) static_cast<void>(SetObjectY(&destination, copy, y));
    return copy;
}

// The chains of a layer with the position of their first lines.
struct ChainPlace {
    int32_t key;
    uint16_t firstLine;
    Point2 at;
};

std::vector<ChainPlace> ChainPlacesOf(Page& page) {
    std::vector<ChainPlace> places;
    // Chains without a first line have no position to compare, so they take no part in pairing and
    // are neither replaced nor deleted by UpdateLayoutFrom.
    for (TextChain& chain : page.chains)
        if (!chain.lines.empty() && chain.lines.front())
            places.push_back({chain.key, chain.lines.front()->GetId(), chain.lines.front()->GetOrigin()});
    return places;
}

// The destination chain's text replaced by the source chain's codes.
void ReplaceChainText(LayoutRecord& destination, const ChainPlace& to, LayoutRecord& source,
                      const ChainPlace& from) {
    const std::u16string text =
        ChainTextBetween(source, from.firstLine, 0, std::numeric_limits<int32_t>::max());
    // The old text is deleted from the start of the first line up to the chain's character count.
    // A chain that holds no characters skips the deletion.
    const int32_t count = ChainCharacterCount(destination, uint32_t(to.key));
    if (count > 0) {
        const TextPosition end = TextPosition::FromChain(destination, uint32_t(to.key), count);
        TextCaret start{to.firstLine, 0, 0, 0}, stop{end.editingId, end.editingOffset, 0, 0};
        static_cast<void>(DeleteTextRange(&destination, &start, &stop));
    }
    // The chain is found again because the deletion can change its lines. The insertion then uses
    // the line that is first now, which need not be the one remembered in the place. An empty
    // source text leaves the chain emptied.
    TextChain* chain = FindChainOfObject(destination, to.key);
    if (!chain || chain->lines.empty() || text.empty()) return;
    static_cast<void>(InsertText(destination, ObjectOffset{chain->lines.front()->GetId(), 0}, text.data(),
                                 uint32_t(text.size()), 0));
}

void DeleteChainLines(LayoutRecord& layout, int32_t key) {
    TextChain* chain = FindChainOfObject(layout, key);
    if (!chain) return;
    // The ids are copied out first, because each deletion takes a line out of the list that would
    // otherwise be iterated.
    std::vector<uint16_t> ids;
    for (const TE_RECORD* line : chain->lines) ids.push_back(line->GetId());
    for (uint16_t id : ids) static_cast<void>(DeleteObject(&layout, id));
}

// The objects a group member stands for: a box or block chain's first line stands for its chain.
std::vector<GenericRenderObject*> GroupMemberObjects(LayoutRecord& layout, uint16_t member) {
    GenericRenderObject* object = LookupObject(layout, member);
    if (!object) return {};
    auto* line = dynamic_cast<TE_RECORD*>(object);
    // Only the first line widens to the chain. Another line that is itself a member stands for
    // itself, so one object can be returned for two members; UnlinkGroupedResources copes with
    // that through its sets of made resources.
    if (line && IsBoxOrBlockLine(*line))
        if (TextChain* chain = FindChainOfTextObject(layout, member, nullptr))
            if (!chain->lines.empty() && chain->lines.front() == line)
                return std::vector<GenericRenderObject*>(chain->lines.begin(), chain->lines.end());
    return {object};
}

} // namespace

uint32_t MapStyle(LayoutRecord& destination, LayoutRecord& source, uint32_t style, CopyContext& context) {
    // Each successful call takes one content use, also when the style was already mapped, so every
    // returned style is owed one release. For source styles 3, 3, 7 the first call makes a style,
    // the second reuses it with another use, and the third makes a new one.
    if (auto mapped = context.styles.find(style); mapped != context.styles.end()) {
        static_cast<void>(RetainStyle(&destination, mapped->second, kContentUse));
        return mapped->second;
    }
    LookDescription look;
    // A style that cannot be read gives 0 and is not entered in the map, so a later call tries it
    // again.
    if (!LookFromStyle(source, style, look)) return 0;
    uint32_t made = StyleFromLook(destination, look, 0);
    if (made == 0) return 0;
    const StyleRecord* atInsertion =
        context.insertionStyle ? destination.tables.styles.Find(context.insertionStyle) : nullptr;
    const StyleRecord* fresh = destination.tables.styles.Find(made);
    // When the new style equals the one at the insertion point, the new one is given up and the
    // existing one used, so pasted text that looks the same adds no duplicate. This happens before
    // the use is taken, while nothing here holds the new style yet.
    if (atInsertion && fresh && StylesEqual(destination, *atInsertion, *fresh)) {
        static_cast<void>(DeleteStyleIfUnused(destination, made));
        made = context.insertionStyle;
    }
    // Cleared after the first style is made, whether or not it matched, so later styles of the
    // same copy are not compared with the insertion point.
    context.insertionStyle = 0;
    static_cast<void>(RetainStyle(&destination, made, kContentUse));
    context.styles[style] = made;
    return made;
}

uint32_t MapTextDescription(LayoutRecord& destination, LayoutRecord& source, uint32_t textDescription,
                            CopyContext& context, bool retain) {
    // This works like MapStyle, with the content use left to the caller's choice: without retain,
    // neither the mapped nor the fresh result gains a use here.
    if (auto mapped = context.textDescriptions.find(textDescription);
        mapped != context.textDescriptions.end()) {
        if (retain) static_cast<void>(RetainTextDescription(&destination, mapped->second, kContentUse));
        return mapped->second;
    }
    // The source record is checked before anything is created, so an unknown text description adds
    // nothing to the destination.
    if (!source.tables.textDescriptions.Find(textDescription)) return 0;
    TypeSpecBytes spec = FreshTypeSpec();
    static_cast<void>(GetTypeSpec(&source, spec.data(), textDescription, true));
    uint32_t made = NewTextDescription(&destination, 0);
    if (made == 0) return 0;
    static_cast<void>(SetTypeSpec(&destination, made, spec.data(), true));
    const TextDescriptionRecord* atInsertion =
        context.insertionTextDescription
            ? destination.tables.textDescriptions.Find(context.insertionTextDescription)
            : nullptr;
    const TextDescriptionRecord* fresh = destination.tables.textDescriptions.Find(made);
    if (atInsertion && fresh && TextDescriptionsEqual(*atInsertion, *fresh)) {
        static_cast<void>(DeleteTextDescriptionIfUnused(destination, made));
        made = context.insertionTextDescription;
    }
    context.insertionTextDescription = 0;
    if (retain) static_cast<void>(RetainTextDescription(&destination, made, kContentUse));
    context.textDescriptions[textDescription] = made;
    return made;
}

uint32_t CopyLogoEntryFrom(LayoutRecord& destination, LayoutRecord& source, uint32_t logo) {
    const LogoRecord* from = FindLogo(&source, logo);
    if (!from) return 0;
    // The record is copied by value because creating a logo can change the table that from points
    // into when both layouts are the same one.
    const LogoRecord content = *from;
    const uint32_t id = CreateLogo(&destination);
    LogoRecord* to = FindLogo(&destination, id);
    if (!to) return 0;
    *to = content;
    // The assignment above also brought the source's id and file reference. The id is put back,
    // and the reference is cleared because its number belongs to the source's table; it is set
    // again only if the source's file entry is found and added here.
    to->id = id;
    to->fileReference = 0;
    const auto file = FindFileReference(source, kLogoFile, uint16_t(content.fileReference));
    if (content.fileReference != 0 && file != source.tables.fileReferences.end())
        to->fileReference = AddFileReference(&destination, file->second.fileString.c_str(), kLogoFile);
    return id;
}

void CopyObjectsFrom(LayoutRecord* destination, uint32_t layer, LayoutRecord* source, const uint16_t* first,
                     const uint16_t* last, uint32_t /*option*/, CopiedObjectCallback callback, void* data) {
    if (!destination || !source || layer >= destination->pages.size()) return;
    ChangeScopes scopes(*destination);
    SuspendLayoutScope suspended(*destination);
    // One context serves the whole list, so objects that share a chain, group, style or text
    // description in the source share its copy too.
    CopyContext context;
    CarriedReferences refs(*destination, *source, context);
    for (const uint16_t* id = first; id && id < last; ++id) {
        const uint16_t copy = CopyOneObject(*destination, layer, *source, *id, context, refs);
        // The callback runs for each id in list order, with 0 as the copy when nothing could be
        // made. A failed object does not stop the rest.
        if (callback) callback(*id, copy, data);
    }
    // Stacking has to wait for the loop, since the map of groups is complete only then.
    StackCopiedGroups(*destination, *source, context);
}

uint8_t CopyTextRangeFrom(LayoutRecord* destination, uint32_t object, int32_t offset, LayoutRecord* source,
                          uint32_t startId, int32_t startOffset, uint32_t endId, int32_t endOffset,
                          uint16_t* copyStartId, int32_t* copyStartOffset, uint16_t* copyEndId,
                          int32_t* copyEndOffset) {
    if (!destination || !source) return 0;
    TextPosition from = TextPosition::FromId(*source, startId, startOffset, false);
    TextPosition to = TextPosition::FromId(*source, endId, endOffset, false);
    // Both ends must lie in the same chain, and a chain key of 0 means the position was not found.
    // The ends may come in either order.
    if (from.chainKey == 0 || from.chainKey != to.chainKey) return 0;
    if (to.chainOffset < from.chainOffset) std::swap(from, to);
    const std::u16string codes = ChainTextBetween(*source, from.objectId, from.chainOffset, to.chainOffset);
    const TextPosition at = TextPosition::FromId(*destination, object, offset, false);
    TextChain* chain = at.chainKey ? FindChainOfObject(*destination, int32_t(at.chainKey)) : nullptr;
    if (!chain) return 0;
    ChangeScopes scopes(*destination);
    CopyContext context;
    // Inside the text the character before the insertion point gives the style and text
    // description to compare with. At offset 0 there is none, so the chain's own are used,
    // provided it uses a single one throughout.
    if (at.chainOffset == 0) {
        ChainSingleAttributes(*chain, context.insertionStyle, context.insertionTextDescription);
    } else if (const TextCharacter* before =
                   ChainRecordAt(*destination, at.chainKey, at.chainOffset - 1, nullptr)) {
        context.insertionStyle = before->style;
        context.insertionTextDescription = before->textDescription;
    }
    const uint32_t count = uint32_t(codes.size());
    if (count > 0) {
        const ObjectOffset after =
            InsertText(*destination, ObjectOffset{at.objectId, at.objectOffset}, codes.data(), count, 0);
        const TextPosition end = TextPosition::FromId(*destination, after.object, after.offset, true);
        // The loop below pairs source and destination records by offset, which works only if the
        // insertion advanced by exactly one position per code: 3 codes inserted at chain offset 4
        // must end at 7.
        if (end.chainKey != at.chainKey || end.chainOffset != at.chainOffset + int32_t(count)) return 0;
    }
    std::set<TE_RECORD*> touched;
    for (uint32_t i = 0; i < count; ++i) {
        const TextCharacter* read =
            ChainRecordAt(*source, from.chainKey, from.chainOffset + int32_t(i), nullptr);
        TE_RECORD* line = nullptr;
        TextCharacter* written = ChainRecordAt(*destination, at.chainKey, at.chainOffset + int32_t(i), &line);
        // If either record is missing, the character keeps the attributes the insertion gave it.
        if (!read || !written) continue;
        const uint32_t index = uint32_t(written - line->characters.data());
        if (const uint32_t style = MapStyle(*destination, *source, read->style, context)) {
            static_cast<void>(SetCharacterStyle(*destination, *line, index, style));
            // MapStyle took a use so that the style stays held until the character has it; that
            // temporary use is given back here. The text description below follows the same
            // pattern.
            static_cast<void>(ReleaseStyle(destination, style, kContentUse));
        }
        if (const uint32_t td =
                MapTextDescription(*destination, *source, read->textDescription, context, true)) {
            static_cast<void>(SetCharacterTextDescription(*destination, *line, index, td));
            static_cast<void>(ReleaseTextDescription(destination, td, kContentUse));
        }
        touched.insert(line);
    }
    // The set holds each changed line once, so a line is measured a single time however many of
    // its characters were restyled. The reflow follows when all of them have their new sizes.
    for (TE_RECORD* line : touched) {
        line->remeasure |= 3;
        static_cast<void>(RemeasureTextObject(*destination, *line));
        InvalidateTextObject(*destination, *line);
        line->contentChanged = 1;
    }
    if (TextChain* flowed = FindChainOfObject(*destination, int32_t(at.chainKey)))
        static_cast<void>(ReflowChain(*destination, *flowed));
    // The reflow can move characters to other lines, so the reported ends are worked out from
    // chain offsets and only now. With nothing to copy both ends are the same position, and the
    // result is still 1.
    const TextPosition start = TextPosition::FromChain(*destination, at.chainKey, at.chainOffset);
    const TextPosition stop =
        TextPosition::FromChain(*destination, at.chainKey, at.chainOffset + int32_t(count));
    if (copyStartId) *copyStartId = start.editingId;
    if (copyStartOffset) *copyStartOffset = start.editingOffset;
    if (copyEndId) *copyEndId = stop.editingId;
    if (copyEndOffset) *copyEndOffset = stop.editingOffset;
    return 1;
}

void UpdateLayoutFrom(LayoutRecord* destination, LayoutRecord* source, uint32_t flags) {
    if (!destination || !source) return;
    ObjectBatchScope batch(*destination);
    NotificationScope notifyDestination(*destination), notifySource(*source);
    const size_t layers = std::min(destination->pages.size(), source->pages.size());
    for (size_t layer = 0; layer < layers; ++layer) {
        const std::vector<ChainPlace> sourceChains = ChainPlacesOf(*source->pages[layer]);
        std::vector<ChainPlace> left = ChainPlacesOf(*destination->pages[layer]);
        std::vector<std::pair<ChainPlace, ChainPlace>> pairs;
        std::vector<ChainPlace> unpaired;
        // Source chains choose in order, each taking the nearest destination chain still free.
        // From (0, 0), chains at (3, 4) and (10, 0) lie 5 and 10 away, so the first is taken. On a
        // tie the earlier one stays, because only a smaller distance replaces it.
        for (const ChainPlace& s : sourceChains) {
            auto nearest = left.end();
            double best = std::numeric_limits<double>::infinity();
            for (auto d = left.begin(); d != left.end(); ++d) {
                const double distance = std::hypot(d->at.x - s.at.x, d->at.y - s.at.y);
                if (distance < best) {
                    best = distance;
                    nearest = d;
                }
            }
            if (nearest == left.end()) {
                unpaired.push_back(s);
                continue;
            }
            pairs.emplace_back(s, *nearest);
            // A destination chain leaves the list once taken, so it is paired at most once; what
            // remains after the loop has no source chain.
            left.erase(nearest);
        }
        // Text is replaced only after the layer's pairing is settled, so changes made to one chain
        // cannot affect which chain another source is matched with.
        for (const auto& [s, d] : pairs) ReplaceChainText(*destination, d, *source, s);
        if (flags & 1)
            for (const ChainPlace& s : unpaired) {
                const uint16_t id = s.firstLine;
                CopyObjectsFrom(destination, 0, source, &id, &id + 1, 0, nullptr, nullptr);
            }
        // Without this flag, destination chains that found no partner keep their text.
        if (flags & 2)
            for (const ChainPlace& d : left) DeleteChainLines(*destination, d.key);
    }
}

void UnlinkGroupedResources(LayoutRecord* layout) {
    if (!layout) return;
    ChangeScopes scopes(*layout);
    std::vector<uint16_t> members;
    for (const auto& page : layout->pages)
        for (const RenderGroup& group : page->groups)
            members.insert(members.end(), group.members.begin(), group.members.end());
    // Each replaced resource gets one unlinked duplicate for the whole call; the duplicate's own first
    // use is dropped once every holder took one of its own.
    std::map<uint32_t, uint32_t> styles, descriptions; // replaced -> its duplicate
    std::set<uint32_t> madeStyles, madeDescriptions;
    // A style made by this call is returned as it is, so an object reached through two members
    // does not get a duplicate of a duplicate. A failed duplication is remembered as 0 and not
    // tried again; the users below skip 0 and keep the old style.
    auto unlinkedStyle = [&](uint32_t style) -> uint32_t {
        if (madeStyles.count(style)) return style;
        auto [at, fresh] = styles.try_emplace(style, 0);
        if (fresh) {
            at->second = DuplicateStyle(layout, style);
            if (StyleRecord* made = layout->tables.styles.Find(at->second)) made->linked = 0;
            madeStyles.insert(at->second);
        }
        return at->second;
    };
    // The same scheme as for styles, with its own map and set because the two kinds of id are
    // numbered in separate tables.
    auto unlinkedDescription = [&](uint32_t td) -> uint32_t {
        if (madeDescriptions.count(td)) return td;
        auto [at, fresh] = descriptions.try_emplace(td, 0);
        if (fresh) {
            at->second = DuplicateTextDescription(layout, td);
            if (TextDescriptionRecord* made = layout->tables.textDescriptions.Find(at->second))
                made->linked = 0;
            madeDescriptions.insert(at->second);
        }
        return at->second;
    };
    for (uint16_t member : members)
        for (GenericRenderObject* object : GroupMemberObjects(*layout, member)) {
            if (auto* line = dynamic_cast<TE_RECORD*>(object)) {
                for (uint32_t i = 0; i < line->characters.size(); ++i) {
                    // Taken by value, so that the text description tested after the style change
                    // is the one the character had at the start.
                    const TextCharacter c = line->characters[i];
                    if (const uint32_t style = unlinkedStyle(c.style); style != 0 && style != c.style)
                        static_cast<void>(SetCharacterStyle(*layout, *line, i, style));
                    if (const uint32_t td = unlinkedDescription(c.textDescription);
                        td != 0 && td != c.textDescription)
                        static_cast<void>(SetCharacterTextDescription(*layout, *line, i, td));
                }
            } else if (auto* graphic = dynamic_cast<GE_RECORD*>(object)) {
                const uint32_t old = graphic->style;
                const uint32_t made = unlinkedStyle(old);
                // A failed duplication leaves the graphic its style.
                if (made == 0 || made == old) continue;
                // The change record is made while the graphic still has its old style and is filed
                // after the swap. The new style is retained before the old one is released, so the
                // graphic is never without a held style.
                const ChangeRecord change = MakeChangeRecord(*graphic);
                static_cast<void>(RetainStyle(layout, made, kContentUse));
                graphic->style = made;
                static_cast<void>(ReleaseStyle(layout, old, kContentUse));
                RecordObjectChange(*layout, change);
            }
        }
    // If three characters shared style 5, they now share one duplicate with a use for each of
    // them, and the release here takes away only the use that came from making it.
    for (uint32_t made : madeStyles) static_cast<void>(ReleaseStyle(layout, made, kContentUse));
    for (uint32_t made : madeDescriptions)
        static_cast<void>(ReleaseTextDescription(layout, made, kContentUse));
}

} // namespace restrel
