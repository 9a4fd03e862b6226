// The navigation and DIVX pack steps.
#include "dvd/build/PackPlanners.h"

#include "dvd/planning/ChunkPlan.h"
#include "dvd/planning/PackList.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Payload offered to a plan; the plan's own headers and limits cut it further.
constexpr int32_t kPackPlannerMaxPayload = 2048;

std::unique_ptr<ChunkPlan> PackPlannerChecked(std::unique_ptr<ChunkPlan> prototype) {
    if (!prototype) ThrowKVErr(1);
    return prototype;
}

} // namespace

NAVPackPlanner::NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                               std::unique_ptr<ChunkPlan> prototype)
    : cursor_(aus.Begin()), vobus_(vobus), list_(nullptr), plan_(PackPlannerChecked(std::move(prototype))) {
    list_ = &PackList::AddList(lists, std::make_unique<PackList>(aus, &vob, plan_->Clone()));
}

NAVPackPlanner::~NAVPackPlanner() = default;

void NAVPackPlanner::PlanOnePack(CVobuNode& vobu) {
    plan_->Plan(&vobu, cursor_, kPackPlannerMaxPayload);
    const int32_t bytes = plan_->auBytes;
    cursor_.Advance(bytes);
    ++vobu.PackCount;
    list_->AppendPack(bytes, &vobu);
}

int32_t NAVPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || cursor_.Iterator().AtEnd()) return 0;
    int32_t planned = 0;
    while (planned < n && !cursor_.Iterator().AtEnd()) {
        PlanOnePack(vobus_.Current());
        vobus_.Next();
        ++planned;
    }
    if (cursor_.Iterator().AtEnd()) list_->ResizeSCRs(uint32_t(list_->PackCount()));
    return planned;
}

DIVXPackPlanner::DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus,
                                 const VOBUIterator& vobus, std::unique_ptr<ChunkPlan> prototype)
    : NAVPackPlanner(lists, vob, aus, vobus, std::move(prototype)) {}

int32_t DIVXPackPlanner::PlanPacks(int32_t n) {
    if (n <= 0 || cursor_.Iterator().AtEnd()) return 0;
    int32_t planned = 0;
    while (planned < n && !cursor_.Iterator().AtEnd()) {
        const int64_t pts = cursor_.Iterator().AbsolutePTS();
        while (pts >= vobus_.Current().StopTime() && NextVOBUNotPastLast(vobus_)) {
        }
        PlanOnePack(vobus_.Current());
        NextVOBUNotPastLast(vobus_);
        ++planned;
    }
    if (cursor_.Iterator().AtEnd()) list_->ResizeSCRs(uint32_t(list_->PackCount()));
    return planned;
}

bool NextVOBUNotPastLast(VOBUIterator& vobus) {
    VOBUIterator next = vobus;
    next.Next();
    if (next.AtEnd()) return false;
    vobus = next;
    return true;
}
