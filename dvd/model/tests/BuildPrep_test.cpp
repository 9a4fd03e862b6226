// Tests of the build preparation sweeps: video facts, timing, entry points, stream controls, the sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace buildprep {

// What the fake session-file loader does for one session-file reference.
struct FakeStream {
    enum class Kind { facts, noCurrentStream, throws } kind = Kind::facts;
    uint32_t aspectRatio = 2; // 16:9
    uint32_t tvSystem = 1;    // PAL
};

// Installs fake hooks for the life of the object and puts the previous ones back afterwards. The
// loader answers from `streams` (an unknown reference throws) and records each call; addPGC
// appends a program chain to the project; placePGC records its arguments and makes the chain the
// only title ("t" + set name) of the named title set, with its title search pointer.
struct FakeHooks {
    std::map<std::string, FakeStream> streams;
    std::vector<std::pair<std::string, uint32_t>> loads;
    std::vector<std::string> added;
    std::vector<std::pair<int32_t, std::string>> placed;
    BuildHooks previous;

    explicit FakeHooks(bool withPlacement = true) {
        BuildHooks hooks;
        hooks.loadStreamVideo = [this](DREditor&, const std::string& sfRef,
                                       uint32_t streamID) -> std::optional<StreamVideoFacts> {
            loads.emplace_back(sfRef, streamID);
            const auto found = streams.find(sfRef);
            if (found == streams.end() || found->second.kind == FakeStream::Kind::throws)
                throw std::runtime_error("session file " + sfRef + " is missing");
            if (found->second.kind == FakeStream::Kind::noCurrentStream) return std::nullopt;
            return StreamVideoFacts{static_cast<eAspectRatioType>(found->second.aspectRatio),
                                    static_cast<eVideoFormatType>(found->second.tvSystem)};
        };
        if (withPlacement) {
            hooks.addPGC = [this](DREditor& root) {
                PGCEditor pgc = root.AppendPGC();
                added.push_back(pgc.GetName());
                return pgc;
            };
            hooks.placePGC = [this](DREditor& root, PGCEditor& pgc, int32_t domain,
                                    const std::string& vtsName) {
                placed.emplace_back(domain, vtsName);
                VTSEditor vts = root.GetVTSByName(vtsName);
                pgc.SetDomainType(domain);
                pgc.SetVtsIDReference(vtsName);
                pgc.SetEntryType(true);
                pgc.SetTtIDReference("t" + vtsName);
                vts.GetVTSTTArray().InsertNamed(0, "t" + vtsName);
                SRPEditor srp = vts.GetVTS_PGCI_SRPArray().Append();
                srp.SetBpIDReference(pgc.GetName());
            };
        }
        previous = InstallBuildHooks(std::move(hooks));
    }
    ~FakeHooks() { InstallBuildHooks(std::move(previous)); }
    FakeHooks(const FakeHooks&) = delete;
    FakeHooks& operator=(const FakeHooks&) = delete;
};

// A project read from its text, bound as an opened project (flags 10), with a logged accessor.
struct PrepProject {
    NodePtr tree;
    NodePtr undo{new AVTree(InternName("undo"))};
    DREditor root;

    explicit PrepProject(const std::string& text)
        : tree(roottest::ParseTree(text)), root(tree->AsMultiNode(), AVUndoAccessor(undo.Get())) {
        roottest::EnsurePrototypes();
        root.BindSchema(10);
    }
    PGCEditor Pgc(const std::string& name) { return root.GetPGCByName(name); }
};

// A video track whose one segment plays the stream `streamID` of session file `sfRef`.
std::string VideoTrack(const std::string& sfRef, uint32_t streamID = 4) {
    return "Vtrk = { trackType = \"VIDEO\"; Stream = [ Aseg = { pgcRelativeStartTime = 0.0; "
           "pgcRelativePlayTime "
           "= 5.0; streamRef = { SFRef = \"" +
           sfRef + "\"; StreamID = " + std::to_string(streamID) + " } } ] }";
}

// Title set V whose title search pointers name P0 (no video track) and then Psrc, whose video
// plays session file `sfRef`; more program chains of title set V follow from `pgcs`.
std::string TitleSetProject(const std::string& sfRef, const std::string& pgcs = "",
                            const std::string& titleSetKeys = "") {
    return "DR = { PGC = [ P0 = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ Atrk = { trackType = "
           "\"AUDIO\" } ] },\n"
           "  Psrc = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ " +
           VideoTrack(sfRef) + " ] }" + (pgcs.empty() ? "" : ",\n  " + pgcs) +
           " ];\n"
           "  VTS = [ V = { VTS_PGCI_SRP = [ s0 = { bpIDReference = \"P0\" }, s1 = { bpIDReference = "
           "\"Psrc\" } "
           "]" +
           (titleSetKeys.empty() ? "" : "; " + titleSetKeys) + " } ] }";
}

// "KV_X <domain> <code>: <message>", the kind and message of another exception, or "no error".
template <class Call> std::string Failure(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return testsupport::Raised([&] { throw error; }) + ": " + error.what();
    } catch (const std::out_of_range& error) {
        return std::string("out_of_range: ") + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

constexpr double kNTSCRate = 29.970029970029973;

} // namespace buildprep

using buildprep::Failure;
using buildprep::FakeHooks;
using buildprep::FakeStream;
using buildprep::PrepProject;
using buildprep::TitleSetProject;

// ---- Video facts ------------------------------------------------------------------------------------

TEST(BuildPrepVideo, DomainWithoutVideoCountsAsNTSC4x3) {
    FakeHooks hooks;
    PrepProject project(
        "DR = { PGC = [ Pa = { domain = \"VTS\"; vtsIDReference = \"V\" }, Pn = { }, Pf = { domain "
        "= \"FP\" } ];\n  VTS = [ V = { VTS_PGCI_SRP = [ s = { bpIDReference = \"Pa\" } ] } ] }");
    for (const char* name : {"Pa", "Pn", "Pf"}) {
        PGCEditor pgc = project.Pgc(name);
        bool isNTSC = false;
        bool not16x9 = false;
        EXPECT_FALSE(PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9)) << name;
        EXPECT_TRUE(isNTSC) << name;
        EXPECT_TRUE(not16x9) << name;
        EXPECT_TRUE(PGCStreamInfo::IsNTSC(pgc)) << name;
        EXPECT_TRUE(PGCStreamInfo::IsNot16x9(pgc)) << name;
        EXPECT_EQ(PGCStreamInfo::GetFrameRate(pgc), 29.970029970029973) << name;
    }
    EXPECT_TRUE(hooks.loads.empty());
}

TEST(BuildPrepVideo, FirstVideoSegmentOfTheDomainDecides) {
    struct Row {
        uint32_t aspect, tvSystem;
        bool isNTSC, not16x9;
        double rate;
    };
    const Row rows[] = {{2, 1, false, false, 25.0},
                        {1, 2, true, true, buildprep::kNTSCRate},
                        {7, 1, false, true, 25.0},
                        {11, 2, true, true, buildprep::kNTSCRate},
                        {2, 0, false, false, 25.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.aspect) + " " + std::to_string(row.tvSystem));
        FakeHooks hooks;
        hooks.streams["Asf"] = FakeStream{FakeStream::Kind::facts, row.aspect, row.tvSystem};
        PrepProject project(TitleSetProject("Asf", "Pt = { domain = \"VTS\"; vtsIDReference = \"V\" }"));
        PGCEditor pgc = project.Pgc("Pt");
        bool isNTSC = !row.isNTSC;
        bool not16x9 = !row.not16x9;
        EXPECT_TRUE(PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9));
        EXPECT_EQ(isNTSC, row.isNTSC);
        EXPECT_EQ(not16x9, row.not16x9);
        EXPECT_EQ(PGCStreamInfo::GetFrameRate(pgc), row.rate);
        // P0 (no video track) was passed over; Psrc's segment reference was loaded.
        ASSERT_FALSE(hooks.loads.empty());
        EXPECT_EQ(hooks.loads.front(), std::make_pair(std::string("Asf"), uint32_t{4}));
    }
}

TEST(BuildPrepVideo, MenuDomainsSearchTheirUnitsInOrder) {
    FakeHooks hooks;
    hooks.streams["Bsf"] = FakeStream{FakeStream::Kind::facts, 2, 1};
    const std::string source =
        "Pv = { domain = \"VMGM\"; track = [ " + buildprep::VideoTrack("Bsf", 9) + " ] }";
    // The video manager's first unit names only P0; the second names Pv. The audio manager and the
    // title set's menus have the same units.
    const std::string units = "[ L1 = { LCD = 1; LU_PGCI_SRP = [ a = { bpIDReference = \"P0\" } ] },\n"
                              "  L2 = { LCD = 2; LU_PGCI_SRP = [ b = { bpIDReference = \"Pv\" } ] } ]";
    PrepProject project(
        "DR = { PGC = [ P0 = { }, " + source +
        ", Pm = { domain = \"VMGM\" }, Pam = { domain = \"AMGM\" }, Pvm = { domain = \"VTSM\"; "
        "vtsIDReference = \"V\" } ];\n  VMG = { VMGM_LU = " +
        units + " };\n  AMG = { AMGM_LU = " + units + " };\n  VTS = [ V = { VTSM = { VTSM_LU = " + units +
        " } } ] }");
    for (const char* name : {"Pm", "Pam", "Pvm"}) {
        hooks.loads.clear();
        PGCEditor pgc = project.Pgc(name);
        EXPECT_FALSE(PGCStreamInfo::IsNTSC(pgc)) << name;
        ASSERT_EQ(hooks.loads.size(), 1u) << name;
        EXPECT_EQ(hooks.loads[0].second, 9u) << name;
        EXPECT_FALSE(PGCStreamInfo::IsNot16x9(pgc)) << name;
    }
}

TEST(BuildPrepVideo, FailedLoadGivesFalseAndIsReportedOnTheDebugOutput) {
    FakeHooks hooks;
    hooks.streams["Asf"] = FakeStream{FakeStream::Kind::throws};
    PrepProject project(TitleSetProject("Asf"));
    PGCArray pgcs = project.root.GetPGCArray();
    TitleSRPArray list = project.root.GetVTSByName("V").GetVTS_PGCI_SRPArray();
    bool isNTSC = false;
    bool not16x9 = false;
    debugcapture::Start();
    const bool found = PGCStreamInfo::GetSRPVideoAttributes(list, not16x9, isNTSC, pgcs);
    const std::string debug = debugcapture::Take();
    EXPECT_FALSE(found);
    EXPECT_FALSE(isNTSC); // outputs untouched
    EXPECT_FALSE(not16x9);
    EXPECT_NE(debug.find("session file Asf is missing"), std::string::npos) << debug;
    EXPECT_NE(debug.find("stream 4"), std::string::npos) << debug;

    // The domain then counts as NTSC, 4:3.
    PGCEditor pgc = project.Pgc("Psrc");
    debugcapture::Start();
    EXPECT_TRUE(PGCStreamInfo::IsNTSC(pgc));
    EXPECT_NE(debugcapture::Take(), "");
}

TEST(BuildPrepVideo, NoInstalledLoaderIsAFailedLoad) {
    const BuildHooks previous = InstallBuildHooks(BuildHooks());
    PrepProject project(TitleSetProject("Asf"));
    PGCEditor pgc = project.Pgc("Psrc");
    bool isNTSC = false;
    bool not16x9 = false;
    debugcapture::Start();
    const bool found = PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9);
    const std::string debug = debugcapture::Take();
    InstallBuildHooks(previous);
    EXPECT_FALSE(found);
    EXPECT_TRUE(isNTSC);
    EXPECT_NE(debug.find("no session-file loader installed"), std::string::npos) << debug;
}

TEST(BuildPrepVideo, LoadedSessionWithoutCurrentStreamRaisesKVer1) {
    FakeHooks hooks;
    hooks.streams["Asf"] = FakeStream{FakeStream::Kind::noCurrentStream};
    PrepProject project(TitleSetProject("Asf"));
    PGCEditor pgc = project.Pgc("Psrc");
    EXPECT_EQ(Failure([&] { PGCStreamInfo::IsNTSC(pgc); }),
              "KV_X KVer 1: PGCStreamInfo::GetSRPVideoAttributes() No MPEG stream available.");
}

// ---- Timing -----------------------------------------------------------------------------------------

TEST(BuildPrepTiming, MinimumSegmentDurationIsWholeFrames) {
    FakeHooks hooks;
    hooks.streams["Pal"] = FakeStream{FakeStream::Kind::facts, 2, 1};
    hooks.streams["Ntsc"] = FakeStream{FakeStream::Kind::facts, 2, 2};
    PrepProject pal(TitleSetProject("Pal"));
    PrepProject ntsc(TitleSetProject("Ntsc"));
    PGCEditor palPgc = pal.Pgc("Psrc");
    PGCEditor ntscPgc = ntsc.Pgc("Psrc");
    EXPECT_EQ(PGCStreamInfo::GetFrameDuration(palPgc), 0.04);
    EXPECT_EQ(PGCStreamInfo::GetMinimumSegmentDuration(palPgc), 0.4);
    EXPECT_DOUBLE_EQ(PGCStreamInfo::GetFrameDuration(ntscPgc), 1001.0 / 30000.0);
    // 12 frames of 1001/30000 s.
    EXPECT_NEAR(PGCStreamInfo::GetMinimumSegmentDuration(ntscPgc), 0.4004, 1e-12);
}

TEST(BuildPrepTiming, DurationOfTracksAtPAL) {
    struct Row {
        const char* what;
        std::string keys; // keys of the program chain: tracks, userPlayTime, timeline
        double duration;
        double userPlayTimeAfter;
    };
    auto segment = [](const char* type, double start, double play) {
        return std::string("{ trackType = \"") + type +
               "\"; Stream = [ Aseg = { pgcRelativeStartTime = " + std::to_string(start) +
               "; pgcRelativePlayTime = " + std::to_string(play) + " } ] }";
    };
    const std::string tenSeconds = "Avid = " + segment("VIDEO", 0.0, 10.0);
    const Row rows[] = {
        {"audio tail shorter than the minimum",
         "track = [ " + tenSeconds + ", Baud = " + segment("AUDIO", 0.0, 10.2) + " ]", 10.4, 0.0},
        {"audio tail of the minimum or more",
         "track = [ " + tenSeconds + ", Baud = " + segment("AUDIO", 0.0, 10.6) + " ]", 10.6, 0.0},
        {"a short last segment counts 0.4 s", "track = [ Avid = " + segment("VIDEO", 0.0, 0.1) + " ]", 0.4,
         0.0},
        {"rounded up to a half frame", "track = [ Avid = " + segment("VIDEO", 0.0, 10.011) + " ]", 10.02,
         0.0},
        {"rounded down to a half frame", "track = [ Avid = " + segment("VIDEO", 0.0, 10.009) + " ]", 10.0,
         0.0},
        {"only the last segment of a track counts",
         "track = [ Avid = { trackType = \"VIDEO\"; Stream = [ Aseg = { pgcRelativeStartTime = 0.0; "
         "pgcRelativePlayTime = 2.0 }, Bseg = { pgcRelativeStartTime = 2.0; pgcRelativePlayTime = 3.0 } ] } "
         "]",
         5.0, 0.0},
        {"a longer user play time wins", "userPlayTime = 12.0; track = [ " + tenSeconds + " ]", 12.0, 12.0},
        {"a shorter user play time is cleared", "userPlayTime = 5.0; track = [ " + tenSeconds + " ]", 10.0,
         0.0},
        {"a timeline title keeps its user play time",
         "userPlayTime = 5.0; timeline = { isTimelinePGC = true }; track = [ " + tenSeconds + " ]", 5.0, 5.0},
        {"no tracks", "", 0.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeHooks hooks;
        hooks.streams["Pal"] = FakeStream{FakeStream::Kind::facts, 2, 1};
        PrepProject project(
            TitleSetProject("Pal", "Pt = { domain = \"VTS\"; vtsIDReference = \"V\"; " + row.keys + " }"));
        PGCEditor pgc = project.Pgc("Pt");
        EXPECT_NEAR(PGCStreamInfo::GetPGCDuration(pgc), row.duration, 1e-9);
        EXPECT_EQ(pgc.GetUserPlayTime(), row.userPlayTimeAfter);
    }
}

TEST(BuildPrepTiming, DurationAtNTSCIsRoundedToNTSCHalfFrames) {
    FakeHooks hooks;
    hooks.streams["Ntsc"] = FakeStream{FakeStream::Kind::facts, 1, 2};
    PrepProject project(TitleSetProject("Ntsc"));
    PGCEditor pgc = project.Pgc("Psrc"); // one video segment of 5 s
    const double halfFrame = 1001.0 / 60000.0;
    EXPECT_DOUBLE_EQ(PGCStreamInfo::GetPGCDuration(pgc), std::floor(5.0 / halfFrame + 0.5) * halfFrame);
}

namespace buildprep {

// Program chain Pe of title set V (PAL): entry points at 0, 5 and 10, video to 15 s. Pprobe holds
// the probe segments (its own duration does not matter).
std::string EntryPointProject() {
    return TitleSetProject("Pal", "Pe = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ Avid = { "
                                  "trackType = \"VIDEO\"; Stream = [ Aseg = "
                                  "{ pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 15.0 } ] } ];\n"
                                  "  entryPoint = [ e0 = { pgcRelativeTime = 0.0 }, e1 = { pgcRelativeTime = "
                                  "5.0 }, e2 = { pgcRelativeTime = "
                                  "10.0 } ] },\n"
                                  "  Pprobe = { track = [ Atrk = { trackType = \"AUDIO\" } ] }");
}

} // namespace buildprep

TEST(BuildPrepTiming, EntryPointOfSegment) {
    FakeHooks hooks;
    hooks.streams["Pal"] = FakeStream{FakeStream::Kind::facts, 2, 1};
    PrepProject project(buildprep::EntryPointProject());
    PGCEditor pgc = project.Pgc("Pe");
    TrackEditor probes = project.Pgc("Pprobe").GetTrackAt(0);
    struct Row {
        double start, play;
        bool found;
        const char* entryPoint;
        bool endsWith, reachesEnd;
    };
    const Row rows[] = {
        {5.0, 3.0, true, "e1", false, true},    // starts at e0's end: e0 is passed over
        {5.0001, 1.0, true, "e1", false, true}, // within 1/3000 s of e0's end
        {4.999, 1.0, true, "e0", false, false}, // 1 ms before e0's end: still e0, ends past it
        {2.0, 3.0, true, "e0", true, true},     // ends with e0's range
        {2.0, 2.0, true, "e0", false, true},    // ends inside it
        {12.0, 3.0, true, "e2", true, true},    // the last range ends at the duration, 15 s
        {12.0, 4.0, true, "e2", false, false},  //
        {15.0, 1.0, false, "e2", false, false}, // nothing after the duration; E is the last examined
    };
    const double duration = PGCStreamInfo::GetPGCDuration(pgc);
    ASSERT_EQ(duration, 15.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + " + " + std::to_string(row.play));
        SegmentEditor segment = probes.AddSegment("", 0, "", Stream::eStreamClassType{}, row.start, row.play);
        for (const bool given : {false, true}) {
            EntryPointEditor entryPoint;
            bool endsWith = !row.endsWith;
            bool reaches = !row.reachesEnd;
            const bool found =
                given ? PGCStreamInfo::FindEntryPointOfSegment(pgc, duration, segment, entryPoint, &endsWith,
                                                               &reaches)
                      : PGCStreamInfo::FindEntryPointOfSegment(pgc, segment, entryPoint, &endsWith, &reaches);
            EXPECT_EQ(found, row.found) << given;
            ASSERT_TRUE(entryPoint.IsValid());
            EXPECT_EQ(entryPoint.GetName(), row.entryPoint) << given;
            if (row.found) {
                EXPECT_EQ(endsWith, row.endsWith) << given;
                EXPECT_EQ(reaches, row.reachesEnd) << given;
            }
        }
        EntryPointEditor entryPoint;
        EXPECT_EQ(PGCStreamInfo::FindEntryPointOfSegment(pgc, segment, entryPoint),
                  row.found); // outputs absent
    }
    // Without entry points nothing is found.
    PGCEditor probe = project.Pgc("Pprobe");
    SegmentEditor segment = probes.GetSegmentAt(0);
    EntryPointEditor none;
    EXPECT_FALSE(PGCStreamInfo::FindEntryPointOfSegment(probe, segment, none));
    EXPECT_FALSE(none.IsValid());
}

TEST(BuildPrepTiming, SeamlessFlagsFollowTheUsersChoiceWhereTheyCan) {
    FakeHooks hooks;
    PrepProject project(
        "DR = { PGC = [ Ps = { entryPoint = [\n"
        "  e0 = { pgcRelativeTime = 0.0; userSeamlessFlag = true; seamlessFlag = true },\n"  // first
        "  e1 = { pgcRelativeTime = 5.0; userSeamlessFlag = true },\n"                       // seamless
        "  e2 = { pgcRelativeTime = 8.0; seamlessFlag = true; stillTime = 3 },\n"            // not asked for
        "  e3 = { pgcRelativeTime = 10.0; userSeamlessFlag = true; seamlessFlag = true },\n" // after a still
        "  e4 = { pgcRelativeTime = 12.0; userSeamlessFlag = true } ] } ] }");               // seamless
    PGCEditor pgc = project.Pgc("Ps");
    PGCStreamInfo::UpdateSeamlessFlags(pgc);
    std::vector<bool> flags;
    for (uint32_t i = 0; i < pgc.GetEntryPointCount(); ++i)
        flags.push_back(pgc.GetEntryPointAt(i).GetSeamlessFlag());
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, false, true}));
}

// ---- Stream controls --------------------------------------------------------------------------------

namespace buildprep {

// A title program chain Pc of title set V with the tracks, and V's title attributes declaring the
// audio and subpicture stream counts; the video of V is 16:9 or 4:3 (PAL).
struct ControlProject {
    FakeHooks hooks;
    PrepProject project;
    PGCEditor pgc;

    ControlProject(bool wide, const std::string& tracks, uint32_t audio, uint32_t subpicture,
                   const std::string& pgcKeys = "")
        : project(TitleSetProject(
              "Asf",
              "Pc = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ " + tracks + " ]" +
                  (pgcKeys.empty() ? "" : "; " + pgcKeys) + " }",
              "TitleStreamAttributes = { Audio = { streamCount = " + std::to_string(audio) +
                  " }; Subpicture = { streamCount = " + std::to_string(subpicture) + " } }")) {
        hooks.streams["Asf"] = FakeStream{FakeStream::Kind::facts, wide ? 2u : 1u, 1};
        pgc = project.Pgc("Pc");
    }
    // "available 4:3 wide letterbox pan-scan" of subpicture control i.
    std::string SP(uint32_t i) {
        bool available = false;
        uint32_t a = 0, b = 0, c = 0, d = 0;
        pgc.GetSPStreamControl(i, available, a, b, c, d);
        return std::string(available ? "on " : "off ") + std::to_string(a) + " " + std::to_string(b) + " " +
               std::to_string(c) + " " + std::to_string(d);
    }
    // "available stream" of audio control i.
    std::string Audio(uint32_t i) {
        bool available = false;
        uint32_t stream = 0;
        pgc.GetAudStreamControl(i, available, stream);
        return std::string(available ? "on " : "off ") + std::to_string(stream);
    }
    uint32_t SPCount() { return pgc.GetSPStreamControlArray().GetChildCount(); }
    uint32_t AudioCount() { return pgc.GetAudStreamControlArray().GetChildCount(); }
};

// A subpicture track of the decode type and logical stream.
std::string SPTrack(const char* name, const char* decode, uint32_t sequence) {
    return std::string(name) + " = { trackType = \"SUBPICTURE\"; decodeType = \"" + decode +
           "\"; logicalSequence = " + std::to_string(sequence) + " }";
}

} // namespace buildprep

TEST(BuildPrepControls, SubpictureControlsFromTheDisplayVariants) {
    struct Row {
        const char* what;
        bool wide;
        std::string tracks;
        uint32_t streams;
        std::vector<std::string> controls;
    };
    const std::string video = "Avid = { trackType = \"VIDEO\" }";
    const Row rows[] = {
        {"16:9, only wide", true, buildprep::SPTrack("Asp", "WIDE", 1), 1, {"on 0 0 0 0"}},
        {"16:9, wide and letterbox",
         true,
         buildprep::SPTrack("Asp", "WIDE", 1) + ", " + buildprep::SPTrack("Bsp", "LETTERBOX", 1),
         1,
         {"on 0 0 1 0"}},
        {"4:3 takes pan-scan",
         false,
         buildprep::SPTrack("Asp", "WIDE", 1) + ", " + buildprep::SPTrack("Bsp", "PANSCAN", 1),
         1,
         {"on 1 0 0 0"}},
        {"4:3 without pan-scan", false, buildprep::SPTrack("Asp", "WIDE", 1), 1, {"on 0 0 0 0"}},
        {"16:9, pan-scan is the fallback",
         true,
         buildprep::SPTrack("Asp", "PANSCAN", 1) + ", " + buildprep::SPTrack("Bsp", "LETTERBOX", 1) + ", " +
             buildprep::SPTrack("Csp", "WIDE", 2),
         2,
         {"on 0 0 1 0", "on 0 2 2 2"}},
        {"other decode types are counted, not stored",
         true,
         video + ", " + buildprep::SPTrack("Asp", "NONE", 1) + ", " +
             buildprep::SPTrack("Bsp", "LETTERBOX", 1),
         1,
         {"on 0 1 1 1"}},
        {"the run of subpicture tracks ends at another type",
         true,
         video + ", " + buildprep::SPTrack("Asp", "WIDE", 1) + ", Baud = { trackType = \"AUDIO\" }, " +
             buildprep::SPTrack("Csp", "WIDE", 2),
         1,
         {"on 0 0 0 0"}},
        {"no subpicture", true, video, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        buildprep::ControlProject fixture(row.wide, row.tracks, 3, row.streams,
                                          "PGC_AST_CTLT = [ a = { }, b = { }, c = { }, "
                                          "d = { }, e = { } ]");
        SetPGCStreamControlsFromDomain(fixture.project.root, fixture.pgc);
        EXPECT_EQ(fixture.AudioCount(), 3u);
        EXPECT_EQ(fixture.Audio(0), "on 0");
        EXPECT_EQ(fixture.Audio(2), "on 2");
        std::vector<std::string> controls;
        for (uint32_t i = 0; i < fixture.SPCount(); ++i) controls.push_back(fixture.SP(i));
        EXPECT_EQ(controls, row.controls);
    }
}

TEST(BuildPrepControls, OtherDomainsAreLeftAlone) {
    for (const char* domain : {"FP", "", "AG"}) {
        FakeHooks hooks;
        PrepProject project(std::string("DR = { PGC = [ Px = { domain = \"") + domain +
                            "\"; PGC_AST_CTLT = [ a = { } ] } ] }");
        PGCEditor pgc = project.Pgc("Px");
        SetPGCStreamControlsFromDomain(project.root, pgc);
        EXPECT_EQ(pgc.GetAudStreamControlArray().GetChildCount(), 1u) << domain;
        EXPECT_EQ(pgc.GetSPStreamControlArray().GetChildCount(), 0u) << domain;
    }
}

TEST(BuildPrepControls, MismatchAndBadSequencesFail) {
    struct Row {
        const char* what;
        std::string tracks;
        uint32_t audio, subpicture;
        std::string failure;
        uint32_t audioCountAfter, spCountAfter; // the tables afterwards (seeded with 1 and 1)
    };
    const std::string dver = "KV_X DVer -1: ";
    const Row rows[] = {
        {"fewer logical streams than declared", buildprep::SPTrack("Asp", "WIDE", 1), 2, 2,
         dver + "PGC SPU track count does not match domain SPU attribute count", 2, 2},
        {"more logical streams than declared", buildprep::SPTrack("Asp", "WIDE", 2), 2, 1,
         dver + "PGC SPU track count does not match domain SPU attribute count", 2, 1},
        {"logical sequence 0", buildprep::SPTrack("Asp", "WIDE", 0), 2, 1,
         "out_of_range: invalid vector<T> subscript", 2, 1},
        {"logical sequence above 32", buildprep::SPTrack("Asp", "WIDE", 33), 2, 1,
         dver + "PGC SPU track logical sequence exceeds the 32 subpicture streams of a domain", 2, 1},
        {"absurd logical sequence", buildprep::SPTrack("Asp", "NONE", 4000000000u), 2, 1,
         dver + "PGC SPU track logical sequence exceeds the 32 subpicture streams of a domain", 2, 1},
        {"9 audio streams", buildprep::SPTrack("Asp", "WIDE", 1), 9, 1,
         dver + "Domain audio attribute count exceeds the 8 audio streams of a domain", 1, 1},
        {"absurd audio count", buildprep::SPTrack("Asp", "WIDE", 1), 4000000000u, 1,
         dver + "Domain audio attribute count exceeds the 8 audio streams of a domain", 1, 1},
        {"33 subpicture streams", buildprep::SPTrack("Asp", "WIDE", 1), 2, 33,
         dver + "Domain SPU attribute count exceeds the 32 subpicture streams of a domain", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        buildprep::ControlProject fixture(true, row.tracks, row.audio, row.subpicture,
                                          "PGC_AST_CTLT = [ a = { } ]; PGC_SPST_CTLT = [ s = { } ]");
        EXPECT_EQ(Failure([&] { SetPGCStreamControlsFromDomain(fixture.project.root, fixture.pgc); }),
                  row.failure);
        EXPECT_EQ(fixture.AudioCount(), row.audioCountAfter);
        EXPECT_EQ(fixture.SPCount(), row.spCountAfter);
    }
}

// ---- The navigation sweep ---------------------------------------------------------------------------

namespace buildprep {

// Title sets: A (title t1 of Pa and an unreferenced title t2; a menu unit naming Pm and an empty
// one), B (menus only), C (only an unreferenced title). The video manager has an empty unit and
// one naming Pv, and a parental table for "US". A's titles declare 2 audio streams, B's 1.
const char* const kSweepProject =
    "DR = { PGC = [\n"
    "  Pa = { domain = \"VTS\"; vtsIDReference = \"A\"; ttIDReference = \"t1\"; entryType = true; PTL_ID_FLD "
    "= 9;\n"
    "         entryPoint = [ e0 = { pgcRelativeTime = 0.0 }, e1 = { pgcRelativeTime = 5.0; userSeamlessFlag "
    "= true } "
    "] },\n"
    "  Pm = { domain = \"VTSM\"; vtsIDReference = \"A\" }, Pb = { domain = \"VTSM\"; vtsIDReference = \"B\" "
    "},\n"
    "  Pv = { domain = \"VMGM\" } ];\n"
    "  VMG = { VMGM_LU = [ L0 = { LCD = 1 }, L1 = { LCD = 2; LU_PGCI_SRP = [ g = { bpIDReference = \"Pv\" } "
    "] } ];\n"
    "          PTL_MAI = [ US = [ l1 = { } ] ] };\n"
    "  VTS = [\n"
    "    A = { VTSTT = [ t1 = { }, t2 = { } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" } ];\n"
    "          VTSM = { VTSM_LU = [ M0 = { LCD = 1; LU_PGCI_SRP = [ m = { bpIDReference = \"Pm\" } ] }, M1 = "
    "{ LCD = 2 "
    "} ] };\n"
    "          TitleStreamAttributes = { Audio = { streamCount = 2 } } },\n"
    "    B = { VTSM = { VTSM_LU = [ N0 = { LCD = 1; LU_PGCI_SRP = [ n = { bpIDReference = \"Pb\" } ] } ] };\n"
    "          TitleStreamAttributes = { Audio = { streamCount = 1 } } },\n"
    "    C = { VTSTT = [ t9 = { } ] } ] }";

// The node names of the list's elements.
template <class List> std::vector<std::string> NamesIn(const List& list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetChildCount(); ++i) names.push_back(list.GetAt(i).GetName());
    return names;
}

} // namespace buildprep

TEST(BuildPrepSweep, PrepareNavigationForBuildInItsSixSteps) {
    FakeHooks hooks;
    PrepProject project(buildprep::kSweepProject);
    DREditor& root = project.root;
    PrepareNavigationForBuild(root);

    // 1. and 2.: empty units and unreferenced titles are gone.
    EXPECT_EQ(buildprep::NamesIn(root.GetVMG().GetVMGM_LUArray()), (std::vector<std::string>{"L1"}));
    VTSEditor a = root.GetVTSByName("A");
    EXPECT_EQ(buildprep::NamesIn(a.GetVTSTTArray()), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(buildprep::NamesIn(a.GetVTSM().GetVTSM_LUArray()), (std::vector<std::string>{"M0"}));
    // 3.: C had nothing left and is erased; the parental tables are cleared.
    EXPECT_EQ(buildprep::NamesIn(root.GetVTSArray()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(root.GetVMG().GetPTL_MAIArray().GetChildCount(), 0u);
    // 4.: B kept its menus and got one title program chain through the hooks.
    ASSERT_EQ(hooks.added.size(), 1u);
    EXPECT_EQ(hooks.placed, (std::vector<std::pair<int32_t, std::string>>{{4, "B"}}));
    VTSEditor b = root.GetVTSByName("B");
    EXPECT_EQ(b.GetMenuLUCount(), 1u);
    EXPECT_EQ(buildprep::NamesIn(b.GetVTSTTArray()), (std::vector<std::string>{"tB"}));
    // 5.: seamless flags and stream controls, for the new program chain too.
    PGCEditor pa = root.GetPGCByName("Pa");
    EXPECT_TRUE(pa.GetEntryPointAt(1).GetSeamlessFlag());
    EXPECT_EQ(pa.GetAudStreamControlArray().GetChildCount(), 2u);
    PGCEditor added = root.GetPGCByName(hooks.added[0]);
    EXPECT_EQ(added.GetAudStreamControlArray().GetChildCount(), 1u);
    // 6.: without parental management the parental fields are reset.
    EXPECT_EQ(pa.GetPTL_ID_FLD(), 0u);
}

TEST(BuildPrepSweep, ParentalFieldsAndTablesStayWithParentalManagementAndNoErasure) {
    FakeHooks hooks;
    PrepProject project(
        "DR = { PGC = [ Pa = { domain = \"VTS\"; vtsIDReference = \"A\"; ttIDReference = \"t1\"; "
        "PTL_ID_FLD = 9 } ];\n"
        "  VMG = { overview = { initialHasPTL = true }; PTL_MAI = [ US = [ l1 = { } ] ] };\n"
        "  VTS = [ A = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Pa\" } ] } ] }");
    PrepareNavigationForBuild(project.root);
    EXPECT_EQ(project.Pgc("Pa").GetPTL_ID_FLD(), 9u);
    EXPECT_EQ(project.root.GetVMG().GetPTL_MAIArray().GetChildCount(), 1u);
    EXPECT_TRUE(hooks.placed.empty());
}

TEST(BuildPrepSweep, MissingPlacementHooksAreAnEngineError) {
    FakeHooks hooks(false);
    PrepProject project(buildprep::kSweepProject);
    EXPECT_EQ(Failure([&] { PrepareNavigationForBuild(project.root); }),
              "KV_X KVer 1: PrepareNavigationForBuild() no program-chain placement installed");
}

TEST(BuildPrepSweep, StreamWithoutCurrentStreamLeavesTheSweep) {
    FakeHooks hooks;
    hooks.streams["Asf"] = FakeStream{FakeStream::Kind::noCurrentStream};
    PrepProject project(
        "DR = { PGC = [ Psrc = { domain = \"VTS\"; vtsIDReference = \"V\"; ttIDReference = \"t\"; "
        "track = [ " +
        buildprep::VideoTrack("Asf") +
        " ] } ];\n"
        "  VTS = [ V = { VTSTT = [ t = { } ]; VTS_PGCI_SRP = [ s = { bpIDReference = \"Psrc\" } ] } ] }");
    EXPECT_EQ(Failure([&] { PrepareNavigationForBuild(project.root); }),
              "KV_X KVer 1: PGCStreamInfo::GetSRPVideoAttributes() No MPEG stream available.");
}

TEST(BuildPrepVideo, StaleSearchPointerIsAnEngineError) {
    FakeHooks hooks;
    struct Row {
        const char* reference;
        const char* failure;
    };
    for (const Row& row :
         {Row{"Pgone", "Use of invalid editor : DravelCore::PGCEditorBase"}, Row{"", "Node name is empty"}}) {
        const std::string reference = row.reference;
        PrepProject project(
            std::string("DR = { PGC = [ Pt = { domain = \"VTS\"; vtsIDReference = \"V\" } ];\n"
                        "  VTS = [ V = { VTS_PGCI_SRP = [ s = { bpIDReference = \"") +
            reference + "\" } ] } ] }");
        PGCEditor pgc = project.Pgc("Pt");
        EXPECT_EQ(Failure([&] { PGCStreamInfo::IsNTSC(pgc); }), row.failure) << reference;
    }
}
