// The poly-style editor: the styles of a selection shown as one "style data" tree (values on which they
// agree as values, the others mixed) and each style, or a copy of it, written back with the user's
// changes applied to its own values.
#pragma once

#include <cstdint>

#include "title/document/Restrel.h"
#include "title/editing/editors/StyleData.h"

namespace Lumaret::Implementation {

class PolyStyleEditor {
public:
    // Writes the source style (0: the default style) with the changes into the target style, created
    // when it does not exist; true without a write when nothing changed and target is source.
    virtual bool Apply(LDLayout layout, uint32_t target, uint32_t source) = 0;
    // Every change record back to Untouched; nothing modified, "style ref" not written.
    virtual void Reset() = 0;
    // Merges one style into the values; false for id 0 or a style that cannot be read.
    virtual bool Merge(LDLayout layout, uint32_t style) = 0;
    // "style data", valid while the editor lives (no reference added); null without style data.
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~PolyStyleEditor() = default;
    virtual bool IsModified() = 0;
    virtual bool IsStyleIdWritten() = 0;
    // The id the user's change of "style ref" makes of the style id.
    virtual bool ApplyStyleId(uint32_t& style) = 0;
};

class PolyStyleEditorImpl final : public virtual PolyStyleEditor {
public:
    // withStyleData false builds the editor as when the memory for its values ran out.
    PolyStyleEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent, bool withStyleData = true);
    PolyStyleEditorImpl(const PolyStyleEditorImpl&) = delete;
    PolyStyleEditorImpl& operator=(const PolyStyleEditorImpl&) = delete;

    bool Apply(LDLayout layout, uint32_t target, uint32_t source) override;
    void Reset() override;
    bool Merge(LDLayout layout, uint32_t style) override;
    Lumaret::Structure* GetStructure() override;
    ~PolyStyleEditorImpl() override;
    bool IsModified() override;
    bool IsStyleIdWritten() override;
    bool ApplyStyleId(uint32_t& style) override;
    virtual bool ReservedQuery() { return false; }

private:
    SuperReferenceBall* ball_ = nullptr;
    StyleDataBall* data_ = nullptr;
    // One style at a time, values only.
    StyleValueRecord working_;
    bool workingModified_ = false;
};

// The editor over the transaction safety (context) and report link (parent); null when it cannot be made.
PolyStyleEditor* CreatePolyStyleEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

// One style's values merged into the editor's values and their change records.
void MergeStyleChanges(StyleValueRecord* editor, const StyleValueRecord& item);
// The editor's change records applied to one style's values; the distort's written flags copied, and
// "style ref" marked written when it changed.
void ApplyStyleChanges(const StyleValueRecord& editor, StyleValueRecord* item);

} // namespace Lumaret::Implementation
