// Titles and chapters: a title set's chapter search table VTS_PTT_SRPT, the manager's title search pointer
// table TT_SRPT and the fields of its pointers that are known only once the volume is placed.
#include <cstddef>
#include <string>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

// Builds the tables that lead from title and chapter numbers to program chains, in two stages.
// While the tables are built, each title set gets its chapter search table and the manager gets
// one search pointer per title, remembering the title set and title names in the same order. Once
// the layout has placed the title sets, the finish step goes through those names by index and adds
// start sectors and the time search prohibition. It therefore has to run after the title search
// table is built and the sectors are known.
void TitleSetTableBuilder::BuildPTTSearchTable() {
    VTSEditor& vts = TitleSet();
    const uint32_t a = vts.GetTitleCount();
    if (a == 0) return;
    VTS_PTT_SRPT& table = Info().chapterSearch;
    BSPResizeCleared(table.pointers, a, &table);
    BSPResizeCleared(table.units, a, &table);

    PGCArray pgcs = Project().GetPGCArray();
    // Starts count bytes from the table's beginning: 8 fixed bytes, 4 per title, then 4 per
    // chapter. With two titles, the first of 3 chapters, the units start at 16 and 28.
    uint32_t offset = 8 + 4 * a;
    uint32_t n = 0;
    for (TTEditor title : vts.GetVTSTTArray()) {
        TTU& unit = table.units.at(n);
        table.pointers.at(n).start.Set(offset);
        // Raised before the chapter loop because FindPTTEntryPoint is given the title number
        // counted from 1, while the table index above counts from 0.
        ++n;
        const int32_t chapters = vts.GetPTTCountOfTitle(title.GetName(), pgcs);
        // A title without chapters keeps an empty unit, and its start equals that of the next
        // title because the offset does not move.
        if (chapters <= 0) continue;
        const uint32_t d = static_cast<uint32_t>(chapters);
        BSPResizeCleared(unit.chapters, d, &unit);
        for (uint32_t j = 1; j <= d; ++j) {
            PTT_SRP& chapter = unit.chapters[j - 1];
            std::string pgcName;
            // The call also fills pgcName, which the next line needs to find the chain.
            const std::string entryName = vts.FindPTTEntryPoint(n, j, pgcName, pgcs);
            PGCEditor pgc = pgcs.FindByName(pgcName);
            // The chain number counts the title set's search pointers, the order of its VTS_PGCIT. A
            // reference the title set lacks is the editor framework's error, not chain 1.
            const SRPEditor srp = vts.GetTitleSRPByName(pgc.GetSrpIDReference());
            srp.CheckValid();
            chapter.pgcn.Set(srp.GetPosition() + 1);
            EntryPointEditor entry = pgc.GetEntryPointByName(entryName);
            if (!entry.IsValid()) ThrowDVDErrMsg(-1, "Counldn't find an EP described by a PTT.");
            chapter.pgn.Set(static_cast<uint32_t>(entry.GetProgramNumber()));
        }
        offset += 4 * d;
    }
}

void ManagerTableBuilder::BuildTitleSearchTable() {
    if (context_.TitleSetCount() == 0) return;
    VTSArray titleSets = project_->GetVTSArray();
    const uint32_t total = titleSets.GetTotalTitleCount();
    if (total == 0) return;
    TT_SRPT& table = info_.titleSearch;
    BSPResizeCleared(table.titles, total, &table);

    PGCArray pgcs = project_->GetPGCArray();
    std::size_t n = 0;
    uint32_t v = 0;
    for (VTSEditor vts : titleSets) {
        // Counts title sets without titles too, so the number is the title set's place in the
        // project and not its place among those with titles.
        ++v;
        uint32_t t = 0;
        for (TTEditor title : vts.GetVTSTTArray()) {
            ++t;
            const std::string name = title.GetName();
            // One name pair is stored for each pointer, in the same order; the finish step relies
            // on the equal index to find the title again.
            titles_.emplace_back(vts.GetName(), name);
            TT_SRP& pointer = table.titles.at(n++);
            TT_PB_TYEditor playback = title.GetTT_PB_TY();
            // 0 marks a title made of one sequential chain, 1 any other title.
            pointer.playbackType.titleType.Set(title.IsOneSequentialPGCTitle(pgcs) ? 0 : 1);
            pointer.playbackType.jlcInCells.Set(playback.GetTT_PB_TY1());
            pointer.playbackType.jlcInPrePost.Set(playback.GetTT_PB_TY2());
            pointer.playbackType.jlcInButtons.Set(playback.GetTT_PB_TY3());
            pointer.playbackType.jlcInTitleDomain.Set(playback.GetTT_PB_TY4());
            pointer.playbackType.uop1.Set(playback.GetUOP1() ? 1 : 0);
            pointer.angles.Set(title.GetAGL_Ns());
            pointer.chapters.Set(static_cast<uint32_t>(vts.GetPTTCountOfTitle(name, pgcs)));
            pointer.parentalId.Set(ParentalMaskOfTitle(*project_, name));
            // A first number from the project order; the finish step replaces it with the number
            // the layout gives.
            pointer.vtsn.Set(v);
            pointer.vtsTtn.Set(t);
        }
    }
}

void ManagerTableBuilder::FinishTitleSearchPointers() {
    VIDEOTSLayout& layout = context_.Layout();
    const uint32_t managerSector = layout.Manager().GetIFOSector();
    PGCArray pgcs = project_->GetPGCArray();
    std::vector<TT_SRP>& pointers = info_.titleSearch.titles;
    // Both bounds are checked, so a manager without a title search table passes through with
    // nothing done.
    for (std::size_t n = 0; n < titles_.size() && n < pointers.size(); ++n) {
        const std::string& vtsName = titles_[n].first;
        const std::string& titleName = titles_[n].second;
        TT_SRP& pointer = pointers[n];
        VIDEOTSLayout::VTS& plan = layout.Get(vtsName);
        // The sector is relative to the manager's own IFO: a title set at sector 5000 with the
        // manager at 300 stores 4700.
        pointer.vtsStartSector.Set(plan.GetIFOSector() - managerSector);
        pointer.vtsn.Set(static_cast<uint32_t>(plan.GetNumber()));

        VTSEditor vts = project_->GetVTSByName(vtsName);
        TTEditor title = vts.GetTTByName(titleName);
        // A title type other than 0 always gets time search prohibited, without looking at its
        // chains.
        if (title.GetTT_TY() != 0) {
            pointer.playbackType.uop0.Set(1);
            continue;
        }
        // Time search is offered only when the title's first chain keeps a time interval.
        for (SRPEditor srp : vts.GetVTS_PGCI_SRPArray()) {
            PGCEditor pgc = srp.GetPGC(pgcs);
            // Only the first chain that refers to this title decides; the break below keeps later
            // chains of the title from overriding it.
            if (pgc.GetTtIDReference() != titleName) continue;
            // Either reason is enough: the chain has no time interval, or the project's own
            // playback setting prohibits the operation.
            const bool prohibited = pgc.GetTimeInterval() == 0 || title.GetTT_PB_TY().GetUOP0();
            pointer.playbackType.uop0.Set(prohibited ? 1 : 0);
            break;
        }
    }
}
