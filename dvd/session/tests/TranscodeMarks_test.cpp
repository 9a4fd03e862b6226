// Tests of the transcoding marks: per project type, the project's bit rates, and the streams left
// alone (already transcoded, audio at or below the project's rate).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/session/streams/Transcode.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/StreamInfoKeys.h"

namespace transcode_test {

// One stream record of session file "Asf".
struct Record {
    uint32_t id;
    uint32_t classType; // kind in the upper 16 bits: 1 video, 3 audio
    uint32_t bitRate;   // StreamInfo "BitRate"
    bool transcoded;
    uint32_t ownRate; // the record's encoder bit rate
};

constexpr Record kRecords[] = {
    {1, 0x10003, 8000000, false, 8000000}, // video
    {2, 0x30001, 448000, false, 448000},   // audio above the project's rate
    {3, 0x30001, 128000, false, 128000},   // audio below it
    {4, 0x10003, 8000000, true, 8000000},  // video already transcoded
};

// Drive T: with a project T:\proj\p.dvp whose session-file entry "Asf" holds the records; chain "P"
// plays video 1 and audio 2, chain "Q" video 4 and audio 3. The project re-encodes at 5000000 and
// 192000 bits per second.
class TranscodeMarks : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        RegisterProjectEditorPrototypes();
        MakeHostFile("proj/readme.txt", "project folder");
        MakeProject();
    }

    // A fresh project (and so a fresh session cache).
    void MakeProject() {
        std::istringstream text(R"(DR = { PGC = [
            P = { domain = "VTS"; track = [
                v = { trackType = "VIDEO"; Stream = [ s = { pgcRelativePlayTime = 5.0; streamRef = { SFRef = "Asf"; StreamID = 1 } } ] },
                a = { trackType = "AUDIO"; Stream = [ s = { pgcRelativePlayTime = 5.0; streamRef = { SFRef = "Asf"; StreamID = 2 } } ] } ] },
            Q = { domain = "VTS"; track = [
                v = { trackType = "VIDEO"; Stream = [ s = { pgcRelativePlayTime = 5.0; streamRef = { SFRef = "Asf"; StreamID = 4 } } ] },
                a = { trackType = "AUDIO"; Stream = [ s = { pgcRelativePlayTime = 5.0; streamRef = { SFRef = "Asf"; StreamID = 3 } } ] } ] } ] })");
        tree_ = NodePtr(ParseAVTreeText(text));
        ASSERT_TRUE(tree_);
        root = DREditor(tree_->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        root.SetProjectFile(FileSpec("T:\\proj\\p.dvp"));
        TranscodeParamsEditor params = root.GetTranscodeParams();
        params.SetMeanBitrate(5000000);
        params.SetAudioBitRate(192000);
        SFEditor entry = root.GetSessionFilesSet().FindOrAdd("Asf");
        for (const Record& record : kRecords) {
            Stream::StreamFileEditor file;
            entry.AddStreamFile(record.id, file);
            Stream::StreamInfoEditor info;
            file.GetStreamInfo(info);
            info.SetStreamClassType(static_cast<Stream::eStreamClassType>(record.classType));
            info.SetBitRate(record.bitRate);
            // No setter: the importer writes the flag with the stream record.
            FieldKey::Set<bool>(Stream::StreamInfoKeys::Transcoded, *info.GetNode(), record.transcoded);
            if ((record.classType >> 16) == 3) {
                Stream::AudioEncParamsEditor audio;
                file.GetAudioEncParams(audio).SetAudioBitRate(record.ownRate);
            } else {
                Stream::MPVEPARAMEditor video;
                file.GetMPEGVideoParams(video).SetMeanBitRate(record.ownRate);
            }
        }
    }

    // The stream of that id, through a manager of its own.
    struct Opened {
        BasicSessionFileMgr manager;
        DVDStream& stream;
        Opened(DREditor& root, uint32_t id) : manager(root, "Asf", id), stream(manager.GetStream()) {}
    };

    // The three marks of a stream, as "DVD SVD VCD" flags.
    std::string Marks(uint32_t id) {
        Opened opened(root, id);
        const Stream::StreamInfoEditor info = opened.stream.GetStreamInfo();
        return std::string(info.GetForceToTranscodeForDVD() ? "D" : "-") +
               (info.GetForceToTranscodeForSVD() ? "S" : "-") +
               (info.GetForceToTranscodeForVCD() ? "V" : "-");
    }

    DREditor root;

private:
    NodePtr tree_;
};

TEST_F(TranscodeMarks, ProjectSettingsMarkTheFirstVideoAndAudioPerProjectType) {
    struct Row {
        uint32_t projectType;
        const char* marks;
    };
    const Row rows[] = {{0, "D--"}, {1, "-S-"}, {2, "--V"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.projectType);
        MakeProject();
        root.SetProjectType(static_cast<eProjectType>(row.projectType));
        PGCEditor pgc = root.GetPGCByName("P");
        EXPECT_TRUE(Transcode::ApplyProjectSettings(root, pgc));
        EXPECT_EQ(Marks(1), row.marks);
        EXPECT_EQ(Marks(2), row.marks);
        Opened video(root, 1);
        Opened audio(root, 2);
        EXPECT_TRUE(Transcode::IsForcedForProject(root, video.stream));
        EXPECT_EQ(Transcode::GetTargetBitRate(root, video.stream), 5000000u);
        EXPECT_EQ(Transcode::GetTargetBitRate(root, audio.stream), 192000u);
        // Another project type reads no mark and no target.
        root.SetProjectType(static_cast<eProjectType>((row.projectType + 1) % 3));
        EXPECT_FALSE(Transcode::IsForcedForProject(root, video.stream));
        EXPECT_EQ(Transcode::GetTargetBitRate(root, video.stream), 0u);
    }
}

TEST_F(TranscodeMarks, TranscodedStreamsAndAudioAtOrBelowTheProjectRateAreNotMarked) {
    PGCEditor pgc = root.GetPGCByName("Q");
    EXPECT_FALSE(Transcode::ApplyProjectSettings(root, pgc));
    EXPECT_EQ(Marks(4), "---");
    Opened audio(root, 3);
    // The low-rate audio keeps its own encoder rate and reads no target.
    Stream::AudioEncParamsEditor params;
    audio.stream.Get()->GetStreamFile().GetAudioEncParams(params);
    EXPECT_EQ(params.GetAudioBitRate(), 128000u);
    Opened video(root, 4);
    EXPECT_EQ(Transcode::GetTargetBitRate(root, video.stream), 0u);
}

TEST_F(TranscodeMarks, MarkSegmentSetsTheMarkAndTheRateOfTheSegmentsStream) {
    root.SetProjectType(static_cast<eProjectType>(2));
    PGCEditor pgc = root.GetPGCByName("Q");
    SegmentEditor segment = pgc.GetTrackOfType(2, 0).GetFirstSegment();
    EXPECT_TRUE(Transcode::MarkSegment(root, segment, 64000));
    EXPECT_EQ(Marks(3), "--V");
    Opened audio(root, 3);
    EXPECT_EQ(Transcode::GetTargetBitRate(root, audio.stream), 64000u);
}

TEST_F(TranscodeMarks, AnEmptyStreamHandleIsRefused) {
    DVDStream empty;
    try {
        Transcode::GetTargetBitRate(root, empty);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -19926);
    }
    EXPECT_THROW(Transcode::IsForcedForProject(root, empty), KV_X);
}

} // namespace transcode_test
