// The background editor: the layout's one background (its shader, the on flag and the range it paints)
// as the structure "background" of the editing state's property tree. The shader is shown as a full
// shader structure of the style data, converted from and to the document's shader record.
#pragma once

#include <cstdint>

#include "title/document/Restrel.h"
#include "title/editing/ObservationMaster.h"
#include "title/editing/editors/PropertyEditors.h"
#include "title/editing/editors/StyleValues.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kBackgroundStructureType = 0x108A2;
inline constexpr int32_t kBackgroundDomainEnumeration = 0x152A8;
// The version of the background record the editor exchanges.
inline constexpr uint32_t kBackgroundRecordVersion = 4;

class BackgroundEditor {
public:
    // The background structure; null when the shader values or the structure are missing.
    virtual Lumaret::Structure* GetStructure() = 0;
    // Reports "background" to the receiver (when there is one), then reads the background; false for
    // a null layout, a missing record or a background without a shader (the default shader shown).
    virtual bool Refresh(LDLayout layout, ObservationMaster* receiver) = 0;
    // Writes the shader and, when it differs, the background record; true when nothing was modified.
    virtual bool Commit(LDLayout layout) = 0;
    virtual ~BackgroundEditor() = default;
    // The id of the background's shader as last read or written (0: none).
    virtual uint32_t GetShaderId() = 0;
};

struct BackgroundValueRecord {
    Lumaret::Structure* shaderStructure;
    uint8_t on;
    Lumaret::Enumeration* domainEnumeration;
    int32_t domain;
};

class BackgroundImpl final : public BackgroundEditor {
public:
    BackgroundImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    BackgroundImpl(const BackgroundImpl&) = delete;
    BackgroundImpl& operator=(const BackgroundImpl&) = delete;

    Lumaret::Structure* GetStructure() override;
    bool Refresh(LDLayout layout, ObservationMaster* receiver) override;
    bool Commit(LDLayout layout) override;
    ~BackgroundImpl() override;
    uint32_t GetShaderId() override;

    // For tests: the modified flag.
    bool Modified() const { return modified_; }

private:
    uint32_t shaderId_ = 0;
    bool modified_ = false;
    SuperReferenceBall* ball_ = nullptr;
    ShaderValues* shader_ = nullptr;
    BackgroundValueRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

// The editor over the editing state's transaction safety (context) and report link (parent); null
// when it cannot be made.
BackgroundEditor* CreateBackgroundEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

} // namespace Lumaret::Implementation
