// The shared table check over whole volumes built by the table builders: it passes on what they write, and
// finds each fault written into one field of a correct VIDEO_TS folder (both IFO and BUP patched alike).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/VMGI.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/ifo/tests/IfoOutsideDisc.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/planning/tests/TableBuildersVolume.h"

extern "C" {
#include <dvdread/ifo_types.h>
}

namespace {

constexpr uint64_t kAgreeSector = 2048;

// Writes `value` big-endian over `width` bytes at `at` of both files of the pair.
void AgreePatch(const std::filesystem::path& videoTs, const std::string& stem, uint64_t at, unsigned width,
                uint64_t value) {
    for (const char* kind : {".IFO", ".BUP"}) {
        std::fstream file(videoTs / (stem + kind), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.good()) << stem << kind;
        file.seekp(static_cast<std::streamoff>(at));
        for (unsigned i = 0; i < width; ++i) file.put(static_cast<char>(value >> (8 * (width - 1 - i))));
        ASSERT_TRUE(file.good()) << stem << kind;
    }
}

TEST(TablesAgreeOutside, WrittenVolumesPass) {
    tablesvolume::ChainCells noManagerMenuVob = tablesvolume::SmallDiscCells();
    noManagerMenuVob.erase("G1");
    for (const tablesvolume::ChainCells& cells : {tablesvolume::SmallDiscCells(), noManagerMenuVob}) {
        tablesvolume::SmallDisc disc(cells);
        ifodisc::TempFolder folder;
        tablesvolume::WriteVideoTs(disc.project.volume, folder.Path());
        EXPECT_EQ(videots::TableProblems(folder.Path()), "") << cells.size() << " chains with cells";
    }
}

// One field of the small disc overwritten, and what the check says about it.
struct AgreeFault {
    const char* name;
    const char* stem;                            // the file pair patched
    std::function<uint64_t(CVolumeNode&)> at;    // byte offset in the file, from the records
    unsigned width;                              // bytes
    std::function<uint64_t(CVolumeNode&)> value; // the value written
    const char* problem;                         // a line the check must give
};

VTSI& AgreeV1(CVolumeNode& volume) {
    return volume.TitleSets()[0].Info();
}
uint64_t AgreeChain(CVolumeNode& volume, std::size_t chain) {
    VTSI& vtsi = AgreeV1(volume);
    return vtsi.mat.titleChainsStart.Get() * kAgreeSector + vtsi.titleChains.pointers[chain].start.Get();
}
std::function<uint64_t(CVolumeNode&)> AgreeConstant(uint64_t value) {
    return [value](CVolumeNode&) { return value; };
}

// V1's titles: P1 (VOB 1, cells at sectors 0-3 and 4-7, programs 1 and 2), P2 (VOB 2, 8-11), P3 (VOB 3,
// 12-15, a time map of four entries at sector 12); 16 title VOB sectors in all.
const AgreeFault kAgreeFaults[] = {
    {"VobuMapNotAscending", "VTS_01_0",
     [](CVolumeNode& v) { return AgreeV1(v).mat.vobusStart.Get() * kAgreeSector + 4 + 4; }, 4,
     AgreeConstant(0), "title VOBs: VOBU 2 starts at sector 0, not after VOBU 1 at 0"},
    {"CellPiecePastTheVobs", "VTS_01_0",
     [](CVolumeNode& v) { return AgreeV1(v).mat.cellsStart.Get() * kAgreeSector + 8 + 8; }, 4,
     AgreeConstant(16), "cell piece 1 (VOB 1, cell 1, sectors 0-16) runs past the set's 16 sectors"},
    {"CellPieceOfAnUncountedVob", "VTS_01_0",
     [](CVolumeNode& v) { return AgreeV1(v).mat.cellsStart.Get() * kAgreeSector + 8; }, 2, AgreeConstant(9),
     "cell piece 1 (VOB 9, cell 1, sectors 0-3) names a VOB outside the table's 3 VOBs"},
    {"TitleVobsShorterThanTheirCells", "VTS_01_0", AgreeConstant(12), 4,
     [](CVolumeNode& v) { return AgreeV1(v).mat.vtsEa.Get() - 4; },
     "cell piece 4 (VOB 3, cell 1, sectors 12-15) runs past the set's 12 sectors"},
    {"ChapterOfAMissingProgram", "VTS_01_0",
     [](CVolumeNode& v) {
         return AgreeV1(v).mat.chapterSearchStart.Get() * kAgreeSector + 8 + 2 * 4 + 4 + 3;
     },
     1, AgreeConstant(3), "title 1 chapter 2 (chain 1, program 3): names no program of the chain's 2"},
    {"ChapterOfAMissingChain", "VTS_01_0",
     [](CVolumeNode& v) { return AgreeV1(v).mat.chapterSearchStart.Get() * kAgreeSector + 8 + 2 * 4 + 4; }, 2,
     AgreeConstant(7), "title 1 chapter 2 (chain 7, program 2): names no chain of the 3"},
    {"ChapterOfAnotherTitlesChain", "VTS_01_0",
     [](CVolumeNode& v) { return AgreeV1(v).mat.chapterSearchStart.Get() * kAgreeSector + 8 + 2 * 4 + 4; }, 2,
     AgreeConstant(3), "title 1 chapter 2 (chain 3, program 2): names a chain of title 2"},
    {"TimeMapEntryOffAVobuStart", "VTS_01_0",
     [](CVolumeNode& v) {
         VTSI& vtsi = AgreeV1(v);
         return vtsi.mat.timeMapsStart.Get() * kAgreeSector + vtsi.timeMaps[0].pointers[2].start.Get() + 4;
     },
     4, AgreeConstant(13), "time map 3: entry 1 (sector 13) starts no VOBU"},
    {"TimeMapEntryOutsideItsChain", "VTS_01_0",
     [](CVolumeNode& v) {
         VTSI& vtsi = AgreeV1(v);
         return vtsi.mat.timeMapsStart.Get() * kAgreeSector + vtsi.timeMaps[0].pointers[2].start.Get() + 4;
     },
     4, AgreeConstant(4), "time map 3: entry 1 (sector 4) lies in no cell of its chain"},
    {"ProgramMapNotAscending", "VTS_01_0",
     [](CVolumeNode& v) {
         return AgreeChain(v, 0) + AgreeV1(v).titleChains.chains[0].general.programMapStart.Get() + 1;
     },
     1, AgreeConstant(1), "title chain 1: program 2 starts at cell 1"},
    {"CellPlaybackBeyondItsPieces", "VTS_01_0",
     [](CVolumeNode& v) {
         return AgreeChain(v, 0) + AgreeV1(v).titleChains.chains[0].general.cellPlaybackStart.Get() + 24 + 20;
     },
     4, AgreeConstant(8), "cell 2 (VOB 1, cell 2, sectors 4-8) differs from its pieces' sectors 4-7"},
    {"CellPositionOfAMissingCell", "VTS_01_0",
     [](CVolumeNode& v) {
         return AgreeChain(v, 0) + AgreeV1(v).titleChains.chains[0].general.cellPositionStart.Get() + 4 + 3;
     },
     1, AgreeConstant(9), "cell 2 (VOB 1, cell 9, sectors 4-7) is not in the cell address table"},
    // libdvdread refuses a table that starts past the information file; the check reports the refusal.
    {"TableStartPastTheFile", "VTS_01_0", AgreeConstant(228), 4,
     [](CVolumeNode& v) { return AgreeV1(v).mat.vtsiEa.Get() + 1; },
     "VTS_01_0.IFO: libdvdread cannot read it"},
    {"ManagementTableOverTheTitleTable", "VIDEO_TS", AgreeConstant(128), 4, AgreeConstant(5000),
     "VIDEO_TS.IFO: the title table at sector 1 overlaps the management table, which ends at byte 5001"},
    {"TitleWithOtherChapterCount", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.titleSearchStart.Get() * kAgreeSector + 8 + 2; }, 2,
     AgreeConstant(5), "title 1 (title set 1, title 1): 5 chapters, the title set has 3"},
    {"TitleOfAMissingTitleSet", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.titleSearchStart.Get() * kAgreeSector + 8 + 12 + 6; },
     1, AgreeConstant(3), "title 2 (title set 3, title 2): names no title set of the 2"},
    {"TitleSetInsideTheManager", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.titleSearchStart.Get() * kAgreeSector + 8 + 8; }, 4,
     AgreeConstant(1), "title set 1 starts at sector 1, before sector"},
    {"TitlesOfOneSetAtTwoStarts", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.titleSearchStart.Get() * kAgreeSector + 8 + 12 + 8; },
     4, [](CVolumeNode& v) { return v.Layout().Get("V1").GetIFOSector() + 1; },
     "title 2 (title set 1, title 2): title set start sector"},
    // The audio language of title set 1's first stream in the manager's copy of its attributes (byte 518 of
    // the title set's management table, 8 + 262 into the second of two records).
    {"ManagerAttributesOtherThanTheTitleSets", "VIDEO_TS",
     [](CVolumeNode& v) {
         return v.Manager().Info().mat.attributesStart.Get() * kAgreeSector + 8 + 2 * 4 + 8 + 262;
     },
     2, AgreeConstant(0x7A7A), "the attributes of title set 1 differ from those of its own management table"},
    {"TextTablePastTheFile", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.textStart.Get() * kAgreeSector + 16; }, 4,
     AgreeConstant(4 * kAgreeSector), "runs past the end of the file"},
    {"TextTableOverTheNextTable", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.textStart.Get() * kAgreeSector + 16; }, 4,
     AgreeConstant(kAgreeSector), "overlaps the text data table"},
    {"ManagerMenuCellPastItsVobs", "VIDEO_TS",
     [](CVolumeNode& v) { return v.Manager().Info().mat.menuCellsStart.Get() * kAgreeSector + 8 + 8; }, 4,
     AgreeConstant(4), "menu VOBs: cell piece 1 (VOB 1, cell 1, sectors 0-4) runs past the set's 4 sectors"},
};

TEST(TablesAgreeOutside, EachFaultWrittenIntoTheTablesIsFound) {
    tablesvolume::SmallDisc disc;
    CVolumeNode& volume = disc.project.volume;
    for (const AgreeFault& fault : kAgreeFaults) {
        SCOPED_TRACE(fault.name);
        ifodisc::TempFolder folder;
        tablesvolume::WriteVideoTs(volume, folder.Path());
        AgreePatch(folder.Path() / "VIDEO_TS", fault.stem, fault.at(volume), fault.width,
                   fault.value(volume));
        const std::string problems = videots::TableProblems(folder.Path());
        EXPECT_NE(problems.find(fault.problem), std::string::npos) << problems;
    }
}

// libdvdread does not convert the text data table's header from big-endian: its end address comes out
// byte-swapped on a little-endian host, which is why the check reads that table's size from the file.
TEST(TablesAgreeOutside, LibdvdreadReadsTheTextHeaderUnconverted) {
    tablesvolume::SmallDisc disc;
    ifodisc::TempFolder folder;
    tablesvolume::WriteVideoTs(disc.project.volume, folder.Path());
    const uint64_t end = disc.project.volume.Manager().Info().text.front().info.end.Get();
    videots::Reader reader(folder.Path());
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    videots::Reader::Ifo vmg = reader.Open(0);
    ASSERT_NE(vmg, nullptr) << reader.log;
    ASSERT_NE(vmg->txtdt_mgi, nullptr);
    const uint64_t swapped =
        ((end & 0xFF) << 24) | ((end & 0xFF00) << 8) | ((end >> 8) & 0xFF00) | (end >> 24);
    EXPECT_EQ(videots::ByValue(vmg->txtdt_mgi->last_byte),
              std::endian::native == std::endian::little ? swapped : end);
}

} // namespace
