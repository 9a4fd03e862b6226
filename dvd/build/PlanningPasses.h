// The two planning sweeps over the domains of a volume (block and VOB layout; access units, VOBUs and
// multiplex per domain) and the size limits of the domains' VOB files.
#pragma once

#include <cstdint>
#include <string>

class CBaseUI;
class CNavNode;
class CVolumeNode;
class VOBSNode;
struct DomainContent;

// Sectors of one VOB file and of a title domain's nine VOB files.
inline constexpr uint64_t kMenuDomainSectorLimit = 524272;
inline constexpr uint64_t kTitleDomainSectorLimit = 4718448;

// The volume and the optional progress presenter of one formatting run.
struct PlanningContext {
    CVolumeNode* volume = nullptr;
    CBaseUI* presenter = nullptr;
};

// The volume-planning sweep: block planner and VOB planner over every domain (VMGM, then per title set
// its menus when it has any and its titles); then the edit-on-disc import of the title sets that the
// existing disc's VIDEO_TS folder editPath holds into the volume's layout (nothing when it is empty).
class VolumePlanner {
public:
    explicit VolumePlanner(PlanningContext& context) : context_(context) {}
    void RunAll(const std::string& editPath);
    void Run(DomainContent& domain);

private:
    PlanningContext& context_;
};

// The planning passes of one domain: first access-unit pass, VOBUs, second access-unit pass,
// multiplex (muxMode 0: packs only), search links.
class PlannerDriver {
public:
    explicit PlannerDriver(PlanningContext& context) : context_(context) {}
    void Run(DomainContent& domain, int32_t muxMode);

private:
    PlanningContext& context_;
};

// The stream-planning sweep with the size checks: KV_X 'DVer' -1 "Material in VMGM exceeds the one Gig
// limit.", "Material in VTSM for title set <n> exceeds the one Gig limit." or "Material in VTS title
// for title set <n> exceeds the nine Gig limit."; domains planned before stay planned.
class StreamPlanner {
public:
    explicit StreamPlanner(PlanningContext& context) : context_(context) {}
    void Run(int32_t muxMode);

private:
    PlanningContext& context_;
};

// The size check of one domain: sectors above the limit throw KV_X 'DVer' -1 with message.
void CheckDomainSize(uint64_t sectors, uint64_t limit, const std::string& message);
