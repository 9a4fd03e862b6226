// The graphics properties editors: fillets, line parameters, shape and winding of the selected graphic
// objects ("graphic properties"), and the layout's defaults for new graphic objects ("graphic object
// defaults"). Neither consults its modified flag: a commit applies every key.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kGraphicsPropertiesStructureType = 67836;
inline constexpr int32_t kGraphicDefaultsStructureType = 68046;
inline constexpr int32_t kLineCapEnumeration = 86626;
inline constexpr int32_t kLineJoinEnumeration = 86636;
inline constexpr int32_t kGraphicTypeEnumeration = 86656;

// The document's primitive code of a "graphic type" element index and back; -1 for none.
int32_t GraphicTypeToPrimitive(int32_t graphicType);
int32_t PrimitiveToGraphicType(int32_t primitive);

class GraphicsPropertiesEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetTargets(const std::vector<uint32_t>& ids) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~GraphicsPropertiesEditor() = default;
};

class DefaultGraphicsPropertiesEditor {
public:
    // Both also false when the layout's defaults cannot be read.
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~DefaultGraphicsPropertiesEditor() = default;
};

// The values both records begin with: fillet, line cap, line join, line width and miter limit.
struct GraphicLineValues {
    double fillet;
    ChangeRecord filletChange;
    Lumaret::Enumeration* lineCap;
    int32_t lineCapValue;
    ChangeRecord lineCapChange;
    Lumaret::Enumeration* lineJoin;
    int32_t lineJoinValue;
    ChangeRecord lineJoinChange;
    double lineWidth;
    ChangeRecord lineWidthChange;
    double miterLimit;
    ChangeRecord miterLimitChange;
};

struct DefaultGraphicsRecord {
    GraphicLineValues line;
    uint8_t winding;
    ChangeRecord windingChange;
    bool modified;
};

struct GraphicsPropertiesRecord {
    GraphicLineValues line;
    Lumaret::Enumeration* graphicType;
    int32_t graphicTypeValue;
    ChangeRecord graphicTypeChange;
    uint8_t winding;
    ChangeRecord windingChange;
    bool modified;
};

class GraphicsPropertiesEditorImpl final : public GraphicsPropertiesEditor {
public:
    GraphicsPropertiesEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    GraphicsPropertiesEditorImpl(const GraphicsPropertiesEditorImpl&) = delete;
    GraphicsPropertiesEditorImpl& operator=(const GraphicsPropertiesEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    void SetTargets(const std::vector<uint32_t>& ids) override;
    Lumaret::Structure* GetStructure() override;
    ~GraphicsPropertiesEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    GraphicsPropertiesRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<uint32_t> targets_;
};

class DefaultGraphicsPropertiesEditorImpl final : public DefaultGraphicsPropertiesEditor {
public:
    DefaultGraphicsPropertiesEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    DefaultGraphicsPropertiesEditorImpl(const DefaultGraphicsPropertiesEditorImpl&) = delete;
    DefaultGraphicsPropertiesEditorImpl& operator=(const DefaultGraphicsPropertiesEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    Lumaret::Structure* GetStructure() override;
    ~DefaultGraphicsPropertiesEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    DefaultGraphicsRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

GraphicsPropertiesEditor* CreateGraphicsPropertiesEditor(Lumaret::TransactionSafety* context,
                                                         ReportBacker* parent);
DefaultGraphicsPropertiesEditor* CreateDefaultGraphicsPropertiesEditor(Lumaret::TransactionSafety* context,
                                                                       ReportBacker* parent);

} // namespace Lumaret::Implementation
