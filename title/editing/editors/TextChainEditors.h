// The text chain and per-character attribute editors. The per-character editor shows the post-kerning
// and baseline shift of the characters of the selected text ranges ("per character attributes"); the
// text chain editor shows word wrap, leading, contents, locked lines and box growth of the chains that
// hold the selected text objects ("text chain attributes"), or, in its defaults form, one row of the
// layout's text chain defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/EditorTargets.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kPerCharacterStructureType = 67806;
inline constexpr int32_t kTextChainStructureType = 67816;
inline constexpr int32_t kLineAlignmentEnumeration = 86666;
// Units of the chain editor's contents: 2048 characters and a terminating zero.
inline constexpr int32_t kChainContentsUnits = 2049;

class PerCharacterAttributes {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual const std::vector<CharacterSpan>& SetTargets(const std::vector<CharacterSpan>& spans) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~PerCharacterAttributes() = default;
};

struct PerCharacterRecord {
    double kerning;
    double baselineShift;
    ChangeRecord kerningChange;
    ChangeRecord baselineShiftChange;
};

// The document calls of the per-character editor (the document library's by default).
struct PerCharacterDocument {
    int32_t (*getAttributes)(LDLayout layout, uint32_t chain, int32_t offset, int32_t count, double* kerning,
                             double* postKerning, double* baselineShift, int32_t* logos, int32_t* lineEnds);
    int32_t (*setAttributes)(LDLayout layout, uint32_t chain, int32_t offset, int32_t count,
                             const double* kerning, const double* postKerning, const double* baselineShift,
                             const int32_t* logos);
};
extern const PerCharacterDocument kPerCharacterDocument;

class PerCharacterAttributesImpl final : public PerCharacterAttributes {
public:
    PerCharacterAttributesImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                               const PerCharacterDocument& document = kPerCharacterDocument);
    PerCharacterAttributesImpl(const PerCharacterAttributesImpl&) = delete;
    PerCharacterAttributesImpl& operator=(const PerCharacterAttributesImpl&) = delete;

    // Every key is applied whether or not it was written: the editor has no modified flag.
    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    const std::vector<CharacterSpan>& SetTargets(const std::vector<CharacterSpan>& spans) override;
    Lumaret::Structure* GetStructure() override;
    ~PerCharacterAttributesImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    PerCharacterRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<CharacterSpan> targets_;
    const PerCharacterDocument document_;
};

class TextChainEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual const std::vector<int32_t>& SetTargets(const std::vector<int32_t>& chains) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~TextChainEditor() = default;
};

// Booleans are bytes (0 or 1); the alignment value is the element index of enumeration 86666.
struct TextChainRecord {
    uint8_t wordWrap;
    ChangeRecord wordWrapChange;
    char16_t contents[kChainContentsUnits];
    ChangeRecord contentsChange;
    bool contentsWritten; // also the alignment enumeration's modified flag
    double leading;
    ChangeRecord leadingChange;
    uint8_t lockedLinesHorizontal;
    ChangeRecord lockedLinesHorizontalChange;
    uint8_t lockedLinesVertical;
    ChangeRecord lockedLinesVerticalChange;
    uint8_t boxCanGrow;
    ChangeRecord boxCanGrowChange;
    int32_t alignmentValue;
    ChangeRecord alignmentChange;
    Lumaret::Enumeration* alignment;
};

class TextChainEditorImpl final : public TextChainEditor {
public:
    // defaults false: the per-chain form (row unused); true: the defaults of row 0, 2, 4 or 6.
    TextChainEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent, bool defaults,
                        int32_t row);
    TextChainEditorImpl(const TextChainEditorImpl&) = delete;
    TextChainEditorImpl& operator=(const TextChainEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    const std::vector<int32_t>& SetTargets(const std::vector<int32_t>& chains) override;
    Lumaret::Structure* GetStructure() override;
    ~TextChainEditorImpl() override;

private:
    void RefreshDefaults(LDLayout layout);
    void RefreshChains(LDLayout layout);
    void RefreshContents(LDLayout layout);
    void CommitDefaults(LDLayout layout);
    void CommitChains(LDLayout layout);

    SuperReferenceBall* ball_ = nullptr;
    TextChainRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<int32_t> targets_;
    const bool defaults_;
    const int32_t row_;
};

PerCharacterAttributes* CreatePerCharacterAttributesEditor(Lumaret::TransactionSafety* context,
                                                           ReportBacker* parent);
TextChainEditor* CreateTextChainEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);
// Rows 0, 2, 4 and 6 only; null for any other.
TextChainEditor* CreateTextChainDefaultsEditor(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                               int32_t row);

// The first and last text objects of a chain (0 when it has none).
struct ChainEnds {
    uint32_t first = 0;
    uint32_t last = 0;
};
ChainEnds FindChainEnds(LDLayout layout, int32_t chain);
// Deletes every character of the chain.
void ClearChainText(LDLayout layout, int32_t chain);
// Inserts the zero-terminated text at the start of the chain.
void InsertChainText(LDLayout layout, int32_t chain, const char16_t* text);

} // namespace Lumaret::Implementation
