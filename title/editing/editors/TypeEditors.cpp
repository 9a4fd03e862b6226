// The type specification editors over the document's text descriptions.
#include "title/editing/editors/TypeEditors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <new>
#include <set>
#include <utility>

#include "base/ByteOrder.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

namespace at {
// Reads the type specification of text descriptions into edit records, exposes them to a host as
// structures, and writes the changes back. A read is followed by DeriveEditFields, which adds
// size, ratio, bold, italic and type; a write goes through FoldEditFields, KeepFiniteValues and
// MapRecordFont in that order. TextSpecImpl_Heavy edits one description, while
// TextSpecImpl_Feather merges several into one record and applies the changes to each.
// TypeSpecStructures groups the selected character runs by description and drives the feather:
// Reset and then Merge on refresh, Apply on commit. Runs must be added before either has an
// effect.
constexpr size_t kSize = 0, kVersion = 4, kWidth = 8, kHeight = 16, kKern = 24, kLeading = 32, kSlant = 40,
                 kSmallCapsSize = 48, kUnderline = 56, kSmallCaps = 60, kLinked = 64, kDocumentFlag = 68,
                 kBaselineShift = 72, kFont = 80;
} // namespace at

// This is both the version requested from the document and the lowest one whose baseline shift is
// taken from the bytes.
constexpr uint32_t kBaselineShiftVersion = 3;

// The value is rebuilt from its little-endian bit pattern, so the result does not depend on the
// byte order of the machine.
double GetReal(const uint8_t* bytes) {
    return std::bit_cast<double>(byteorder::GetLE64(bytes));
}
void PutReal(uint8_t* bytes, double value) {
    byteorder::PutLE64(bytes, std::bit_cast<uint64_t>(value));
}

// The -1 in place of an offset means that writing the key raises no flag of its own.
#define TYPE_KEY(name, type, field)                                                                          \
    { name, ValueType::type, 0, 0, offsetof(TypeSpecEditRecord, field), -1 }
// Height and width share one flag, and size and ratio share another; FoldEditFields uses the two
// to decide which pair determines the dimensions.
#define TYPE_WRITTEN_KEY(name, type, field, flag)                                                            \
    {                                                                                                        \
        name, ValueType::type, 0, 0, offsetof(TypeSpecEditRecord, field),                                    \
            int32_t(offsetof(TypeSpecEditRecord, flag))                                                      \
    }

// The key names must match those in the change record map of BuildTypeStructures and, for the real
// values, those passed to KeyLimits in Apply.
const KeyTableEntry kTextSpecificationKeys[] = {
    TYPE_KEY("font", kStructure, fontStructure),
    TYPE_KEY("underline", kBoolean, spec.underline),
    TYPE_KEY("small caps", kBoolean, spec.smallCaps),
    TYPE_KEY("linked", kBoolean, spec.linked),
    TYPE_WRITTEN_KEY("height", kReal, spec.height, heightOrWidthWritten),
    TYPE_WRITTEN_KEY("width", kReal, spec.width, heightOrWidthWritten),
    TYPE_WRITTEN_KEY("size", kReal, size, sizeOrRatioWritten),
    TYPE_WRITTEN_KEY("ratio", kReal, ratio, sizeOrRatioWritten),
    TYPE_KEY("leading", kReal, spec.leading),
    TYPE_KEY("kerning", kReal, spec.kerning),
    TYPE_KEY("slant", kReal, spec.slant),
    TYPE_KEY("small caps size", kReal, spec.smallCapsSize),
    TYPE_KEY("baseline shift", kReal, spec.baselineShift),
};

// The offsets start at the whole edit record and not at the font inside it, because both
// structures are built over the same record.
const KeyTableEntry kFontKeys[] = {
    {"name", ValueType::kWString, 64, 0, offsetof(TypeSpecEditRecord, spec.font.fontName), -1},
    {"family", ValueType::kWString, 32, 0, offsetof(TypeSpecEditRecord, spec.font.familyName), -1},
    {"style", ValueType::kWString, 32, 0, offsetof(TypeSpecEditRecord, spec.font.styleName), -1},
    TYPE_KEY("bold", kBoolean, bold),
    TYPE_KEY("italic", kBoolean, italic),
    TYPE_KEY("type", kEnumeration, typeEnumeration),
};

#undef TYPE_WRITTEN_KEY
#undef TYPE_KEY

// The two structures and the enumeration over one edit record, held by the ball; null when the
// "text specification" structure cannot be made.
Lumaret::Structure* BuildTypeStructures(SuperReferenceBall* ball, TypeSpecEditRecord* record, bool* modified,
                                        ChangeRecord* changes) {
    // The single-description editor passes no change records; the test keeps an index from being
    // applied to a null array.
    const auto change = [changes](TypeChange which) {
        return changes != nullptr ? &changes[which] : nullptr;
    };
    // This pointer and fontStructure below are each filled before the structure whose key table
    // refers to them is built.
    record->typeEnumeration =
        CreateEditorEnumeration(ball, kFontKindEnumeration, &record->type, modified, change(kTypeChange));
    ChangeRecordMap fontRecords;
    ChangeRecordMap textRecords;
    if (changes != nullptr) {
        fontRecords = {{"name", change(kNameChange)},     {"family", change(kFamilyChange)},
                       {"style", change(kStyleChange)},   {"bold", change(kBoldChange)},
                       {"italic", change(kItalicChange)}, {"type", change(kTypeChange)}};
        textRecords = {{"underline", change(kUnderlineChange)},
                       {"small caps", change(kSmallCapsChange)},
                       {"linked", change(kLinkedChange)},
                       {"height", change(kHeightChange)},
                       {"width", change(kWidthChange)},
                       {"size", change(kSizeChange)},
                       {"ratio", change(kRatioChange)},
                       {"kerning", change(kKerningChange)},
                       {"leading", change(kLeadingChange)},
                       {"slant", change(kSlantChange)},
                       {"small caps size", change(kSmallCapsSizeChange)},
                       {"baseline shift", change(kBaselineShiftChange)}};
    }
    record->fontStructure =
        CreateEditorStructure(ball, record, RecordEnd(record), std::begin(kFontKeys), std::end(kFontKeys),
                              kFontStructureType, modified, fontRecords);
    return CreateEditorStructure(ball, record, RecordEnd(record), std::begin(kTextSpecificationKeys),
                                 std::end(kTextSpecificationKeys), kTextSpecificationStructureType, modified,
                                 textRecords);
}

// The built-in default read over, then derived.
void ReadEditRecord(LDLayout layout, uint32_t textDescription, TypeSpecEditRecord* record, bool* read) {
    // Starting from the default gives a complete record even for description 0 or a failed read,
    // since ReadTypeSpec then leaves the specification alone. The read flag tells the cases apart:
    // Apply stops on false, while Merge goes on with the default values.
    record->spec = LoadDefaultTypeSpec();
    *read = textDescription != 0 && ReadTypeSpec(layout, textDescription, &record->spec);
    DeriveEditFields(record);
}

// A value that is not finite (a host's write of NaN or infinity, or a ratio times such a size) never
// reaches the document: the value as read stays.
void KeepFiniteValues(TypeSpec* spec, const TypeSpec& read) {
    // This must run after FoldEditFields, which can produce such values: an infinite size with
    // ratio 0.5 makes both height and width infinite, and both return to what was read.
    double TypeSpec::*const reals[] = {&TypeSpec::width,        &TypeSpec::height, &TypeSpec::kerning,
                                       &TypeSpec::leading,      &TypeSpec::slant,  &TypeSpec::smallCapsSize,
                                       &TypeSpec::baselineShift};
    for (double TypeSpec::*const real : reals)
        if (!std::isfinite(spec->*real)) spec->*real = read.*real;
}

// Returns true once the texts differ, and the value then keeps the first text. The comparison
// covers all N units, including those after a terminator.
template <size_t N>
bool MergeCommonText(ChangeRecord* record, std::array<char16_t, N>* value,
                     const std::array<char16_t, N>& item) {
    switch (record->state) {
    case Untouched:
        *value = item;
        record->state = Absolute;
        return false;
    case Absolute:
        if (*value != item) record->state = Relative;
        return record->state == Relative;
    case Relative:
        return true;
    default:
        return false;
    }
}

// Returns true only if the item really changed, which lets Apply skip the write when the new text
// equals the old.
template <size_t N>
bool ApplyChangeText(const ChangeRecord& record, std::array<char16_t, N>* item,
                     const std::array<char16_t, N>& value) {
    if (record.state != Absolute || *item == value) return false;
    *item = value;
    return true;
}

} // namespace

TypeSpec TypeSpec::FromBytes(const uint8_t* b) {
    TypeSpec s;
    s.recordSize = byteorder::GetLE32(b + at::kSize);
    s.version = byteorder::GetLE32(b + at::kVersion);
    s.width = GetReal(b + at::kWidth);
    s.height = GetReal(b + at::kHeight);
    s.kerning = GetReal(b + at::kKern);
    s.leading = GetReal(b + at::kLeading);
    s.slant = GetReal(b + at::kSlant);
    s.smallCapsSize = GetReal(b + at::kSmallCapsSize);
    s.underline = int32_t(byteorder::GetLE32(b + at::kUnderline));
    s.smallCaps = int32_t(byteorder::GetLE32(b + at::kSmallCaps));
    s.linked = int32_t(byteorder::GetLE32(b + at::kLinked));
    s.documentFlag = byteorder::GetLE32(b + at::kDocumentFlag);
    // The version is read first because it decides this: a version 2 record gives 0.0 whatever its
    // bytes hold at this offset.
    s.baselineShift = s.version >= kBaselineShiftVersion ? GetReal(b + at::kBaselineShift) : 0.0;
    s.font = FontDescription::FromBytes(b + at::kFont);
    return s;
}

// The baseline shift is written whatever the version says; only FromBytes makes it depend on the
// version.
void TypeSpec::ToBytes(uint8_t* b) const {
    byteorder::PutLE32(b + at::kSize, recordSize);
    byteorder::PutLE32(b + at::kVersion, version);
    PutReal(b + at::kWidth, width);
    PutReal(b + at::kHeight, height);
    PutReal(b + at::kKern, kerning);
    PutReal(b + at::kLeading, leading);
    PutReal(b + at::kSlant, slant);
    PutReal(b + at::kSmallCapsSize, smallCapsSize);
    byteorder::PutLE32(b + at::kUnderline, uint32_t(underline));
    byteorder::PutLE32(b + at::kSmallCaps, uint32_t(smallCaps));
    byteorder::PutLE32(b + at::kLinked, uint32_t(linked));
    byteorder::PutLE32(b + at::kDocumentFlag, documentFlag);
    PutReal(b + at::kBaselineShift, baselineShift);
    font.ToBytes(b + at::kFont);
}

const TypeSpec& LoadDefaultTypeSpec() {
    // The value is built once, on first use, and shared by reference; callers copy it before they
    // change anything.
    static const TypeSpec made = [] {
        TypeSpec spec;
        spec.font.verticalBits = 2;
        return spec;
    }();
    return made;
}

bool ReadTypeSpec(LDLayout layout, uint32_t textDescription, TypeSpec* spec) {
    if (layout == nullptr || textDescription == 0) return false;
    uint8_t bytes[TypeSpec::kSize] = {};
    // The caller's values go into the buffer first, so a field that the document leaves unfilled
    // comes back as it was.
    spec->ToBytes(bytes);
    // The caller's record size and version tell the document what to fill.
    byteorder::PutLE32(bytes + at::kSize, uint32_t(TypeSpec::kSize));
    byteorder::PutLE32(bytes + at::kVersion, kBaselineShiftVersion);
    // On failure the caller's specification is untouched, which ReadEditRecord needs to fall back
    // on the default.
    if (LDGetTypeSpec(layout, bytes, textDescription, 0) == 0) return false;
    *spec = TypeSpec::FromBytes(bytes);
    return true;
}

bool WriteTypeSpec(LDLayout layout, uint32_t textDescription, const TypeSpec& spec) {
    // Description 0 is refused here, so a commit whose description could not be created returns
    // false without a check of its own.
    if (layout == nullptr || textDescription == 0) return false;
    uint8_t bytes[TypeSpec::kSize] = {};
    spec.ToBytes(bytes);
    return LDSetTypeSpec(layout, textDescription, bytes, 0) != 0;
}

// A width of 6 and a height of 12 give size 12 and ratio 0.5. Both written flags are cleared,
// since the derived fields now agree with the specification.
void DeriveEditFields(TypeSpecEditRecord* r) {
    r->size = r->spec.height;
    // A height of 0 has no ratio: the ratio's default shows, and a written size gives a square.
    r->ratio = r->spec.height != 0.0 ? r->spec.width / r->spec.height : 1.0;
    // Only the lowest bit counts. Bits of 3 show as bold, and FoldEditFields writes them back as
    // 1.
    r->bold = (r->spec.font.boldBits & 1u) != 0 ? 1 : 0;
    r->italic = (r->spec.font.italicBits & 1u) != 0 ? 1 : 0;
    r->type = r->spec.font.kindCode == kCorvaneType1Technology ? 1 : 0;
    r->sizeOrRatioWritten = 0;
    r->heightOrWidthWritten = 0;
}

void FoldEditFields(TypeSpecEditRecord* r) {
    // Size and ratio count only if neither height nor width was written. From 6 by 12, a written
    // size of 24 gives height 24 and width 0.5 * 24 = 12; if a height was written as well, the
    // size is ignored.
    if (r->sizeOrRatioWritten != 0 && r->heightOrWidthWritten == 0) {
        r->spec.height = r->size;
        r->spec.width = r->ratio * r->size;
    }
    r->spec.font.boldBits = r->bold != 0 ? 1u : 0u;
    r->spec.font.italicBits = r->italic != 0 ? 1u : 0u;
    // Every type other than 1 becomes TrueType, including a font that was read with some third
    // kind code.
    r->spec.font.kindCode = r->type == 1 ? kCorvaneType1Technology : kTrueTypeTechnology;
}

// When the mapping fails, the whole fallback font is used, so a bold, italic or type change made
// in the same commit is dropped with the name.
void MapRecordFont(TypeSpecEditRecord* r, const FontDescription& fallback) {
    uint8_t font[FontDescription::kSize] = {};
    uint8_t previous[FontDescription::kSize] = {};
    r->spec.font.ToBytes(font);
    fallback.ToBytes(previous);
    if (LDMapFont(font, previous) != 0)
        r->spec.font = FontDescription::FromBytes(font);
    else
        r->spec.font = fallback;
}

// The single-description editor.

TextSpecImpl_Heavy::TextSpecImpl_Heavy(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "text specification");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<HeavyTypeRecord>(ball_);
    if (record_ == nullptr) return;
    // The record is filled before the structures are built over it, so a host that reads keys
    // before the first Refresh finds the defaults.
    record_->values.spec = LoadDefaultTypeSpec();
    DeriveEditFields(&record_->values);
    saved_ = LoadDefaultTypeSpec();
    structure_ = BuildTypeStructures(ball_, &record_->values, &record_->modified, nullptr);
    record_->modified = false;
}

TextSpecImpl_Heavy::~TextSpecImpl_Heavy() {
    ReleaseEditorBall(ball_);
}

void TextSpecImpl_Heavy::SetTextDescription(uint32_t textDescription) {
    target_ = textDescription;
    // Marking the record modified makes the next Commit write the current values to the new
    // description even if no key is written. A Refresh in between clears the mark and loads the
    // description's own values.
    if (record_ != nullptr) record_->modified = true;
}

bool TextSpecImpl_Heavy::Refresh(LDLayout layout) {
    if (layout == nullptr || record_ == nullptr) return false;
    // When the editor follows the default, the target is looked up again on each refresh,
    // replacing one given to SetTextDescription.
    if (followsDefault_) {
        target_ = LDGetDefaultTextDescription(layout);
        // A document without a default gets one here. If that fails too, the target stays 0 and
        // the built-in default is shown.
        if (target_ == 0) {
            LDSetDefaultTextDescription(layout, LDCreateTextDescription(layout, 0));
            target_ = LDGetDefaultTextDescription(layout);
        }
    }
    bool read = false;
    ReadEditRecord(layout, target_, &record_->values, &read);
    // The values as read are kept for Commit, which falls back on them for numbers that are not
    // finite and for a font that cannot be mapped.
    saved_ = record_->values.spec;
    record_->values.textDescription = target_;
    lastRead_ = target_;
    record_->modified = false;
    return true;
}

bool TextSpecImpl_Heavy::Commit(LDLayout layout) {
    if (layout == nullptr || record_ == nullptr) return false;
    if (!record_->modified) return true;
    TypeSpecEditRecord& values = record_->values;
    if (followsDefault_) {
        // Unlinked, the default becomes a new description; the old one stays with its text.
        if (values.spec.linked == 0) target_ = 0;
        // The target is 0 here either because the description was just unlinked or because the
        // refresh found no default.
        if (target_ == 0) target_ = LDCreateTextDescription(layout, 0);
        if (target_ != lastRead_) LDSetDefaultTextDescription(layout, target_);
    }
    // The order matters: folding computes the width and sets the bold, italic and kind codes, so
    // the check for finite numbers and the font mapping must both see its results.
    FoldEditFields(&values);
    KeepFiniteValues(&values.spec, saved_);
    MapRecordFont(&values, saved_.font);
    const bool written = WriteTypeSpec(layout, target_, values.spec);
    values.textDescription = target_;
    // The flag is cleared even if the write failed, so the return value is the only sign of a
    // failure.
    record_->modified = false;
    return written;
}

TextSpecEditor* CreateTextSpecHeavy(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    auto* const made = new (std::nothrow) TextSpecImpl_Heavy(context, parent);
    // A constructor cannot return an error, so a missing structure is the sign that some part
    // could not be made.
    if (made != nullptr && made->GetStructure() == nullptr) {
        delete made;
        return nullptr;
    }
    return made;
}

// The selection editor.

TextSpecImpl_Feather::TextSpecImpl_Feather(SuperReferenceBall* ball) {
    if (ball == nullptr) return;
    record_ = CreateValueRecord<FeatherTypeRecord>(ball);
    if (record_ == nullptr) return;
    structure_ = BuildTypeStructures(ball, &record_->values, &record_->modified, record_->changes);
    Reset();
}

// Must run before each series of Merge calls: only an Untouched state accepts the next value as
// the common one. Without a Merge afterwards, the defaults are shown.
void TextSpecImpl_Feather::Reset() {
    if (record_ == nullptr) return;
    record_->modified = false;
    record_->values.spec = LoadDefaultTypeSpec();
    DeriveEditFields(&record_->values);
    for (ChangeRecord& change : record_->changes) ResetChangeRecord(&change);
}

// Each field is merged on its own. Descriptions of 6 by 12 and 12 by 24 make width, height and
// size Relative, while the ratio stays Absolute at 0.5.
bool TextSpecImpl_Feather::Merge(uint32_t textDescription, LDLayout layout) {
    if (record_ == nullptr) return false;
    TypeSpecEditRecord& item = record_->item;
    bool read = false;
    ReadEditRecord(layout, textDescription, &item, &read);
    item.textDescription = textDescription;
    TypeSpecEditRecord& v = record_->values;
    ChangeRecord* const c = record_->changes;
    MergeCommonInt(&c[kUnderlineChange], &v.spec.underline, item.spec.underline);
    MergeCommonInt(&c[kSmallCapsChange], &v.spec.smallCaps, item.spec.smallCaps);
    MergeCommonInt(&c[kLinkedChange], &v.spec.linked, item.spec.linked);
    MergeCommonReal(&c[kHeightChange], &v.spec.height, item.spec.height);
    MergeCommonReal(&c[kWidthChange], &v.spec.width, item.spec.width);
    // The item was just derived, so its flags are 0; copying them here and below clears what
    // earlier key writes left in the shared values.
    v.heightOrWidthWritten = item.heightOrWidthWritten;
    MergeCommonReal(&c[kSizeChange], &v.size, item.size);
    MergeCommonReal(&c[kRatioChange], &v.ratio, item.ratio);
    v.sizeOrRatioWritten = item.sizeOrRatioWritten;
    MergeCommonReal(&c[kKerningChange], &v.spec.kerning, item.spec.kerning);
    MergeCommonReal(&c[kLeadingChange], &v.spec.leading, item.spec.leading);
    MergeCommonReal(&c[kSlantChange], &v.spec.slant, item.spec.slant);
    MergeCommonReal(&c[kSmallCapsSizeChange], &v.spec.smallCapsSize, item.spec.smallCapsSize);
    MergeCommonReal(&c[kBaselineShiftChange], &v.spec.baselineShift, item.spec.baselineShift);
    MergeCommonByte(&c[kBoldChange], &v.bold, item.bold);
    MergeCommonByte(&c[kItalicChange], &v.italic, item.italic);
    MergeCommonInt(&c[kTypeChange], &v.type, item.type);
    MergeCommonText(&c[kNameChange], &v.spec.font.fontName, item.spec.font.fontName);
    MergeCommonText(&c[kFamilyChange], &v.spec.font.familyName, item.spec.font.familyName);
    MergeCommonText(&c[kStyleChange], &v.spec.font.styleName, item.spec.font.styleName);
    return true;
}

// Reads the source, lays the changed keys over it and writes the result to the target, so values
// that the host did not change stay those of each description.
bool TextSpecImpl_Feather::Apply(uint32_t target, uint32_t source, LDLayout layout) {
    if (record_ == nullptr) return false;
    // With no edits and the same description there is nothing to do. With a different target the
    // values must still be copied across.
    if (!record_->modified && target == source) return true;
    TypeSpecEditRecord& item = record_->item;
    bool read = false;
    ReadEditRecord(layout, source, &item, &read);
    // Going on after a failed read would write the built-in default over the target.
    if (!read) return false;
    // The item is changed in place below, so a copy is needed for the font and finite-number
    // fallbacks.
    record_->unchanged = item;
    const TypeSpecEditRecord& v = record_->values;
    const ChangeRecord* const c = record_->changes;
    // Each real value is applied with the limits of its own key, looked up by the structure type
    // and key name.
    const auto limited = [&](TypeChange which, const char* key, double* field, double value) {
        const KeyLimits limits(kTextSpecificationStructureType, key);
        return ApplyChangeReal(c[which], field, value, &limits);
    };
    bool wrote = false;
    // The calls are joined with |= and not with ||, which would skip all the remaining fields
    // after the first change.
    wrote |= ApplyChangeInt(c[kUnderlineChange], &item.spec.underline, v.spec.underline);
    wrote |= ApplyChangeInt(c[kSmallCapsChange], &item.spec.smallCaps, v.spec.smallCaps);
    wrote |= ApplyChangeInt(c[kLinkedChange], &item.spec.linked, v.spec.linked);
    wrote |= limited(kHeightChange, "height", &item.spec.height, v.spec.height);
    wrote |= limited(kWidthChange, "width", &item.spec.width, v.spec.width);
    // Reading the source cleared the item's flags. Without this copy and the one for size and
    // ratio, FoldEditFields would ignore a written size.
    item.heightOrWidthWritten = v.heightOrWidthWritten;
    wrote |= limited(kSizeChange, "size", &item.size, v.size);
    wrote |= limited(kRatioChange, "ratio", &item.ratio, v.ratio);
    item.sizeOrRatioWritten = v.sizeOrRatioWritten;
    wrote |= limited(kKerningChange, "kerning", &item.spec.kerning, v.spec.kerning);
    wrote |= limited(kLeadingChange, "leading", &item.spec.leading, v.spec.leading);
    wrote |= limited(kSlantChange, "slant", &item.spec.slant, v.spec.slant);
    wrote |= limited(kSmallCapsSizeChange, "small caps size", &item.spec.smallCapsSize, v.spec.smallCapsSize);
    wrote |= limited(kBaselineShiftChange, "baseline shift", &item.spec.baselineShift, v.spec.baselineShift);
    wrote |= ApplyChangeBool(c[kBoldChange], &item.bold, v.bold);
    wrote |= ApplyChangeBool(c[kItalicChange], &item.italic, v.italic);
    auto type = uint32_t(item.type);
    wrote |= ApplyChangeUnsigned(c[kTypeChange], &type, uint32_t(v.type));
    item.type = int32_t(type);
    wrote |= ApplyChangeText(c[kNameChange], &item.spec.font.fontName, v.spec.font.fontName);
    wrote |= ApplyChangeText(c[kFamilyChange], &item.spec.font.familyName, v.spec.font.familyName);
    wrote |= ApplyChangeText(c[kStyleChange], &item.spec.font.styleName, v.spec.font.styleName);
    // With nothing changed and no separate target the write is skipped and false is returned; a
    // new target is written anyway, because it still needs the source's values.
    if (!wrote && target == source) return false;
    FoldEditFields(&item);
    KeepFiniteValues(&item.spec, record_->unchanged.spec);
    MapRecordFont(&item, record_->unchanged.spec.font);
    return WriteTypeSpec(layout, target, item.spec);
}

// The selection's runs by description.

namespace {

void DeleteFeather(void* data) {
    delete static_cast<TextSpecImpl_Feather*>(data);
}

} // namespace

TextSpecImpl_Feather* CreateTextSpecFeather(SuperReferenceBall* ball) {
    if (ball == nullptr) return nullptr;
    auto* const made = new (std::nothrow) TextSpecImpl_Feather(ball);
    // The ball deletes the object through this callback, so callers must not. An object whose
    // constructor stopped early is returned too, and its Merge and Apply return false.
    if (made != nullptr) ball->AddDestroyCallback(made, DeleteFeather);
    return made;
}

TypeSpecStructures::TypeSpecStructures(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "type spec editor ball");
    feather_ = CreateTextSpecFeather(ball_);
}

TypeSpecStructures::~TypeSpecStructures() {
    // The feather is not deleted here, since its destroy callback is registered with the ball.
    ReleaseEditorBall(ball_);
    runs_.clear();
}

void TypeSpecStructures::AddRun(uint32_t textDescription, uint32_t object, int32_t first, int32_t count) {
    // Runs without a description are dropped, but a run of count 0 is kept: Commit recognises a
    // caret by it.
    if (textDescription == 0) return;
    runs_[textDescription].push_back(CharacterSpan{object, first, count});
}

void TypeSpecStructures::ClearRuns() {
    // The ids are saved before the runs are dropped, so TakeRunsChanged can compare the next
    // selection with this one.
    previousIds_.clear();
    for (const auto& [textDescription, runs] : runs_) previousIds_.push_back(textDescription);
    runs_.clear();
}

// Only description ids are compared, not the spans. Going from 5 and 9 to 5 and 12 is a change,
// while other characters with the same descriptions are not. Asking also resets the flag set by
// Commit.
bool TypeSpecStructures::TakeRunsChanged() {
    bool changed = runsChanged_ != 0 || runs_.size() != previousIds_.size();
    auto previous = previousIds_.begin();
    // The size test above has already set changed if the counts differ, so previous cannot run
    // past its end.
    for (auto run = runs_.begin(); !changed && run != runs_.end(); ++run, ++previous)
        changed = run->first != *previous;
    runsChanged_ = 0;
    return changed;
}

void TypeSpecStructures::Refresh(LDLayout layout) {
    if (feather_ == nullptr) return;
    // Without the reset, values from the former selection would be merged with the new ones.
    feather_->Reset();
    for (const auto& [textDescription, runs] : runs_) feather_->Merge(textDescription, layout);
}

void TypeSpecStructures::Commit(LDLayout layout, bool link) {
    if (feather_ == nullptr || layout == nullptr) return;
    std::map<uint32_t, uint32_t> perObject; // the description made in this commit for each object
    std::vector<std::pair<uint32_t, uint32_t>> moved;
    for (const auto& [description, runs] : runs_) {
        if (!link && !feather_->IsModified()) continue;
        // A caret has no characters to move to a joined description, so it is left out of linking.
        const bool caret = runs.size() == 1 && runs.front().count == 0;
        const bool linked = link && !caret;
        uint32_t target = description;
        if (linked) {
            // Descriptions are joined by the object of their first run. If descriptions 5 and 7
            // both start in object 3, the second finds the one made for the first.
            uint32_t& made = perObject[runs.front().object];
            if (made == 0) {
                made = LDCreateTextDescription(layout, 0);
                // This extra reference keeps the joined description alive between uses, since each
                // use releases its own below. The last loop gives it back.
                if (made != 0) LDRetainTextDescription(layout, made, 0);
            }
            target = made;
        } else if (copyOnCommit_ != 0) {
            target = LDCreateTextDescription(layout, 0);
        }
        if (target == 0) continue; // nothing could be made: nothing is half-written
        if (target != description) {
            LDRetainTextDescription(layout, target, 0);
            moved.emplace_back(description, target);
        }
        // A description joined with an earlier one of its object ends with this one's values.
        feather_->Apply(target, description, layout);
        // When a description is edited in place, its characters already refer to it, so only
        // joined or copied ones need to be assigned.
        if (linked || copyOnCommit_ != 0) {
            for (const CharacterSpan& run : runs) {
                if (run.count <= 0) continue;
                // The call takes one description per character, so a run of 3 passes the target
                // three times.
                const std::vector<uint32_t> descriptions(size_t(run.count), target);
                LDSetCharStyles(layout, run.object, run.first, run.count, nullptr, descriptions.data());
            }
            // Balances the retain made above when the target was found to be new.
            if (target != description) LDReleaseTextDescription(layout, target, 0);
        }
    }
    // The next refresh and commit work on the new descriptions; descriptions joined into one keep all
    // their runs.
    std::set<uint32_t> filled;
    // The moves wait until the loop over runs_ has ended, because erasing and inserting entries
    // there would disturb the iteration.
    for (const auto& [from, to] : moved) {
        const auto found = runs_.find(from);
        if (found == runs_.end()) continue;
        // The spans are moved out before the entry is erased, as erasing would destroy them.
        std::vector<CharacterSpan> runs = std::move(found->second);
        runs_.erase(found);
        std::vector<CharacterSpan>& into = runs_[to];
        // Only the first move into a description clears its list. With 5 and 7 both moved to 20,
        // entry 20 ends up with the runs of 5 followed by those of 7.
        if (filled.insert(to).second) into.clear();
        into.insert(into.end(), runs.begin(), runs.end());
        // The ids changed without a new selection, so the flag makes the next TakeRunsChanged
        // report it.
        runsChanged_ = 1;
    }
    for (const auto& [object, made] : perObject)
        if (made != 0) LDReleaseTextDescription(layout, made, 0);
}

} // namespace Lumaret::Implementation
