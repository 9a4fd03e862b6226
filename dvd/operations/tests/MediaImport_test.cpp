// Media import into a project: the status text, the recorded-television split, VOB session files,
// layered stills in the palette, (S)VCD projects, and imports of ffmpeg-made media through the real
// importer and decoder set, judged against ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/preview/decoders/tests/DapplorWriter.h"
#include "dvd/session/engine/MediaValidator.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace media_import_test {

using filespectest::RaisedBy;

// Adds `layers` streams of the layered-still class to the entry's session for a ".lay" file, and
// defers to the real importer for anything else.
class LayerImporter : public SourceMediaImporter {
public:
    using SourceMediaImporter::SourceMediaImporter;
    // Stands in for the import of a layered picture without needing a real one: the file's content
    // is not read, and 0 reports success. Every stream it adds has the class 0x20002, the one the
    // layer streams of the .qzv test have too.
    int32_t Import(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                   uint32_t& firstNewStream, const Tickler& tickler) override {
        // The extension comes without its dot, and the comparison is exact, so ".LAY" would go to
        // the real importer.
        if (file.GetExtension() != "lay")
            return SourceMediaImporter::Import(file, sessionFile, entry, firstNewStream, tickler);
        // Taken before any stream is added, so it is the index of the first new one; read after
        // the loop it would point past them all.
        firstNewStream = entry.GetStreamFileCount();
        BasicSessionFileMgr mgr(entry);
        DVDSession session = mgr.GetSession();
        for (int i = 0; i < layers; ++i) {
            DVDStream stream;
            session.AddStream(2, 0x20002, stream);
        }
        return 0;
    }
    // Keeps the source names in call order, so a test can see both that the hook ran and how
    // often.
    void BeforeImport(DREditor&, const FileSpec& source) override { before.push_back(source.GetName()); }
    // Tests set this before an import; 1 is the case that must not make a palette group.
    int layers = 1;
    std::vector<std::string> before;
};

// Holds what the imports of one test share: the project, the status recorder and the list of
// imported entries. ImportMediaFile adds to that list and leaves earlier entries in place, so
// tests that count one import alone clear it first.
class MediaImportTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetProjectType(uint32_t type) { root.SetProjectType(static_cast<eProjectType>(type)); }
    // Turns the outcome into text: "no error", or the exception's kind and code, such as "KV_X
    // DVer -45010". An empty target leaves the place of the session file to the engine.
    std::string Import(SourceMediaImporter& importer, const std::string& path,
                       const FileSpec& target = FileSpec()) {
        return RaisedBy([&] { ImportMediaFile(root, FileSpec(path), target, importer, tickler, imported); });
    }
    // Reads the palette anew at each call, so a result taken before an import is not used to judge
    // the state after it.
    PaletteEntryArray TopEntries() {
        PaletteEntryArray entries;
        root.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
        return entries;
    }
    // The entries of the palette root's group entry at `index`, checked to be an expanded group
    // named `ref`.
    PaletteEntryArray GroupLayers(uint32_t index, const std::string& ref) {
        // The index has to exist, so callers check the count of top entries first. The checks are
        // EXPECT because the function returns a value.
        PaletteEntryEditor group = TopEntries().GetAt(index);
        EXPECT_TRUE(group.GetIsGroup());
        EXPECT_TRUE(group.GetIsExpanded());
        EXPECT_EQ(group.GetRef(), ref);
        PaletteEntryArray layers;
        group.GetEntriesArray(layers);
        return layers;
    }
    // The text of the engine error the call raises ("" when none).
    template <class Call> static std::string TextOfFailure(Call&& call) {
        // Complements RaisedBy, which reports kind and code but not the message. An exception that
        // is not a KV_X passes through and fails the test.
        try {
            call();
        } catch (const KV_X& error) {
            return error.what();
        }
        return std::string();
    }
    static std::vector<Stream::StreamInfoEditor> Streams(SFEditor& entry) {
        return sessionfiles::StreamInfos(entry);
    }
    // ffprobe's audio and video streams of a working-folder file, in file order (data streams such
    // as navigation packets left out): their "key=value" fields.
    std::vector<std::map<std::string, std::string>> ProbeMedia(const std::string& name) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
        // The section wrappers are kept on purpose: the closing "[/STREAM]" lines are what tells
        // one stream's fields from the next.
        const std::string out = outsidetool::Run(
            "ffprobe -v error -show_entries stream=codec_type,width,height,sample_rate,channels "
            "-of default=noprint_wrappers=0 '" +
            HostOf(File(name)) + "'");
        std::vector<std::map<std::string, std::string>> streams;
        std::map<std::string, std::string> values;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line == "[/STREAM]") {
                // A stream is complete only at its closing line. The fields are cleared for
                // skipped streams too, or a data stream's values would leak into the one that
                // follows.
                if (values["codec_type"] == "audio" || values["codec_type"] == "video")
                    streams.push_back(values);
                values.clear();
            } else if (line.find('=') != std::string::npos) {
                // Splits at the first "=", so a value may contain further ones. The opening
                // "[STREAM]" line has none and is passed over.
                values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
            }
        }
        return streams;
    }
    // Video is mapped first and AC-3 audio second, which is the stream order the tests rely on.
    // The length matters only where a file has to differ from an earlier one of the same name.
    void MakeProgramStream(const std::string& name, int seconds = 1) {
        FfmpegOnce("-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                   "sine=frequency=440:sample_rate=48000 -t " +
                       std::to_string(seconds) +
                       " -map 0:v -map 1:a -threads 1 -c:v mpeg2video -slices 1 -b:v 4M -g 15 -bf 2 -c:a ac3 "
                       "-b:a 192k -ac 2 -bitexact -f dvd",
                   name);
    }

    // Declared before the tickler, which is given its address: members are built in this order and
    // destroyed in reverse, so the recorder outlives its user.
    sessionfiles::RecordingTickle recorder;
    Tickler tickler{&recorder};
    std::vector<SFEditor> imported;
};

// The name alone has 61 characters, so the path passes the limit of 50 wherever the working folder
// is, and the elided form is really tested.
TEST_F(MediaImportTest, StatusTextIsTheAddingMessageAndTheElidedPathThenProgressZero) {
    const std::string name = "a_rather_long_file_name_for_the_status_line_of_the_import.lay";
    // One byte is enough, as the layer importer never opens the file.
    WriteBytes(File(name), "x");
    LayerImporter importer;
    importer.layers = 1;
    ASSERT_EQ(Import(importer, File(name)), "no error");
    ASSERT_FALSE(recorder.texts.empty());
    const std::string path = FileSpec(File(name)).GetPath();
    // Checks the premise: a path of 50 characters or fewer would need no eliding, and the test
    // would prove nothing.
    ASSERT_GT(path.size(), 50u);
    EXPECT_EQ(recorder.texts[0], "Adding  " + ElideMiddle(path, 50));
    EXPECT_NE(recorder.texts[0].find(" ... "), std::string::npos);
    ASSERT_FALSE(recorder.values.empty());
    // Only the first value is fixed here; later progress values are free.
    EXPECT_EQ(recorder.values[0], 0.0);
    ASSERT_EQ(imported.size(), 1u);
}

// One layer stays a plain entry at the top of the palette and three become a group, so the top has
// two entries, not four.
TEST_F(MediaImportTest, LayeredStillsOfTwoOrMoreLayersGetAnExpandedGroup) {
    WriteBytes(File("one.lay"), "x");
    WriteBytes(File("three.lay"), "x");
    LayerImporter importer;
    importer.layers = 1;
    ASSERT_EQ(Import(importer, File("one.lay")), "no error");
    importer.layers = 3;
    ASSERT_EQ(Import(importer, File("three.lay")), "no error");
    PaletteEntryArray top = TopEntries();
    ASSERT_EQ(top.GetCount(), 2u);
    EXPECT_FALSE(top.GetAt(0).GetIsGroup());
    PaletteEntryArray layers = GroupLayers(1, "three.lay");
    EXPECT_EQ(layers.GetCount(), 3u);
    ASSERT_EQ(imported.size(), 2u);
    // The group is named after the file, but each layer in it refers to the session entry by the
    // entry's name. Index 1 is the second import, as the list keeps the first.
    EXPECT_EQ(layers.GetAt(0).GetRef(), imported[1].GetName());
}

// Follows one VOB through four imports: new, unchanged, replaced and sent to an impossible folder.
// The steps build on each other, so their order matters.
TEST_F(MediaImportTest, AVOBGetsItsSessionFileOnceAndAFileInPlaceOfItsFolderIsRefused) {
    MakeProgramStream("title.vob");
    SourceMediaImporter importer;
    ASSERT_EQ(Import(importer, File("title.vob")), "no error");
    // Asks for the path with the same empty target the import was given; with another target it
    // could name a different file.
    const FileSpec sessionFile =
        StreamFiles::ChooseSessionFilePath(FileSpec(File("title.vob")), FileSpec(), root);
    ASSERT_TRUE(sessionFile.Exists());
    ASSERT_EQ(imported.size(), 1u);
    // The video and the AC-3 audio of the program stream.
    EXPECT_EQ(imported[0].GetStreamFileCount(), 2u);
    // Time and bytes are both taken before the second import: the time shows a rewrite with equal
    // content, the bytes a change within the clock's resolution.
    const auto written = std::filesystem::last_write_time(HostOf(sessionFile.GetPath()));
    const std::string bytes = ReadBytes(sessionFile.GetPath());
    ASSERT_EQ(Import(importer, File("title.vob")), "no error");
    EXPECT_EQ(std::filesystem::last_write_time(HostOf(sessionFile.GetPath())), written);
    EXPECT_EQ(ReadBytes(sessionFile.GetPath()), bytes);
    EXPECT_EQ(TopEntries().GetCount(), 2u); // no palette duplicates
    // The VOB replaced by a longer one of the same name: its session file is made again from it.
    MakeProgramStream("title.vob", 2);
    ASSERT_EQ(Import(importer, File("title.vob")), "no error");
    // The new source is two seconds long and not one, so a session file made from it has to differ
    // from the one saved above.
    EXPECT_NE(ReadBytes(sessionFile.GetPath()), bytes);
    // The session file's folder would be the target "folder", which is a file.
    WriteBytes(File("notafolder"), "x");
    // The error comes from the target alone, since the same source was imported without trouble
    // just before.
    EXPECT_EQ(Import(importer, File("title.vob"), FileSpec(File("notafolder"))), "KV_X DVer -45010");
}

// The bytes are no recording at all, so the split has to fail; what counts is that the split was
// tried. The upper-case extension shows that the choice does not depend on case, as the next test
// uses lower case.
TEST_F(MediaImportTest, UndemuxableRecordingsTakeTheSplitBranchInEveryProjectType) {
    WriteBytes(File("rec.DVR-MS"), std::string(4096, '\x11'));
    for (uint32_t type : {0u, 1u, 2u}) {
        SCOPED_TRACE(type);
        SetProjectType(type);
        SourceMediaImporter importer;
        // The same code for all three project types shows that the type does not steer the file
        // away from the split.
        EXPECT_EQ(Import(importer, File("rec.DVR-MS")), "KV_X DVer -47001");
        EXPECT_TRUE(imported.empty());
        EXPECT_TRUE(recorder.texts.empty()); // the split branch says nothing of adding
    }
}

// Only the name makes this file a recording: an ordinary program stream is renamed to the
// recorder's extension. That gives the split real streams that ffprobe can check.
TEST_F(MediaImportTest, ARecordingIsSplitOnceIntoVideoAndAudioOfTheSourcesStreams) {
    MakeProgramStream("show.mpg");
    std::filesystem::rename(HostOf(File("show.mpg")), HostOf(File("show.dvr-ms")));
    SetProjectType(1);
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    ASSERT_EQ(Import(importer, File("show.dvr-ms")), "no error");
    // Both halves take the stem of the source and go to the project's video folder, the audio as
    // well.
    const FileSpec video = ProjectFolders::Video(root).GetChild("show.mpg");
    const FileSpec audio = ProjectFolders::Video(root).GetChild("show.mpa");
    ASSERT_TRUE(video.Exists());
    ASSERT_TRUE(audio.Exists());
    // Two files come out of the split but only one session entry, which holds both streams.
    ASSERT_EQ(imported.size(), 1u);
    std::vector<Stream::StreamInfoEditor> streams = Streams(imported[0]);
    ASSERT_EQ(streams.size(), 2u);
    // The upper 16 bits of the class type give the kind: 1 is video, 2 a still and 3 audio. For
    // example 0x30009, the AC-3 class, shifts down to 3.
    EXPECT_EQ(static_cast<uint32_t>(streams[0].GetStreamClassType()) >> 16, 1u);
    EXPECT_EQ(static_cast<uint32_t>(streams[1].GetStreamClassType()) >> 16, 3u);
    EXPECT_EQ(TopEntries().GetCount(), 2u);
    // The split files hold the source's streams as ffprobe reads them.
    std::filesystem::copy_file(HostOf(video.GetPath()), HostOf(File("split.m2v")));
    // The audio is AC-3 although the split names it .mpa, so the copy gets an extension that fits
    // its content before ffprobe reads it.
    std::filesystem::copy_file(HostOf(audio.GetPath()), HostOf(File("split.ac3")));
    const auto probedVideo = ProbeMedia("split.m2v");
    const auto probedAudio = ProbeMedia("split.ac3");
    ASSERT_EQ(probedVideo.size(), 1u);
    ASSERT_EQ(probedAudio.size(), 1u);
    EXPECT_EQ(probedVideo[0].at("width"), "720");
    EXPECT_EQ(probedVideo[0].at("height"), "480");
    EXPECT_EQ(probedAudio[0].at("sample_rate"), "48000");
    EXPECT_EQ(std::to_string(streams[1].GetSampleRate()), "48000");
    // A second import finds the split described and leaves the split files as they are.
    const std::string videoBytes = ReadBytes(video.GetPath());
    // Two empty strings would compare equal below, so the saved content must not be empty.
    ASSERT_FALSE(videoBytes.empty());
    // Cleared so that the count of 1 below belongs to the second import alone.
    imported.clear();
    ASSERT_EQ(Import(importer, File("show.dvr-ms")), "no error");
    EXPECT_EQ(ReadBytes(video.GetPath()), videoBytes);
    EXPECT_EQ(imported.size(), 1u);
    // Still two: finding the split again must not list its streams a second time.
    EXPECT_EQ(TopEntries().GetCount(), 2u);
}

// The expected values come from ffprobe and not from constants, so only the class types are
// written out in the table. One importer and one project serve all rows, and the palette total at
// the end relies on that.
TEST_F(MediaImportTest, FfmpegMediaGiveTheStreamsFfprobeLists) {
    MakeProgramStream("movie.mpg");
    FfmpegOnce(
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -threads 1 -c:a mp2 -b:a 192k -ac 2 -bitexact "
        "-f mp2",
        "tone.mpa");
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -threads 1 -c:a pcm_s16le -ac 1 -bitexact "
           "pcm.wav");
    Ffmpeg("-f lavfi -i testsrc2=size=320x240 -frames:v 1 -threads 1 -bitexact still.bmp");
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    struct Row {
        const char* name;
        // One class per stream in file order; 0 means that only the kind is checked.
        std::vector<uint32_t> classes;
    };
    const Row rows[] = {
        {"movie.mpg", {0x10003, 0x30009}}, // the MPEG map classes of video and AC-3
        {"tone.mpa", {0x30003}},
        {"pcm.wav", {0x30001}},
        {"still.bmp", {0}}, // a still through the decoder set: its still class
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        imported.clear();
        ASSERT_EQ(Import(importer, File(row.name)), "no error");
        ASSERT_EQ(imported.size(), 1u);
        std::vector<Stream::StreamInfoEditor> streams = Streams(imported[0]);
        const std::vector<std::map<std::string, std::string>> probedStreams = ProbeMedia(row.name);
        // Both lists are walked with one index below, so their lengths must agree first.
        // ProbeMedia has already dropped data streams, which would shift the pairs.
        ASSERT_EQ(streams.size(), probedStreams.size());
        ASSERT_EQ(streams.size(), row.classes.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            const uint32_t classType = static_cast<uint32_t>(streams[i].GetStreamClassType());
            const std::map<std::string, std::string>& probed = probedStreams[i];
            if (row.classes[i] != 0) {
                EXPECT_EQ(classType, row.classes[i]) << i;
            } else {
                // Kind 2, a still; the low half is left open.
                EXPECT_EQ(classType >> 16, 2u);
            }
            // ffprobe calls a picture file's stream "video", so the still takes the branch that
            // compares sizes.
            if (probed.at("codec_type") == "audio") {
                EXPECT_EQ(std::to_string(streams[i].GetSampleRate()), probed.at("sample_rate"));
                EXPECT_EQ(std::to_string(streams[i].GetNumChannels()), probed.at("channels"));
            } else {
                RectEditor frame;
                streams[i].GetFrameRect(frame);
                // The rectangle holds edges, so the width is right minus left and does not assume
                // that left is 0.
                EXPECT_EQ(std::to_string(frame.GetRight() - frame.GetLeft()), probed.at("width"));
                EXPECT_EQ(std::to_string(frame.GetBottom() - frame.GetTop()), probed.at("height"));
            }
        }
    }
    // Two streams of the movie and one of each other file: 2 + 1 + 1 + 1. The palette is not
    // cleared between rows, unlike the list of imports.
    EXPECT_EQ(TopEntries().GetCount(), 5u);
}

// A good file goes in first, so that the failures after it can be seen to leave its entry alone.
TEST_F(MediaImportTest, VideoCDProjectsImportTheirMediaAndBadFilesFailWithTheirPath) {
    MakeProgramStream("clip.mpg");
    WriteBytes(File("empty.mpg"), "");
    // A WAV file cut inside its header.
    Ffmpeg(
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.5 -threads 1 -c:a pcm_s16le -ac 2 -bitexact "
        "whole.wav");
    // Thirty bytes hold the 12-byte RIFF header, the 8-byte header of the format chunk and 10 of
    // its 16 bytes, so the format itself is incomplete.
    WriteBytes(File("cut.wav"), ReadBytes(File("whole.wav")).substr(0, 30));
    for (uint32_t type : {1u, 2u}) {
        SCOPED_TRACE(type);
        // Each type gets a new project; otherwise the second pass would find the clip already
        // imported. Folder and type belong to the project, so both are set after the load.
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
        SetProjectType(type);
        imported.clear();
        SourceMediaImporter importer;
        ASSERT_EQ(Import(importer, File("clip.mpg")), "no error");
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(imported[0].GetStreamFileCount(), 2u);
        for (const char* bad : {"empty.mpg", "cut.wav"}) {
            const std::string failed = Import(importer, File(bad));
            // A search limited to position 0 is a test for the beginning of the text, since the
            // path follows the code.
            EXPECT_EQ(failed.rfind("FileError -19011", 0), 0u) << failed;
            // Imports the bad file a second time, because RaisedBy does not show the message. The
            // repeat also shows that a failed import leaves nothing behind that would change the
            // next one's result.
            EXPECT_EQ(TextOfFailure([&] {
                          ImportMediaFile(root, FileSpec(File(bad)), FileSpec(), importer, tickler, imported);
                      }),
                      "SourceMediaImporter::Import() returned -19011 for " + FileSpec(File(bad)).GetPath());
        }
        // Four failed imports, two for each bad file, have added nothing.
        EXPECT_EQ(imported.size(), 1u); // the earlier entry stays
    }
}

// A picture in a VCD project (type 2) brings its second picture: a second still of the same class whose
// unique id follows the first, which the palette does not list; DVD and SVCD projects take the still
// alone.
TEST_F(MediaImportTest, AVideoCDPictureCarriesASecondPictureOutOfThePalette) {
    Ffmpeg("-f lavfi -i testsrc2=size=352x240 -frames:v 1 -threads 1 -bitexact still.bmp");
    CWinDecoders decoders;
    // Types 0 and 1 serve as the control: the same file must give one stream there, so the second
    // picture comes from the project type and not from the file.
    for (uint32_t type : {0u, 1u, 2u}) {
        SCOPED_TRACE(type);
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
        SetProjectType(type);
        imported.clear();
        SourceMediaImporter importer(decoders);
        ASSERT_EQ(Import(importer, File("still.bmp")), "no error");
        ASSERT_EQ(imported.size(), 1u);
        std::vector<Stream::StreamInfoEditor> streams = Streams(imported[0]);
        // ASSERT, because the lines below read the first stream and choose by this count.
        ASSERT_EQ(streams.size(), type == 2 ? 2u : 1u);
        EXPECT_EQ(static_cast<uint32_t>(streams[0].GetStreamClassType()) >> 16, 2u);
        if (streams.size() == 2) {
            EXPECT_EQ(streams[1].GetStreamClassType(), streams[0].GetStreamClassType());
            // Consecutive ids are the link checked here between the two pictures of a pair.
            EXPECT_EQ(streams[1].GetUniqueID(), streams[0].GetUniqueID() + 1);
        }
        ASSERT_EQ(TopEntries().GetCount(), 1u);
        // With one entry in the palette, the id shows that it is the first picture which is listed
        // and not the second.
        EXPECT_EQ(static_cast<uint32_t>(TopEntries().GetAt(0).GetStreamID()), streams[0].GetUniqueID());
    }
}

// The two files share a stem and differ in extension. The last argument of ImportWithCompanions
// switches the search for companions, and the same pair is imported with it off and on.
TEST_F(MediaImportTest, CompanionsOfTheValidatorGoIntoTheSourcesEntryOnlyWhenEnabled) {
    FfmpegOnce(
        "-f lavfi -i testsrc2=size=720x480:rate=25 -t 1 -threads 1 -c:v mpeg2video -slices 1 -g 12 -bitexact "
        "-f mpeg2video",
        "pair.m2v");
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -threads 1 -c:a pcm_s16le -ac 2 -bitexact "
           "pair.wav");
    SourceMediaImporter importer;
    ImportWithCompanions(root, FileSpec(File("pair.m2v")), FileSpec(), importer, tickler, imported, false);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].GetStreamFileCount(), 1u); // the video alone
    // A new project, so that the entry of the first import cannot be reused and hide what the
    // second one adds.
    LoadProject("DR = { }");
    root.SetProjectFolder(FileSpec(Folder()));
    imported.clear();
    ImportWithCompanions(root, FileSpec(File("pair.m2v")), FileSpec(), importer, tickler, imported, true);
    // Still one entry: the companion becomes a second stream of the video's entry and not an entry
    // of its own.
    ASSERT_EQ(imported.size(), 1u);
    std::vector<uint32_t> kinds;
    for (Stream::StreamInfoEditor& info : Streams(imported[0]))
        kinds.push_back(static_cast<uint32_t>(info.GetStreamClassType()) >> 16);
    // Sorted because the order of the two streams is not part of what is tested.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 3})); // the video and its WAV companion
}

TEST_F(MediaImportTest, TheHookRunsBeforeTheImport) {
    WriteBytes(File("h.lay"), "x");
    LayerImporter importer;
    ImportMediaFileWithHook(root, FileSpec(File("h.lay")), FileSpec(), importer, tickler, imported);
    // Equality with a one-element list also proves that the hook ran exactly once, with the file
    // name including its extension.
    EXPECT_EQ(importer.before, std::vector<std::string>{"h.lay"});
    EXPECT_EQ(imported.size(), 1u);
}

// The names say MPEG, the content does not always agree. Damaged or empty data must fail without
// touching the project, while intact WAV data must be imported by its content.
TEST_F(MediaImportTest, CutAndEmptyMediaUnderMPEGNamesAreRefusedAndWAVDataIsNotMPEGAudio) {
    FfmpegOnce(
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -threads 1 -c:a mp2 -b:a 192k -ac 2 -bitexact "
        "-f mp2",
        "first.mpa");
    // A program stream with MPEG audio and video, cut in half inside a pack, under both MPEG names.
    Ffmpeg(
        "-f lavfi -i testsrc2=size=720x480:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 "
        "-map 0:v -map 1:a -threads 1 -c:v mpeg2video -slices 1 -b:v 4M -g 12 -bf 2 -c:a mp2 -b:a 192k -ac 2 "
        "-bitexact -f dvd whole.vob");
    const std::string whole = ReadBytes(File("whole.vob"));
    // The file consists of 2048-byte packs, so half of it is a multiple of 1024, and 1000 bytes
    // more end at offset 1000 or 2024 of a pack, never on a boundary. The same bytes go under an
    // audio and a video name, as the name decides which way is tried first.
    WriteBytes(File("halfps.mpa"), whole.substr(0, whole.size() / 2 + 1000));
    WriteBytes(File("halfvid.mpg"), whole.substr(0, whole.size() / 2 + 1000));
    WriteBytes(File("nothing.mpa"), "");
    // WAV data under MPEG names: the WAV import takes it for what it is, never the MPEG audio one.
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -threads 1 -c:a pcm_s16le -ac 2 -bitexact "
           "tone.wav");
    WriteBytes(File("wave.mpg"), ReadBytes(File("tone.wav")));
    WriteBytes(File("wavedata.mpa"), ReadBytes(File("tone.wav")));
    SourceMediaImporter importer;
    // Gives the project an entry that the refused files below could damage.
    ASSERT_EQ(Import(importer, File("first.mpa")), "no error");
    ASSERT_EQ(imported.size(), 1u);
    for (const char* bad : {"halfps.mpa", "halfvid.mpg", "nothing.mpa"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TextOfFailure([&] {
                      ImportMediaFile(root, FileSpec(File(bad)), FileSpec(), importer, tickler, imported);
                  }),
                  "SourceMediaImporter::Import() returned -19011 for " + FileSpec(File(bad)).GetPath());
    }
    // The earlier entry, its stream and its palette entry stay.
    ASSERT_EQ(imported.size(), 1u);
    // The refused files have been through the same project, so one entry means that none of them
    // was listed even in part.
    EXPECT_EQ(TopEntries().GetCount(), 1u);
    ASSERT_EQ(Streams(imported[0]).size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(Streams(imported[0])[0].GetStreamClassType()), 0x30003u);
    for (const char* wave : {"wave.mpg", "wavedata.mpa"}) {
        SCOPED_TRACE(wave);
        ASSERT_EQ(Import(importer, File(wave)), "no error");
        // The list keeps growing here, so the newest entry is the last one.
        std::vector<Stream::StreamInfoEditor> streams = Streams(imported.back());
        ASSERT_EQ(streams.size(), 1u);
        // The class of WAV audio; 0x30003, seen above, would mean that the MPEG audio way had
        // claimed the data.
        EXPECT_EQ(static_cast<uint32_t>(streams[0].GetStreamClassType()), 0x30001u);
        EXPECT_EQ(std::to_string(streams[0].GetSampleRate()), ProbeMedia(wave).at(0).at("sample_rate"));
    }
}

// A refused source leaves no session file beside it: the MPEG audio way, tried first for MPEG names,
// writes one before it reads the source. A session folder that was there before, with what it holds,
// stays.
TEST_F(MediaImportTest, ARefusedSourceLeavesNoSessionFileBesideIt) {
    // The four sources fail for different reasons: a file that does not exist, an empty one, one
    // filled with a single byte that forms no MPEG audio frame, and an empty one whose session
    // folder is already there.
    WriteBytes(File("empty.mpg"), "");
    WriteBytes(File("garbage.mpa"), std::string(5000, '\x5A'));
    WriteBytes(File("kept.mpg"), "");
    std::filesystem::create_directories(HostOf(File("kept_ses")));
    // A foreign file in the folder shows whether the clean-up removes only what the import wrote.
    WriteBytes(File("kept_ses/note.txt"), "mine");
    SourceMediaImporter importer;
    for (const char* source : {"missing.mpg", "empty.mpg", "garbage.mpa", "kept.mpg"}) {
        SCOPED_TRACE(source);
        // For file errors RaisedBy adds the path in brackets, so this also checks which file the
        // error names.
        EXPECT_EQ(Import(importer, File(source)), "FileError -19011 [" + File(source) + "]");
        // The session folder is named after the stem, so "empty.mpg" would have "empty_ses".
        const std::string base = std::filesystem::path(source).stem().string();
        if (base == "kept") {
            EXPECT_EQ(ReadBytes(File("kept_ses/note.txt")), "mine");
            // The folder survives, but the session file in it must be gone, so looking for the
            // folder alone would not be enough.
            EXPECT_FALSE(Exists(File("kept_ses/kept.ses")));
        } else {
            // Here the import would have made the folder itself, so the folder has to disappear as
            // well.
            EXPECT_FALSE(Exists(File(base + "_ses")));
        }
    }
    EXPECT_TRUE(imported.empty());
    // The project is left as clean as the disk: no entry for any of the four sources.
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 0u);
}

// Covers mono and stereo at low and high bit rates for each sample rate. Refused rows sit in the
// same project as the accepted ones and must not change what those have added.
TEST_F(MediaImportTest, FfmpegMP2AtEveryRateIsTakenAsMPEGAudio) {
    struct Row {
        const char* name;
        uint32_t rate;
        uint32_t kbits;
        uint32_t channels;
        bool taken; // the engine's audio streams take 44.1 and 48 kHz only
    } rows[] = {
        {"r48a.mpa", 48000, 192, 2, true},  {"r48b.mpa", 48000, 384, 2, true},
        {"r48c.mpa", 48000, 64, 1, true},   {"r44a.mpa", 44100, 128, 2, true},
        {"r44b.mpa", 44100, 224, 2, true},  {"r44c.mpa", 44100, 56, 1, true},
        {"r32a.mpa", 32000, 192, 2, false}, {"r32b.mpa", 32000, 64, 1, false},
    };
    // Counts the accepted rows so far, which is the expected length of the list after each
    // refusal: six once the 44.1 and 48 kHz rows are done.
    size_t taken = 0;
    SourceMediaImporter importer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FfmpegOnce("-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(row.rate) +
                       " -t 1 -threads 1 -c:a mp2 -b:a " + std::to_string(row.kbits) + "k -ac " +
                       std::to_string(row.channels) + " -bitexact -f mp2",
                   row.name);
        if (!row.taken) {
            EXPECT_EQ(
                TextOfFailure([&] {
                    ImportMediaFile(root, FileSpec(File(row.name)), FileSpec(), importer, tickler, imported);
                }),
                "SourceMediaImporter::Import() returned -19011 for " + FileSpec(File(row.name)).GetPath());
            // Without this a refused file that still left an entry would go unnoticed, as the loop
            // moves on to the next row.
            EXPECT_EQ(imported.size(), taken);
            continue;
        }
        ASSERT_EQ(Import(importer, File(row.name)), "no error");
        ++taken;
        std::vector<Stream::StreamInfoEditor> streams = Streams(imported.back());
        const std::vector<std::map<std::string, std::string>> probed = ProbeMedia(row.name);
        ASSERT_EQ(streams.size(), 1u);
        ASSERT_EQ(probed.size(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(streams[0].GetStreamClassType()), 0x30003u);
        // Rate and channels are compared with ffprobe's reading of the finished file, not with the
        // row, so the encoder's real output is the measure.
        EXPECT_EQ(std::to_string(streams[0].GetSampleRate()), probed[0].at("sample_rate"));
        EXPECT_EQ(std::to_string(streams[0].GetNumChannels()), probed[0].at("channels"));
    }
    EXPECT_EQ(imported.size(), taken);
}

TEST_F(MediaImportTest, LayerNamesEmptyLongestAndRepeatedAreListedLayerByLayer) {
    // Layers named "", with the longest name a layer record holds (255 bytes; its 300-unit wide name
    // is more than the record takes), and twice the same name.
    const std::string longest(255, 'n');
    dapplortest::DapplorSpec spec;
    spec.width = 8;
    spec.height = 6;
    // Three planes of 8 * 6 = 48 bytes each, so the sizes must change together with width and
    // height.
    spec.merged = {std::vector<uint8_t>(48, 0x30), std::vector<uint8_t>(48, 0x20),
                   std::vector<uint8_t>(48, 0x10)};
    for (const std::string& name :
         {std::string(), longest, std::string("chapter 1 j"), std::string("chapter 1 j")}) {
        dapplortest::LayerSpec layer = dapplortest::SolidLayer(1, 1, 4, 3, 0x10, 0x20, 0x30, 0xFF, false);
        layer.name = name;
        // Only the longest name gets a separate wide form; the other layers keep the one their
        // spec starts with.
        if (name == longest) layer.unicodeName.assign(300, u'w');
        spec.layers.push_back(layer);
    }
    const std::vector<uint8_t> bytes = dapplortest::Write(spec);
    WriteBytes(File("names.qzv"), std::string(bytes.begin(), bytes.end()));
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    ASSERT_EQ(Import(importer, File("names.qzv")), "no error");
    ASSERT_EQ(imported.size(), 1u);
    std::vector<Stream::StreamInfoEditor> streams = Streams(imported[0]);
    // Four, although two layers have the same name: a lookup by name would have merged them into
    // three.
    ASSERT_EQ(streams.size(), 4u);
    std::vector<std::string> names;
    for (Stream::StreamInfoEditor& info : streams) {
        // The full class is compared and not just its kind, as it marks a layer and not an
        // ordinary still.
        EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), 0x20002u);
        names.push_back(info.GetName());
    }
    // The unnamed layer takes the file's name; the long name is cut to the decoder set's 32-byte
    // layer name; repeated names stay, each layer its own stream.
    EXPECT_EQ(names,
              (std::vector<std::string>{"names.qzv", longest.substr(0, 32), "chapter 1 j", "chapter 1 j"}));
    // One top entry for four layers, since they all sit in the group named after the file.
    ASSERT_EQ(TopEntries().GetCount(), 1u);
    PaletteEntryArray layers = GroupLayers(0, "names.qzv");
    ASSERT_EQ(layers.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        // The four references are equal, as all layers belong to one session entry; only the
        // stream id tells them apart. Matching ids by index also fixes the order, so the two
        // layers named alike cannot be swapped.
        EXPECT_EQ(layers.GetAt(i).GetRef(), imported[0].GetName());
        EXPECT_EQ(layers.GetAt(i).GetStreamID(), streams[i].GetUniqueID()) << i;
    }
}

} // namespace media_import_test
