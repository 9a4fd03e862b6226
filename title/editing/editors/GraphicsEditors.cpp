// The graphics properties editors over the document's fillets, line parameters, primitives, winding
// and graphic defaults.
#include "title/editing/editors/GraphicsEditors.h"

#include <bit>
#include <cstddef>
#include <iterator>
#include <new>

#include "base/ByteOrder.h"

namespace Lumaret::Implementation {

namespace {

// Both records begin with their line values, so the first five keys of both tables are the same.
static_assert(offsetof(DefaultGraphicsRecord, line) == 0 && offsetof(GraphicsPropertiesRecord, line) == 0);
// Offsets here count from the start of GraphicLineValues, not of either record. They serve both
// tables unchanged only because the line values sit at offset 0 of each record; a field put before
// them would shift all five keys onto wrong bytes.
constexpr KeyTableEntry kLineKeys[] = {
    {"fillet", ValueType::kReal, 0, 0, offsetof(GraphicLineValues, fillet), -1},
    {"line cap", ValueType::kEnumeration, 0, 0, offsetof(GraphicLineValues, lineCap), -1},
    {"line join", ValueType::kEnumeration, 0, 0, offsetof(GraphicLineValues, lineJoin), -1},
    {"line width", ValueType::kReal, 0, 0, offsetof(GraphicLineValues, lineWidth), -1},
    {"miter limit", ValueType::kReal, 0, 0, offsetof(GraphicLineValues, miterLimit), -1},
};

// The five shared entries plus winding, whose offset is measured from the start of the whole
// record. The names must match those in SharedRecords, which supplies the change record for each
// key.
const KeyTableEntry kDefaultsKeys[] = {
    kLineKeys[0], kLineKeys[1],
    kLineKeys[2], kLineKeys[3],
    kLineKeys[4], {"winding", ValueType::kBoolean, 0, 0, offsetof(DefaultGraphicsRecord, winding), -1},
};

const KeyTableEntry kPropertiesKeys[] = {
    kLineKeys[0],
    kLineKeys[1],
    kLineKeys[2],
    kLineKeys[3],
    kLineKeys[4],
    {"graphic type", ValueType::kEnumeration, 0, 0, offsetof(GraphicsPropertiesRecord, graphicType), -1},
    {"winding", ValueType::kBoolean, 0, 0, offsetof(GraphicsPropertiesRecord, winding), -1},
};

// Maps by position: the index is the editor's graphic type, the value the document's primitive.
// Type 4 is primitive 5 and type 7 is primitive 12, so reordering or inserting entries changes
// what existing graphic types mean in both directions.
constexpr int32_t kPrimitives[] = {1, 2, 3, 4, 5, 6, 7, 12, 16, 17, 18};
constexpr int32_t kOpenBezier = 16;
constexpr int32_t kClosedBezier = 17;
constexpr int32_t kFilledBezier = 18;

// The line parameters record of the document: 29 little-endian bytes.
constexpr size_t kLineParametersBytes = 29;
// Native form of the record, with the values that preset a read. Three 4-byte fields, two doubles
// and one byte make 29, but the compiler may pad the struct, so it goes to and from the library
// only through Pack and Unpack.
struct LineParameters {
    uint32_t version = 2;
    uint32_t endCap = 0;
    uint32_t join = 1;
    double width = 0.0;
    double miterLimit = 0.0;
    uint8_t winding = 0;
};

// Fields lie without gaps at 0, 4, 8, 12, 20 and 28. The doubles start at offsets that are not
// multiples of 8, so their bits are written bytewise instead of through a double pointer. The
// buffer must hold kLineParametersBytes.
void Pack(const LineParameters& p, uint8_t* bytes) {
    byteorder::PutLE32(bytes, p.version);
    byteorder::PutLE32(bytes + 4, p.endCap);
    byteorder::PutLE32(bytes + 8, p.join);
    byteorder::PutLE64(bytes + 12, std::bit_cast<uint64_t>(p.width));
    byteorder::PutLE64(bytes + 20, std::bit_cast<uint64_t>(p.miterLimit));
    bytes[28] = p.winding;
}
// Mirror of Pack; the offsets in both must change together. Version and winding are carried along
// too, so a commit that edits only the join hands them back as they were read.
LineParameters Unpack(const uint8_t* bytes) {
    LineParameters p;
    p.version = byteorder::GetLE32(bytes);
    p.endCap = byteorder::GetLE32(bytes + 4);
    p.join = byteorder::GetLE32(bytes + 8);
    p.width = std::bit_cast<double>(byteorder::GetLE64(bytes + 12));
    p.miterLimit = std::bit_cast<double>(byteorder::GetLE64(bytes + 20));
    p.winding = bytes[28];
    return p;
}

// The line parameters of the object, read into the editor's preset record; false when it has none.
bool ReadLineParameters(LDLayout layout, uint32_t id, LineParameters* out) {
    // The buffer goes to the library already filled with the defaults of LineParameters, never
    // with uninitialised bytes. When the read fails, the output stays untouched and the caller
    // must rely on the result.
    uint8_t bytes[kLineParametersBytes];
    Pack(LineParameters{}, bytes);
    if (LDGetLineParameters(layout, id, bytes) == 0) return false;
    *out = Unpack(bytes);
    return true;
}

// Leaves the output untouched on failure, so callers test the result before they look at the
// primitive.
bool ReadPrimitive(LDLayout layout, uint32_t id, int32_t* primitive) {
    restrel::GraphicPrimitiveData record{12, 1, 0};
    if (LDGetGraphicPrimitive(layout, id, &record) == 0) return false;
    *primitive = static_cast<int32_t>(record.primitive);
    return true;
}

// Bridges the signed enumeration values of the record and the unsigned fields of the document. The
// result tells the caller whether the item needs writing back.
bool ApplyElement(const ChangeRecord& record, uint32_t* item, int32_t value) {
    return ApplyChangeUnsigned(record, item, static_cast<uint32_t>(value));
}

// The change records of the keys both editors share, reset.
void ResetShared(GraphicLineValues& line, ChangeRecord* winding) {
    // The graphic type's change record is not among these; the properties editor resets it
    // separately beside each call.
    for (ChangeRecord* change : {&line.filletChange, &line.lineCapChange, &line.lineJoinChange,
                                 &line.lineWidthChange, &line.miterLimitChange, winding})
        ResetChangeRecord(change);
}

// The map holds addresses inside the record, so the record has to stay in place as long as the
// structure uses them. The properties editor adds its graphic type entry before use.
ChangeRecordMap SharedRecords(GraphicLineValues& line, ChangeRecord* winding) {
    return {{"fillet", &line.filletChange},          {"line cap", &line.lineCapChange},
            {"line join", &line.lineJoinChange},     {"line width", &line.lineWidthChange},
            {"miter limit", &line.miterLimitChange}, {"winding", winding}};
}

// Both enumerations are given addresses of the value, the modified flag and the change record, so
// the record must exist before this is called.
void CreateLineEnumerations(SuperReferenceBall* ball, GraphicLineValues& line, bool* modified) {
    line.lineCap =
        CreateEditorEnumeration(ball, kLineCapEnumeration, &line.lineCapValue, modified, &line.lineCapChange);
    line.lineJoin = CreateEditorEnumeration(ball, kLineJoinEnumeration, &line.lineJoinValue, modified,
                                            &line.lineJoinChange);
}

} // namespace

// Types 0 to 10 are valid: 8 gives 16, while 11 or a negative value gives -1, which Commit takes
// as a sign to leave the primitives alone.
int32_t GraphicTypeToPrimitive(int32_t graphicType) {
    if (graphicType < 0 || graphicType >= static_cast<int32_t>(std::size(kPrimitives))) return -1;
    return kPrimitives[graphicType];
}

// Inverse lookup: 17 is found at index 9, while 8 is not in the table and gives -1. Refresh relies
// on that -1 to mark the key as mixed.
int32_t PrimitiveToGraphicType(int32_t primitive) {
    for (size_t i = 0; i < std::size(kPrimitives); ++i)
        if (kPrimitives[i] == primitive) return static_cast<int32_t>(i);
    return -1;
}

// ---- graphic properties ----

GraphicsPropertiesEditorImpl::GraphicsPropertiesEditorImpl(Lumaret::TransactionSafety* context,
                                                           ReportBacker* parent) {
    // The order is fixed: the record is made from the ball, the enumerations point into the
    // record, and the structure comes last because its table covers them all. A failed step ends
    // the setup early, and Refresh and Commit then depend on the lock check.
    ball_ = CreateEditorBall(context, parent, "graphic properties editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<GraphicsPropertiesRecord>(ball_);
    if (record_ == nullptr) return;
    GraphicsPropertiesRecord& r = *record_;
    ResetShared(r.line, &r.windingChange);
    ResetChangeRecord(&r.graphicTypeChange);
    CreateLineEnumerations(ball_, r.line, &r.modified);
    r.graphicType = CreateEditorEnumeration(ball_, kGraphicTypeEnumeration, &r.graphicTypeValue, &r.modified,
                                            &r.graphicTypeChange);
    // Six shared entries plus the graphic type make seven, one for each row of kPropertiesKeys.
    ChangeRecordMap records = SharedRecords(r.line, &r.windingChange);
    records.emplace("graphic type", &r.graphicTypeChange);
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kPropertiesKeys),
                                       std::end(kPropertiesKeys), kGraphicsPropertiesStructureType,
                                       &r.modified, records);
}

GraphicsPropertiesEditorImpl::~GraphicsPropertiesEditorImpl() {
    // The record, the enumerations and the structure were all created through the ball and get no
    // release of their own here.
    ReleaseEditorBall(ball_);
}

// Only stores the ids; the document is not read until Refresh or Commit. Duplicates are kept and
// simply visited again.
void GraphicsPropertiesEditorImpl::SetTargets(const std::vector<uint32_t>& ids) {
    if (&ids != &targets_) targets_ = ids;
}

bool GraphicsPropertiesEditorImpl::Refresh(LDLayout layout) {
    // Held until the function returns, so the resets and merges below happen under one lock.
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    GraphicsPropertiesRecord& r = *record_;
    // Merging must start from reset change records, otherwise the values of the previous targets
    // would count as part of the new selection.
    ResetShared(r.line, &r.windingChange);
    ResetChangeRecord(&r.graphicTypeChange);
    // Fillets of the round-corner and clipped-corner rectangles.
    for (const uint32_t id : targets_) {
        int32_t primitive = 0;
        double fillets[8] = {};
        // Primitives 5 and 6 are graphic types 4 and 5. Other shapes are passed over so that their
        // fillets cannot mix the key.
        if (!ReadPrimitive(layout, id, &primitive) || (primitive != 5 && primitive != 6)) continue;
        if (LDGetFillets(layout, id, fillets) == 0) continue;
        // All eight values count separately, so a single rectangle with seven fillets of 4 and one
        // of 6 already mixes the key.
        for (const double fillet : fillets) MergeCommonReal(&r.line.filletChange, &r.line.fillet, fillet);
        // Relative is the mixed state; once reached, further objects cannot bring back a common
        // value.
        if (r.line.filletChange.state == Relative) break;
    }
    // Line parameters: an open bezier gives all four, a closed one all but the end cap.
    for (const uint32_t id : targets_) {
        LineParameters p;
        int32_t primitive = 0;
        if (!ReadLineParameters(layout, id, &p) || !ReadPrimitive(layout, id, &primitive)) continue;
        // A closed path has no ends, so its stored cap is ignored. With closed beziers alone, the
        // line cap keeps its reset state.
        if (primitive == kOpenBezier)
            MergeCommonInt(&r.line.lineCapChange, &r.line.lineCapValue, static_cast<int32_t>(p.endCap));
        if (primitive == kOpenBezier || primitive == kClosedBezier) {
            MergeCommonInt(&r.line.lineJoinChange, &r.line.lineJoinValue, static_cast<int32_t>(p.join));
            MergeCommonReal(&r.line.lineWidthChange, &r.line.lineWidth, p.width);
            MergeCommonReal(&r.line.miterLimitChange, &r.line.miterLimit, p.miterLimit);
        }
        // One mixed key is not enough to stop, since the other three may still differ or find
        // their first value in a later object.
        if (r.line.lineCapChange.state == Relative && r.line.lineJoinChange.state == Relative &&
            r.line.lineWidthChange.state == Relative && r.line.miterLimitChange.state == Relative)
            break;
    }
    // Shape: a primitive without a graphic type mixes the key.
    for (const uint32_t id : targets_) {
        int32_t primitive = 0;
        if (!ReadPrimitive(layout, id, &primitive)) continue;
        const int32_t type = PrimitiveToGraphicType(primitive);
        if (type < 0)
            r.graphicTypeChange.state = Relative;
        else
            MergeCommonInt(&r.graphicTypeChange, &r.graphicTypeValue, type);
        if (r.graphicTypeChange.state == Relative) break;
    }
    // Winding of the filled beziers.
    for (const uint32_t id : targets_) {
        int32_t primitive = 0;
        uint8_t winding = 0;
        if (!ReadPrimitive(layout, id, &primitive) || primitive != kFilledBezier) continue;
        if (LDGetGraphicWinding(layout, id, &winding) == 0) continue;
        MergeCommonByte(&r.windingChange, &r.winding, winding);
    }
    // Also true when there are no targets or none could be read; the keys then stay in their reset
    // state.
    return true;
}

bool GraphicsPropertiesEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    GraphicsPropertiesRecord& r = *record_;
    // Limits are looked up once per key, before the loops, and passed to each real value that is
    // applied.
    const KeyLimits filletLimits(kGraphicsPropertiesStructureType, "fillet");
    const KeyLimits widthLimits(kGraphicsPropertiesStructureType, "line width");
    const KeyLimits miterLimits(kGraphicsPropertiesStructureType, "miter limit");
    for (const uint32_t id : targets_) {
        double fillets[8] = {};
        if (LDGetFillets(layout, id, fillets) == 0) continue;
        bool changed = false;
        // The apply call stands left of the "or" on purpose: with changed first, short-circuiting
        // would skip the remaining corners after the first one that changed.
        for (double& fillet : fillets)
            changed = ApplyChangeReal(r.line.filletChange, &fillet, r.line.fillet, &filletLimits) || changed;
        if (changed) LDSetFillets(layout, id, fillets);
    }
    for (const uint32_t id : targets_) {
        // Read, modify, write: starting from the object's own parameters keeps the fields whose
        // keys were not edited. Objects without line parameters are skipped.
        LineParameters p;
        if (!ReadLineParameters(layout, id, &p)) continue;
        bool changed = ApplyElement(r.line.lineCapChange, &p.endCap, r.line.lineCapValue);
        changed = ApplyElement(r.line.lineJoinChange, &p.join, r.line.lineJoinValue) || changed;
        changed =
            ApplyChangeReal(r.line.lineWidthChange, &p.width, r.line.lineWidth, &widthLimits) || changed;
        changed = ApplyChangeReal(r.line.miterLimitChange, &p.miterLimit, r.line.miterLimit, &miterLimits) ||
                  changed;
        if (!changed) continue;
        // The winding byte inside this record goes back as read; the winding key is applied
        // through its own call in the last loop.
        uint8_t bytes[kLineParametersBytes];
        Pack(p, bytes);
        LDSetLineParameters(layout, id, bytes);
    }
    // Converted once for all targets. A type outside the table yields -1, which must be caught
    // before ApplyElement, where the cast to unsigned would turn it into 4294967295.
    const int32_t primitiveValue = GraphicTypeToPrimitive(r.graphicTypeValue);
    for (const uint32_t id : targets_) {
        restrel::GraphicPrimitiveData record{12, 1, 0};
        if (primitiveValue < 0 || LDGetGraphicPrimitive(layout, id, &record) == 0) continue;
        // The shape changes after the fillets and line parameters, so those earlier loops still
        // work on the object's old primitive.
        if (ApplyElement(r.graphicTypeChange, &record.primitive, primitiveValue))
            LDSetGraphicPrimitive(layout, id, &record);
    }
    for (const uint32_t id : targets_) {
        uint8_t winding = 0;
        if (LDGetGraphicWinding(layout, id & 0xFFFF, &winding) == 0) continue;
        if (ApplyChangeBool(r.windingChange, &winding, r.winding)) LDSetGraphicWinding(layout, id, winding);
    }
    return true;
}

Lumaret::Structure* GraphicsPropertiesEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- graphic object defaults ----

DefaultGraphicsPropertiesEditorImpl::DefaultGraphicsPropertiesEditorImpl(Lumaret::TransactionSafety* context,
                                                                         ReportBacker* parent) {
    // Same setup order as the graphic properties editor, but without a graphic type, so the shared
    // records alone cover the six keys of the table.
    ball_ = CreateEditorBall(context, parent, "graphic properties editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<DefaultGraphicsRecord>(ball_);
    if (record_ == nullptr) return;
    DefaultGraphicsRecord& r = *record_;
    ResetShared(r.line, &r.windingChange);
    CreateLineEnumerations(ball_, r.line, &r.modified);
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kDefaultsKeys),
                                       std::end(kDefaultsKeys), kGraphicDefaultsStructureType, &r.modified,
                                       SharedRecords(r.line, &r.windingChange));
}

DefaultGraphicsPropertiesEditorImpl::~DefaultGraphicsPropertiesEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool DefaultGraphicsPropertiesEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    DefaultGraphicsRecord& r = *record_;
    // Reset comes before the document is read, so if that read fails the keys are left without
    // state from an earlier refresh.
    ResetShared(r.line, &r.windingChange);
    restrel::GraphicDefaultsData defaults{};
    defaults.version = 2;
    if (LDGetGraphicDefaults(layout, &defaults) == 0) return false;
    // Both corner styles feed the one fillet key: round corners of 8 with clipped corners of 10
    // leave it mixed.
    for (const double fillet : defaults.roundCornerFillets)
        MergeCommonReal(&r.line.filletChange, &r.line.fillet, fillet);
    for (const double fillet : defaults.clippedCornerFillets)
        MergeCommonReal(&r.line.filletChange, &r.line.fillet, fillet);
    MergeCommonInt(&r.line.lineCapChange, &r.line.lineCapValue, static_cast<int32_t>(defaults.endCapType));
    // Closed and open paths have separate default joins but share one key, which is common only
    // when the two agree.
    MergeCommonInt(&r.line.lineJoinChange, &r.line.lineJoinValue,
                   static_cast<int32_t>(defaults.joinTypeClosed));
    MergeCommonInt(&r.line.lineJoinChange, &r.line.lineJoinValue,
                   static_cast<int32_t>(defaults.joinTypeOpen));
    MergeCommonReal(&r.line.lineWidthChange, &r.line.lineWidth, defaults.lineWidth);
    MergeCommonReal(&r.line.miterLimitChange, &r.line.miterLimit, defaults.miterLimit);
    MergeCommonByte(&r.windingChange, &r.winding, FlagByte(defaults.windBeziers));
    return true;
}

bool DefaultGraphicsPropertiesEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    DefaultGraphicsRecord& r = *record_;
    restrel::GraphicDefaultsData defaults{};
    defaults.version = 2;
    // The current defaults are the base for the edit, because the whole struct is written back and
    // fields without a key here must keep their values.
    if (LDGetGraphicDefaults(layout, &defaults) == 0) return false;
    const KeyLimits filletLimits(kGraphicDefaultsStructureType, "fillet");
    const KeyLimits widthLimits(kGraphicDefaultsStructureType, "line width");
    const KeyLimits miterLimits(kGraphicDefaultsStructureType, "miter limit");
    bool changed = false;
    for (double& fillet : defaults.roundCornerFillets)
        changed = ApplyChangeReal(r.line.filletChange, &fillet, r.line.fillet, &filletLimits) || changed;
    for (double& fillet : defaults.clippedCornerFillets)
        changed = ApplyChangeReal(r.line.filletChange, &fillet, r.line.fillet, &filletLimits) || changed;
    changed = ApplyElement(r.line.lineCapChange, &defaults.endCapType, r.line.lineCapValue) || changed;
    // One edited line join is applied to both defaults, so closed and open paths end up with the
    // same join.
    changed = ApplyElement(r.line.lineJoinChange, &defaults.joinTypeClosed, r.line.lineJoinValue) || changed;
    changed = ApplyElement(r.line.lineJoinChange, &defaults.joinTypeOpen, r.line.lineJoinValue) || changed;
    changed = ApplyChangeReal(r.line.lineWidthChange, &defaults.lineWidth, r.line.lineWidth, &widthLimits) ||
              changed;
    changed =
        ApplyChangeReal(r.line.miterLimitChange, &defaults.miterLimit, r.line.miterLimit, &miterLimits) ||
        changed;
    // The document field is an integer while the record holds a byte, so any nonzero byte is
    // reduced to 1 first.
    changed = ApplyChangeInt(r.windingChange, &defaults.windBeziers, r.winding != 0 ? 1 : 0) || changed;
    // All edits are gathered into a single write, which is skipped when nothing changed. The
    // result of the write does not affect the return value.
    if (changed) LDSetGraphicDefaults(layout, &defaults);
    return true;
}

Lumaret::Structure* DefaultGraphicsPropertiesEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

GraphicsPropertiesEditor* CreateGraphicsPropertiesEditor(Lumaret::TransactionSafety* context,
                                                         ReportBacker* parent) {
    // Null only when memory for the editor itself runs out. A setup that stopped early in the
    // constructor still returns an object, which the caller owns either way.
    return new (std::nothrow) GraphicsPropertiesEditorImpl(context, parent);
}

DefaultGraphicsPropertiesEditor* CreateDefaultGraphicsPropertiesEditor(Lumaret::TransactionSafety* context,
                                                                       ReportBacker* parent) {
    // As above, a non-null result does not prove that the ball, record and structure were made.
    return new (std::nothrow) DefaultGraphicsPropertiesEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
