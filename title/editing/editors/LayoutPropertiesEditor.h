// The layout properties editor: the layout's type (still, roll, crawl) and the direction its text
// grows, as the structure "layout properties" of the editing state's property tree. Its one target is
// the layout itself.
#pragma once

#include <cstdint>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kLayoutPropertiesStructureType = 68066;
inline constexpr int32_t kLayoutDirectionEnumeration = 86706;
inline constexpr int32_t kLayoutTypeEnumeration = 86716;

class LayoutPropertiesEditor {
public:
    // False for a null layout or a missing record; else true, whatever the document answered.
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    // The editor's structure, valid while the editor lives (no reference added).
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~LayoutPropertiesEditor() = default;
};

// The value record: each enumeration's pointer is its key's value; the values are the element indices.
struct LayoutPropertiesRecord {
    Lumaret::Enumeration* directionEnumeration;
    int32_t directionValue;
    ChangeRecord directionChange;
    Lumaret::Enumeration* typeEnumeration;
    int32_t typeValue;
    ChangeRecord typeChange;
    bool modified;
};

// The document calls of the editor: the document library's own, or a caller's that stand for them.
struct LayoutPropertiesDocument {
    int32_t (*getEffectType)(LDLayout layout);
    void (*setEffectType)(LDLayout layout, int16_t type);
    int32_t (*getGrowthDirection)(LDLayout layout);
    void (*setGrowthDirection)(LDLayout layout, int32_t direction);
};
extern const LayoutPropertiesDocument kLayoutPropertiesDocument;

class LayoutPropertiesEditorImpl final : public LayoutPropertiesEditor {
public:
    LayoutPropertiesEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                               const LayoutPropertiesDocument& document = kLayoutPropertiesDocument);
    LayoutPropertiesEditorImpl(const LayoutPropertiesEditorImpl&) = delete;
    LayoutPropertiesEditorImpl& operator=(const LayoutPropertiesEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    Lumaret::Structure* GetStructure() override;
    ~LayoutPropertiesEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    LayoutPropertiesRecord* record_ = nullptr;
    const LayoutPropertiesDocument document_;
};

// The editor over the editing state's transaction safety (context) and report link (parent); null
// when it cannot be made.
LayoutPropertiesEditor* CreateLayoutPropertiesEditor(Lumaret::TransactionSafety* context,
                                                     ReportBacker* parent);

} // namespace Lumaret::Implementation
