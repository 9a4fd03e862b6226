// The placement editors: the position, size, rotation and vertical-text flag of each selected object
// ("placement", each object changed on its own), and the bounding box of the whole selection
// ("multiple object position", the selection moved or scaled as one).
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kPlacementStructureType = 0x108B6;
inline constexpr int32_t kPositionStructureType = 0x1E;
inline constexpr int32_t kSizeStructureType = 0x28;
inline constexpr int32_t kMultiplePlacementStructureType = 0x109C4;

// What gives the layout currently edited (null when none): the editing state.
class LayoutProvider {
public:
    virtual LDLayout CurrentLayout() = 0;

protected:
    ~LayoutProvider() = default;
};

// A part whose values may be stale: the structures over it have it refresh before they read.
class DirtyData : public ReadHookObject {
public:
    virtual bool IsStale() = 0;
    // Re-reads, then clears the stale flag.
    void Refresh() override = 0;
    bool IsActive() override { return IsStale(); }

protected:
    ~DirtyData() = default;
};

class PlacementEditor {
public:
    // True when any object was written.
    virtual bool Commit(LDLayout layout) = 0;
    // The values are stale from now on and are read again through the provider.
    virtual void Invalidate(LayoutProvider* provider) = 0;
    // Replaces the object list.
    virtual void SetObjects(const uint16_t* first, const uint16_t* last) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~PlacementEditor() = default;
};

// Each value followed by its change record; the structures and the written flags of the groups.
struct PlacementRecord {
    double x;
    ChangeRecord xChange;
    double y;
    ChangeRecord yChange;
    double width;
    ChangeRecord widthChange;
    double height;
    ChangeRecord heightChange;
    double angle;
    ChangeRecord angleChange;
    uint8_t vertical;
    ChangeRecord verticalChange;
    Lumaret::Structure* position;
    Lumaret::Structure* size;
    uint8_t angleWritten;
    uint8_t positionWritten;
    uint8_t sizeWritten;
    uint8_t verticalWritten;
};

class PlacementImpl final : public PlacementEditor, public DirtyData {
public:
    // Over the ball of its owner, which holds its structures.
    explicit PlacementImpl(SuperReferenceBall* ball);
    PlacementImpl(const PlacementImpl&) = delete;
    PlacementImpl& operator=(const PlacementImpl&) = delete;

    bool Commit(LDLayout layout) override;
    void Invalidate(LayoutProvider* provider) override;
    void SetObjects(const uint16_t* first, const uint16_t* last) override;
    Lumaret::Structure* GetStructure() override { return structure_; }
    ~PlacementImpl() override = default;

    bool IsStale() override { return stale_; }
    void Refresh() override;
    // The re-read of Refresh: false without a provider or a layout.
    bool MergeObjectPlacement();

private:
    PlacementRecord* record_ = nullptr;
    KeyReadHook hook_;
    bool stale_ = true;
    LayoutProvider* provider_ = nullptr;
    std::vector<uint16_t> objects_;
    Lumaret::Structure* structure_ = nullptr;
};

class PlacementStructures {
public:
    PlacementStructures(Lumaret::TransactionSafety* context, ReportBacker* parent);
    PlacementStructures(const PlacementStructures&) = delete;
    PlacementStructures& operator=(const PlacementStructures&) = delete;
    virtual ~PlacementStructures();

    void AddObject(uint16_t id) { objects_.push_back(id); }
    // Hands the list to the editor.
    void PushObjects();
    void ClearObjects() { objects_.clear(); }
    void Invalidate(LayoutProvider* provider);
    bool Commit(LDLayout layout);
    Lumaret::Structure* GetStructure() {
        return placement_ != nullptr ? placement_->GetStructure() : nullptr;
    }

private:
    SuperReferenceBall* ball_ = nullptr;
    PlacementImpl* placement_ = nullptr;
    std::vector<uint16_t> objects_;
};

class MultiPlacementEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetObjects(const uint16_t* first, const uint16_t* last) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~MultiPlacementEditor() = default;
};

struct SelectionPlacementRecord {
    double originX;
    double originY;
    ChangeRecord originXChange;
    ChangeRecord originYChange;
    double width;
    double height;
    ChangeRecord widthChange;
    ChangeRecord heightChange;
    double centreX;
    double centreY;
    ChangeRecord centreXChange;
    ChangeRecord centreYChange;
    Lumaret::Structure* position;
    Lumaret::Structure* size;
    Lumaret::Structure* centre;
    uint8_t positionWritten;
    uint8_t sizeWritten;
    uint8_t centreWritten;
};

class MultiPlacementImpl final : public MultiPlacementEditor {
public:
    MultiPlacementImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    MultiPlacementImpl(const MultiPlacementImpl&) = delete;
    MultiPlacementImpl& operator=(const MultiPlacementImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    void SetObjects(const uint16_t* first, const uint16_t* last) override;
    Lumaret::Structure* GetStructure() override { return structure_; }
    ~MultiPlacementImpl() override;
    bool ReservedQuery() { return false; }

private:
    SuperReferenceBall* ball_ = nullptr;
    SelectionPlacementRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<uint16_t> objects_;
};

// Null when the editor cannot be made.
MultiPlacementEditor* CreateMultiPlacement(Lumaret::TransactionSafety* context, ReportBacker* parent);

} // namespace Lumaret::Implementation
