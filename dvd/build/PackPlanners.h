// The pack planners of the navigation and DIVX streams: each walks its stream's access units together
// with the VOB's VOBUs and records one pack per step in the stream's pack list.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VobNodes.h"
#include "dvd/planning/AUList.h"

class ChunkPlan;
class PackList;

// Packs of the navigation kind: every pack lies in the VOBU after the previous pack's.
class NAVPackPlanner {
public:
    // A byte cursor at the list's first byte, a copy of the VOBU iterator, and a pack list over the
    // access units and the VOB with the prototype, registered in the VOB's map (a list already there
    // under the key is kept and used). A null prototype throws KV_X 'KVer' 1.
    NAVPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                   std::unique_ptr<ChunkPlan> prototype);
    NAVPackPlanner(const NAVPackPlanner&) = delete;
    NAVPackPlanner& operator=(const NAVPackPlanner&) = delete;
    virtual ~NAVPackPlanner();

    // Plans up to n packs and answers how many (0 at the end of the list or for n 0). Each pack is
    // planned for the VOBU under the iterator (at most 2048 payload bytes), adds one sector to it and is
    // appended; then the iterator moves on. At the end of the list the SCRs are sized. More packs than
    // VOBUs throw the iterator's KV_X 'DVer' -1 "VOBUIterator dereferenced at its end.".
    virtual int32_t PlanPacks(int32_t n);

    PackList& List() const { return *list_; }

protected:
    // Plans one pack in the VOBU, appends it and advances the cursor.
    void PlanOnePack(CVobuNode& vobu);

    AUByteCursor cursor_;
    VOBUIterator vobus_;
    PackList* list_;
    std::unique_ptr<ChunkPlan> plan_; // working copy of the list's prototype
};

// Packs of the DIVX kind: a unit goes to the first VOBU (from the iterator on) that it does not start
// at or after the end of; the last VOBU takes all later units.
class DIVXPackPlanner : public NAVPackPlanner {
public:
    DIVXPackPlanner(VOBPackLists& lists, CVNode& vob, const AUList& aus, const VOBUIterator& vobus,
                    std::unique_ptr<ChunkPlan> prototype);

    // As NAVPackPlanner::PlanPacks, but first moves the iterator past every VOBU that ends at or before
    // the presentation time of the unit under the cursor, and never past the last VOBU.
    int32_t PlanPacks(int32_t n) override;
};

// Moves the iterator to the next VOBU unless the one under it is the VOB's last; answers whether it
// moved.
bool NextVOBUNotPastLast(VOBUIterator& vobus);
