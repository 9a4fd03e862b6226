// Three small editors: the opacity and punch-through of render groups ("render group"), the file,
// texture use and pixel aspect ratio of logos ("logo data"), and the layout's safe title and safe
// action areas in percent of the frame ("action areas").
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

// Declares three editors that share one way of working: targets are set where there are any,
// Refresh fills a record from the layout, keys are written through the structure, and Commit
// stores the changes. Each editor has an abstract interface, a record with values and change
// records, and an implementation that holds both the record and its structure on a ball. The field
// order of the records matters where key tables or ranges are built from it.
inline constexpr int32_t kRenderGroupStructureType = 67826;
inline constexpr int32_t kLogoStructureType = 67896;
inline constexpr int32_t kActionAreasStructureType = 67906;
inline constexpr int32_t kAreaStructureType = 11;
// A logo's file name: 1023 characters and a terminating zero.
inline constexpr int32_t kLogoFileNameUnits = 1024;

// Callers see only this interface and get the object from CreateRenderGroupEditor.
class RenderGroupEditor {
public:
    // False means that the lock was not held and nothing was stored; true also covers the case of
    // no pending change.
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetTargets(const std::vector<uint32_t>& ids) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    // Virtual so that deleting through the interface reaches the destructor that releases the
    // ball.
    virtual ~RenderGroupEditor() = default;
};

// Each value is followed by the change record that says whether it is untouched, common to the
// targets or mixed.
struct RenderGroupRecord {
    uint8_t punchThru;
    ChangeRecord punchThruChange;
    double opacity;
    ChangeRecord opacityChange;
    bool modified; // once set by a write, every later commit applies the keys
};

class RenderGroupEditorImpl final : public RenderGroupEditor {
public:
    RenderGroupEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    RenderGroupEditorImpl(const RenderGroupEditorImpl&) = delete;
    RenderGroupEditorImpl& operator=(const RenderGroupEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    void SetTargets(const std::vector<uint32_t>& ids) override;
    Lumaret::Structure* GetStructure() override;
    ~RenderGroupEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    RenderGroupRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    // The group ids as last set, read again by each Refresh and Commit.
    std::vector<uint32_t> targets_;
};

class LogoEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetTargets(const std::vector<uint32_t>& ids) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~LogoEditor() = default;
};

struct LogoRecord {
    char16_t filename[kLogoFileNameUnits];
    ChangeRecord filenameChange;
    // Nonzero once the file name was written by key; Refresh sets it back to 0.
    uint8_t filenameWritten;
    uint8_t useStyleTexture;
    ChangeRecord useStyleTextureChange;
    double textureAlphaScale;
    ChangeRecord textureAlphaScaleChange;
    double textureMix;
    ChangeRecord textureMixChange;
    double pixelAspectRatio;
    ChangeRecord pixelAspectRatioChange;
    // Cleared by both Refresh and Commit, so it covers only writes made since the last of them.
    bool modified;
};

class LogoEditorImpl final : public LogoEditor {
public:
    LogoEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    LogoEditorImpl(const LogoEditorImpl&) = delete;
    LogoEditorImpl& operator=(const LogoEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    // Ids of 0 are kept and skipped.
    void SetTargets(const std::vector<uint32_t>& ids) override;
    Lumaret::Structure* GetStructure() override;
    ~LogoEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    LogoRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<uint32_t> targets_;
};

// Has no targets, as the two areas belong to the layout itself.
class ActionAreasEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~ActionAreasEditor() = default;
};

// One area in percent of the frame, with its structure and the change records of left, right, top
// and bottom.
struct AreaRecord {
    Lumaret::Structure* structure;
    // The four sides must stay together and directly before leftChange: the area's structure
    // covers the range from left up to that record.
    double left;
    double top;
    double right;
    double bottom;
    ChangeRecord leftChange;
    ChangeRecord rightChange;
    ChangeRecord topChange;
    ChangeRecord bottomChange;
};

struct ActionAreasRecord {
    AreaRecord safeTitle;
    AreaRecord safeAction;
    // Shared by the container and both area structures, so a write to any side raises it.
    bool modified;
};

// With a virtual base, a pointer to the interface cannot be turned back into this class by
// static_cast.
class ActionAreasEditorImpl final : public virtual ActionAreasEditor {
public:
    ActionAreasEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    ActionAreasEditorImpl(const ActionAreasEditorImpl&) = delete;
    ActionAreasEditorImpl& operator=(const ActionAreasEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    Lumaret::Structure* GetStructure() override;
    ~ActionAreasEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    ActionAreasRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
};

// The three factories return null when memory runs out, and the caller deletes the result through
// its interface.
RenderGroupEditor* CreateRenderGroupEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);
LogoEditor* CreateLogoEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);
ActionAreasEditor* CreateActionAreasEditor(Lumaret::TransactionSafety* context, ReportBacker* parent);

} // namespace Lumaret::Implementation
