// The style editor: one style of the document (by id, or the layout's default style) presented as the
// "style data" tree and written back. It has no targets and merges nothing: every key reads and writes
// the style's own value.
#pragma once

#include <cstdint>

#include "title/document/Restrel.h"
#include "title/editing/editors/StyleData.h"

namespace Lumaret::Implementation {

class StyleEditor {
public:
    // Writes the values when they were modified; false when the write failed (the values stay modified).
    virtual bool Commit(LDLayout layout) = 0;
    // Loads the style; false when there is none (id 0: the defaults are loaded) or it cannot be read.
    virtual bool Refresh(LDLayout layout) = 0;
    virtual uint32_t GetStyleId() = 0;
    // Marks the values modified and "style ref" written.
    virtual void SetStyleId(uint32_t id) = 0;
    // "style data", valid while the editor lives (no reference added); null without style data.
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual bool ReservedQuery() = 0;
    virtual ~StyleEditor() = default;
    // True also when there are no values to edit.
    virtual bool IsModified() = 0;
    virtual bool IsStyleIdWritten() = 0;
    virtual void ClearStyleIdWritten() = 0;
    // From now on the editor follows the layout's default style.
    virtual void EditDefaultStyle() = 0;
    virtual bool EditsDefaultStyle() = 0;
};

class StyleEditorImpl final : public StyleEditor {
public:
    // withStyleData false builds the editor as when the memory for its values ran out.
    StyleEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent, bool withStyleData = true);
    StyleEditorImpl(const StyleEditorImpl&) = delete;
    StyleEditorImpl& operator=(const StyleEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    uint32_t GetStyleId() override;
    void SetStyleId(uint32_t id) override;
    Lumaret::Structure* GetStructure() override;
    bool ReservedQuery() override { return false; }
    ~StyleEditorImpl() override;
    bool IsModified() override;
    bool IsStyleIdWritten() override;
    void ClearStyleIdWritten() override;
    void EditDefaultStyle() override { defaultStyle_ = 1; }
    bool EditsDefaultStyle() override { return defaultStyle_ != 0; }

private:
    SuperReferenceBall* ball_ = nullptr;
    StyleDataBall* data_ = nullptr;
    uint8_t defaultStyle_ = 0;
};

// The editor over the editing state's transaction safety (context) and report link (parent); null when
// it cannot be made.
StyleEditor* CreateStyleEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

// The style data ball of an editor: made over the editor ball and held by it (the ball ends it); null
// when there is no memory for it.
StyleDataBall* CreateStyleDataBall(SuperReferenceBall* ball, bool withChangeRecords);

} // namespace Lumaret::Implementation
