// The audio re-encode of a source span through the real decoder set into a WAV file of its own
// folder, imported into a new session: the length the span declares, as soxi reads it.
#include "dvd/session/engine/TranscodeUtilities.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/engine/TranscodePass.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

class AudioTranscodeTest : public decoderproject::DecoderSetProjectTest {
protected:
    // Imports the file into one new session and opens its first audio stream (a program stream's
    // video comes first).
    void ImportAudioSource(const char* name, std::vector<SFEditor>& entries, DVDStream& source) {
        SourceMediaImporter importer;
        ImportMediaFile(root, FileSpec(File(name)), FileSpec(), importer, clipTickler, entries);
        ASSERT_EQ(entries.size(), 1u);
        BasicSessionFileMgr sourceMgr(entries[0]);
        sourceMgr.OpenStreamByIndex(0, source);
        if (!source.IsAudio()) sourceMgr.OpenStreamByIndex(1, source);
        ASSERT_TRUE(source.IsAudio());
    }
    // Sets the project's audio re-encode to 48 kHz 16-bit stereo PCM, a WAV file or raw bytes, and makes
    // a title in its own title set whose audio segment plays 2.5 s of `source` from 0.5 s.
    SegmentEditor TitleOfAudioSpan(SFEditor& entry, DVDStream& source, bool wav) {
        Stream::AudioEncParamsEditor audio;
        root.GetTranscodeParams().GetAudioEncodeParams(audio);
        audio.SetAudioFormat(static_cast<decltype(audio.GetAudioFormat())>(0));
        audio.SetPCMFormat(static_cast<decltype(audio.GetPCMFormat())>(wav ? 1 : 0));
        audio.SetAudioSamplingRate(48000);
        audio.SetAudioBitsPerChannel(16);
        audio.SetAudioChannels(2);
        PGCEditor title;
        root.AddPGC(title);
        title.SetUserPlayTime(2.5);
        NavLayout::PlaceTitleInOwnTitleSet(root, title);
        SegmentEditor segment = title.InsertTrackOfType(2, true).AppendSegment();
        segment.GetStreamRef().SetSFRef(entry.GetName());
        segment.GetStreamRef().SetStreamID(source.GetUniqueID());
        segment.SetStreamClassType(source.GetStreamInfo().GetStreamClassType());
        segment.SetEsRelativeStart(0.5);
        segment.SetPgcRelativePlayTime(2.5);
        return segment;
    }
};

// 2.5 s out of a stereo source re-encoded to 48 kHz 16-bit stereo WAV: a header of 480,000 data
// bytes and a file of 480,044 that soxi reads as 120,000 frames at 48 kHz, whatever the decoder
// delivered; imported as the new session's WAV stream (0x30001); the phase is "Transcoding Audio" and
// the source's path. A 48 kHz source needs no converter, a 44.1 kHz one goes through it; neither
// prints a refused converter. The converter refuses a 96 kHz source (rates above 65,534 Hz): the
// refusal is printed and the source is decoded straight at 48 kHz. (That source is AIFF: the WAV
// reader takes only 44.1 and 48 kHz, and ffmpeg writes a 96 kHz WAV in its extensible form, which
// the reader refuses first.)
TEST_F(AudioTranscodeTest, ASpanOfSourceAudioBecomesAWavFileOfItsLength) {
    struct Row {
        const char* name;
        std::string ffmpeg;
        bool refused;
    };
    const Row rows[] = {
        {"t48.mp2", "-ar 48000 -c:a mp2 -b:a 224k", false},
        {"t44.mp2", "-ar 44100 -c:a mp2 -b:a 224k", false},
        {"t96.aif", "-ar 96000 -c:a pcm_s16be", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=96000 -t 4 -threads 1 -ac 2 " + row.ffmpeg +
               " -bitexact " + row.name);
        SourceMediaImporter importer;
        std::vector<SFEditor> entries;
        ImportMediaFile(root, FileSpec(File(row.name)), FileSpec(), importer, clipTickler, entries);
        ASSERT_EQ(entries.size(), 1u);
        BasicSessionFileMgr sourceMgr(entries[0]);
        DVDStream source;
        sourceMgr.OpenStreamByIndex(0, source);
        ASSERT_TRUE(source.IsAudio());

        NodePtr params(new AVTree(InternName("TranscodeParams")));
        AVTreeMultiNode* node =
            params->AsMultiNode()->AddChild(new AVTree(InternName("AudioEncodeParams"))).AsMultiNode();
        Stream::AudioEncParamsEditor target(
            EditorLocator{node, params->AsMultiNode(), AVUndoAccessor(), nullptr});
        target.BindSchema(8);
        target.SetAudioFormat(static_cast<decltype(target.GetAudioFormat())>(0));
        target.SetPCMFormat(static_cast<decltype(target.GetPCMFormat())>(1));
        target.SetAudioSamplingRate(48000);
        target.SetAudioBitsPerChannel(16);
        target.SetAudioChannels(2);

        SFEditor entry = root.GetSessionFilesSet().AddNew();
        BasicSessionFileMgr newMgr(root, entry.GetName());
        const std::string folderName = std::string(row.name).substr(0, 3) + "_";
        FileSpec folder(File(folderName));
        folder.CreateFolder();
        sessionfiles::RecordingTickle recorder;
        debugcapture::Start();
        TranscodeUtilities::TranscodeAudioStream(source, newMgr.GetSession(), folder, target, 0.5, 3.0,
                                                 Tickler(&recorder));
        const std::string printed = debugcapture::Take();
        const std::string refusal =
            "TranscodeUtilities::TranscodeAudioStream() - failed to setup SRC because "
            "SRClinterp::Prepare - rates must be less than 65535 Hz\n";
        EXPECT_EQ(printed.find(refusal) != std::string::npos, row.refused) << printed;
        if (!row.refused) {
            EXPECT_EQ(printed.find("failed to setup SRC"), std::string::npos) << printed;
        }
        ASSERT_FALSE(recorder.texts.empty());
        EXPECT_EQ(recorder.texts.front(), "Transcoding Audio " + source.GetDataPath());

        const std::string wav = HostOf(File(folderName + "\\" + folderName + ".wav"));
        ASSERT_TRUE(std::filesystem::is_regular_file(wav));
        EXPECT_EQ(std::filesystem::file_size(wav), 480044u);
        // The tone reaches the end of the span: the decoder filled it, not the padding.
        const std::string bytes = ReadBytes(File(folderName + "\\" + folderName + ".wav"));
        ASSERT_EQ(bytes.size(), 480044u);
        EXPECT_NE(bytes.find_first_not_of('\0', 44 + 470000), std::string::npos);
        ASSERT_TRUE(outsidetool::InUsrBin("soxi")) << "soxi is required (scripts/packages.txt)";
        EXPECT_EQ(outsidetool::Run("soxi -s '" + wav + "' 2>&1"), "120000\n");
        EXPECT_EQ(outsidetool::Run("soxi -r '" + wav + "' 2>&1"), "48000\n");
        DVDStream made;
        BasicSessionFileMgr check(root, entry.GetName());
        check.OpenStreamByIndex(0, made);
        EXPECT_EQ(made.GetStreamClassType(), 0x30001u);
    }
}

// The pass over a title whose audio segment uses 2.5 s from 0.5 s of a 44.1 kHz MPEG audio source:
// the segment names stream 1 of a new session, starts at 0 and plays the 2.5 s of its WAV file in
// "Transcodes/t44_mp2"; the project's own settings keep their rate.
TEST_F(AudioTranscodeTest, ThePassPointsTheSegmentAtTheReEncode) {
    Ffmpeg(
        "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 4 -threads 1 -ac 2 -ar 44100 -c:a mp2 -b:a 224k "
        "-bitexact t44.mp2");
    std::vector<SFEditor> entries;
    DVDStream source;
    ASSERT_NO_FATAL_FAILURE(ImportAudioSource("t44.mp2", entries, source));
    SegmentEditor segment = TitleOfAudioSpan(entries[0], source, true);

    ::testing::internal::CaptureStdout();
    TranscodePass::Run(root, Tickler());
    // The rule the source breaks goes to the debug log, not to the caller's standard output.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("sample rate of 48k"), std::string::npos) << printed;

    EXPECT_NE(segment.GetStreamRef().GetSFRef(), entries[0].GetName());
    EXPECT_EQ(segment.GetStreamRef().GetStreamID(), 1u);
    EXPECT_EQ(segment.GetEsRelativeStart(), 0.0);
    EXPECT_NEAR(segment.GetPgcRelativePlayTime(), 2.5, 1e-3);
    EXPECT_EQ(uint32_t(segment.GetStreamClassType()), 0x30001u);
    EXPECT_TRUE(std::filesystem::is_regular_file(HostOf(File("Transcodes\\t44_mp2\\t44_mp2.wav"))));
    EXPECT_TRUE(std::filesystem::is_regular_file(HostOf(File("Transcodes\\t44_mp2\\t44_mp2.ses"))));
    BasicSessionFileMgr made(root, segment.GetStreamRef().GetSFRef(), 1);
    EXPECT_NEAR(made.GetStream().GetDuration(), 2.5, 1e-3);
    Stream::AudioEncParamsEditor kept;
    root.GetTranscodeParams().GetAudioEncodeParams(kept);
    EXPECT_EQ(kept.GetAudioSamplingRate(), 48000u);
}

// The pass over a title whose audio segment uses 2.5 s from 0.5 s of the MPEG-1 Layer II audio of an
// MPEG-2 program stream, re-encoded with the project's raw PCM setting (no WAV header): the segment
// names stream 1 (class 0x30002) of a new session whose ".bin" file holds ffmpeg's own decode of the
// source as big-endian 16-bit stereo, from the span's start to its end, to the sample (the decoder's
// blocks that cross them are cut there: the file began at the start of the block that held 0.5 s, 20 ms
// early, and lacked the block that crossed the end). The imported stream knows its format and so its
// length, and the segment plays that length.
TEST_F(AudioTranscodeTest, RawPcmOfAProgramStreamsAudioPlaysTheLengthOfItsFile) {
    Ffmpeg("-f lavfi -i testsrc2=size=176x144:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 "
           "-threads 1 -c:v mpeg2video -slices 1 -c:a mp2 -b:a 224k -ac 2 -bitexact -f vob ps.mpg");
    std::vector<SFEditor> entries;
    DVDStream source;
    ASSERT_NO_FATAL_FAILURE(ImportAudioSource("ps.mpg", entries, source));
    ASSERT_EQ(source.GetStreamClassType(), 0x30008u); // MPEG audio inside a program stream
    SegmentEditor segment = TitleOfAudioSpan(entries[0], source, false);

    ::testing::internal::CaptureStdout();
    TranscodePass::Run(root, Tickler());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("NTSC discs carry LPCM or AC-3 sound."), std::string::npos) << printed;

    EXPECT_NE(segment.GetStreamRef().GetSFRef(), entries[0].GetName());
    EXPECT_EQ(segment.GetStreamRef().GetStreamID(), 1u);
    EXPECT_EQ(uint32_t(segment.GetStreamClassType()), 0x30002u);
    const std::string pcm = ReadBytes(File("Transcodes\\ps_mpg\\ps_mpg.bin"));
    ASSERT_FALSE(pcm.empty());
    ASSERT_EQ(pcm.size() % 4, 0u);
    const double fileSeconds = double(pcm.size()) / (48000.0 * 4);
    EXPECT_NEAR(fileSeconds, 2.5, 1.0 / 48000 + 1e-9);

    BasicSessionFileMgr made(root, segment.GetStreamRef().GetSFRef(), 1);
    Stream::StreamInfoEditor info = made.GetStream().GetStreamInfo();
    EXPECT_EQ(info.GetSampleRate(), 48000u);
    EXPECT_EQ(info.GetSampleSize(), 16u);
    EXPECT_EQ(info.GetNumChannels(), 2u);
    EXPECT_NEAR(made.GetStream().GetDuration(), fileSeconds, 1e-6);
    EXPECT_NEAR(segment.GetPgcRelativePlayTime(), fileSeconds, 1e-6);

    // The samples are the source's, in the byte order of DVD linear PCM.
    Ffmpeg("-threads 1 -i ps.mpg -map 0:a -f s16be reference.raw");
    const std::string reference = ReadBytes(File("reference.raw"));
    const size_t from = size_t(0.5 * 48000) * 4;
    ASSERT_GE(reference.size(), from + pcm.size());
    EXPECT_TRUE(reference.compare(from, pcm.size(), pcm) == 0);
}

} // namespace
