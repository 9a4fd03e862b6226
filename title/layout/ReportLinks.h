// Report links: the chain through which a structure below the root of a property tree reaches the
// observation at the root. Each link knows its parent link and one value that names it inside its
// parent; a request climbs the chain and every link appends its value (when not 0) to the path, so
// the root receives the path from the reporting structure up to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

// Link values are pointer-sized: a parent names a child by its key name's address, for example.
using ReportPath = std::vector<uintptr_t>;

class ReportBacker {
public:
    // When this link is a structure: every child structure under a structure-typed key that is itself a
    // report link does the same, depth first in the order of the structure's key iteration. Every
    // reference taken on the way is given back.
    virtual void ReportToStructure();
    // Stores the parent and this link's value; answers the value.
    virtual uintptr_t SetParent(ReportBacker* parent, uintptr_t linkValue) = 0;
    virtual void Reserved() {}
    // The climbing requests: without a parent each answers 0 and leaves the path as it is (ForwardIgnored
    // appends first); else this link's value is appended (when not 0) and the parent's answer returned.
    virtual int32_t ForwardChange(ReportPath* path, uintptr_t value) = 0;
    // Only the second path is extended on the way.
    virtual int32_t ForwardPathChange(ReportPath* otherPath, ReportPath* path) = 0;
    virtual int32_t ForwardAddObserver(ReportPath* path, uintptr_t first, uintptr_t second,
                                       uintptr_t third) = 0;
    virtual int32_t ForwardRemoveObserver(ReportPath* path, int32_t identifier) = 0;
    virtual void ForwardIgnored(ReportPath* path) = 0;
    virtual ~ReportBacker() = default;

    // One change with the value climbs from this link on a fresh path (nothing before, nothing kept).
    void ReportValueChange(uintptr_t value);
};

class ReportBackerSimple : public virtual ReportBacker {
public:
    uintptr_t SetParent(ReportBacker* parent, uintptr_t linkValue) override;
    int32_t ForwardChange(ReportPath* path, uintptr_t value) override;
    int32_t ForwardPathChange(ReportPath* otherPath, ReportPath* path) override;
    int32_t ForwardAddObserver(ReportPath* path, uintptr_t first, uintptr_t second, uintptr_t third) override;
    int32_t ForwardRemoveObserver(ReportPath* path, int32_t identifier) override;
    void ForwardIgnored(ReportPath* path) override;

private:
    // The parent after this link's value went onto the path; null without a parent.
    ReportBacker* Climb(ReportPath* path);

    ReportBacker* parentBacker_ = nullptr;
    uintptr_t linkValue_ = 0;
};

// A structure's observer registration through its own report link: a fresh path, so that the first
// value on it is the structure's own.
class StructureObservationViaReportBacker : public virtual Observation::Structure::Observable,
                                            public virtual ReportBacker {
public:
    int32_t AddObserver(uintptr_t first, uintptr_t second, uintptr_t third) override;
    void RemoveObserver(int32_t identifier) override;
};

} // namespace Lumaret::Implementation
