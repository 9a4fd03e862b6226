// Test fixture data: a minimal VIDEO_TS folder (one title set, one title, no VOB) built from the records
// alone, written as IFO and BUP files, and helpers to run the outside readers on it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/NavigationCommands.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"

namespace ifodisc {

constexpr uint32_t kSector = 2048;

// Runs a shell command; its standard output (and standard error when the command redirects it).
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int result = pclose(pipe);
    if (status != nullptr) *status = result;
    return output;
}

inline bool ToolPresent(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs of white space as one blank, so that texts a tool spreads over lines compare as one line.
inline std::string Squashed(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// A fresh folder under the temporary directory, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ifochk-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

template <class R> void Grow(std::vector<R>& list, std::size_t n, BSPMolecule* parent) {
    list.resize(n);
    for (R& entry : list) {
        uint8_t* none = nullptr;
        entry.Bind(&none, parent);
        entry.Clear();
    }
}

inline void SetText(std::array<BSPAtom, 12>& fields, const char* text) {
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].Set(static_cast<uint8_t>(text[i]));
}

inline uint32_t Sectors(uint32_t bytes) {
    return (bytes + kSector - 1) / kSector;
}

// The sector that holds byte offset s (0 stays 0).
inline void ToSector(BSPAtom& start) {
    start.Set(start.Get() / kSector);
}

// One command word per place of a program chain.
struct ChainCommands {
    std::vector<uint64_t> pre, post, cell;
};

inline void FillCommands(PGCI& pgci, const ChainCommands& words) {
    Grow(pgci.commands, 1, &pgci);
    PGC_CMDT& table = pgci.commands[0];
    Grow(table.preCommands, words.pre.size(), &table);
    Grow(table.postCommands, words.post.size(), &table);
    Grow(table.cellCommands, words.cell.size(), &table);
    for (std::size_t i = 0; i < words.pre.size(); ++i) table.preCommands[i].command.Set64(words.pre[i]);
    for (std::size_t i = 0; i < words.post.size(); ++i) table.postCommands[i].command.Set64(words.post[i]);
    for (std::size_t i = 0; i < words.cell.size(); ++i) table.cellCommands[i].command.Set64(words.cell[i]);
    table.info.end.Set(
        static_cast<uint32_t>(8 * (words.pre.size() + words.post.size() + words.cell.size()) + 7));
}

// The settings of the title's video that the resolution checks vary.
struct VideoSetting {
    uint32_t system = 0;     // 0 525/60, 1 625/50
    uint32_t aspect = 3;     // 16:9
    uint32_t resolution = 0; // 720 wide
    uint32_t letterboxed = 0;
};

// The records of the disc and the folder they were written to.
class MinimalDisc {
public:
    static constexpr uint32_t kCellSectors = 10; // the cell's sectors in the (absent) title VOB

    MinimalDisc(const ChainCommands& firstPlay, const ChainCommands& title, VideoSetting video = {}) {
        BuildTitleSet(title, video);
        BuildManager(firstPlay);
    }

    // Writes VIDEO_TS.IFO/.BUP and VTS_01_0.IFO/.BUP into folder/VIDEO_TS; with `ifo` or `bup` false that
    // half of each pair is left out.
    void WriteTo(const std::filesystem::path& folder, bool ifo = true, bool bup = true) {
        const std::filesystem::path videoTs = folder / "VIDEO_TS";
        std::filesystem::create_directories(videoTs);
        for (const char* kind : {"IFO", "BUP"}) {
            if ((std::string(kind) == "IFO" && !ifo) || (std::string(kind) == "BUP" && !bup)) continue;
            WriteFile(vmgi, videoTs / (std::string("VIDEO_TS.") + kind));
            WriteFile(vtsi, videoTs / (std::string("VTS_01_0.") + kind));
        }
    }

    static std::string Bytes(BSPMolecule& record) {
        std::ostringstream out;
        record.Write(out, false);
        return out.str();
    }

    VMGI vmgi;
    VTSI vtsi;
    uint32_t vmgSectors = 0; // information file sectors of the manager
    uint32_t vtsSectors = 0; // of the title set

private:
    static void WriteFile(BSPMolecule& record, const std::filesystem::path& path) {
        const std::string bytes = Bytes(record);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }

    void BuildTitleSet(const ChainCommands& words, const VideoSetting& setting) {
        uint8_t* none = nullptr;
        vtsi.Bind(&none, nullptr);
        vtsi.Clear();
        VTSI_MAT& mat = vtsi.mat;
        SetText(mat.id, "DVDVIDEO-VTS");
        mat.vern.version.Set(0x11);
        VTS_ATRI& attributes = mat.attributes;
        attributes.menuVideo.coding.Set(1);
        attributes.menuVideo.displayModes.Set(3);
        VTS_V_ATR& video = attributes.video;
        video.coding.Set(1);
        video.system.Set(setting.system);
        video.aspect.Set(setting.aspect);
        video.displayModes.Set(setting.aspect == 3 ? 0 : 3);
        video.caption1.Set(1);
        video.resolution.Set(setting.resolution);
        video.letterboxed.Set(setting.letterboxed);
        attributes.audioCount.count.Set(1);
        VTS_AST_ATR& audio = attributes.audio.entries[0];
        audio.coding.Set(0); // AC-3
        audio.audioType.Set(1);
        audio.quantization.Set(3);
        audio.channelsMinus1.Set(5);
        audio.language.Set(0x656E); // "en"
        audio.codeExtension.Set(1);
        attributes.subpictureCount.count.Set(1);
        VTS_SPST_ATR& subpicture = attributes.subpictures.entries[0];
        subpicture.subpictureType.Set(1);
        subpicture.language.Set(0x6465); // "de"
        subpicture.codeExtension.Set(2);

        // One title unit with one chapter: chain 1, program 1.
        VTS_PTT_SRPT& chapters = vtsi.chapterSearch;
        Grow(chapters.pointers, 1, &chapters);
        Grow(chapters.units, 1, &chapters);
        Grow(chapters.units[0].chapters, 1, &chapters.units[0]);
        chapters.units[0].chapters[0].pgcn.Set(1);
        chapters.units[0].chapters[0].pgn.Set(1);

        // One title chain: 1 program, 1 cell, the commands.
        VTS_PGCIT& chains = vtsi.titleChains;
        Grow(chains.pointers, 1, &chains);
        Grow(chains.chains, 1, &chains);
        chains.pointers[0].category.entry.Set(1);
        chains.pointers[0].category.title.Set(1);
        PGCI& pgci = chains.chains[0];
        FillChain(pgci);
        FillCommands(pgci, words);
        Grow(pgci.programMap, 1, &pgci);
        Grow(pgci.programMap[0].entries, 1, &pgci.programMap[0]);
        pgci.programMap[0].entries[0].cell.Set(1);
        Grow(pgci.cellPlayback, 1, &pgci);
        Grow(pgci.cellPlayback[0].cells, 1, &pgci.cellPlayback[0]);
        C_PBI& cell = pgci.cellPlayback[0].cells[0];
        cell.category.command.Set(words.cell.empty() ? 0 : 1);
        cell.time.seconds.SetBCD(1);
        cell.time.rate.Set(3);
        cell.firstVobuStart.Set(0);
        cell.lastVobuStart.Set(0);
        cell.lastSector.Set(kCellSectors - 1);
        Grow(pgci.cellPositions, 1, &pgci);
        Grow(pgci.cellPositions[0].cells, 1, &pgci.cellPositions[0]);
        pgci.cellPositions[0].cells[0].vobId.Set(1);
        pgci.cellPositions[0].cells[0].cellId.Set(1);

        // The cell's address and its one VOBU.
        vtsi.cells.info.vobs.Set(1);
        Grow(vtsi.cells.pieces, 1, &vtsi.cells);
        vtsi.cells.pieces[0].vobId.Set(1);
        vtsi.cells.pieces[0].cellId.Set(1);
        vtsi.cells.pieces[0].firstSector.Set(0);
        vtsi.cells.pieces[0].lastSector.Set(kCellSectors - 1);
        Grow(vtsi.vobus.vobus, 1, &vtsi.vobus);
        vtsi.vobus.vobus[0].sector.Set(0);

        // Lay out, then what the finish step stores: sectors, end addresses.
        const uint32_t size = vtsi.Layout(0, nullptr);
        FinishPGCTable(chains);
        vtsSectors = Sectors(size);
        for (BSPAtom* start :
             {&mat.chapterSearchStart, &mat.titleChainsStart, &mat.menuTableStart, &mat.timeMapsStart,
              &mat.menuCellsStart, &mat.menuVobusStart, &mat.cellsStart, &mat.vobusStart})
            ToSector(*start);
        mat.titleVobsStart.Set(vtsSectors);
        mat.vtsiEa.Set(vtsSectors - 1);
        mat.vtsEa.Set(2 * vtsSectors + kCellSectors - 1); // IFO, title VOBs, BUP
        mat.matEnd.Set(2047);
        chapters.info.end.Set(chapters.Size(0) - 1);
    }

    void BuildManager(const ChainCommands& words) {
        uint8_t* none = nullptr;
        vmgi.Bind(&none, nullptr);
        vmgi.Clear();
        VMGI_MAT& mat = vmgi.mat;
        SetText(mat.id, "DVDVIDEO-VMG");
        mat.vern.version.Set(0x11);
        mat.volumes.volumes.Set(1);
        mat.volumes.number.Set(1);
        mat.volumes.side.Set(1);
        mat.vtsNs.count.Set(1);
        const char* provider = "IFOCHK TEST PROVIDER";
        for (std::size_t i = 0; provider[i] != '\0'; ++i)
            mat.provider[i].Set(static_cast<uint8_t>(provider[i]));
        mat.positionCode.Set64(0x0102030405060708ull);
        mat.menuVideo.coding.Set(1);
        mat.menuVideo.displayModes.Set(3);

        // The first-play chain: commands only.
        Grow(mat.firstPlay, 1, &mat);
        PGCI& firstPlay = mat.firstPlay[0];
        FillChain(firstPlay);
        firstPlay.general.time.seconds.SetBCD(0);
        FillCommands(firstPlay, words);

        // One title: one angle, one chapter, title set 1, its title 1.
        TT_SRPT& titles = vmgi.titleSearch;
        Grow(titles.titles, 1, &titles);
        TT_SRP& title = titles.titles[0];
        title.playbackType.jlcInCells.Set(1);
        title.playbackType.jlcInPrePost.Set(1);
        title.angles.Set(1);
        title.chapters.Set(1);
        title.vtsn.Set(1);
        title.vtsTtn.Set(1);

        // The title set's attributes, copied from its management table.
        VTS_ATRT& table = vmgi.attributes;
        Grow(table.pointers, 1, &table);
        Grow(table.records, 1, &table);
        table.pointers[0].start.Set(8 + 4);
        table.records[0].end.Set(775);
        table.records[0].category.CopyFrom(vtsi.mat.category);
        table.records[0].attributes.CopyFrom(vtsi.mat.attributes);

        const uint32_t size = vmgi.Layout(0, nullptr);
        vmgSectors = Sectors(size);
        for (BSPAtom* start :
             {&mat.titleSearchStart, &mat.menuTableStart, &mat.parentalStart, &mat.attributesStart,
              &mat.textStart, &mat.menuCellsStart, &mat.menuVobusStart})
            ToSector(*start);
        mat.vmgiEa.Set(vmgSectors - 1);
        mat.vmgEa.Set(2 * vmgSectors - 1); // IFO and BUP, no menu VOBs
        mat.matEnd.Set(mat.Size(0) - 1);
        titles.info.end.Set(titles.Size(0) - 1);
        table.info.end.Set(table.Size(0) - 1);
        title.vtsStartSector.Set(2 * vmgSectors);
    }

    // General part of a chain: 1 second at 30 frames, user operations 0, 5 and 24 prohibited, audio 1 and
    // subpicture 1 available, a palette of distinct colours.
    static void FillChain(PGCI& pgci) {
        PGC_GI& general = pgci.general;
        general.time.seconds.SetBCD(1);
        general.time.rate.Set(3);
        general.userOperations.flags[0].Set(1);
        general.userOperations.flags[5].Set(1);
        general.userOperations.flags[24].Set(1);
        general.audio[0].available.Set(1);
        general.subpictures[0].available.Set(1);
        general.subpictures[0].numberWide.Set(1);
        for (uint32_t i = 0; i < 16; ++i) {
            general.palette[i].luminance.Set(0x10 + i);
            general.palette[i].cr.Set(0x80);
            general.palette[i].cb.Set(0x70 + i);
        }
    }
};

// The disc written to a fresh folder and decompiled by dvdunauthor: dvdauthor.xml with its white space
// squashed. When the tool fails: empty, with what it printed in `errors`.
inline std::string DecompiledDisc(MinimalDisc& disc, std::string& errors) {
    TempFolder folder;
    disc.WriteTo(folder.Path());
    TempFolder work;
    int status = -1;
    errors = Run("cd '" + work.Path().string() + "' && dvdunauthor '" +
                     (folder.Path() / "VIDEO_TS").string() + "' 2>&1 >/dev/null",
                 &status);
    if (status != 0) return std::string();
    std::ifstream in(work.Path() / "dvdauthor.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Squashed(text.str());
}

} // namespace ifodisc
