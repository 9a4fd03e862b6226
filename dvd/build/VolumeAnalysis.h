// Carries a project's navigation over into the volume tree before planning: the title plan, the order
// of the title sets, each domain's attributes and flags, and the records of its navigation tree.
#pragma once

class CNavNode;
class CVolumeNode;
class LUArray;
class StillEncoder;
class TitlePlan;
class VTSArray;
class VTSEditor;

// Runs on the build's thread over the volume's project. Changes the project (preparation, title-set
// order, unreferenced titles removed, the generated command chains, and, with a still encoder, a blank
// still of the domain's format encoded into the project's "Video" folder in every chain whose video
// track is empty) and appends one title-set node per project title set.
class VolumeAnalysis {
public:
    // `stills` (not owned; it must outlive the analysis) encodes the blank stills; without one no
    // chain is filled in.
    explicit VolumeAnalysis(CVolumeNode& volume, StillEncoder* stills = nullptr)
        : volume_(volume), stills_(stills) {}

    // The whole analysis. `prepareFlag` 1 adds the variant build's project preparation (size tables
    // only). Errors of the preparation, of project lookups, of the title plan and the search-pointer
    // order check pass out; what was appended before stays.
    void Run(int prepareFlag);
    // One language-unit record (with the unit's language code) per menu language unit, holding one PGC
    // record per search pointer: the PGC's name, numbered by the entry PGCs met so far in the unit. A
    // pointer naming no PGC raises KV_X 'DVer' -1.
    void FillMenuLUs(LUArray& units, CNavNode& nav);
    // One PGC record per title search pointer, numbered by title; pointers that do not list each
    // title's PGCs together, entry PGC first, write a report to the build log and raise KV_X 'DVer' -1
    // "SRP ordering error.  See build log." (records added before stay).
    void FillTitlePGCs(VTSEditor& vts, CNavNode& nav);
    // Orders the title sets by selection: those with titles in the plan by the disc number of their
    // first title, then those without, which keep their order. errTitleNumberNotAssigned when a set's
    // first title has no entry PGC.
    void SortTitleSets(VTSArray& titleSets, TitlePlan& plan);

private:
    CVolumeNode& volume_;
    StillEncoder* stills_;
};
