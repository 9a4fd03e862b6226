// The volume plan dump against texts written by hand from its format: labels, indents, value forms
// (bytes as characters, 90 kHz times, raw times, reals) and the VOBU search-index lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "dvd/build/BlockLists.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumePlanDump.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Returns the dump as a string that may contain NUL bytes, so it has to be compared as std::string
// and not as a C string.
std::string PlanText(const CVolumeNode& volume) {
    std::ostringstream out;
    DumpVolumePlan(out, volume);
    return out.str();
}

// The default "##INFO" record of a domain.
const std::string kDefaultInfo = "      ##INFO\n"
                                 "      VideoFormat:          2\n"
                                 "      AspectRatio:          1\n"
                                 "      DisplayMode:          0\n"
                                 "      Line21Switch1:        0\n"
                                 "      Line21Switch2:        0\n"
                                 "      HorizontalResolution: 720\n"
                                 "      VerticalResolution:   480\n";

TEST(VolumePlanDump, AVolumeWithoutTitleSetsDumpsTheManagerOnly) {
    CVolumeNode volume;
    volume.SetBaseFolder("C:\\Build");
    // Byte-sized values are written as the character with that code, so this 1 appears in the dump
    // as the byte \x01 and not as the digit "1".
    volume.SetEncryptionStatus(1);
    CVMGNode& manager = volume.Manager();
    manager.Copyrighted = true;
    manager.CGMS = 0; // a NUL byte
    manager.APS = 2;
    // The NUL is added as a one-character std::string because a literal with a NUL inside would be
    // cut off there when converted. The first literal is wrapped in std::string so that + joins
    // strings and not pointers.
    const std::string expected = std::string("##Volume\n"
                                             "DiskEncryptStatus: \x01\n"
                                             "BaseDirectory:     C:\\Build\n"
                                             "  ##VMG\n"
                                             "  Copyrighted:  1\n"
                                             "  IsCSSEnabled: 0\n"
                                             "  CGMS:         ") +
                                 std::string(1, '\0') +
                                 "\n"
                                 "  APS:          \x02\n"
                                 "    ##VMGM\n" +
                                 kDefaultInfo;
    // The whole text is compared, so an unexpected ##VTS, ##LU or ##BLOCK section would fail the
    // test too.
    EXPECT_EQ(PlanText(volume), expected);
}

// A cell without VOBUs has no first address to give, and the dump must then show 0 for both the
// cell's and the VOB's LBN. DumpVOBNode keeps the indent of 8 blanks that a VOB has inside the
// full dump, even when it is called alone.
TEST(VolumePlanDump, AVOBWhoseCellHoldsNoVOBUDumpsZeroAddresses) {
    CVNode vob;
    vob.AppendCell();
    std::ostringstream out;
    DumpVOBNode(out, vob);
    const std::string nul(1, '\0');
    EXPECT_EQ(out.str(), "        ##VNODE\n"
                         "        PlayTime:      0\n"
                         "        LBN:           0\n"
                         "        VOBID:         0\n"
                         "        TimeOffset:    0\n"
                         "        AudioBound:    " +
                             nul +
                             "\n"
                             "        AngleNumber:   " +
                             nul +
                             "\n"
                             "          ##CNODE\n"
                             "          StartTime:    0\n"
                             "          PlayTime:     0\n"
                             "          StopTime:     0\n"
                             "          LBN:          0\n"
                             "          ID:           " +
                             nul +
                             "\n"
                             "          Discon:       0\n");
}

// One title set whose titles hold one block with one VOB of one cell and two VOBUs, played by one
// program of one chain.
class PlannedTitleSet : public ::testing::Test {
protected:
    // Builds one node of each kind with values that mostly differ from their defaults and from
    // each other, so that a value printed under the wrong label shows up. HorizontalResolution and
    // Line21Switch2 are left at their defaults.
    void SetUp() override {
        volume.SetBaseFolder("D:\\Out");
        CVTSNode& vts = volume.AppendTitleSet("Movie");
        vts.IsCSSEnabled = true;
        vts.CGMS = 3;
        DomainContent& title = vts.Title();
        title.video.VideoFormat = 1;
        title.video.AspectRatio = 3;
        title.video.DisplayMode = 2;
        title.video.Line21Switch1 = 1;
        title.video.VerticalResolution = 576;

        CPGCNode& chain = title.nav.AppendLU().AppendPGC();
        // This is the unit that AppendLU has just made; the chained call above only kept a
        // reference to its PGC.
        title.nav.LUs()[0].LangCode = 0x656E;
        chain.Ref = "PGC_1";
        chain.TitleNum = 1;
        CPGNode& program = chain.AppendPG();
        program.PGRef = "PG1";
        CellRef& ref = program.AppendCell();
        // The reference counts VOBs from 1 and does not hold a VOBID: 1 finds the first VOB, whose
        // VOBID is 3, and the dump prints that 3.
        ref.VobID = 1;
        ref.CellID = 1;

        CVNode& vob = title.vobs.AppendBlock().AppendVNode();
        vob.SetVOBID(3);
        // This value is dumped raw as 2700, unlike the play times, which are divided by 300.
        vob.SetTimeOffset(2700);
        // Play times are in 27 MHz units and dumped in 90 kHz units: 27000000 / 300 = 90000, one
        // second.
        vob.PlayTime = 27000000;
        vob.AudioBound = 1;
        AudioGap gap;
        // Dumped as 30000 / 300 = 100, and the duration as 600 / 300 = 2. The second gap of the
        // record is left alone and must appear as zeros.
        gap.Gap1Start = 30000;
        gap.Gap1Duration = 600;
        vob.AudioGaps().push_back(gap);
        CCellNode& cell = vob.AppendCell();
        cell.PlayTime = 27000000;
        cell.ID = 1;
        cell.Discon = true;
        CVobuNode& first = cell.AppendVOBU();
        // The two VOBUs fill the cell exactly: 13513500 + 13486500 = 27000000, or 45045 + 44955 =
        // 90000 in the dump. The second one therefore starts at 45045 and its stop time equals
        // that of the cell.
        first.PlayTime = 13513500;
        first.PackCount = 5;
        first.VidPlayTime = 13513500;
        CVobuNode& second = cell.AppendVOBU();
        second.StartTime = 13513500;
        second.PlayTime = 13486500;
        // The second VOBU starts right behind the 5 packs of the first one, which begins at 0.
        second.LBNumber = 5;
        second.PackCount = 7;
        // The half shows that the rate is printed as a real number; the first VOBU keeps its
        // default, which prints without a fraction as 10080000.
        second.MuxRate = 10080000.5;
        second.ILVUNum = 2;
        second.VidPlayTime = 13486500;
        second.SeqEnd = true;
        // The dump breaks the 42 indexes into lines of 1, 4, 15, 1, 1, 15, 4 and 1. Index 0 is the
        // first line, index 20 (after 1 + 4 + 15) the fourth and index 41 the last, so the three
        // values land on lines of their own.
        second.SetSearchIndex(0, 1);
        second.SetSearchIndex(20, 12345);
        // Indexes are printed as signed 16-bit numbers: 0x8001 is 32769, and 32769 - 65536 =
        // -32767. By the same rule an unset 0xFFFF prints as -1.
        second.SetSearchIndex(41, 0x8001);
    }

    CVolumeNode volume;
};

TEST_F(PlannedTitleSet, EveryNodeWithItsLabelsIndentsAndValueForms) {
    const std::string nul(1, '\0');
    const std::string none = "     -1"; // one search index of 0xFFFF
    // These are the long lines of the index table. Each value takes 7 characters, so columns stay
    // aligned whatever the number.
    std::string four, fifteen;
    for (int i = 0; i < 4; ++i) four += none;
    for (int i = 0; i < 15; ++i) fifteen += none;
    const std::string open = "               "; // 12 blanks of indent and three more

    // StopTime has no setter call in the fixture; the dump shows it as start plus play time. The
    // first VOBU also proves the untouched index table, with -1 in all its places.
    const std::string expected =
        "##Volume\n"
        "DiskEncryptStatus: " +
        nul +
        "\n"
        "BaseDirectory:     D:\\Out\n"
        "  ##VMG\n"
        "  Copyrighted:  0\n"
        "  IsCSSEnabled: 0\n"
        "  CGMS:         " +
        nul +
        "\n"
        "  APS:          " +
        nul +
        "\n"
        "    ##VMGM\n" +
        kDefaultInfo +
        "  ##VTS\n"
        "  Copyrighted:  0\n"
        "  IsCSSEnabled: 1\n"
        "  CGMS:         \x03\n"
        "  APS:          " +
        nul +
        "\n"
        "    ##VTSM\n" +
        kDefaultInfo +
        "    ##VTS_TT\n"
        "      ##INFO\n"
        "      VideoFormat:          1\n"
        "      AspectRatio:          3\n"
        "      DisplayMode:          2\n"
        "      Line21Switch1:        1\n"
        "      Line21Switch2:        0\n"
        "      HorizontalResolution: 720\n"
        "      VerticalResolution:   576\n"
        "      ##LU\n"
        "      LangCode: 25966\n"
        "        ##PGC\n"
        "        Ref:      PGC_1\n"
        "        TitleNum: 1\n"
        "          ##PG\n"
        "          CellCount: 1\n"
        "          PGRef:     PG1\n"
        "          IsPtt:     1\n"
        "            VobID:   3\n"
        "             CellID: \x01\n"
        "      ##BLOCK\n"
        "      BlockType: 1\n"
        "        ##VNODE\n"
        "        PlayTime:      90000\n"
        "        LBN:           0\n"
        "        VOBID:         3\n"
        "        TimeOffset:    2700\n"
        "        AudioBound:    \x01\n"
        "        AngleNumber:   " +
        nul +
        "\n"
        "          ##AUDIOGAP\n"
        "          Gap1Start:    100\n"
        "          Gap1Duration: 2\n"
        "          Gap2Start:    0\n"
        "          Gap2Duration: 0\n"
        "          ##CNODE\n"
        "          StartTime:    0\n"
        "          PlayTime:     90000\n"
        "          StopTime:     90000\n"
        "          LBN:          0\n"
        "          ID:           \x01\n"
        "          Discon:       1\n"
        "            ##VOBUNODE\n"
        "            StartTime:   0\n"
        "            PlayTime:    45045\n"
        "            StopTime:    45045\n"
        "            LBNumber:    0\n"
        "            PackCount:   5\n"
        "            MuxRate:     10080000\n"
        "            ILVUNum:     0\n"
        "            VidPlayTime: 45045\n"
        "            SeqEnd:      0\n"
        "            SRI_Indexes: \n" +
        open + none + "\n" + open + four + "\n" + open + fifteen + "\n" + open + none + "\n" + open + none +
        "\n" + open + fifteen + "\n" + open + four + "\n" + open + none +
        "\n"
        "            ##VOBUNODE\n"
        "            StartTime:   45045\n"
        "            PlayTime:    44955\n"
        "            StopTime:    90000\n"
        "            LBNumber:    5\n"
        "            PackCount:   7\n"
        "            MuxRate:     10080000.5\n"
        "            ILVUNum:     2\n"
        "            VidPlayTime: 44955\n"
        "            SeqEnd:      1\n"
        "            SRI_Indexes: \n" +
        open + "      1\n" + open + four + "\n" + open + fifteen + "\n" + open + "  12345\n" + open + none +
        "\n" + open + fifteen + "\n" + open + four + "\n" + open + " -32767\n";
    EXPECT_EQ(PlanText(volume), expected);
}

TEST_F(PlannedTitleSet, TheBlockDumpCarriesTheVOBDumpsOfEachBlock) {
    std::ostringstream out;
    volume.TitleSets()[0].Title().vobs.DumpBlocks(out);
    const std::string text = out.str();
    // rfind with position 0 matches only at the very start, so the block dump must begin with the
    // block itself and carry no volume or domain heading.
    EXPECT_EQ(text.rfind("      ##BLOCK\n      BlockType: 1\n        ##VNODE\n", 0), 0u);
    // The second VOBU is the deepest and last node, so finding it shows that the dump went all the
    // way down through VOB and cell.
    EXPECT_NE(text.find("            ##VOBUNODE\n            StartTime:   45045\n"), std::string::npos);
}

TEST_F(PlannedTitleSet, ACellReferenceThatNamesNoCellRaisesTheLookupError) {
    // The block holds a single VOB, so position 2 names nothing.
    volume.TitleSets()[0].Title().nav.LUs()[0].PGCs()[0].PGs()[0].Cells()[0].VobID = 2;
    std::ostringstream out;
    try {
        DumpVolumePlan(out, volume);
        FAIL() << "no error";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetError(), -1);
        EXPECT_STREQ(e.what(), "Couldn't find specificed VOB in the BLOCK from FindCell.");
    }
    // What was written before the failing reference stays.
    EXPECT_NE(out.str().find("          IsPtt:     1\n"), std::string::npos);
}

} // namespace
