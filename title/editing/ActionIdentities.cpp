// The identities of the named actions (their keys, English names and resource GUIDs), made once from
// the naming and numbering rules of each category, and their descriptors for the structure manager.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>

#include "title/editing/LayoutActions.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

// The rows hold offsets into ActionInfoRecord, not addresses, so this one table serves every
// record: RegisterAll passes it to the accessor together with the record to read. A change to the
// record's guid or name field has to be matched here.
const KeyTableRow ActionInfoKeys[2] = {
    {"resource guid", ValueType::kGuid, 0, 0, offsetof(ActionInfoRecord, guid), -1},
    {"english name", ValueType::kString, 1024, 0, offsetof(ActionInfoRecord, name), -1},
};

// The array size comes from kActionCategoryCount. More names than that do not compile, but fewer
// do, and leave null pointers at the end.
const char* const kActionCategoryKeys[kActionCategoryCount] = {"nudge",
                                                               "select",
                                                               "delete",
                                                               "render groups",
                                                               "spline",
                                                               "align",
                                                               "align to layout",
                                                               "align to title safe area",
                                                               "align to action safe area",
                                                               "distribute",
                                                               "distribute space",
                                                               "logo",
                                                               "style manipulation",
                                                               "navigate",
                                                               "select navigate",
                                                               "link"};

namespace {

// The tail of a family's GUIDs: the second and third fields and the last eight bytes.
struct Tail {
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
// Actions that share a tail differ only in the first GUID field, so within one tail the number
// runs of the different families must not overlap. Several runs below follow directly on one
// another, and a new action in the middle of a generated family shifts the GUIDs after it.
constexpr Tail kTailA = {0x3AD9, 0x11D5, {0xA0, 0xA0, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailB = {0x58DE, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailC = {0xAD31, 0x11D5, {0xA0, 0xAF, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailD = {0xE9A1, 0x11D5, {0xA0, 0xB9, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailE = {0x50BA, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailF = {0x7F45, 0x11D6, {0xA0, 0xDA, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailG = {0x41C2, 0x11D6, {0xA0, 0xC9, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Tail kTailH = {0x5C71, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};

Lumaret::Guid MakeGuid(uint32_t first, const Tail& tail) {
    Lumaret::Guid guid;
    guid.data1 = first;
    guid.data2 = tail.data2;
    guid.data3 = tail.data3;
    std::memcpy(guid.data4, tail.data4, sizeof guid.data4);
    return guid;
}

// Every word, and every part of a hyphenated word, capitalised.
std::string TitleCase(const std::string& text) {
    std::string out = text;
    bool start = true;
    for (char& c : out) {
        // Only ASCII a to z is changed, without the C locale: "half-pixel left" becomes
        // "Half-Pixel Left".
        if (start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        start = c == ' ' || c == '-';
    }
    return out;
}

// Owns the key text that an ActionIdentity later points to, so once the identities are made a
// Named must be neither moved nor changed.
struct Named {
    std::string key;
    std::string name;
    Lumaret::Guid guid;
};

// The records and identities are parallel: entry i of both belongs to the i-th action counted
// through all structures in order. RegisterAll walks the structures with a running index and
// relies on this.
struct Table {
    // Per structure type, its actions in key order; the records and keys stay where they are made.
    std::vector<std::pair<int32_t, std::vector<Named>>> structures;
    std::vector<ActionInfoRecord> records;
    std::vector<ActionIdentity> identities;
};

// The order is part of the identities. Aligned and DistributeSpace compute the GUID from the index
// of the scope, so reordering the entries would give existing actions other GUIDs.
const char* const kScopes[] = {"selection",   "selected text", "selected graphics",
                               "all objects", "all text",      "all graphics"};
// Aligned adds this index to six times the scope index, so the order fixes GUIDs here as well.
const char* const kEdges[] = {"left", "right", "horizontal center", "top", "bottom", "vertical center"};

std::vector<Named> Nudges() {
    const char* const amounts[] = {"half-pixel", "one pixel", "two pixels", "five pixels", "ten pixels"};
    const char* const directions[] = {"left", "right", "up", "down"};
    std::vector<Named> out;
    // The first three amounts and the last two count in separate runs. Four directions use up 12
    // numbers of the small run, to 0x6ED0323B, just before "all" of the select family, and 8 of
    // the large run, to 0xAFF94F18, just before the first navigate action.
    uint32_t small = 0x6ED03230, large = 0xAFF94F11;
    for (const char* direction : directions) {
        for (int a = 0; a < 5; ++a) {
            const std::string key = std::string(amounts[a]) + " " + direction;
            out.push_back({key, "Nudge " + TitleCase(key),
                           a < 3 ? MakeGuid(small++, kTailA) : MakeGuid(large++, kTailB)});
        }
    }
    return out;
}

// The GUID of such a row is written out, not counted, so its position in the table has no effect
// on it.
struct Fixed {
    const char* key;
    const char* name;
    uint32_t first;
    const Tail* tail;
};

std::vector<Named> FromFixed(const Fixed* first, const Fixed* last) {
    std::vector<Named> out;
    for (const Fixed* row = first; row != last; ++row)
        out.push_back({row->key, row->name, MakeGuid(row->first, *row->tail)});
    return out;
}

// Row order sets the order in which the actions are listed and does not follow the numbers: "add
// all text" with 0x6ED0323F comes before "all graphics" with 0x6ED0323E.
constexpr Fixed kSelectIdentities[] = {
    {"all", "Select All", 0x6ED0323C, &kTailA},
    {"all text", "Select All Text", 0x6ED0323D, &kTailA},
    {"add all text", "Select All Text (Add)", 0x6ED0323F, &kTailA},
    {"all graphics", "Select All Graphics", 0x6ED0323E, &kTailA},
    {"add all graphics", "Select All Graphics (Add)", 0x6ED03240, &kTailA},
    {"default object", "Select Default Object", 0x6ED03241, &kTailA},
    {"none", "Select None", 0x6ED03242, &kTailA},
    {"deselect all text", "Deselect All Text", 0x6ED03243, &kTailA},
    {"deselect all graphics", "Deselect All Graphics", 0x6ED03244, &kTailA},
    {"invert selection", "Invert Selection", 0x6ED03245, &kTailA},
    {"invert text selection", "Invert Text Selection", 0x6ED03246, &kTailA},
    {"invert graphic selection", "Invert Graphic Selection", 0x6ED03247, &kTailA},
    {"editable text", "Select Editable Text", 0xCB498624, &kTailG},
    {"not editable text", "Deselect Editable Text", 0xCB498625, &kTailG},
    {"select current word", "Select Current Word", 0x7B63BC23, &kTailE},
    {"select current line", "Select Current Line", 0x7B63BC24, &kTailE},
    {"select current chain", "Select Current Chain", 0x7B63BC25, &kTailE},
    {"swap text range anchor", "Swap Text Range Anchor", 0x7B63BC26, &kTailE},
    {"select next control point", "Select Next Control Point", 0x7B63BC27, &kTailE},
    {"select previous control point", "Select Previous Control Point", 0x7B63BC28, &kTailE},
    {"select next object", "Select Next Object", 0x75345727, &kTailF},
    {"select previous object", "Select Previous Object", 0x75345728, &kTailF},
    {"select bottom object", "Select Bottom Object", 0x7534572A, &kTailF},
    {"select top object", "Select Top Object", 0x7534572B, &kTailF},
};

// Two rows take numbers from within runs of other families: 0x7B63BC29 lies between the control
// point selections and the spline actions, and 0x75345729 between the object selections.
constexpr Fixed kDeleteIdentities[] = {
    {"selection", "Delete Selection", 0x6ED03248, &kTailA},
    {"selected objects", "Delete Selected Objects", 0x6ED03249, &kTailA},
    {"selected text objects", "Delete Selected Text Objects", 0x6ED0324A, &kTailA},
    {"selected graphic objects", "Delete Selected Graphic Objects", 0x6ED0324B, &kTailA},
    {"selected text range", "Delete Selected Text Range", 0x62B44399, &kTailC},
    {"all objects", "Delete All", 0x6ED0324C, &kTailA},
    {"all text objects", "Delete All Text", 0x6ED0324D, &kTailA},
    {"all graphic objects", "Delete All Graphics", 0x6ED0324E, &kTailA},
    {"selected control point", "Delete Selected Control Point", 0x7B63BC29, &kTailE},
    {"empty objects", "Delete Unselected Empty Objects", 0x75345729, &kTailF},
};

constexpr Fixed kSplineIdentities[] = {
    {"open spline", "Open Spline", 0x7B63BC2A, &kTailE},
    {"close spline", "Close Spline", 0x7B63BC2B, &kTailE},
};

constexpr Fixed kLogoIdentities[] = {
    {"natural logo size", "Set Natural Logo Size", 0x62B4439A, &kTailC},
    {"natural logo aspect", "Set Natural Logo Aspect", 0xCB498627, &kTailG},
};

// The GUIDs are counted in the order of the add calls: 6 scopes by 4 steps, 5 scopes by 2 steps
// and one single key make 35 numbers, 0x62B44322 to 0x62B44344. The next one, 0x62B44345, is where
// the "To" alignments start, so there is no room for another key.
std::vector<Named> RenderGroups() {
    std::vector<Named> out;
    uint32_t first = 0x62B44322;
    auto add = [&](const std::string& key) {
        out.push_back({key, TitleCase(key), MakeGuid(first++, kTailC)});
    };
    for (const char* scope :
         {"selection", "selected groups", "selected text", "selected graphics", "all text", "all graphics"})
        for (const char* step : {"forward", "back", "to front", "to back"})
            add(std::string("move ") + scope + " " + step);
    for (const char* scope : {"selection", "selected text", "selected graphics", "all text", "all graphics"})
        for (const char* step : {"to front", "to back"}) add(std::string("group ") + scope + " " + step);
    add("group all objects");
    return out;
}

// The 36 keys of an align or distribute family with names "<prefix> <Scope> <infix><Edge>" and the GUID
// of each position.
template <class GuidOf> std::vector<Named> Aligned(const char* prefix, const char* infix, GuidOf guidOf) {
    std::vector<Named> out;
    for (int s = 0; s < 6; ++s) {
        for (int e = 0; e < 6; ++e) {
            // The scope is the slower index: "all objects" (3) with "right" (1) gives 3 * 6 + 1 =
            // 19. The guidOf functions in BuildTable depend on this numbering.
            const int position = s * 6 + e;
            out.push_back(
                {std::string(kScopes[s]) + " " + kEdges[e],
                 std::string(prefix) + " " + TitleCase(kScopes[s]) + " " + infix + TitleCase(kEdges[e]),
                 guidOf(position)});
        }
    }
    return out;
}

// Twelve numbers, two to a scope with horizontal first: "selection horizontal" has 0x62B4438D and
// "all graphics vertical" has 0x62B44398. The next number belongs to "selected text range" of the
// delete family.
std::vector<Named> DistributeSpace() {
    std::vector<Named> out;
    for (int s = 0; s < 6; ++s) {
        for (int d = 0; d < 2; ++d) {
            out.push_back({std::string(kScopes[s]) + (d == 0 ? " horizontal" : " vertical"),
                           "Distribute " + TitleCase(kScopes[s]) + (d == 0 ? " Horizontally" : " Vertically"),
                           MakeGuid(0x62B4438D + uint32_t(s * 2 + d), kTailC)});
        }
    }
    return out;
}

// The unit is 0 to 2 for position, character and word, 3 for a line and 4 for a chain. Navigates
// reads it only to leave out unit 0.
struct NavigateKey {
    std::string key;
    std::string name;
    int32_t unit;
};

// Navigates hands out GUIDs in the order of this list, so an entry added or moved anywhere but at
// the end renumbers those behind it.
std::vector<NavigateKey> NavigateKeys() {
    std::vector<NavigateKey> out;
    const char* const units[] = {"position", "character", "word"};
    auto steps = [&](const char* direction, const char* shown) {
        for (int u = 0; u < 3; ++u)
            out.push_back({std::string(direction) + " next " + units[u],
                           std::string("Navigate ") + shown + " One " + TitleCase(units[u]), u});
    };
    steps("left", "Left");
    steps("right", "Right");
    steps("up", "Up");
    steps("down", "Down");
    steps("backward", "Back");
    out.push_back({"backward line start", "Navigate To Line Start", 3});
    out.push_back({"backward chain start", "Navigate To Chain Start", 4});
    steps("forward", "Forward");
    out.push_back({"forward line end", "Navigate To Line End", 3});
    out.push_back({"forward chain end", "Navigate To Chain End", 4});
    return out;
}

std::vector<Named> Navigates(bool selecting) {
    std::vector<Named> out;
    // The plain family has 22 keys and so uses 0xAFF94F19 to 0xAFF94F2E, which ends right before
    // the start of the selecting one.
    uint32_t first = selecting ? 0xAFF94F2F : 0xAFF94F19;
    for (const NavigateKey& key : NavigateKeys()) {
        // Skipped before first is incremented, so the six position steps use up no number and the
        // selecting family has 16 consecutive GUIDs. "left next character" is 0xAFF94F1A when
        // navigating and 0xAFF94F2F when selecting.
        if (selecting && key.unit == 0) continue;
        // The selecting names keep the whole navigate name: "Select Navigate Left One Character".
        out.push_back({key.key, (selecting ? "Select " : "") + key.name, MakeGuid(first++, kTailB)});
    }
    return out;
}

// For GUIDs outside the shared tails. The list may have at most eight bytes, the size of data4; a
// shorter one leaves zeros at the end.
Lumaret::Guid Braced(uint32_t first, uint16_t second, uint16_t third, std::initializer_list<uint8_t> rest) {
    Tail tail{second, third, {}};
    std::copy(rest.begin(), rest.end(), tail.data4);
    return MakeGuid(first, tail);
}

const Lumaret::Guid kInsertTextLogoGuid =
    Braced(0x22EF2C7D, 0x7EA9, 0x48FA, {0x92, 0x89, 0x9D, 0x39, 0xB8, 0x88, 0xDD, 0xF0});

// Built in place: the identities point into the table's own strings and records.
void BuildTable(Table& table) {
    // The order of the entries below is the order of ActionIdentities, and with it decides which
    // action a search by GUID meets first.
    auto& s = table.structures;
    s.push_back({95546, Nudges()});
    s.push_back({95556, FromFixed(std::begin(kSelectIdentities), std::end(kSelectIdentities))});
    s.push_back({95566, FromFixed(std::begin(kDeleteIdentities), std::end(kDeleteIdentities))});
    s.push_back({95576, RenderGroups()});
    s.push_back({95626, FromFixed(std::begin(kSplineIdentities), std::end(kSplineIdentities))});
    // Positions 0 to 35 take 0x62B44345 to 0x62B44368, and the distribute family further down
    // continues at 0x62B44369.
    s.push_back(
        {95586, Aligned("Align", "To ", [](int p) { return MakeGuid(0x62B44345 + uint32_t(p), kTailC); })});
    s.push_back({95587, Aligned("Align", "To Layout ",
                                [](int p) { return MakeGuid(0x907DD10E + uint32_t(p), kTailD); })});
    // Position 19, "all objects right", has a GUID of its own outside the run. The base for the
    // later positions is one higher, so 18 gives 0xAFF94ED9 and 20 gives 0xAFF94EDC.
    s.push_back({95588, Aligned("Align", "To Safe Title ", [](int p) {
                     if (p == 19) return MakeGuid(0x42938113, kTailH);
                     return MakeGuid((p < 19 ? 0xAFF94EC7 : 0xAFF94EC8) + uint32_t(p), kTailB);
                 })});
    // The run leaves out one number before position 34, "all graphics bottom": 33 gives 0xAFF94F0D
    // and 34 gives 0xAFF94F0F. Position 35 ends it at 0xAFF94F10, just before the large nudges.
    s.push_back({95589, Aligned("Align", "To Safe Action ", [](int p) {
                     return MakeGuid((p < 34 ? 0xAFF94EEC : 0xAFF94EED) + uint32_t(p), kTailB);
                 })});
    s.push_back(
        {95596, Aligned("Distribute", "", [](int p) { return MakeGuid(0x62B44369 + uint32_t(p), kTailC); })});
    s.push_back({95606, DistributeSpace()});
    s.push_back({95616, FromFixed(std::begin(kLogoIdentities), std::end(kLogoIdentities))});
    s.push_back({kInsertLogoType, {{"insert text logo", "Insert Text Logo", kInsertTextLogoGuid}}});
    s.push_back({kCreateLogoType,
                 {{"create graphic logo", "Create Graphic Logo",
                   Braced(0x516518FF, 0x4B4B, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14})}}});
    s.push_back({kEmbelishmentMovementType,
                 {{"move", "Move Embelishment Within Selection",
                   Braced(0x0FB0934F, 0x306D, 0x424F, {0x9C, 0x82, 0xE3, 0x7C, 0xB6, 0xF8, 0x6F, 0x8B})}}});
    s.push_back({95656, Navigates(false)});
    s.push_back({95666, Navigates(true)});
    // The link action keeps the identifier its record has always held: that of "Insert Text Logo".
    s.push_back({95676,
                 {{"link everything selected within objects", "Link Everything Selected Only Within Objects",
                   kInsertTextLogoGuid}}});

    size_t count = 0;
    for (const auto& entry : s) count += entry.second.size();
    // The records get their final number before the loop takes their addresses. Growing the vector
    // later would move them and leave the record pointers of the identities dangling.
    table.records.resize(count);
    table.identities.reserve(count);
    size_t i = 0;
    for (const auto& [type, actions] : s) {
        for (const Named& action : actions) {
            ActionInfoRecord& record = table.records[i++];
            record.guid = action.guid;
            // The name is copied, never used as format text.
            std::memset(record.name, 0, sizeof record.name);
            // At most one byte less than the field is copied into the zeroed array, so the name
            // stays terminated and a longer one is cut.
            std::memcpy(record.name, action.name.data(),
                        std::min(action.name.size(), sizeof record.name - 1));
            // Both pointers lead into the table itself. A short string may keep its characters
            // inside the string object, so even moving the Named would invalidate the key.
            table.identities.push_back({type, action.key.c_str(), &record});
        }
    }
}

// The first caller builds the table while other threads wait in call_once. Afterwards the vectors
// keep their size, so references and pointers into them can be handed out without a lock.
Table& TheTable() {
    static Table table;
    static std::once_flag built;
    std::call_once(built, [] { BuildTable(table); });
    return table;
}

} // namespace

const std::vector<ActionIdentity>& ActionIdentities() {
    return TheTable().identities;
}

// The pointers belong to the table and are not to be freed. The keys come in table order, and a
// type without actions gives an empty vector.
std::vector<const char*> ActionKeysOf(int32_t structureType) {
    std::vector<const char*> keys;
    for (const ActionIdentity& identity : ActionIdentities())
        if (identity.structureType == structureType) keys.push_back(identity.key);
    return keys;
}

// A linear search in which the first match wins. "insert text logo" and the link action share one
// GUID, and the search returns "insert text logo" because its structure is added earlier. The
// result points into the table, or is null when nothing matches.
const ActionIdentity* FindActionByGuid(const Lumaret::Guid& guid) {
    for (const ActionIdentity& identity : ActionIdentities())
        if (identity.record->guid == guid) return &identity;
    return nullptr;
}

// The GUID starts as zeros, which is what a null structure returns. The answer of GetIdentifier is
// dropped, so the caller learns of a failed read only through the value it gets.
Lumaret::Guid ReadResourceGuid(Lumaret::ReadOnlyStructure* structure) {
    Lumaret::Guid guid{};
    if (structure != nullptr)
        (void)static_cast<Lumaret::KeyAccess::Read::BasicTypes*>(structure)->GetIdentifier("resource guid",
                                                                                           &guid);
    return guid;
}

namespace {

// "Min" 0 and "Max" 11, the range of both embellishment indexes.
int32_t kEmbelishmentMin = 0;
int32_t kEmbelishmentMax = 11;
// The fifth column holds absolute addresses here, where ActionInfoKeys has offsets, because
// CreateOverTable is given no record. The two variables therefore need static lifetime.
const KeyTableRow kEmbelishmentRangeKeys[] = {
    {"Min", ValueType::kInteger, 0, 0, reinterpret_cast<std::uintptr_t>(&kEmbelishmentMin), -1},
    {"Max", ValueType::kInteger, 0, 0, reinterpret_cast<std::uintptr_t>(&kEmbelishmentMax), -1},
};

// A new structure over the range table, shared by both embellishment index parameters.
ReadOnlyStructure* EmbelishmentIndexRange() {
    return UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
        std::begin(kEmbelishmentRangeKeys), std::end(kEmbelishmentRangeKeys), -1, nullptr);
}

// One descriptor: its key records and its descriptions rows (process lifetime, as the descriptor).
struct DescriptorTables {
    int32_t type = 0;
    std::vector<KeyRecord> keys;
    std::vector<KeyTableRow> descriptions;
};

// Works in two passes: the first fills the key and description tables of every structure, the
// second builds the descriptors from them and registers them. Returns 0, the first answer that was
// not 0, or -40 without a manager, in which case nothing is built.
int32_t RegisterAll() {
    Lumaret::StructureManager* const manager = FrameworkStructureManager();
    if (manager == nullptr) return -40;
    // Static, so that the rows outlive this call together with the descriptors built over them.
    static std::vector<DescriptorTables> tables;
    Table& table = TheTable();
    ReadOnlyStructure* const range = EmbelishmentIndexRange();
    // The one extra entry is for type 95646, which has no actions and is added after the loop.
    tables.reserve(table.structures.size() + 1);
    size_t i = 0;
    for (const auto& [type, actions] : table.structures) {
        DescriptorTables& entry = tables.emplace_back();
        entry.type = type;
        entry.descriptions.resize(actions.size());
        // i is not reset between structures. It runs in step with the order in which BuildTable
        // filled the records and identities, so both loops must visit the actions alike.
        for (size_t a = 0; a < actions.size(); ++a, ++i) {
            const ActionIdentity& identity = table.identities[i];
            ActionInfoRecord* const record = &table.records[i];
            entry.keys.push_back({identity.key, ValueType::kTrigger, -1});
            // The range from record to record + 1 covers exactly one record, which the accessor
            // reads through the offsets in ActionInfoKeys.
            ReadOnlyStructure* const info = UA_Details::StandAloneUniversalKeyAccessor::Create(
                record, record + 1, std::begin(ActionInfoKeys), std::end(ActionInfoKeys), -1, nullptr);
            MakeKeyRecordEntry(&entry.descriptions[a], identity.key, info);
        }
        // Besides its triggers, this structure gets two keys that lead to other structures by
        // their type number. Those two are registered as entries of their own.
        if (type == 95616) {
            entry.keys.push_back({"insert", ValueType::kStructure, kInsertLogoType});
            entry.keys.push_back({"create", ValueType::kStructure, kCreateLogoType});
        } else if (type == kInsertLogoType || type == kCreateLogoType) {
            // The parameters of the logo actions get no description row, so keys and descriptions
            // may differ in number: the create structure ends up with five keys and one
            // description.
            entry.keys.push_back({"filename", ValueType::kWString, -1});
            if (type == kCreateLogoType) {
                entry.keys.push_back({"x", ValueType::kReal, -1});
                entry.keys.push_back({"y", ValueType::kReal, -1});
            }
            entry.keys.push_back({"pixel aspect ratio", ValueType::kReal, -1});
        } else if (type == kEmbelishmentMovementType) {
            for (const char* key : {"source embelishment", "destination embelishment"}) {
                entry.keys.push_back({key, ValueType::kInteger, -1});
                // Each of the two rows gets its own reference to the shared range. The release
                // after the loop then gives up only the one from its creation.
                if (range != nullptr) range->AddRef();
                entry.descriptions.emplace_back();
                MakeKeyRecordEntry(&entry.descriptions.back(), key, range);
            }
        }
    }
    ReleaseReference(range);
    // This entry has a key but no descriptions, so BuildDescriptor receives an empty range for
    // them.
    DescriptorTables& style = tables.emplace_back();
    style.type = 95646;
    style.keys.push_back({"embelishment movement", ValueType::kStructure, kEmbelishmentMovementType});

    int32_t result = 0;
    // Runs only after all rows are in place, since adding a key or description can move a vector's
    // storage and would invalidate the pointers passed here.
    for (const DescriptorTables& entry : tables) {
        Lumaret::StructureDescriptor* const descriptor = BuildDescriptor(
            entry.keys.data(), entry.keys.data() + entry.keys.size(), entry.descriptions.data(),
            entry.descriptions.data() + entry.descriptions.size(), entry.type);
        // A descriptor that could not be built counts as -40, the same value as a missing manager.
        const int32_t answer = descriptor != nullptr ? manager->Register(entry.type, descriptor) : -40;
        ReleaseReference(descriptor);
        // Only the first failure is kept, and the loop goes on, so one refused descriptor does not
        // stop the others from being registered.
        if (answer != 0 && result == 0) result = answer;
    }
    return result;
}

} // namespace

// The work is done once per process and every later call returns the stored result, also when it
// is a failure. The structure manager must therefore exist before the first call, or -40 stays the
// answer.
int32_t RegisterActionDescriptors() {
    static std::once_flag once;
    static int32_t result = 0;
    std::call_once(once, [] { result = RegisterAll(); });
    return result;
}

} // namespace Lumaret::Implementation
