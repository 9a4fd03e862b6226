// The control point editors of spline graphic objects: one or more control points with their location,
// handles and continuity ("control point attributes"), and all points of one object as a list whose
// elements are control point editors ("spline control points"), whose insertions, appends and removals
// become changes of the object's points.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/editors/PropertyEditors.h"
#include "title/framework/Lists.h"

namespace Lumaret::Implementation {

inline constexpr int32_t kControlPointStructureType = 67866;
inline constexpr int32_t kPointStructureType = 30;
inline constexpr int32_t kControlPointListStructureType = 68076;
inline constexpr int32_t kContinuityEnumeration = 86616;

// Control point index of a graphic object.
struct ControlPointRef {
    int32_t objectId;
    int32_t index;
};

class ControlPointPropertiesEditor {
public:
    virtual bool Commit(LDLayout layout) = 0;
    virtual bool Refresh(LDLayout layout) = 0;
    virtual void SetTargets(const std::vector<ControlPointRef>& points) = 0;
    virtual void SetTarget(int32_t objectId, int32_t index) = 0;
    // The next commit writes the editor's values although no key was written.
    virtual void MarkModified() = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~ControlPointPropertiesEditor() = default;
};

// One point of a control point: its structure over x and y, and their change records.
struct PointRecord {
    Lumaret::Structure* structure;
    double x;
    double y;
    ChangeRecord xChange;
    ChangeRecord yChange;
};

struct ControlPointRecord {
    PointRecord location;
    PointRecord forward;
    PointRecord backward;
    Lumaret::Enumeration* continuity;
    int32_t continuityValue;
    ChangeRecord continuityChange;
    bool modified;
};

// How the editor reads a control point and its handles (null: not wanted); the document library's call
// by default.
struct ControlPointDocument {
    uint8_t (*getControlPoint)(LDLayout layout, uint32_t id, uint32_t index, double* point, double* forward,
                               double* backward);
};
extern const ControlPointDocument kControlPointDocument;

class ControlPointPropertiesEditorImpl final : public virtual ControlPointPropertiesEditor {
public:
    ControlPointPropertiesEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent,
                                     const ControlPointDocument& document = kControlPointDocument);
    ControlPointPropertiesEditorImpl(const ControlPointPropertiesEditorImpl&) = delete;
    ControlPointPropertiesEditorImpl& operator=(const ControlPointPropertiesEditorImpl&) = delete;

    bool Commit(LDLayout layout) override;
    bool Refresh(LDLayout layout) override;
    void SetTargets(const std::vector<ControlPointRef>& points) override;
    void SetTarget(int32_t objectId, int32_t index) override;
    void MarkModified() override;
    Lumaret::Structure* GetStructure() override;
    ~ControlPointPropertiesEditorImpl() override;

private:
    SuperReferenceBall* ball_ = nullptr;
    ControlPointRecord* record_ = nullptr;
    Lumaret::Structure* structure_ = nullptr;
    std::vector<ControlPointRef> targets_;
    const ControlPointDocument document_;
};

class ControlPointListEditor {
public:
    // False for a null layout or a list that could not be made.
    virtual bool Refresh(LDLayout layout) = 0;
    virtual bool Commit(LDLayout layout) = 0;
    // Removes every point editor in use; true, with the modified flag kept, only for keep with the flag set.
    virtual bool RemoveAllPoints(bool keep) = 0;
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~ControlPointListEditor() = default;
    virtual bool SetTargets(const std::vector<uint16_t>& ids) = 0;
};

struct ControlPointListState;

class ControlPointListImpl final : public virtual ControlPointListEditor {
public:
    ControlPointListImpl(Lumaret::TransactionSafety* context, ReportBacker* parent);
    ControlPointListImpl(const ControlPointListImpl&) = delete;
    ControlPointListImpl& operator=(const ControlPointListImpl&) = delete;

    bool Refresh(LDLayout layout) override;
    bool Commit(LDLayout layout) override;
    bool RemoveAllPoints(bool keep) override;
    Lumaret::Structure* GetStructure() override;
    ~ControlPointListImpl() override;
    bool SetTargets(const std::vector<uint16_t>& ids) override;

    virtual bool AppendPoint();
    virtual bool RemoveLastPoint();

    // The vector list's callbacks; user is the state.
    static bool InsertPointCallback(void* user, int32_t index);
    static bool RemovePointCallback(void* user, int32_t index);
    static bool AppendPointCallback(void* user);

    // What the list holds, read without a lock (for tests): the pool (the points in use first), the
    // number in use and the modified flag.
    const std::vector<ControlPointPropertiesEditor*>& Pool() const;
    int32_t UsedCount() const;
    bool Modified() const;

private:
    ControlPointListState* state_ = nullptr;
    std::vector<uint16_t> targets_;
};

ControlPointPropertiesEditor* CreateControlPointPropertiesEditor(Lumaret::TransactionSafety* context,
                                                                 ReportBacker* parent);
ControlPointListEditor* CreateControlPointListEditor(Lumaret::TransactionSafety* context,
                                                     ReportBacker* parent);

} // namespace Lumaret::Implementation
