// The type specification editors: the font, size and spacing of text descriptions as the keyed
// structures "text specification" and its "font" child. TextSpecImpl_Heavy edits one description (or
// the layout's default one); TextSpecImpl_Feather edits all descriptions of a selection as one set of
// values with a change record beside each; TypeSpecStructures gathers the selected runs by
// description and, at commit, writes new descriptions and points the runs at them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/EditorTargets.h"
#include "title/editing/editors/PropertyEditors.h"
#include "title/framework/document/FontList.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kTextSpecificationStructureType = 0x1006E;
inline constexpr int32_t kFontKindEnumeration = 0x1524E; // "TrueType", "Corvane Type 1"
inline constexpr uint32_t kTrueTypeTechnology = 5;
inline constexpr uint32_t kCorvaneType1Technology = 6;

// The document's type specification of one text description, unpacked field by field (little-endian,
// 368 bytes, the font description in its last 288).
struct TypeSpec {
    static constexpr size_t kSize = 368;
    uint32_t recordSize = kSize;
    uint32_t version = 3; // 3 or more: the baseline shift is present
    double width = 0.0;
    double height = 0.0;
    double kerning = 0.0;
    double leading = 0.0;
    double slant = 0.0;
    double smallCapsSize = 75.0;
    int32_t underline = 0;
    int32_t smallCaps = 0;
    int32_t linked = 0;
    uint32_t documentFlag = 0; // carried through unchanged
    double baselineShift = 0.0;
    FontDescription font;

    static TypeSpec FromBytes(const uint8_t* bytes);
    void ToBytes(uint8_t* bytes) const;
};

// The built-in default, built once: used whenever no text description is given or readable.
const TypeSpec& LoadDefaultTypeSpec();
// The description's type specification over spec; false (spec unchanged) when it cannot be read.
bool ReadTypeSpec(LDLayout layout, uint32_t textDescription, TypeSpec* spec);
bool WriteTypeSpec(LDLayout layout, uint32_t textDescription, const TypeSpec& spec);

// The editors' working form: the type specification with the fields its keys show besides.
struct TypeSpecEditRecord {
    TypeSpec spec;
    uint32_t textDescription = 0; // the description it was read from
    uint8_t bold = 0;
    uint8_t italic = 0;
    int32_t type = 0; // 0 "TrueType", 1 "Corvane Type 1"
    double ratio = 1.0;
    double size = 0.0;
    uint8_t sizeOrRatioWritten = 0;
    uint8_t heightOrWidthWritten = 0;
    Lumaret::Structure* fontStructure = nullptr;
    Lumaret::Enumeration* typeEnumeration = nullptr;
};

// After every read: size, ratio (1 for a height of 0), bold, italic and type from the font description;
// both written flags cleared.
void DeriveEditFields(TypeSpecEditRecord* record);
// Before every write: a written size or ratio (without a written height or width) gives the height
// and width; bold, italic and type go back into the font.
void FoldEditFields(TypeSpecEditRecord* record);
// The record's font mapped to an installed one; the fallback's font when nothing matches.
void MapRecordFont(TypeSpecEditRecord* record, const FontDescription& fallback);

class TextSpecEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual uint32_t GetTextDescription() = 0;
    // Also sets the modified flag.
    virtual void SetTextDescription(uint32_t textDescription) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual bool ReservedQuery() = 0;
    virtual ~TextSpecEditor() = default;
    virtual bool IsModified() = 0;
    virtual void UseLayoutDefault() = 0;
    virtual bool UsesLayoutDefault() = 0;
};

class PolyTypeSpecEditor {
public:
    virtual void Reset() = 0;
    virtual bool Merge(uint32_t textDescription, LDLayout layout) = 0;
    virtual bool Apply(uint32_t target, uint32_t source, LDLayout layout) = 0;
    virtual bool IsModified() = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~PolyTypeSpecEditor() = default;
};

// The value record of the single-description editor.
struct HeavyTypeRecord {
    TypeSpecEditRecord values;
    bool modified;
};

class TextSpecImpl_Heavy final : public TextSpecEditor {
public:
    TextSpecImpl_Heavy(Lumaret::TransactionSafety* context, ReportBacker* parent);
    TextSpecImpl_Heavy(const TextSpecImpl_Heavy&) = delete;
    TextSpecImpl_Heavy& operator=(const TextSpecImpl_Heavy&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    uint32_t GetTextDescription() override { return target_; }
    void SetTextDescription(uint32_t textDescription) override;
    Lumaret::Structure* GetStructure() override { return structure_; }
    bool ReservedQuery() override { return false; }
    ~TextSpecImpl_Heavy() override;
    bool IsModified() override { return record_ != nullptr && record_->modified; }
    void UseLayoutDefault() override { followsDefault_ = true; }
    bool UsesLayoutDefault() override { return followsDefault_; }

private:
    SuperReferenceBall* ball_ = nullptr;
    HeavyTypeRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    uint32_t target_ = 0;
    uint32_t lastRead_ = 0;
    TypeSpec saved_; // as read: the font fallback
    bool followsDefault_ = false;
};

// The 18 change records of the selection editor, in the order of its maps.
enum TypeChange : size_t {
    kUnderlineChange,
    kSmallCapsChange,
    kLinkedChange,
    kHeightChange,
    kWidthChange,
    kSizeChange,
    kRatioChange,
    kKerningChange,
    kLeadingChange,
    kSlantChange,
    kSmallCapsSizeChange,
    kBaselineShiftChange,
    kNameChange,
    kFamilyChange,
    kStyleChange,
    kBoldChange,
    kItalicChange,
    kTypeChange,
    kTypeChangeCount
};

struct FeatherTypeRecord {
    ChangeRecord changes[kTypeChangeCount];
    TypeSpecEditRecord values;    // the merged values
    TypeSpecEditRecord item;      // the description being rewritten
    TypeSpecEditRecord unchanged; // the same as read
    bool modified;
};

class TextSpecImpl_Feather final : public PolyTypeSpecEditor {
public:
    // Over the ball of its owner, which holds its structures.
    explicit TextSpecImpl_Feather(SuperReferenceBall* ball);
    TextSpecImpl_Feather(const TextSpecImpl_Feather&) = delete;
    TextSpecImpl_Feather& operator=(const TextSpecImpl_Feather&) = delete;

    void Reset() override;
    bool Merge(uint32_t textDescription, LDLayout layout) override;
    bool Apply(uint32_t target, uint32_t source, LDLayout layout) override;
    bool IsModified() override { return record_ != nullptr && record_->modified; }
    Lumaret::Structure* GetStructure() override { return structure_; }
    ~TextSpecImpl_Feather() override = default;
    bool ReservedQuery() { return false; }

private:
    FeatherTypeRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

// The selection editor over the ball, which deletes it when it goes; null without a ball or memory.
TextSpecImpl_Feather* CreateTextSpecFeather(SuperReferenceBall* ball);

class TypeSpecStructures {
public:
    TypeSpecStructures(Lumaret::TransactionSafety* context, ReportBacker* parent);
    TypeSpecStructures(const TypeSpecStructures&) = delete;
    TypeSpecStructures& operator=(const TypeSpecStructures&) = delete;
    virtual ~TypeSpecStructures();

    void Refresh(LDLayout layout);
    // link: every object's runs end on one new description.
    void Commit(LDLayout layout, bool link);
    // Description 0 is ignored.
    void AddRun(uint32_t textDescription, uint32_t object, int32_t first, int32_t count);
    void ClearRuns();
    // Whether the descriptions of the runs differ from those before the last ClearRuns, or a commit
    // moved runs to new descriptions since the last call.
    bool TakeRunsChanged();
    void SetCopyOnCommit(bool copy) { copyOnCommit_ = copy ? 1 : 0; }
    Lumaret::Structure* GetStructure() { return feather_ != nullptr ? feather_->GetStructure() : nullptr; }

    const std::map<uint32_t, std::vector<CharacterSpan>>& Runs() const { return runs_; }

private:
    uint8_t copyOnCommit_ = 0;
    SuperReferenceBall* ball_ = nullptr;
    std::map<uint32_t, std::vector<CharacterSpan>> runs_;
    std::vector<uint32_t> previousIds_; // the descriptions before the last ClearRuns, ascending
    uint8_t runsChanged_ = 0;
    TextSpecImpl_Feather* feather_ = nullptr;
};

// Null when the editor cannot be made.
TextSpecEditor* CreateTextSpecHeavy(Lumaret::TransactionSafety* context, ReportBacker* parent);

} // namespace Lumaret::Implementation
