// The per-stream parameter managers: unit durations by kind, values from the stream or from the
// transcode settings, the manager errors, and when the session-file manager rebuilds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/StreamParamManagers.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"

namespace {

using mgrtest::Message;
using mgrtest::StreamRecord;
using ParamManagerTest = mgrtest::SessionMgrTest;

// A stream whose data counts as available (its part file must exist for GetDataPath).
class ReadableTestStream : public DVDBaseStream {
public:
    ReadableTestStream(const CountedPtr<DVDBaseSession>& session, uint32_t id)
        : DVDBaseStream(session, id, StreamDataMaker()) {}
    // Copies through the derived copy constructor, so a clone made through a DVDBaseStream pointer
    // still reports its data as available.
    DVDBaseStream* Clone() const override { return new ReadableTestStream(*this); }
    // Sends the managers down the branch that reads the stream itself; a test that wants the
    // transcode settings to answer opens the stream by its id and does not put this class in.
    bool IsDataAvailable() override { return true; }
};

// A subpicture or highlight stream whose encoder parameters are the stream file's "SPUParams" or
// "HLIParams".
class ParamsTestStream : public DVDBaseStream {
public:
    ParamsTestStream(const CountedPtr<DVDBaseSession>& session, uint32_t id, bool highlight)
        : DVDBaseStream(session, id, StreamDataMaker()), highlight_(highlight) {}
    DVDBaseStream* Clone() const override { return new ParamsTestStream(*this); }
    // Returns a reference, so the editor has to be a member and not a local. Each call binds that
    // member afresh to the stream file's node, and a reference kept from an earlier call sees the
    // same, reassigned editor.
    EditorBase& GetEncoderParams() override {
        if (highlight_) {
            hli_ = Stream::HLIParamsEditor(GetStreamFile().GetHLIParamsNode());
            return hli_;
        }
        spu_ = Stream::SPUParamsEditor(GetStreamFile().GetSPUParamsNode());
        return spu_;
    }

private:
    bool highlight_;
    // Both editors exist in each object, but only the one that highlight_ selects is ever bound;
    // the other stays default constructed.
    Stream::SPUParamsEditor spu_;
    Stream::HLIParamsEditor hli_;
};

// RoundToUnit turns seconds into 27 MHz ticks and rounds them to a multiple of the unit. One
// second is 27000000 ticks, about 59.94 NTSC fields of 450450, so it becomes 60 fields, 27027000
// ticks. With the PAL field of 540000 it is exactly 50 fields and nothing moves.
TEST(ParamManager_Round, OneSecondAtTheNTSCFieldIs27027000Ticks) {
    EXPECT_EQ(RoundToUnit(1.0, kUnitNTSCField), 27027000);
    EXPECT_EQ(27027000 % 450450, 0);
    EXPECT_EQ(RoundToUnit(1.0, kUnitPALField), 27000000);
    EXPECT_EQ(RoundToUnit(0.0, kUnitAC3), 0);
    // Half a unit rounds up to the next multiple; just below stays.
    EXPECT_EQ(RoundToUnit(225225.0 / 27e6, kUnitNTSCField), 450450);
    EXPECT_EQ(RoundToUnit(225224.0 / 27e6, kUnitNTSCField), 0);
    // With kUnitNone the result is still a whole number of ticks: 1.5 ticks round up to 2.
    EXPECT_EQ(RoundToUnit(1.5 / 27e6, kUnitNone), 2);
}

// One stream and the answers its manager must give. The input fields fill the stream record and
// the transcode settings; unit and coding are the expected results.
struct UnitRow {
    const char* what;
    // The upper 16 bits are the major type, so 0x30003 belongs to 0x30000, the audio streams.
    uint32_t classType;
    uint32_t tvSystem;
    // Decides two things together: whether the part file is created, and whether a
    // ReadableTestStream replaces the stream that the manager would open.
    bool readable;
    uint32_t transcodeAudio; // "AudioFormat" of the transcode settings
    // In 27 MHz ticks: 864000 is 32 ms, or 1536 samples at 48 kHz, and 648000 is 24 ms, or 1152
    // samples.
    uint64_t unit;
    uint32_t coding; // audio managers only
};

// With data the class type decides the coding and the unit. Without data the compressed audio
// classes take the coding from the transcode format, so 0x30003 with format 4 gets the DTS unit of
// 288000. The AIFF row shows the exception: its transcode format is 1, yet it keeps coding 0 and
// the unit of 45000.
const UnitRow kUnits[] = {
    {"NTSC video with data", 0x10003, 2, true, 0, 450450, 0},
    {"PAL video with data", 0x10001, 1, true, 0, 540000, 0},
    {"MPEG audio with data", 0x30003, 0, true, 0, 648000, 2},
    {"MPEG audio over a map", 0x30008, 0, true, 0, 648000, 2},
    {"AC-3 over a map with data", 0x30009, 0, true, 0, 864000, 1},
    {"DTS with data", 0x30005, 0, true, 0, 288000, 4},
    {"converted DTS with data", 0x3000A, 0, true, 0, 288000, 4},
    {"WAV with data", 0x30001, 0, true, 0, 45000, 0},
    {"AIFF without data", 0x30006, 0, false, 1, 45000, 0},
    {"AC-3 without data, transcoded to AC-3", 0x30004, 0, false, 1, 864000, 1},
    {"MPEG audio without data, transcoded to DTS", 0x30003, 0, false, 4, 288000, 4},
    {"audio without data, transcode format 3", 0x30004, 0, false, 3, 1, 3},
};

TEST_F(ParamManagerTest, Units_FollowTheStreamKindAndCoding) {
    for (const UnitRow& row : kUnits) {
        SCOPED_TRACE(row.what);
        // A new project for each row keeps the stream record and the transcode settings of one row
        // out of the next.
        mgrtest::MgrProject local;
        // Without its file an audio file stream has no data: the transcode settings answer. (The
        // readable rows make "a.dat" in the shared folder, so the others name a file never made.)
        local.AddStream(StreamRecord{.classType = row.classType,
                                     .tvSystem = row.tvSystem,
                                     .partFile = row.readable ? "a.dat" : "absent.dat"});
        if (row.readable) MakeProjectFile("a.dat", 10);
        TranscodeParamsEditor transcode = local.editor.GetTranscodeParams();
        // The row holds a plain number because the table also covers format 3, which gives a unit
        // of 1.
        transcode.SetAudioFormat(static_cast<eAudioSelector>(row.transcodeAudio));
        transcode.SetAudioChannels(2);
        transcode.SetAudioSamplingRate(48000.0);
        // A readable stream is put in by hand: the stream factory refuses the converted DTS class.
        mgrtest::OpenMgr mgr(local.editor, local.sfName, row.readable ? 0 : 1);
        if (row.readable) mgr.Put(new ReadableTestStream(mgr.SessionHolder(), 1));
        CStreamParamInfoBase* manager = mgr.GetParamManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetUnitDuration(), row.unit);
        EXPECT_EQ(manager->GetClassType(), row.classType);
        EXPECT_EQ(manager->GetMajorType(), row.classType & 0xFFFF0000u);
        // The cast gives null for the video rows, which therefore skip the audio checks.
        if (auto* audio = dynamic_cast<CStreamParamAudio*>(manager)) {
            EXPECT_EQ(audio->GetCoding(), row.coding);
            if (!row.readable) {
                EXPECT_EQ(audio->GetSampleRate(), 48000.0);
            }
        }
        // Clone hands its result to the caller, and the unique_ptr deletes it at the end of the
        // row.
        std::unique_ptr<CStreamParamInfoBase> copy(manager->Clone());
        // On a reference to a polymorphic class typeid gives the dynamic type, so a Clone that
        // returned only a base part would fail here.
        const CStreamParamInfoBase& original = *manager;
        const CStreamParamInfoBase& cloned = *copy;
        EXPECT_EQ(typeid(cloned), typeid(original));
        EXPECT_EQ(copy->GetUnitDuration(), row.unit);
    }
}

// An MPEG audio file as an import leaves it: its file is there, no navigation file was made. Its
// manager answers MPEG audio at its own rate and channels, not the transcode settings' linear PCM.
TEST_F(ParamManagerTest, MpegAudioOfItsOwnFileIsMpegAudioWithoutANavigationFile) {
    Stream::StreamFileEditor file =
        project->AddStream(StreamRecord{.classType = 0x30003, .partFile = "a.mp2"});
    MakeProjectFile("a.mp2", 10);
    // GetStreamInfo binds this editor to the stream file, so the values set below land in the file
    // the manager reads.
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetSampleRate(48000);
    info.SetNumChannels(2);
    TranscodeParamsEditor transcode = project->editor.GetTranscodeParams();
    // Format, rate and channel count all differ from the stream's own values, so each expectation
    // below shows which source answered.
    transcode.SetAudioFormat(static_cast<eAudioSelector>(0));
    transcode.SetAudioSamplingRate(44100.0);
    transcode.SetAudioChannels(1);
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 1);
    // This is the condition under test: the stream reports no data, yet its part file exists. In
    // the table above, 0x30003 with an absent part file takes the transcode format instead.
    ASSERT_FALSE(mgr.GetStream().IsDataAvailable());
    auto* audio = dynamic_cast<CStreamParamAudio*>(mgr.GetParamManager());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetCoding(), 2u);
    EXPECT_EQ(audio->GetUnitDuration(), 648000u);
    EXPECT_EQ(audio->GetSampleRate(), 48000.0);
    EXPECT_EQ(audio->GetChannelCount(), 2u);
}

TEST_F(ParamManagerTest, Video_ValuesComeFromTheStreamInfoWithDataAndFromTheTranscodeSettingsWithout) {
    Stream::StreamFileEditor file =
        project->AddStream(StreamRecord{.classType = 0x10003, .partFile = "v.mpg"});
    MakeProjectFile("v.mpg", 10);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    // Only the right and bottom edges are set; the manager's width of 720 and height of 480 come
    // from this rectangle.
    RectEditor frame;
    info.GetFrameRect(frame);
    frame.SetRight(720);
    frame.SetBottom(480);
    info.SetTCFormat(19);
    info.SetProgSeq(true);
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 1);
    // The stream has to be in place before the first GetParamManager, because a video manager is
    // built once and then kept.
    mgr.Put(new ReadableTestStream(mgr.SessionHolder(), 1));
    auto* video = dynamic_cast<CStreamParamVideo*>(mgr.GetParamManager());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetTVSystem(), 2u);
    EXPECT_EQ(video->GetWidth(), 720u);
    EXPECT_EQ(video->GetHeight(), 480u);
    EXPECT_EQ(video->GetTimecodeFormat(), 19u);
    EXPECT_TRUE(video->IsProgressive());

    // Without data and without a static item of the transcode settings every value reads 1: a
    // system of 1 is 625 lines.
    mgrtest::MgrProject bare;
    bare.AddStream(StreamRecord{.classType = 0x10003});
    BasicSessionFileMgr proxy(bare.editor, bare.sfName, 1);
    auto* fallback = dynamic_cast<CStreamParamVideo*>(proxy.GetParamManager());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetTVSystem(), 1u);
    EXPECT_EQ(fallback->GetWidth(), 1u);
    EXPECT_EQ(fallback->GetUnitDuration(), 540000u);

    // With transcode settings of the 525-line system the unit is the NTSC field.
    mgrtest::MgrProject set;
    set.AddStream(StreamRecord{.classType = 0x10003});
    TranscodeParamsEditor transcode = set.editor.GetTranscodeParams();
    transcode.SetVideoFormat(static_cast<eVideoFormatType>(2));
    // The source width of the settings becomes the manager's width when the stream has no data.
    transcode.SetSrcHDim(704);
    BasicSessionFileMgr encoded(set.editor, set.sfName, 1);
    auto* planned = dynamic_cast<CStreamParamVideo*>(encoded.GetParamManager());
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->GetUnitDuration(), 450450u);
    EXPECT_EQ(planned->GetWidth(), 704u);
}

// Each manager constructor refuses a stream of the wrong class, and a refused rebuild in the
// session-file manager leaves its present manager alone.
TEST_F(ParamManagerTest, Errors_CarryTheExactTextAndLeaveTheOldManager) {
    project->AddStream(StreamRecord{.id = 1, .classType = 0x30003, .partFile = "a.mpa"});
    // Class 0x30000 has the audio major type but names no compressed format, so it reaches the
    // AC3/MPEG manager and is refused there.
    project->AddStream(StreamRecord{.id = 2, .classType = 0x30000, .partFile = "a.mpa"});
    MakeProjectFile("a.mpa", 10);
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 1);
    DVDStream stream(new ReadableTestStream(mgr.SessionHolder(), 1));
    TranscodeParamsEditor transcode = project->editor.GetTranscodeParams();
    // Caught by hand because domain, code and text are all checked. The code is -1, while -19904
    // appears only in the text.
    try {
        CStreamParamPCM pcm(stream, transcode);
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -1);
        EXPECT_EQ(std::string(error.what()),
                  "PCM Audio ParamManager error -19904 in file " + stream.GetDataPath() + ".\n");
        EXPECT_EQ(stream.GetDataPath(), "T:\\proj\\a.mpa");
    }
    // Raised reports the exception type, domain and code as one string, so this line does not
    // check the message.
    EXPECT_EQ(testsupport::Raised([&] { CStreamParamVideo video(stream, transcode); }), "KV_X DVer -1");
    EXPECT_EQ(testsupport::Raised([&] { CStreamParamSPU spu(&stream); }), "KV_X DVer -1");
    EXPECT_EQ(Message([&] { CStreamParamSPU spu(nullptr); }),
              "No stream specified in CStreamParamSPU::GetParams");
    // The highlight manager's message has an empty path, although this stream has a part file.
    EXPECT_EQ(Message([&] { CStreamParamHLI highlight(stream, 0); }),
              "Highlight ParamManager error -19904 in file .\n");
    // A default DVDStream holds no stream, which gives the separate code -19926 and not the class
    // error.
    DVDStream empty;
    EXPECT_EQ(testsupport::Raised([&] { CStreamParamInfoBase base(empty); }), "KV_X DVer -19926");

    mgr.Put(new ReadableTestStream(mgr.SessionHolder(), 1));
    CStreamParamInfoBase* before = mgr.GetParamManager();
    ASSERT_NE(before, nullptr);
    mgr.Put(new ReadableTestStream(mgr.SessionHolder(), 2)); // audio of no compressed class
    EXPECT_EQ(Message([&] { mgr.CreateParamManager(); }), "AC3/MPEG Audio ParamManager error -19904 in file "
                                                          "T:\\proj\\a.mpa.\n");
    // The pointer is unchanged, so the old manager must not be released until the new one has been
    // built. GetParamManager also returns it without trying the build again for stream 2.
    EXPECT_EQ(mgr.GetParamManager(), before);
}

TEST_F(ParamManagerTest, Rebuild_SubpictureManagersOnEveryCallVideoOnce) {
    Stream::StreamFileEditor spuFile = project->AddStream(StreamRecord{.id = 1, .classType = 0x40000});
    project->AddStream(StreamRecord{.id = 2, .classType = 0x10003, .tvSystem = 2});
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 1);
    mgr.Put(new ParamsTestStream(mgr.SessionHolder(), 1, false));
    // The editor is a temporary, but the tree belongs to the stream file, so the reference stays
    // usable for the later writes.
    AVTree& spuParams = Stream::SPUParamsEditor(spuFile.GetSPUParamsNode()).AsTree();
    FieldKey::Set<uint32_t>(Stream::SPUParamsKeys::H_Size, spuParams, 720u);
    // The next GetParamManager call builds a new subpicture manager, so everything asked of this
    // one is asked before that call.
    auto* first = dynamic_cast<CStreamParamSPU*>(mgr.GetParamManager());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUnitDuration(), 450450u); // "Video_Format" defaults to 2
    EXPECT_EQ(first->GetHSize(), 720u);
    FieldKey::Set<uint32_t>(Stream::SPUParamsKeys::Video_Format, spuParams, 1u);
    auto* second = dynamic_cast<CStreamParamSPU*>(mgr.GetParamManager());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetUnitDuration(), 540000u);

    // A video stream's manager is made once: a later change of the stream is not seen.
    mgr.OpenStream(2);
    // Builds a manager for the stream just opened, in place of the subpicture one. The record's
    // system of 2 does not count here, because the stream has no data.
    mgr.CreateParamManager();
    CStreamParamInfoBase* video = mgr.GetParamManager();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetUnitDuration(), 540000u); // no data: the transcode settings read 1
    project->editor.GetTranscodeParams().SetVideoFormat(static_cast<eVideoFormatType>(2));
    EXPECT_EQ(mgr.GetParamManager(), video);
    EXPECT_EQ(mgr.GetParamManager()->GetUnitDuration(), 540000u);
    // An explicit call rebuilds even a video manager, which is how the new format of 2 turns the
    // unit from 540000 into 450450.
    mgr.CreateParamManager();
    EXPECT_EQ(mgr.GetParamManager()->GetUnitDuration(), 450450u);
}

TEST_F(ParamManagerTest, Highlight_TheEntryInForceAtTheContextTime) {
    Stream::StreamFileEditor file = project->AddStream(StreamRecord{.id = 3, .classType = 0x50000});
    Stream::HLIParamsEditor params(file.GetHLIParamsNode());
    Stream::HLITracksEditor tracks;
    params.GetHLITracks(tracks);
    for (const double time : {0.0, 2.0}) {
        Stream::hli_infoEditor entry;
        // Appending binds the entry to its new node, so time and button count are written
        // afterwards.
        tracks.AppendHLInfo(entry);
        FieldKey::Set<double>(Stream::hli_infoKeys::time, entry.AsTree(), time);
        Stream::HLIEditor data;
        entry.GetData(data).SetButtonCount(time == 0.0 ? 3u : 5u);
    }
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 3);
    mgr.Put(new ParamsTestStream(mgr.SessionHolder(), 3, true));
    struct Row {
        int64_t ticks;
        bool found;
        uint32_t buttons;
    };
    // The entries lie at 0 s and 2 s, and the first one not earlier than the context time answers.
    // At 27000000 ticks, 1 s, that is already the entry at 2 s with 5 buttons; at 3 s none is
    // left.
    const Row rows[] = {{0, true, 3}, {27000000, true, 5}, {2 * 27000000, true, 5}, {3 * 27000000, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ticks);
        auto* highlight = dynamic_cast<CStreamParamHLI*>(mgr.GetParamManager(row.ticks));
        ASSERT_NE(highlight, nullptr);
        EXPECT_EQ(highlight->GetUnitDuration(), 1u);
        // When no entry matches there is still a manager; only its highlight is invalid, so
        // callers test IsValid before reading the button count.
        EXPECT_EQ(highlight->GetHighlight().IsValid(), row.found);
        if (row.found) {
            EXPECT_EQ(highlight->GetHighlight().GetButtonCount(), row.buttons);
        }
        std::unique_ptr<CStreamParamInfoBase> copy(highlight->Clone());
        // The reference form of dynamic_cast throws on a wrong type, so this also checks the class
        // of the clone.
        EXPECT_EQ(dynamic_cast<CStreamParamHLI&>(*copy).GetHighlight().IsValid(), row.found);
    }
}

TEST_F(ParamManagerTest, OtherKinds_GetNoManagerAndKeepThePresentOne) {
    project->AddStream(StreamRecord{.id = 1, .classType = 0x10003});
    mgrtest::OpenMgr mgr(project->editor, project->sfName, 1);
    CStreamParamInfoBase* video = mgr.GetParamManager();
    ASSERT_NE(video, nullptr);
    // The video manager already exists, but GetParamManager still asks the stream first and so
    // raises the error of an empty one.
    mgr.GetStream().Reset(); // no stream: its errors pass through
    EXPECT_EQ(testsupport::Raised([&] { mgr.GetParamManager(); }), "KV_X DVer -19926");
    // A subpicture stream's parameters are its "SPUParams" (defaults here: NTSC, 720 x 480).
    project->AddStream(StreamRecord{.id = 2, .classType = 0x40000});
    mgr.OpenStream(2);
    // The cast succeeds only if the subpicture manager has taken the place of the video manager
    // made earlier.
    auto* subpicture = dynamic_cast<CStreamParamSPU*>(mgr.GetParamManager());
    ASSERT_NE(subpicture, nullptr);
    EXPECT_EQ(subpicture->GetVideoFormat(), 2u);
    EXPECT_EQ(subpicture->GetHSize(), 720u);
    EXPECT_EQ(subpicture->GetVSize(), 480u);
}

} // namespace
