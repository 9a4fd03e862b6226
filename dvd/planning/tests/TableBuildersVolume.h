// Test fixture of whole-volume table builds: a least-form volume tree that mirrors the project's search
// pointers (one chain node per pointer, in project order, title chains with a VOB of given cells), the
// table builders driven as the back end drives them, the navigation files written through the back end's
// file stream.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/build/NavPacker.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/ManagerTableBuilder.h"
#include "dvd/planning/NavFileStream.h"
#include "dvd/planning/PackHeaders.h"
#include "dvd/planning/PackWriters.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/planning/tests/TableProject.h"
#include "dvd/platform/base/streams/CountedPtr.h"

namespace tablesvolume {

// Cells (27 MHz ticks) of the title chains that play video, by chain name; a chain not named plays none.
using ChainCells = std::map<std::string, std::vector<int64_t>>;

// Every VOBU of the fixture is this many sectors.
inline constexpr uint32_t kVobuSectors = 4;

// Appends the chain named `ref` to the unit; with cells, a VOB of them (one VOBU each, after the VOBUs
// already in the content) and one program per cell, so that every cell starts a chapter's program.
inline CPGCNode& MirrorChain(DomainContent& content, CLUNode& unit, const std::string& ref,
                             const ChainCells& cells) {
    CPGCNode& chain = unit.AppendPGC();
    chain.Ref = ref;
    const auto found = cells.find(ref);
    if (found == cells.end()) return chain;
    const auto sector = static_cast<uint32_t>(content.vobs.SectorCount());
    const uint16_t id = tableproject::AddVOB(content, found->second, 1, sector, kVobuSectors);
    CVNode& vob = content.vobs.Blocks().back().VOB(0);
    vob.SetVOBID(id);
    for (const CCellNode& cell : vob.Cells()) {
        CellRef& ref = chain.AppendPG().AppendCell();
        ref.VobID = id;
        ref.CellID = cell.ID;
    }
    return chain;
}

// The manager's menu units, then every title set of the project in order with its menu units and its title
// search pointers, as chain nodes; the k-th entry chain of a title set starts title k. Title sets must be
// mirrored before anything asks the volume for its layout (which numbers them on first use).
inline void MirrorProject(tableproject::Project& project, const ChainCells& cells) {
    DREditor& root = project.root;
    CVolumeNode& volume = project.volume;
    VMGEditor manager = root.GetVMG();
    for (uint32_t u = 0; u < manager.GetMenuLUCount(); ++u) {
        LUEditor unit = manager.GetMenuLUAt(u);
        CLUNode& node = volume.Manager().Menu().nav.AppendLU();
        for (uint32_t s = 0; s < unit.GetSRPCount(); ++s)
            MirrorChain(volume.Manager().Menu(), node, unit.GetSRPAt(s).GetBpIDReference(), cells);
    }
    for (uint32_t v = 0; v < root.GetVTSCount(); ++v) {
        VTSEditor titleSet = root.GetVTSAt(v);
        CVTSNode& node = volume.AppendTitleSet(titleSet.GetName());
        for (uint32_t u = 0; u < titleSet.GetMenuLUCount(); ++u) {
            LUEditor unit = titleSet.GetMenuLUAt(u);
            CLUNode& lu = node.Menu().nav.AppendLU();
            for (uint32_t s = 0; s < unit.GetSRPCount(); ++s)
                MirrorChain(node.Menu(), lu, unit.GetSRPAt(s).GetBpIDReference(), cells);
        }
        if (titleSet.GetTitleSRPCount() == 0) continue;
        CLUNode& titles = node.Title().nav.AppendLU();
        uint16_t title = 0;
        for (uint32_t s = 0; s < titleSet.GetTitleSRPCount(); ++s) {
            const std::string ref = titleSet.GetTitleSRPAt(s).GetBpIDReference();
            if (root.GetPGCByName(ref).GetEntryType()) ++title;
            MirrorChain(node.Title(), titles, ref, cells).TitleNum = title;
        }
    }
}

// The table builders of the volume, driven as the back end drives them: the manager's tables, each title
// set's in volume order, the information sizes into the volume plan, the files placed one after the other
// from sector 0 (IFO, menu VOB, title VOBs, BUP), every title set's finish, the manager's last.
struct DrivenBuilders {
    explicit DrivenBuilders(CVolumeNode& volume) : manager(volume) {
        manager.BuildAll();
        for (CVTSNode& node : volume.TitleSets()) {
            titleSets.emplace_back(new TitleSetTableBuilder(volume, node.Name()));
            titleSets.back()->Build();
        }
        VIDEOTSLayout& plan = volume.Layout();
        uint32_t next = 0;
        std::vector<std::pair<VIDEOTSLayout::VTS*, const DomainContent*>> files{
            {&plan.Manager(), &volume.Manager().Menu()}};
        std::vector<uint32_t> sizes{manager.InformationSectors()};
        for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) {
            files.emplace_back(&plan.Get(builder->Name()), &builder->Node().Menu());
            sizes.push_back(builder->InformationSectors());
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            VIDEOTSLayout::VTS& entry = *files[f].first;
            entry.SetIFOSize(sizes[f]);
            entry.SetMenuVOBSize(static_cast<uint32_t>(files[f].second->vobs.SectorCount()));
            if (f > 0)
                entry.SetTitleVOBSize(
                    static_cast<uint32_t>(titleSets[f - 1]->Node().Title().vobs.SectorCount()));
            entry.SetStart(next + entry.GetIFOSize() + entry.GetMenuVOBSize());
            next += entry.GetExtent();
        }
        for (const CountedPtr<TitleSetTableBuilder>& builder : titleSets) builder->Finish();
        manager.Finish();
    }
    ManagerTableBuilder manager;
    std::vector<CountedPtr<TitleSetTableBuilder>> titleSets;
};

// The bytes the back end's navigation-file stream serves for the file name (no sector headers).
inline std::string ServedFile(CVolumeNode& volume, const std::string& name) {
    dvd_nav_writer_rt_stream stream(volume, name, false);
    std::string bytes;
    char chunk[4096];
    for (;;) {
        uint32_t got = 0;
        const int32_t result = stream.Read(chunk, sizeof chunk, &got);
        bytes.append(chunk, got);
        if (result != kStreamOK || got == 0) return bytes;
    }
}

// Writes every navigation file of the volume, IFO and BUP, into folder/VIDEO_TS as the stream serves them.
inline void WriteVideoTs(CVolumeNode& volume, const std::filesystem::path& folder) {
    const std::filesystem::path videoTs = folder / "VIDEO_TS";
    std::filesystem::create_directories(videoTs);
    std::vector<std::string> names{volume.Manager().IFOFileName(), volume.Manager().BUPFileName()};
    for (const CVTSNode& node : volume.TitleSets()) {
        names.push_back(node.IFOFileName());
        names.push_back(node.BUPFileName());
    }
    for (const std::string& name : names) {
        const std::string bytes = ServedFile(volume, name);
        std::ofstream out(videoTs / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + name);
    }
}

// The DSI search value of a VOBU that has none in that direction (the cell ends there).
inline constexpr uint32_t kNoVobuInCell = 0x3FFFFFFF;

// Writes the content's VOB file: every sector a padding pack, then at each VOBU's address a navigation
// pack of its place (address, last sector, VOB and cell ids, times, the next and previous VOBU of its
// cell), which is what a player follows from cell to cell. Nothing is written for content without
// sectors.
inline void WriteVobFile(const DomainContent& content, const std::filesystem::path& path) {
    const uint64_t sectors = content.vobs.SectorCount();
    if (sectors == 0) return;
    std::vector<uint8_t> bytes(sectors * 2048u);
    for (uint64_t s = 0; s < sectors; ++s) WritePaddingPack(bytes.data() + s * 2048u, 0);
    for (const CBlockNode& block : content.vobs.Blocks()) {
        for (std::size_t v = 0; v < block.VOBCount(); ++v) {
            const CVNode& vob = block.VOB(v);
            for (const CCellNode& cell : vob.Cells()) {
                const std::vector<CVobuNode>& vobus = cell.VOBUs();
                for (std::size_t u = 0; u < vobus.size(); ++u) {
                    const CVobuNode& vobu = vobus[u];
                    if (vobu.LBNumber >= sectors) throw std::runtime_error("VOBU past its VOB file");
                    NavPackWriter nav;
                    nav.Attach(bytes.data() + uint64_t{vobu.LBNumber} * 2048u);
                    nav.SetSCR(vobu.StartTime, 1, false);
                    nav.SetLBN(vobu.LBNumber);
                    nav.SetPTMs(vobu.StartTime, vobu.StartTime + vobu.PlayTime, 0);
                    nav.SetCellTime(CNavPacker::CellElapsedTime(vobu.StartTime - cell.StartTime, 2));
                    nav.SetVOBUEnd(vobu.PackCount == 0 ? 0u : vobu.PackCount - 1);
                    nav.SetIds(static_cast<uint16_t>(vob.VOBID()), cell.ID, 0);
                    std::array<uint32_t, 42> search;
                    search.fill(kNoVobuInCell);
                    if (u + 1 < vobus.size()) search[20] = vobus[u + 1].LBNumber - vobu.LBNumber;
                    if (u > 0) search[21] = vobu.LBNumber - vobus[u - 1].LBNumber;
                    nav.SetSearch(search);
                }
            }
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes the VOB files of the volume into folder/VIDEO_TS: the manager's menu VOB, each title set's menu
// VOB and its title VOB (one part).
inline void WriteVobs(CVolumeNode& volume, const std::filesystem::path& folder) {
    const std::filesystem::path videoTs = folder / "VIDEO_TS";
    std::filesystem::create_directories(videoTs);
    WriteVobFile(volume.Manager().Menu(), videoTs / volume.Manager().VOBFileName(0));
    for (CVTSNode& node : volume.TitleSets()) {
        WriteVobFile(node.Menu(), videoTs / node.VOBFileName(0));
        WriteVobFile(node.Title(), videoTs / node.VOBFileName(1));
    }
}

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The text with every run of white space made one blank, none at either end.
inline std::string OneLine(const std::string& text) {
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) line += (line.empty() ? "" : " ") + word;
    return line;
}

// dvdunauthor's XML of the VIDEO_TS folder, on one line; `status` gets its exit status and `errors` what it
// printed on its error output.
inline std::string Decompiled(const std::filesystem::path& videoTs, int& status, std::string& errors) {
    ifodisc::TempFolder work;
    errors = ifodisc::Run("cd '" + work.Path().string() + "' && dvdunauthor '" + videoTs.string() +
                              "' 2>&1 >/dev/null",
                          &status);
    return OneLine(FileBytes(work.Path() / "dvdauthor.xml"));
}

// Expects every fragment in the text.
inline void ExpectFragments(const std::string& text, const std::vector<std::string>& fragments) {
    for (const std::string& fragment : fragments)
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\nin: " << text;
}

} // namespace tablesvolume

namespace tablesvolume {

// Two title sets. V1 has a root menu (M1, 1 s) and a chapter menu (M2, 1 s); its title t1 plays P1
// (chapters of 4 s and 3 s, parental field 3) and then P2 (a 2 s chapter, parental field 4; both chains
// form the parental group G), its title t2 P3 (one chapter of
// 5 s, time-search interval 1 s). V2 has no menus; its title u1 plays Q1 (chapters of 3 s and 3 s). The
// manager has a title menu (G1, 1 s), a first-play chain whose command enters V1's root menu, a text data
// manager and the parental countries "ZZ" (levels of their own) and "US" (no levels in the project).
// Search pointers are named as the chains they point at. NTSC throughout.
inline std::string SmallDiscText() {
    const auto chain = [](const std::string& name, const std::string& body) {
        return name + " = { UseGlobalPalette = false; srpIDReference = \"" + name + "\"; " + body + " }";
    };
    const auto chapters = [](int n) {
        std::string points;
        for (int i = 1; i <= n; ++i)
            points += std::string(i > 1 ? ", " : "") + "e" + std::to_string(i) +
                      " = { isPTT = true; bPointType = \"PGENTRY\" }";
        return "entryPoint = [ " + points + " ];";
    };
    return "DR = { PGC = [\n " +
           chain("FP",
                 "domain = \"FP\"; PreCommand = [ c = { components = { commandType = 3; specificCommand "
                 "= 6; domainID = 2; menuID = 3; mainDestination = \"V1\" } } ];") +
           ",\n " + chain("G1", "domain = \"VMGM\"; entryType = true;") + ",\n " +
           chain("M1", "domain = \"VTSM\"; vtsIDReference = \"V1\"; entryType = true;") + ",\n " +
           chain("M2", "domain = \"VTSM\"; vtsIDReference = \"V1\"; entryType = true;") + ",\n " +
           chain("P1", "domain = \"VTS\"; vtsIDReference = \"V1\"; entryType = true; ttIDReference = \"t1\"; "
                       "PTL_ID_FLD = 3; parentalGroupIDReference = \"G\"; PGC_NV_CTL = { "
                       "srpIDReferenceNextPGCN = \"P2\" }; " +
                           chapters(2)) +
           ",\n " +
           chain("P2", "domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\"; PTL_ID_FLD = 4; "
                       "parentalGroupIDReference = \"G\"; " +
                           chapters(1)) +
           ",\n " +
           chain("P3", "domain = \"VTS\"; vtsIDReference = \"V1\"; entryType = true; ttIDReference = \"t2\"; "
                       "timeInterval = 1; track = [ " +
                           tableproject::VideoTrack("ntsc43", 5.0) + " ]; " + chapters(1)) +
           ",\n " +
           chain("Q1",
                 "domain = \"VTS\"; vtsIDReference = \"V2\"; entryType = true; ttIDReference = \"u1\"; " +
                     chapters(2)) +
           " ];\n"
           " VMG = { bpIDFirstPlayReference = \"FP\"; hasTextDataManager = true; id = \"SMALL DISC\";\n"
           "  TXTDT_LU = [ td = { TXTDT_LCD = 25966; TXTDT_LU_SRP = [ a = { IDCD = 48; ByteText = \"Small\" "
           "},\n"
           "   b = { IDCD = 2; ByteText = \"One\" } ] } ];\n"
           "  overview = { parentalCountries = [ \"ZZ\", \"US\" ] };\n"
           "  VMGM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ G1 = { bpIDReference = \"G1\"; MenuID = 2 } ] } "
           "] "
           "};\n"
           " VTS = [ V1 = { VTSTT = [ t1 = { }, t2 = { } ];\n"
           "   VTS_PGCI_SRP = [ P1 = { bpIDReference = \"P1\" }, P2 = { bpIDReference = \"P2\" }, P3 = { "
           "bpIDReference = \"P3\" } ];\n"
           "   VTSM = { VTSM_LU = [ L = { LCD = 25966; LU_PGCI_SRP = [ M1 = { bpIDReference = \"M1\"; MenuID "
           "= "
           "3 },\n"
           "    M2 = { bpIDReference = \"M2\"; MenuID = 7 } ] } ] } },\n"
           "  V2 = { VTSTT = [ u1 = { } ]; VTS_PGCI_SRP = [ Q1 = { bpIDReference = \"Q1\" } ] } ] }";
}

// The cells of SmallDiscText's chains that play video.
inline ChainCells SmallDiscCells() {
    const int64_t s = tableproject::kTicksPerSecond;
    return {{"G1", {s}},     {"M1", {s}},     {"M2", {s}},           {"P1", {4 * s, 3 * s}},
            {"P2", {2 * s}}, {"P3", {5 * s}}, {"Q1", {3 * s, 3 * s}}};
}

// SmallDiscText mirrored into a volume (with SmallDiscCells or other cells) and its tables built, placed
// and finished.
struct SmallDisc {
    tableproject::VideoFacts facts;
    tableproject::Project project{SmallDiscText()};
    std::unique_ptr<DrivenBuilders> builders;
    explicit SmallDisc(const ChainCells& cells = SmallDiscCells()) {
        MirrorProject(project, cells);
        builders = std::make_unique<DrivenBuilders>(project.volume);
    }
};

} // namespace tablesvolume
