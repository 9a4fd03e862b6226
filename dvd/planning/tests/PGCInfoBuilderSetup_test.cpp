// Tests of the program chain information builder's set-up, time-interval check and general information.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/PGCInfo.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/tests/TableProject.h"

namespace {

using tableproject::kTicksPerSecond;

// Title set V1 with title t1 (its TT_TY given) and title search pointers s1 to s5 naming P1 to P5; its menu
// unit L1 with m1 (M1) and m2 (M2). `p1` holds further keys of P1, `m1` of M1.
std::string PgcibProject(const std::string& p1, const std::string& m1 = "", int titleType = 0) {
    std::string text =
        "DR = { PGC = [ P1 = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\";"
        " srpIDReference = \"s1\"; entryType = true; UseGlobalPalette = false; " +
        p1 + " },\n";
    for (int i = 2; i <= 5; ++i)
        text += "  P" + std::to_string(i) +
                " = { domain = \"VTS\"; vtsIDReference = \"V1\"; ttIDReference = \"t1\" },\n";
    text += "  M1 = { domain = \"VTSM\"; vtsIDReference = \"V1\"; UseGlobalPalette = false; " + m1 +
            " },\n"
            "  M2 = { domain = \"VTSM\"; vtsIDReference = \"V1\" } ];\n"
            " VTS = [ V1 = { VTSTT = [ t1 = { TT_PB_TY = { TT_TY = " +
            std::to_string(titleType) +
            " } } ];\n"
            "   VTS_PGCI_SRP = [ s1 = { bpIDReference = \"P1\" }, s2 = { bpIDReference = \"P2\" },"
            " s3 = { bpIDReference = \"P3\" }, s4 = { bpIDReference = \"P4\" }, s5 = { bpIDReference = "
            "\"P5\" } ];\n"
            "   VTSM = { VTSM_LU = [ L1 = { LCD = 25966; LU_PGCI_SRP = [ m1 = { bpIDReference = \"M1\" },"
            " m2 = { bpIDReference = \"M2\" } ] } ] } } ] }";
    return text;
}

// A project, its title set V1 in the volume with the planned chains P1 (title) and M1 (menu) of the given
// lengths, and a cleared PGCI for the builder.
struct PgcibFixture {
    tableproject::VideoFacts facts;
    tableproject::Project project;
    PGCI record;

    PgcibFixture(const std::string& text, int64_t titleTicks, int64_t menuTicks = kTicksPerSecond)
        : project(text) {
        CVTSNode& vts = project.volume.AppendTitleSet("V1");
        tableproject::AddChain(vts.Title(), "P1", tableproject::AddVOB(vts.Title(), {titleTicks}));
        tableproject::AddChain(vts.Menu(), "M1", tableproject::AddVOB(vts.Menu(), {menuTicks}));
        uint8_t* own = nullptr;
        record.Bind(&own, nullptr);
        record.Clear();
    }
    PGCInfoBuilder Builder(const std::string& ref, bool ntsc = false) {
        return PGCInfoBuilder(project.volume, record, project.volume.FindPGCByReference(ref), ntsc,
                              PGCInfoBuilder::kTitleSetFile);
    }
    const uint8_t* GeneralBytes() const { return record.general.Data(); }
};

// ---- Time interval ------------------------------------------------------------------------------------

struct PgcibIntervalCase {
    const char* what;
    std::string p1;      // keys of P1
    int titleType;       // TT_TY of its title
    uint32_t interval;   // expected afterwards
    bool timePlayBarred; // UOP 0 afterwards
};

TEST(PGCInfoBuilderInterval, KeptOnlyForSequentialTitleChainsThatHoldIt) {
    const std::vector<PgcibIntervalCase> cases{
        {"59 s, interval 60",
         "timeInterval = 60; track = [ " + tableproject::VideoTrack("pal43", 59.0) + " ]", 0, 0, true},
        {"60 s, interval 60",
         "timeInterval = 60; track = [ " + tableproject::VideoTrack("pal43", 60.0) + " ]", 0, 60, false},
        {"random play",
         "timeInterval = 10; PGC_NV_CTL = { PGPlaybackMode = 1 }; track = [ " +
             tableproject::VideoTrack("pal43", 60.0) + " ]",
         0, 0, true},
        {"title of several chains",
         "timeInterval = 10; track = [ " + tableproject::VideoTrack("pal43", 60.0) + " ]", 1, 0, true},
        {"no interval", "timeInterval = 0; track = [ " + tableproject::VideoTrack("pal43", 60.0) + " ]", 0, 0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PgcibFixture f(PgcibProject(c.p1, "", c.titleType), 60 * kTicksPerSecond);
        f.Builder("P1").CheckTimeInterval();
        PGCEditor pgc = f.project.Chain("P1");
        EXPECT_EQ(pgc.GetTimeInterval(), c.interval);
        EXPECT_EQ(pgc.GetUOP(0), c.timePlayBarred);
    }
}

TEST(PGCInfoBuilderInterval, MenuChainLosesItsInterval) {
    PgcibFixture f(PgcibProject("", "timeInterval = 5; userPlayTime = 100.0"), kTicksPerSecond);
    f.Builder("M1").CheckTimeInterval();
    EXPECT_EQ(f.project.Chain("M1").GetTimeInterval(), 0u);
    EXPECT_TRUE(f.project.Chain("M1").GetUOP(0));
}

// ---- General information --------------------------------------------------------------------------------

TEST(PGCInfoBuilderGeneral, PlaybackTimeInFramesOfTheVideoType) {
    struct Case {
        int64_t ticks;
        bool ntsc;
        std::array<uint8_t, 4> bytes;
    };
    const std::vector<Case> cases{
        {10 * kTicksPerSecond, true, {0x00, 0x00, 0x09, 0xE9}},    // 299 frames: 00:00:09 and 29, rate 3
        {10 * kTicksPerSecond, false, {0x00, 0x00, 0x10, 0x40}},   // 00:00:10 and 0, rate 1
        {3600 * kTicksPerSecond, false, {0x01, 0x00, 0x00, 0x40}}, // one hour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticks) + (c.ntsc ? " NTSC" : " PAL"));
        PgcibFixture f(PgcibProject(""), c.ticks);
        f.Builder("P1", c.ntsc).FillGeneralInformation();
        const uint8_t* time = f.GeneralBytes() + 4;
        EXPECT_EQ(std::vector<uint8_t>(time, time + 4), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    }
}

TEST(PGCInfoBuilderGeneral, UserOperationFourIsNeverProhibited) {
    PgcibFixture f(PgcibProject("UOP = [ true, false, false, true, true, true ]"), kTicksPerSecond);
    f.project.Chain("P1").SetUOP(24, true);
    f.Builder("P1").FillGeneralInformation();
    const auto& flags = f.record.general.userOperations.flags;
    EXPECT_EQ(flags[0].Get(), 1u);
    EXPECT_EQ(flags[3].Get(), 1u);
    EXPECT_EQ(flags[4].Get(), 0u);
    EXPECT_EQ(flags[5].Get(), 1u);
    EXPECT_EQ(flags[24].Get(), 1u);
    EXPECT_EQ(flags[6].Get(), 0u);
    // Operations 24 down to 0 fill the low 25 bits of the word, operation 0 last.
    const uint8_t* word = f.GeneralBytes() + 8;
    EXPECT_EQ(std::vector<uint8_t>(word, word + 4), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x29}));
}

TEST(PGCInfoBuilderGeneral, AudioStreamControlFromTheProject) {
    PgcibFixture f(PgcibProject(""), kTicksPerSecond);
    PGCEditor pgc = f.project.Chain("P1");
    pgc.SetAudStreamControl(0, true, 0);
    pgc.SetAudStreamControl(1, true, 3);
    pgc.SetAudStreamControl(2, false, 5);
    f.Builder("P1").FillGeneralInformation();
    const uint8_t* audio = f.GeneralBytes() + 12;
    EXPECT_EQ(std::vector<uint8_t>(audio, audio + 16),
              (std::vector<uint8_t>{0x80, 0, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Subpicture tracks WIDE and LETTERBOX of streams 1 and 2, both streams available with 4:3 numbers 0 and 1.
std::string PgcibSubpictureKeys(const std::string& video) {
    return "track = [ " + tableproject::VideoTrack(video, 10.0) +
           ",\n S1w = { trackType = \"SUBPICTURE\"; decodeType = \"WIDE\"; logicalSequence = 1 },"
           " S1l = { trackType = \"SUBPICTURE\"; decodeType = \"LETTERBOX\"; logicalSequence = 1 },"
           " S2w = { trackType = \"SUBPICTURE\"; decodeType = \"WIDE\"; logicalSequence = 2 },"
           " S2l = { trackType = \"SUBPICTURE\"; decodeType = \"LETTERBOX\"; logicalSequence = 2 } ]";
}

TEST(PGCInfoBuilderGeneral, SubpictureStreamControl) {
    // Streams 1 and 2 available with 4:3 numbers 0 and 1 (the project's own wide, letterbox and pan-scan
    // numbers 7 are not used); stream 3 not available. The first three PGC_SPST_CTLT entries (available and
    // 4:3, wide, letterbox, pan-scan numbers): a 16:9 title numbers its WIDE and LETTERBOX variants after
    // the decode types, a 4:3 title keeps only the availability and the 4:3 number.
    struct Case {
        const char* video;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases{
        {"pal169", {0x80, 0x01, 0x02, 0x00, 0x81, 0x03, 0x04, 0x00, 0, 0, 0, 0}},
        {"pal43", {0x80, 0, 0, 0, 0x81, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        PgcibFixture f(PgcibProject(PgcibSubpictureKeys(c.video)), kTicksPerSecond);
        PGCEditor pgc = f.project.Chain("P1");
        pgc.SetSPStreamControl(0, true, 0, 7, 7, 7);
        pgc.SetSPStreamControl(1, true, 1, 7, 7, 7);
        pgc.SetSPStreamControl(2, false, 2, 7, 7, 7);
        f.Builder("P1").FillGeneralInformation();
        const uint8_t* first = f.GeneralBytes() + 28;
        EXPECT_EQ(std::vector<uint8_t>(first, first + 12), c.bytes);
    }
}

TEST(PGCInfoBuilderGeneral, TitleChainNumbersOfItsSearchPointers) {
    // Next, previous and go-up references of P1; the numbers stored (five search pointers s1 to s5). A name
    // no search pointer has would be a sixth chain, which the table does not hold: it is stored as none, and
    // an empty reference leaves its field as it is.
    struct Case {
        const char* next;
        const char* previous;
        const char* goUp;
        std::array<uint32_t, 3> numbers;
    };
    for (const Case& c : {Case{"s3", "s5", "", {3, 5, 0}}, Case{"nowhere", "s1", "s2", {0, 1, 2}}}) {
        SCOPED_TRACE(c.next);
        PgcibFixture f(PgcibProject(""), kTicksPerSecond);
        PGCEditor pgc = f.project.Chain("P1");
        pgc.SetNextPGCReference(c.next);
        pgc.SetPreviousPGCReference(c.previous);
        pgc.SetGoUpPGCReference(c.goUp);
        f.Builder("P1").FillGeneralInformation();
        const PGC_NV_CTL& navigation = f.record.general.navigation;
        EXPECT_EQ((std::array<uint32_t, 3>{navigation.nextPgc.Get(), navigation.previousPgc.Get(),
                                           navigation.goUpPgc.Get()}),
                  c.numbers);
    }
}

TEST(PGCInfoBuilderGeneral, MenuNextAndPreviousOnlyForProjectTypesOneAndTwo) {
    for (uint32_t type : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(type);
        PgcibFixture f(PgcibProject(""), kTicksPerSecond);
        f.project.root.SetProjectType(static_cast<eProjectType>(type));
        PGCEditor menu = f.project.Chain("M1");
        menu.SetNextPGCReference("m2");
        menu.SetPreviousPGCReference("m2");
        menu.SetGoUpPGCReference("m1");
        f.Builder("M1").FillGeneralInformation();
        const uint32_t expected = (type == 1 || type == 2) ? 2 : 0;
        EXPECT_EQ(f.record.general.navigation.nextPgc.Get(), expected);
        EXPECT_EQ(f.record.general.navigation.previousPgc.Get(), expected);
        EXPECT_EQ(f.record.general.navigation.goUpPgc.Get(), 1u);
    }
}

TEST(PGCInfoBuilderGeneral, StillTimeOnlyWhenProgramsAreNotPlayedInSequence) {
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        PgcibFixture f(
            PgcibProject("PGC_NV_CTL = { PGPlaybackMode = " + std::to_string(mode) + "; stillTime = 30 }"),
            kTicksPerSecond);
        f.Builder("P1").FillGeneralInformation();
        EXPECT_EQ(f.record.general.navigation.playbackMode.Get(), mode);
        EXPECT_EQ(f.record.general.navigation.stillTime.Get(), mode == 0 ? 0u : 30u);
    }
}

TEST(PGCInfoBuilderGeneral, PaletteFromTheChainAndBlackWithoutCells) {
    PgcibFixture f(PgcibProject(""), kTicksPerSecond);
    f.project.Chain("P1").SetPaletteEntry(2, 16, 128, 240);
    PGCInfoBuilder builder = f.Builder("P1");
    builder.FillGeneralInformation();
    const uint8_t* entry = f.GeneralBytes() + 164 + 2 * 4;
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 4), (std::vector<uint8_t>{0, 16, 128, 240}));
    builder.Finish();
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(PGCInfoBuilderGeneral, UnknownChainFailsAtFirstUse) {
    PgcibFixture f(PgcibProject(""), kTicksPerSecond);
    f.project.volume.FindPGCByReference("P1").Ref = "Gone";
    PGCInfoBuilder builder(f.project.volume, f.record, f.project.volume.FindPGCByReference("Gone"), false,
                           PGCInfoBuilder::kTitleSetFile);
    EXPECT_ANY_THROW(builder.FillGeneralInformation());
}

} // namespace
