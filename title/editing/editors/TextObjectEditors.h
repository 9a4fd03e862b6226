// The text object properties and text selection editors. The first shows, for the selected text
// objects, the text of each object's line, its alignment and its tab stops ("text object properties");
// the second shows the text between the two ends of the editing state's text selection and replaces
// the selection when that text is written ("selection").
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/LayoutStateInterfaces.h"
#include "title/editing/LayoutStateSelection.h"
#include "title/editing/editors/PropertyEditors.h"
#include "title/framework/document/TabList.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kTextObjectPropertiesStructureType = 67856;
inline constexpr int32_t kTextSelectionStructureType = 67876;
// A line's contents: 1023 characters and a terminating zero.
inline constexpr int32_t kLineContentsUnits = 1024;
// A selection's contents: 20488 characters are held, with room for the terminator.
inline constexpr int32_t kSelectionContentsUnits = 20490;

class TextObjectPropertiesEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetTargets(const std::vector<uint32_t>& ids) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~TextObjectPropertiesEditor() = default;
};

struct TextObjectPropertiesRecord {
    char16_t contents[kLineContentsUnits];
    ChangeRecord contentsChange;
    Lumaret::Enumeration* alignment; // over alignmentValue, elements of enumeration 86666
    int32_t alignmentValue;
    ChangeRecord alignmentChange;
    uint8_t contentsWritten;
    TabList* tabList;
    Lumaret::Structure* tabs;
    bool modified;
};

class TextObjectPropertiesEditorImpl final : public TextObjectPropertiesEditor {
public:
    TextObjectPropertiesEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    TextObjectPropertiesEditorImpl(const TextObjectPropertiesEditorImpl&) = delete;
    TextObjectPropertiesEditorImpl& operator=(const TextObjectPropertiesEditorImpl&) = delete;

    // The tab list commits first, always; then false when nothing was written since the refresh.
    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    // Also the tab list's objects.
    void SetTargets(const std::vector<uint32_t>& ids) override;
    Lumaret::Structure* GetStructure() override;
    ~TextObjectPropertiesEditorImpl() override;

private:
    void RefreshContents(LDLayout layout);
    bool RefreshAlignment(LDLayout layout);
    void RewriteLine(LDLayout layout, uint32_t id);

    SuperReferenceBall* ball_ = nullptr;
    TextObjectPropertiesRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<uint32_t> targets_;
};

class TextSelectionEditor {
public:
    // sink receives the written contents in place of the current text selection.
    virtual bool Commit(LDLayout layout, LayoutStateTextInsert* sink) = 0;
    virtual bool Refresh(LDLayout layout, LayoutStateSelection* selection) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~TextSelectionEditor() = default;
};

struct TextSelectionRecord {
    char16_t contents[kSelectionContentsUnits];
    ChangeRecord contentsChange;
    uint8_t contentsWritten;
};

class TextSelectionEditorImpl final : public TextSelectionEditor {
public:
    TextSelectionEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    TextSelectionEditorImpl(const TextSelectionEditorImpl&) = delete;
    TextSelectionEditorImpl& operator=(const TextSelectionEditorImpl&) = delete;

    bool Commit(LDLayout layout, LayoutStateTextInsert* sink) override;
    bool Refresh(LDLayout layout, LayoutStateSelection* selection) override;
    Lumaret::Structure* GetStructure() override;
    ~TextSelectionEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    TextSelectionRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

TextObjectPropertiesEditor* CreateTextObjectPropertiesEditor(Lumaret::TransactionSafety* context,
                                                             ReportBacker* parent);
TextSelectionEditor* CreateTextSelectionEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

} // namespace Lumaret::Implementation
