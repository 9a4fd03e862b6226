// libdvdread over a written VIDEO_TS folder, and a check of its information files' tables against each
// other: every table inside its file, cells inside their VOB sets, address maps ascending and inside cells,
// chapters naming real chains and programs, time-map entries on VOBU starts.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include "base/StreamRest.h"

namespace videots {

// A field of one of libdvdread's packed records, by value (never bind a reference to a packed member).
template <class T> constexpr uint64_t ByValue(T value) {
    return static_cast<uint64_t>(value);
}

// libdvdread over a folder (the one holding VIDEO_TS); every message of its logger is kept in `log`.
// Information handles must be closed before the reader is.
class Reader {
public:
    explicit Reader(const std::filesystem::path& folder) {
        // Static, so the callback table lives until the program ends, however long the reader
        // refers to it. The address of log goes along as the sink that Keep gets back, so this
        // object has to stay where it is, which the deleted copy operations help to ensure.
        static const dvd_logger_cb logger{&Keep};
        dvd = DVDOpen2(&log, &logger, folder.c_str());
    }
    ~Reader() {
        // dvd is null when the open failed. The close runs in the destructor's body, while log is
        // still alive to take any last messages.
        if (dvd != nullptr) DVDClose(dvd);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    using Ifo = std::unique_ptr<ifo_handle_t, void (*)(ifo_handle_t*)>;
    // 0 opens the manager, n title set n; null (with the reason in `log`) when libdvdread refuses the file.
    Ifo Open(int titleSet) { return Ifo(dvd == nullptr ? nullptr : ifoOpen(dvd, titleSet), &ifoClose); }

    // Whether libdvdread reported a failed check of what it read.
    bool ChecksFailed() const {
        // libdvdread reports these failures in its messages and may still return a handle, so the
        // text is searched for its exact phrases. The log is not emptied between files: one
        // failure keeps the answer true for every file opened afterwards.
        return log.find("CHECK_VALUE failed") != std::string::npos ||
               log.find("Zero check failed") != std::string::npos || log.find("Invalid") != std::string::npos;
    }

    std::string log;
    dvd_reader_t* dvd = nullptr;

private:
    static void Keep(void* sink, dvd_logger_level_t, const char* format, va_list args) {
        // A message longer than 1023 characters is cut there, since vsnprintf keeps to the buffer
        // and ends it with a null. The level is ignored, so plain notices are kept beside errors.
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        static_cast<std::string*>(sink)->append(line).append("\n");
    }
};

namespace check {

inline constexpr uint64_t kSector = 2048;
inline constexpr uint64_t kPgcHeaderBytes = 236; // general part of a program chain

inline std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

// Bytes beyond the end count as zero instead of failing: with the two bytes 12 34, reading four
// from 0 gives 0x12340000. The cast to uint8_t keeps a char of 0x80 or more from being
// sign-extended into the value.
inline uint64_t BigEndian(const std::string& bytes, uint64_t at, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0u);
    return value;
}

// One table of an information file: its start sector (0: absent) and its byte count (end address + 1).
struct Place {
    const char* name;
    uint64_t sector;
    uint64_t bytes;
};

// A VOB set as its information file declares it: where it starts and how many sectors it has, with the
// cell address table and VOBU address map that describe it.
struct VobSet {
    std::string name;
    bool present = false;
    // Signed, because it comes from subtracting start sectors and turns negative when the file's
    // fields contradict each other.
    int64_t sectors = 0;
    // Borrowed from the information handle, which must stay open while the set is in use.
    const c_adt_t* cells = nullptr;
    const vobu_admap_t* vobus = nullptr;
    // CheckVobSet fills this and cellRanges; the chain and time-map checks search them, so it has
    // to run first.
    std::vector<uint32_t> vobuStarts; // ascending when consistent
    std::map<std::pair<uint64_t, uint64_t>, std::pair<uint64_t, uint64_t>> cellRanges; // (VOB, cell) -> span
};

// Collects one line per inconsistency, each naming the file and the table it is about.
class Checker {
public:
    // The reader gets the folder above VIDEO_TS; videoTs_ serves the direct reads of the raw
    // bytes.
    explicit Checker(const std::filesystem::path& folder) : videoTs_(folder / "VIDEO_TS"), reader_(folder) {}

    // The manager leads to everything else: CheckManager opens each title set it counts and adds
    // the findings to problems_. Findings do not stop the run; the two early returns are for a
    // folder or a manager that cannot be opened at all. The text keeps growing, so one Checker
    // serves one run.
    std::string Run() {
        if (reader_.dvd == nullptr) return Fail("libdvdread cannot open the folder:\n" + reader_.log);
        Reader::Ifo vmg = reader_.Open(0);
        if (vmg == nullptr) return Fail("libdvdread cannot read VIDEO_TS.IFO or its BUP:\n" + reader_.log);
        CheckManager(*vmg);
        // Asked last, because the title sets opened inside CheckManager write to the same log.
        if (reader_.ChecksFailed()) Add("libdvdread reports failed checks:\n" + reader_.log);
        return problems_;
    }

private:
    std::string Fail(const std::string& text) {
        Add(text);
        return problems_;
    }
    void Add(const std::string& text) { problems_ += text + "\n"; }
    void Add(const std::string& where, const std::string& text) { Add(where + ": " + text); }

    // The IFO when written, else its BUP (libdvdread falls back to it silently); the BUP, when both are,
    // holds the same bytes.
    std::string InformationBytes(const std::string& stem) {
        const std::filesystem::path ifo = videoTs_ / (stem + ".IFO"), bup = videoTs_ / (stem + ".BUP");
        const bool hasIfo = std::filesystem::exists(ifo), hasBup = std::filesystem::exists(bup);
        const std::string bytes = Bytes(hasIfo ? ifo : bup);
        if (hasIfo && hasBup && Bytes(bup) != bytes) Add(stem + ".BUP", "differs from " + stem + ".IFO");
        return bytes;
    }

    // The management table ends before the first table; every table lies inside the file, after the
    // tables before it; the file is whole sectors, as many as its last-sector field says.
    void CheckPlaces(const std::string& file, uint64_t fileBytes, uint64_t lastSector, uint64_t matBytes,
                     std::vector<Place> places) {
        if (fileBytes % kSector != 0)
            Add(file, std::to_string(fileBytes) + " bytes, not a whole number of sectors");
        if (fileBytes != (lastSector + 1) * kSector)
            Add(file, "last sector " + std::to_string(lastSector) + " but the file has " +
                          std::to_string(fileBytes) + " bytes");
        // Absent tables go first, or their sector 0 would be reported as overlapping the
        // management table.
        places.erase(
            std::remove_if(places.begin(), places.end(), [](const Place& p) { return p.sector == 0; }),
            places.end());
        std::sort(places.begin(), places.end(),
                  [](const Place& a, const Place& b) { return a.sector < b.sector; });
        // end moves along the sorted tables. It starts as the management table's length in bytes:
        // at 1260 a table at sector 1 is fine, at 2124 the same table overlaps, since 2048 < 2124.
        // Gaps between tables are not reported.
        uint64_t end = matBytes;
        const char* previous = "the management table";
        for (const Place& place : places) {
            const uint64_t start = place.sector * kSector;
            if (start < end)
                Add(file, std::string(place.name) + " at sector " + std::to_string(place.sector) +
                              " overlaps " + previous + ", which ends at byte " + std::to_string(end));
            if (start + place.bytes > fileBytes)
                Add(file, std::string(place.name) + " at sector " + std::to_string(place.sector) + " (" +
                              std::to_string(place.bytes) + " bytes) runs past the end of the file (" +
                              std::to_string(fileBytes) + " bytes)");
            end = start + place.bytes;
            previous = place.name;
        }
    }

    // A chain table's program chains lie inside it, after its search pointers.
    void CheckChainTable(const std::string& where, const pgcit_t* table, uint64_t tableBytes) {
        // An absent table is no error here; the caller decides which tables are required.
        if (table == nullptr) return;
        const uint64_t n = ByValue(table->nr_of_pgci_srp);
        if (ByValue(table->last_byte) + 1 > tableBytes)
            Add(where, "the chain table's end address " + std::to_string(ByValue(table->last_byte)) +
                           " runs past its " + std::to_string(tableBytes) + " bytes");
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t start = ByValue(table->pgci_srp[i].pgc_start_byte);
            // Chain offsets count from the start of the table. With 3 chains the 8-byte header and
            // the 8-byte pointers end at 32, so no chain may start earlier, and one starting at 32
            // needs an end address of at least 32 + 236 - 1 = 267 for its general part.
            if (start < 8 + 8 * n || start + kPgcHeaderBytes > ByValue(table->last_byte) + 1)
                Add(where, "chain " + std::to_string(i + 1) + " starts at byte " + std::to_string(start) +
                               ", outside its table of " + std::to_string(ByValue(table->last_byte) + 1) +
                               " bytes");
        }
    }

    // Cell pieces inside the VOB set, VOB identifiers counted, pieces in (VOB, cell) order and apart from
    // each other; VOBU starts ascending, inside the set and each inside a piece; every piece starts a VOBU.
    void CheckVobSet(const std::string& file, VobSet& set) {
        const std::string where = file + ", " + set.name;
        if (!set.present) {
            if (set.cells != nullptr || set.vobus != nullptr)
                Add(where, "cell address table or VOBU map without a VOB set");
            return;
        }
        if (set.sectors < 0)
            Add(where, "ends before it starts (" + std::to_string(set.sectors) + " sectors)");
        if (set.cells == nullptr || set.vobus == nullptr) {
            Add(where, "no cell address table or no VOBU address map");
            return;
        }
        // The map is a 4-byte header and one 4-byte start per VOBU: an end address of 15 means 16
        // bytes, so 3 VOBUs.
        const uint64_t vobuBytes = ByValue(set.vobus->last_byte) + 1;
        if (vobuBytes < 4 || (vobuBytes - 4) % 4 != 0)
            Add(where, "VOBU map end address " + std::to_string(vobuBytes - 1) + " is not 3 + 4 n");
        // Without the test for fewer than 4 bytes the unsigned subtraction would wrap to a huge
        // count.
        const uint64_t vobuCount = vobuBytes < 4 ? 0 : (vobuBytes - 4) / 4;
        const uint32_t* starts = set.vobus->vobu_start_sectors;
        for (uint64_t i = 0; i < vobuCount; ++i) {
            const uint32_t start = starts[i];
            // back() is still the start just before this one in the map, because sorting waits
            // until the loop is done. An equal start is reported too.
            if (i > 0 && start <= set.vobuStarts.back())
                Add(where, "VOBU " + std::to_string(i + 1) + " starts at sector " + std::to_string(start) +
                               ", not after VOBU " + std::to_string(i) + " at " +
                               std::to_string(set.vobuStarts.back()));
            // Compared as signed numbers, so that a negative set length reports each VOBU instead
            // of turning into a huge limit.
            if (static_cast<int64_t>(start) >= set.sectors)
                Add(where, "VOBU " + std::to_string(i + 1) + " starts at sector " + std::to_string(start) +
                               ", past the set's " + std::to_string(set.sectors) + " sectors");
            set.vobuStarts.push_back(start);
        }
        // The searches from here on need ascending order, also when the map was found out of
        // order.
        std::sort(set.vobuStarts.begin(), set.vobuStarts.end());

        const uint64_t cellBytes = ByValue(set.cells->last_byte) + 1;
        if (cellBytes < 8 || (cellBytes - 8) % 12 != 0)
            Add(where,
                "cell address table end address " + std::to_string(cellBytes - 1) + " is not 7 + 12 n");
        // Header 8, then 12 bytes per piece: an end address of 31 gives 32 bytes and (32 - 8) / 12
        // = 2 pieces.
        const uint64_t pieceCount = cellBytes < 8 ? 0 : (cellBytes - 8) / 12;
        const uint64_t vobs = ByValue(set.cells->nr_of_vobs);
        const cell_adr_t* pieces = set.cells->cell_adr_table;
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        for (uint64_t i = 0; i < pieceCount; ++i) {
            const cell_adr_t& piece = pieces[i];
            const uint64_t vob = ByValue(piece.vob_id), cell = ByValue(piece.cell_id);
            const uint64_t first = ByValue(piece.start_sector), last = ByValue(piece.last_sector);
            const std::string name = "cell piece " + std::to_string(i + 1) + " (VOB " + std::to_string(vob) +
                                     ", cell " + std::to_string(cell) + ", sectors " + std::to_string(first) +
                                     "-" + std::to_string(last) + ")";
            if (vob == 0 || vob > vobs)
                Add(where, name + " names a VOB outside the table's " + std::to_string(vobs) + " VOBs");
            if (cell == 0) Add(where, name + " has cell number 0");
            // Equal pairs pass, since a cell may be stored as several pieces.
            if (i > 0 && std::make_pair(vob, cell) <
                             std::make_pair(ByValue(pieces[i - 1].vob_id), ByValue(pieces[i - 1].cell_id)))
                Add(where, name + " is out of (VOB, cell) order");
            if (first > last) Add(where, name + " ends before it starts");
            if (static_cast<int64_t>(last) >= set.sectors)
                Add(where, name + " runs past the set's " + std::to_string(set.sectors) + " sectors");
            if (!std::binary_search(set.vobuStarts.begin(), set.vobuStarts.end(), first))
                Add(where, name + " does not start on a VOBU");
            spans.emplace_back(first, last);
            // Pieces of one cell merge into a single span: 0-99 and 200-299 become 0-299. Sectors
            // 100-199 may belong to other cells, so overlap is judged on spans, which keeps the
            // pieces apart.
            auto [at, fresh] = set.cellRanges.try_emplace({vob, cell}, first, last);
            if (!fresh) {
                at->second.first = std::min(at->second.first, first);
                at->second.second = std::max(at->second.second, last);
            }
        }
        std::sort(spans.begin(), spans.end());
        // Last sectors are inclusive, so 0-99 followed by 99-150 shares a sector and is reported,
        // while 0-99 followed by 100-150 is not.
        for (std::size_t i = 1; i < spans.size(); ++i)
            if (spans[i].first <= spans[i - 1].second)
                Add(where, "cell pieces at sectors " + std::to_string(spans[i - 1].first) + "-" +
                               std::to_string(spans[i - 1].second) + " and " +
                               std::to_string(spans[i].first) + "-" + std::to_string(spans[i].second) +
                               " overlap");
        for (const uint32_t start : set.vobuStarts) {
            // With UINT64_MAX as the second part, a piece that starts exactly at this VOBU still
            // sorts before the key, so the piece in front of the result is the last one starting
            // at or before the VOBU. For pieces 0-99 and 150-199, sector 120 finds 0-99, which
            // ends too early, and is reported.
            const auto after =
                std::upper_bound(spans.begin(), spans.end(), std::make_pair(uint64_t{start}, UINT64_MAX));
            if (after == spans.begin() || std::prev(after)->second < start)
                Add(where, "VOBU at sector " + std::to_string(start) + " lies in no cell piece");
        }
    }

    // The program map starts at cell 1 and ascends within the cells; every cell names a (VOB, cell) of the
    // address table and spans exactly its pieces, from a VOBU start to the end of its last VOBU.
    void CheckChain(const std::string& where, const pgc_t* pgc, const VobSet& set) {
        if (pgc == nullptr) return;
        const uint64_t cells = ByValue(pgc->nr_of_cells), programs = ByValue(pgc->nr_of_programs);
        const pgc_program_map_t* map = pgc->program_map;
        const cell_playback_t* playback = pgc->cell_playback;
        const cell_position_t* positions = pgc->cell_position;
        if (cells > 0 && programs == 0) Add(where, std::to_string(cells) + " cells but no program");
        if (programs > cells)
            Add(where, std::to_string(programs) + " programs but " + std::to_string(cells) + " cells");
        for (uint64_t p = 0; map != nullptr && p < programs; ++p) {
            const uint64_t cell = ByValue(map[p]);
            // Cell numbers count from 1 and each program must start later than the one before: a
            // map of 1, 4, 4 is reported at program 3, where the floor is 4. The first program has
            // to start at cell 1 exactly.
            const uint64_t floor = p == 0 ? 0 : ByValue(map[p - 1]);
            if ((p == 0 && cell != 1) || cell <= floor || cell > cells)
                Add(where, "program " + std::to_string(p + 1) + " starts at cell " + std::to_string(cell));
        }
        // A chain without cells needs no VOB set, so it stops here before the set is asked for.
        if (cells == 0) return;
        if (!set.present || playback == nullptr || positions == nullptr) {
            Add(where, "plays " + std::to_string(cells) + " cells but its domain has no VOB set");
            return;
        }
        for (uint64_t k = 0; k < cells; ++k) {
            const cell_playback_t& cell = playback[k];
            const uint64_t vob = ByValue(positions[k].vob_id_nr), id = ByValue(positions[k].cell_nr);
            const uint64_t first = ByValue(cell.first_sector),
                           lastVobu = ByValue(cell.last_vobu_start_sector);
            const uint64_t last = ByValue(cell.last_sector), ilvuEnd = ByValue(cell.first_ilvu_end_sector);
            const std::string name = "cell " + std::to_string(k + 1) + " (VOB " + std::to_string(vob) +
                                     ", cell " + std::to_string(id) + ", sectors " + std::to_string(first) +
                                     "-" + std::to_string(last) + ")";
            // Relies on CheckVobSet having filled the set. Without a matching entry there are no
            // sectors to compare, so the rest of this cell's checks are skipped.
            const auto found = set.cellRanges.find({vob, id});
            if (found == set.cellRanges.end()) {
                Add(where, name + " is not in the cell address table");
                continue;
            }
            // For a cell in several pieces the chain must name the merged span, not one piece.
            if (found->second != std::make_pair(first, last))
                Add(where, name + " differs from its pieces' sectors " + std::to_string(found->second.first) +
                               "-" + std::to_string(found->second.second));
            if (!(first <= lastVobu && lastVobu <= last))
                Add(where, name + " has its last VOBU at sector " + std::to_string(lastVobu));
            for (const uint64_t vobu : {first, lastVobu})
                if (!std::binary_search(set.vobuStarts.begin(), set.vobuStarts.end(), vobu))
                    Add(where, name + ": sector " + std::to_string(vobu) + " starts no VOBU");
            if (ByValue(cell.interleaved) != 0 && !(first <= ilvuEnd && ilvuEnd <= last))
                Add(where, name + " has its first interleaved unit end at sector " + std::to_string(ilvuEnd));
        }
    }

    void CheckMenus(const std::string& file, const pgci_ut_t* menus, const VobSet& set) {
        if (menus == nullptr) return;
        const uint64_t size = ByValue(menus->last_byte) + 1;
        for (uint64_t u = 0; u < ByValue(menus->nr_of_lus); ++u) {
            const std::string where = file + ", menu unit " + std::to_string(u + 1);
            const pgcit_t* unit = menus->lu[u].pgcit;
            const uint64_t start = ByValue(menus->lu[u].lang_start_byte);
            // A unit that was not loaded has no end address or chains to look at, so the loop
            // moves on to the next.
            if (unit == nullptr) {
                Add(where, "not read");
                continue;
            }
            if (start + ByValue(unit->last_byte) + 1 > size)
                Add(where, "at byte " + std::to_string(start) + " runs past its table of " +
                               std::to_string(size) + " bytes");
            // The unit's room is what remains of the menu table after its start. The min keeps a
            // start beyond the end from wrapping: size 300 and start 500 give 0, not a number near
            // 2 to the 64th.
            CheckChainTable(where, unit, size - std::min(size, start));
            for (uint64_t i = 0; i < ByValue(unit->nr_of_pgci_srp); ++i)
                CheckChain(where + ", chain " + std::to_string(i + 1), unit->pgci_srp[i].pgc, set);
        }
    }

    // What the manager's tables are checked against: the chapter count of each title, the file's bytes
    // and its last sector (as in its management table).
    struct TitleSetFacts {
        // Stays false when the file could not be read; CheckManager then skips the attribute
        // comparison and cannot tell where the title set ends.
        bool read = false;
        std::vector<uint64_t> chapters;
        std::string bytes;
        // Counted from the title set's own first sector, not from the start of the disc.
        uint64_t lastSector = 0;
    };

    // The title set's file, its two VOB sets, chains, chapters and time maps.
    TitleSetFacts CheckTitleSet(int number) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "VTS_%02d_0", number);
        const std::string file = std::string(stem) + ".IFO";
        // Closed when this function returns, so the facts handed back hold copies and no pointers
        // into it.
        Reader::Ifo handle = reader_.Open(number);
        if (handle == nullptr || handle->vtsi_mat == nullptr) {
            Add(file, "libdvdread cannot read it:\n" + reader_.log);
            return {};
        }
        const ifo_handle_t& ifo = *handle;
        const vtsi_mat_t& mat = *ifo.vtsi_mat;
        TitleSetFacts facts{true, {}, InformationBytes(stem), ByValue(mat.vts_last_sector)};
        const std::string& bytes = facts.bytes;
        const uint64_t infoSectors = ByValue(mat.vtsi_last_sector) + 1;
        // A table that was not read counts as 0 bytes. The lambda is generic because the tables
        // have different types that share the last_byte field.
        const auto bytesOf = [](auto* table) { return table == nullptr ? 0 : ByValue(table->last_byte) + 1; };
        // The start sectors come from the management table and the lengths from the tables
        // themselves, so the two sources are checked against each other and against the file.
        CheckPlaces(file, bytes.size(), ByValue(mat.vtsi_last_sector), ByValue(mat.vtsi_last_byte) + 1,
                    {{"the chapter table", ByValue(mat.vts_ptt_srpt), bytesOf(ifo.vts_ptt_srpt)},
                     {"the title chain table", ByValue(mat.vts_pgcit), bytesOf(ifo.vts_pgcit)},
                     {"the menu table", ByValue(mat.vtsm_pgci_ut), bytesOf(ifo.pgci_ut)},
                     {"the time map table", ByValue(mat.vts_tmapt), bytesOf(ifo.vts_tmapt)},
                     {"the menu cell address table", ByValue(mat.vtsm_c_adt), bytesOf(ifo.menu_c_adt)},
                     {"the menu VOBU map", ByValue(mat.vtsm_vobu_admap), bytesOf(ifo.menu_vobu_admap)},
                     {"the title cell address table", ByValue(mat.vts_c_adt), bytesOf(ifo.vts_c_adt)},
                     {"the title VOBU map", ByValue(mat.vts_vobu_admap), bytesOf(ifo.vts_vobu_admap)}});
        // CheckPlaces drops tables at sector 0 without a word, so the four that a title set needs
        // are asked for here.
        for (const auto& [name, sector] :
             {std::pair<const char*, uint64_t>{"chapter table", ByValue(mat.vts_ptt_srpt)},
              {"title chain table", ByValue(mat.vts_pgcit)},
              {"title cell address table", ByValue(mat.vts_c_adt)},
              {"title VOBU map", ByValue(mat.vts_vobu_admap)}})
            if (sector == 0) Add(file, std::string("no ") + name);

        // Title set: IFO, menu VOBs, title VOBs, BUP.
        const int64_t extent = static_cast<int64_t>(ByValue(mat.vts_last_sector)) + 1;
        const int64_t titleStart = static_cast<int64_t>(ByValue(mat.vtstt_vobs));
        // The menu VOBs run up to the title VOBs. With menus at sector 10 and titles at 110, the
        // menus have 100 sectors; a title start before the menu start gives a negative count,
        // which CheckVobSet reports.
        VobSet menus{"menu VOBs",
                     ByValue(mat.vtsm_vobs) != 0,
                     titleStart - static_cast<int64_t>(ByValue(mat.vtsm_vobs)),
                     ifo.menu_c_adt,
                     ifo.menu_vobu_admap,
                     {},
                     {}};
        // The BUP at the end is as long as the IFO, so infoSectors comes off the extent: 1000
        // sectors with 10 of information and titles from 110 leave 1000 - 10 - 110 = 880. The set
        // is marked present without a test, so missing title tables are reported.
        VobSet titles{"title VOBs",
                      true,
                      extent - static_cast<int64_t>(infoSectors) - titleStart,
                      ifo.vts_c_adt,
                      ifo.vts_vobu_admap,
                      {},
                      {}};
        // Sector 0 stands for no menu VOBs, and the title VOBs then come first.
        const uint64_t firstVob = menus.present ? ByValue(mat.vtsm_vobs) : static_cast<uint64_t>(titleStart);
        if (firstVob != infoSectors)
            Add(file, "the VOBs start at sector " + std::to_string(firstVob) + ", not right after the " +
                          std::to_string(infoSectors) + " information sectors");
        // Both sets are checked before menus, chains and time maps, which look up the VOBU starts
        // and cell spans collected here.
        CheckVobSet(file, menus);
        CheckVobSet(file, titles);
        CheckMenus(file, ifo.pgci_ut, menus);

        const pgcit_t* chains = ifo.vts_pgcit;
        const uint64_t chainCount = chains == nullptr ? 0 : ByValue(chains->nr_of_pgci_srp);
        // The table is measured by its own end address, so this call tests the chains' places in
        // it; CheckPlaces has already compared that length with the file.
        CheckChainTable(file + ", title chains", chains, bytesOf(chains));
        for (uint64_t i = 0; i < chainCount; ++i)
            CheckChain(file + ", title chain " + std::to_string(i + 1), chains->pgci_srp[i].pgc, titles);

        // Chapters: each names a chain of its own title and a program of that chain.
        std::vector<uint64_t>& chapters = facts.chapters;
        const vts_ptt_srpt_t* ptt = ifo.vts_ptt_srpt;
        for (uint64_t t = 0; ptt != nullptr && t < ByValue(ptt->nr_of_srpts); ++t) {
            const ttu_t& unit = ptt->title[t];
            // Added before the chapters are checked, so that the list has an entry for each title
            // and its index stays t even when chapters are wrong.
            chapters.push_back(ByValue(unit.nr_of_ptts));
            for (uint64_t c = 0; c < ByValue(unit.nr_of_ptts); ++c) {
                const uint64_t pgcn = ByValue(unit.ptt[c].pgcn), pgn = ByValue(unit.ptt[c].pgn);
                const std::string name = file + ", title " + std::to_string(t + 1) + " chapter " +
                                         std::to_string(c + 1) + " (chain " + std::to_string(pgcn) +
                                         ", program " + std::to_string(pgn) + ")";
                // chainCount is 0 when there is no chain table, so this branch also keeps a null
                // chains from being used below. Chain numbers count from 1.
                if (pgcn == 0 || pgcn > chainCount) {
                    Add(name, "names no chain of the " + std::to_string(chainCount));
                    continue;
                }
                const pgci_srp_t& pointer = chains->pgci_srp[pgcn - 1];
                // The low seven bits hold the title number; the top bit is a flag and is masked
                // off, so 0x81 means title 1.
                if ((ByValue(pointer.entry_id) & 0x7F) != t + 1)
                    Add(name, "names a chain of title " + std::to_string(ByValue(pointer.entry_id) & 0x7F));
                const pgc_t* pgc = pointer.pgc;
                if (pgc == nullptr || pgn == 0 || pgn > ByValue(pgc->nr_of_programs))
                    Add(name, "names no program of the chain's " +
                                  std::to_string(pgc == nullptr ? 0 : ByValue(pgc->nr_of_programs)));
            }
        }

        // Time maps: one per title chain, each entry on a VOBU start inside a cell of its chain.
        const vts_tmapt_t* maps = ifo.vts_tmapt;
        if (maps != nullptr) {
            const uint64_t count = ByValue(maps->nr_of_tmaps);
            if (count != chainCount)
                Add(file,
                    std::to_string(count) + " time maps for " + std::to_string(chainCount) + " title chains");
            for (uint64_t m = 0; m < count; ++m) {
                const std::string where = file + ", time map " + std::to_string(m + 1);
                const vts_tmap_t& map = maps->tmap[m];
                const uint64_t entries = ByValue(map.nr_of_entries);
                // Offsets count from the start of the table. A map is 4 header bytes and 4 per
                // entry: at offset 16 with 10 entries it needs 16 + 4 + 40 = 60 bytes, an end
                // address of at least 59.
                if (ByValue(maps->tmap_offset[m]) + 4 + 4 * entries > ByValue(maps->last_byte) + 1)
                    Add(where,
                        "runs past its table of " + std::to_string(ByValue(maps->last_byte) + 1) + " bytes");
                if (ByValue(map.tmu) == 0 && entries != 0) Add(where, "entries without a time unit");
                // There may be more maps than chains. Such a map has no cells to look in, so each
                // of its entries is reported as lying in no cell.
                const pgc_t* pgc = m < chainCount ? chains->pgci_srp[m].pgc : nullptr;
                const cell_playback_t* cells = pgc == nullptr ? nullptr : pgc->cell_playback;
                const uint64_t cellCount = cells == nullptr ? 0 : ByValue(pgc->nr_of_cells);
                for (uint64_t e = 0; e < entries; ++e) {
                    // The top bit is a flag beside the sector number, so 0x80000010 means sector
                    // 16.
                    const uint64_t sector = ByValue(map.map_ent[e]) & 0x7FFFFFFF;
                    const std::string name =
                        "entry " + std::to_string(e + 1) + " (sector " + std::to_string(sector) + ")";
                    if (!std::binary_search(titles.vobuStarts.begin(), titles.vobuStarts.end(), sector))
                        Add(where, name + " starts no VOBU");
                    bool inCell = false;
                    for (uint64_t k = 0; k < cellCount && !inCell; ++k)
                        inCell = ByValue(cells[k].first_sector) <= sector &&
                                 sector <= ByValue(cells[k].last_sector);
                    if (!inCell) Add(where, name + " lies in no cell of its chain");
                }
            }
        }
        return facts;
    }

    void CheckManager(const ifo_handle_t& ifo) {
        const std::string file = "VIDEO_TS.IFO";
        if (ifo.vmgi_mat == nullptr) {
            Add(file, "no management table");
            return;
        }
        const vmgi_mat_t& mat = *ifo.vmgi_mat;
        const std::string bytes = InformationBytes("VIDEO_TS");
        const uint64_t infoSectors = ByValue(mat.vmgi_last_sector) + 1;
        const auto bytesOf = [](auto* table) { return table == nullptr ? 0 : ByValue(table->last_byte) + 1; };
        // libdvdread reads the text data table's header (TXTDT_MGI) without converting it from big-endian:
        // its number of language units and end address come out byte-swapped on a little-endian host. The
        // end address is therefore read from the file itself, 16 bytes into the table.
        const uint64_t textSector = ByValue(mat.txtdt_mgi);
        // If the table starts past the end of the file, BigEndian gives 0 and the length becomes
        // 1, which is enough for CheckPlaces to report it.
        const uint64_t textBytes = textSector == 0 ? 0 : BigEndian(bytes, textSector * kSector + 16, 4) + 1;
        CheckPlaces(file, bytes.size(), ByValue(mat.vmgi_last_sector), ByValue(mat.vmgi_last_byte) + 1,
                    {{"the title table", ByValue(mat.tt_srpt), bytesOf(ifo.tt_srpt)},
                     {"the menu table", ByValue(mat.vmgm_pgci_ut), bytesOf(ifo.pgci_ut)},
                     {"the parental table", ByValue(mat.ptl_mait), bytesOf(ifo.ptl_mait)},
                     {"the title-set attribute table", ByValue(mat.vts_atrt), bytesOf(ifo.vts_atrt)},
                     {"the text data table", textSector, textBytes},
                     {"the menu cell address table", ByValue(mat.vmgm_c_adt), bytesOf(ifo.menu_c_adt)},
                     {"the menu VOBU map", ByValue(mat.vmgm_vobu_admap), bytesOf(ifo.menu_vobu_admap)}});
        if (ByValue(mat.tt_srpt) == 0) Add(file, "no title table");
        if (ByValue(mat.vts_atrt) == 0) Add(file, "no title-set attribute table");
        const uint64_t firstPlay = ByValue(mat.first_play_pgc);
        // 1024 is the byte right after the fixed part of the management table; 0 means no
        // first-play chain.
        if (firstPlay != 0 && firstPlay != 1024)
            Add(file, "the first-play chain starts at byte " + std::to_string(firstPlay) + ", not 1024");

        // Manager: IFO, menu VOBs, BUP.
        const int64_t extent = static_cast<int64_t>(ByValue(mat.vmg_last_sector)) + 1;
        const int64_t menuStart = static_cast<int64_t>(ByValue(mat.vmgm_vobs));
        // Same reckoning as for title VOBs: 100 sectors in all with 4 of information and menus
        // from 4 leave 100 - 4 - 4 = 92 before the BUP.
        VobSet menus{"menu VOBs",
                     menuStart != 0,
                     extent - static_cast<int64_t>(infoSectors) - menuStart,
                     ifo.menu_c_adt,
                     ifo.menu_vobu_admap,
                     {},
                     {}};
        if (menus.present && static_cast<uint64_t>(menuStart) != infoSectors)
            Add(file, "the menu VOBs start at sector " + std::to_string(menuStart) +
                          ", not right after the " + std::to_string(infoSectors) + " information sectors");
        CheckVobSet(file, menus);
        // Cells in the first-play chain, if there are any, are looked up in the menu VOBs, the
        // manager's one VOB set.
        CheckChain(file + ", first-play chain", ifo.first_play_pgc, menus);
        CheckMenus(file, ifo.pgci_ut, menus);

        const uint64_t titleSets = ByValue(mat.vmg_nr_of_title_sets);
        if (ifo.vts_atrt != nullptr && ByValue(ifo.vts_atrt->nr_of_vtss) != titleSets)
            Add(file, "attributes of " + std::to_string(ByValue(ifo.vts_atrt->nr_of_vtss)) + " title sets, " +
                          std::to_string(titleSets) + " title sets");
        // One slot more than there are title sets, so that sets[n] belongs to title set n and slot
        // 0 stays unused.
        std::vector<TitleSetFacts> sets(titleSets + 1);
        for (uint64_t n = 1; n <= titleSets; ++n) sets[n] = CheckTitleSet(static_cast<int>(n));

        // Each title set's attribute record in the manager holds the category and the attribute block
        // (bytes 34-37 and 256-1023) of the title set's own management table.
        const vts_atrt_t* attributes = ifo.vts_atrt;
        for (uint64_t n = 1; attributes != nullptr && n <= titleSets; ++n) {
            if (!sets[n].read || n > ByValue(attributes->nr_of_vtss)) continue;
            // Record offsets count from the start of the attribute table, hence its byte position
            // is added first.
            const uint64_t record =
                ByValue(mat.vts_atrt) * kSector + ByValue(attributes->vts_atrt_offsets[n - 1]);
            const std::string& own = sets[n].bytes;
            // The length tests come first because compare throws when its position lies past the
            // end of the string. A record is 776 bytes here: 4 for its end address, 4 for the
            // category, then 768 of attributes, the same length as bytes 256-1023.
            if (bytes.size() < record + 776 || own.size() < 1024 ||
                bytes.compare(record + 4, 4, own, 34, 4) != 0 ||
                bytes.compare(record + 8, 768, own, 256, 768) != 0)
                Add(file, "the attributes of title set " + std::to_string(n) +
                              " differ from those of its own management table");
        }

        // Titles: each names a title of a title set, with that title's chapter count; the titles of one title
        // set give it one start sector, and the title sets follow the manager and each other in order.
        const tt_srpt_t* titles = ifo.tt_srpt;
        // Keyed by title-set number, so the walk below goes through the sets in ascending order. A
        // set that no title names has no entry, and its place is not checked.
        std::map<uint64_t, uint64_t> setStarts;
        for (uint64_t t = 0; titles != nullptr && t < ByValue(titles->nr_of_srpts); ++t) {
            const title_info_t& title = titles->title[t];
            const uint64_t set = ByValue(title.title_set_nr), number = ByValue(title.vts_ttn);
            const std::string name = file + ", title " + std::to_string(t + 1) + " (title set " +
                                     std::to_string(set) + ", title " + std::to_string(number) + ")";
            if (set == 0 || set > titleSets) {
                Add(name, "names no title set of the " + std::to_string(titleSets));
                continue;
            }
            const uint64_t start = ByValue(title.title_set_sector);
            const auto [known, fresh] = setStarts.try_emplace(set, start);
            if (!fresh && known->second != start)
                Add(name, "title set start sector " + std::to_string(start) +
                              ", another title of the set has " + std::to_string(known->second));
            // Empty for a set that could not be read, so each title naming that set is reported as
            // well.
            const std::vector<uint64_t>& chapters = sets[set].chapters;
            if (number == 0 || number > chapters.size()) {
                Add(name, "names no title of the title set's " + std::to_string(chapters.size()));
                continue;
            }
            if (ByValue(title.nr_of_ptts) != chapters[number - 1])
                Add(name, std::to_string(ByValue(title.nr_of_ptts)) + " chapters, the title set has " +
                              std::to_string(chapters[number - 1]));
        }
        // free is the first sector after the manager, then after each set: a manager ending at 99
        // gives 100, and a set at 100 whose last sector is 999 gives 1100 for the next. Starting
        // later than that is accepted.
        uint64_t free = ByValue(mat.vmg_last_sector) + 1;
        for (const auto& [set, start] : setStarts) {
            if (start < free)
                Add(file, "title set " + std::to_string(set) + " starts at sector " + std::to_string(start) +
                              ", before sector " + std::to_string(free) + " where the one before it ends");
            // The length of an unread set is unknown, so the next one is held just against its
            // start.
            free = start + (sets[set].read ? sets[set].lastSector + 1 : 0);
        }
    }

    std::filesystem::path videoTs_;
    Reader reader_;
    std::string problems_;
};

} // namespace check

// Every inconsistency between the tables of the VIDEO_TS folder below `folder`, one per line naming the
// file and table; empty when the tables agree. A folder libdvdread cannot read gives its log.
inline std::string TableProblems(const std::filesystem::path& folder) {
    return check::Checker(folder).Run();
}

} // namespace videots
