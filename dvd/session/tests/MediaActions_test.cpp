// The media actions over a real import: a file added twice is found at its first entry, the lookup
// repairs the palette, a layered picture's session location, a movie from an imported stream and the
// temporary folder emptied in place.
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/tests/MediaActionsSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace media_actions_test {

class MediaActionsTest : public decoderproject::DecoderSetProjectTest {
protected:
    // The palette's stream entries as "ref:id" texts.
    std::string PaletteStreams() {
        std::string text;
        PaletteEntryArray entries;
        root.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
        for (auto it = entries.StreamBegin(); !(it == entries.StreamEnd()); ++it) {
            const PaletteEntryEditor entry = *it;
            text += (text.empty() ? "" : " ") + entry.GetRef() + ":" + std::to_string(entry.GetStreamID());
        }
        return text;
    }
};

TEST_F(MediaActionsTest, AFileAddedTwiceIsFoundAtItsFirstEntryAndTheLookupRepairsThePalette) {
    ImportClip("2", "");
    const std::string first = clipEntries[0].GetName();
    MediaActions::AddMediaFile(root, FileSpec(File("clip.m2v")), FileSpec(), Tickler());
    uint32_t index = 9, count = 9;
    EXPECT_EQ(MediaActions::FindAddedMediaFile(root, FileSpec(File("clip.m2v")), index, count), first);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(count, 1u);
    const std::string listed = PaletteStreams();
    ASSERT_FALSE(listed.empty());

    // A stream missing from the palette is listed again by the lookup.
    PaletteEntryArray entries;
    root.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
    while (entries.GetCount() > 0) entries.EraseChildAt(0);
    EXPECT_EQ(MediaActions::FindAddedMediaFile(root, FileSpec(File("clip.m2v")), index, count), first);
    EXPECT_EQ(PaletteStreams(), first + ":" + std::to_string(clip.GetUniqueID()));

    // A file that is not in the project: an empty answer, the outputs untouched.
    index = count = 7;
    Ffmpeg("-f lavfi -i testsrc2=size=720x480:rate=25 -t 1 -threads 1 -c:v mpeg2video -slices 1 -bitexact -f "
           "mpeg2video other.m2v");
    EXPECT_EQ(MediaActions::FindAddedMediaFile(root, FileSpec(File("other.m2v")), index, count), "");
    EXPECT_EQ(index * 10 + count, 77u);
}

TEST_F(MediaActionsTest, AMovieFromAnImportedStream) {
    ImportClip("2", "");
    PGCEditor movie;
    MediaActions::CreateMovieFromStream(root, clipEntries[0].GetName(), 0, movie, Tickler());
    ASSERT_TRUE(movie.IsValid());
    EXPECT_TRUE(movie.IsTitle());
    TrackEditor video = movie.GetVideoTrack();
    ASSERT_TRUE(video.IsValid());
    EXPECT_EQ(video.GetFirstSegment().GetStreamRef().GetStreamID(), clip.GetUniqueID());
    EXPECT_NEAR(video.GetEndTime(), 2.0, 0.05);
    // An index past the entry's streams is the session layer's error.
    PGCEditor none;
    EXPECT_EQ(roottest::Outcome([&] {
                  MediaActions::CreateMovieFromStream(root, clipEntries[0].GetName(), 5, none, Tickler());
              }),
              "KV_X DVer -19803");
}

TEST_F(MediaActionsTest, FromAProgramStreamToAMovieAndItsAudio) {
    Ffmpeg("-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
           "sine=frequency=440:sample_rate=48000 -t "
           "2 -map 0:v -map 1:a -threads 1 -c:v mpeg2video -slices 1 -b:v 4M -g 15 -bf 2 -c:a ac3 -b:a 192k "
           "-ac 2 "
           "-bitexact -f dvd show.mpg");
    const FileSpec show(File("show.mpg"));
    uint32_t index = 9, count = 0;
    const std::string entry = mediaactions::AddAndFind(root, show, index, count);
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(count, 2u);
    PGCEditor movie;
    MediaActions::CreateMovieFromStream(root, entry, index, movie, Tickler());
    ASSERT_TRUE(movie.IsValid());
    EXPECT_NEAR(movie.GetVideoTrack().GetEndTime(), 2.0, 0.1);
    EXPECT_GE(movie.GetEntryPointCount(), 1u);
    // The movie is made of the video alone; the file's audio then goes on an audio track.
    EXPECT_FALSE(movie.GetAudioTrack().IsValid());
    MovieBuilding::AddAudioTrackToPGC(movie);
    TrackEditor audio = movie.GetAudioTrack();
    ASSERT_TRUE(audio.IsValid());
    BasicSessionFileMgr mgr(root, entry);
    DVDStream sound;
    mgr.OpenStreamByIndex(index == 0 ? 1 : 0, sound);
    ASSERT_TRUE(sound.IsAudio());
    PaletteEntryEditor soundEntry;
    root.GetPalette().GetPaletteEntry().AddStreamEntry(soundEntry, entry,
                                                       static_cast<int32_t>(sound.GetUniqueID()));
    MediaActions::ReplaceTrackAudio(audio, soundEntry);
    ASSERT_EQ(audio.GetSegmentCount(), 1u);
    EXPECT_EQ(audio.GetFirstSegment().GetStreamRef().GetStreamID(), sound.GetUniqueID());
    EXPECT_NEAR(audio.GetEndTime(), 2.0, 0.1);
}

// Two media files of one base name, each added alone: each is found with its own streams (a 1 s
// MPEG-2 program stream with AC-3, then a 3 s one as a VOB), the second never handed the first's.
TEST_F(MediaActionsTest, SourcesSharingABaseNameAreEachFoundWithTheirOwnStreams) {
    const struct {
        const char* name;
        const char* seconds;
    } files[] = {{"clip.mpg", "1"}, {"clip.vob", "3"}};
    for (const auto& file : files)
        Ffmpeg("-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t " +
               std::string(file.seconds) +
               " -threads 1 -c:v mpeg2video -slices 1 -g 15 -c:a ac3 -bitexact -f dvd " + file.name);
    std::vector<std::string> entries;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        uint32_t index = 9, count = 0;
        const std::string entry = mediaactions::AddAndFind(root, FileSpec(File(file.name)), index, count);
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(count, 2u);
        BasicSessionFileMgr mgr(root, entry);
        DVDStream video;
        mgr.OpenStreamByIndex(index, video);
        ASSERT_TRUE(video.IsVideo());
        EXPECT_EQ(video.GetDataFileSpec(0).GetName(), file.name);
        EXPECT_NEAR(video.GetDuration(), std::stod(file.seconds), 0.1);
        entries.push_back(entry);
    }
    EXPECT_NE(entries[0], entries[1]);
    // The first is still found with its own streams after the second came.
    uint32_t index = 9, count = 0;
    EXPECT_EQ(MediaActions::FindAddedMediaFile(root, FileSpec(File("clip.mpg")), index, count), entries[0]);
}

// Audio files that hold no audio are refused when added, with an error naming the file, and leave no
// entry behind: an empty AC-3 file, random bytes named as MPEG audio, a cut-off AC-3 frame.
TEST_F(MediaActionsTest, AudioFilesWithoutAudioAreRefusedNamingTheFile) {
    std::string noise(20000, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {{"empty.ac3", ""}, {"noise.mpa", noise}, {"cut.ac3", std::string("\x0B\x77\x01\x02", 4)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(File(row.name), row.bytes);
        const uint32_t entries = root.GetSessionFilesSet().GetCount();
        std::string text;
        try {
            MediaActions::AddMediaFile(root, FileSpec(File(row.name)), FileSpec(), Tickler());
        } catch (const KV_X& error) {
            text = error.what();
        }
        EXPECT_NE(text.find(row.name), std::string::npos) << "not refused, or not naming the file: " << text;
        uint32_t index = 0, count = 0;
        EXPECT_EQ(MediaActions::FindAddedMediaFile(root, FileSpec(File(row.name)), index, count), "");
        EXPECT_EQ(root.GetSessionFilesSet().GetCount(), entries);
    }
}

TEST_F(MediaActionsTest, LayeredPicturesGetTheirSessionFolderAndTheTemporaryFolderIsEmptiedInPlace) {
    EXPECT_EQ(MediaActions::SessionLocationFor(FileSpec(File("art.QZV"))).GetName(), "art_psd_ses");
    EXPECT_FALSE(MediaActions::SessionLocationFor(FileSpec(File("clip.m2v"))).IsSet());

    root.SetTempFolder(FileSpec(File("tmp")));
    MediaActions::EmptyTemporaryFolder(root);
    ASSERT_TRUE(FileSpec(File("tmp")).Exists());
    Ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=25 -t 0.2 -threads 1 -f mpeg2video tmp/a.m2v");
    FileSpec(File("tmp/sub")).CreateFolder();
    Ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=25 -t 0.2 -threads 1 -f mpeg2video tmp/sub/b.m2v");
    MediaActions::EmptyTemporaryFolder(root);
    EXPECT_TRUE(FileSpec(File("tmp")).Exists());
    EXPECT_FALSE(FileSpec(File("tmp/a.m2v")).Exists());
    EXPECT_FALSE(FileSpec(File("tmp/sub")).Exists());
}

// A name past the 256 characters media keys keep makes a path longer than any the file layer takes
// (259 characters): the lookup answers the file layer's error, never a match on the cut name.
TEST_F(MediaActionsTest, AnOverLongNameIsTheFileLayersErrorAndNoMatch) {
    ImportClip("2", "");
    uint32_t index = 9, count = 9;
    EXPECT_EQ(roottest::Outcome([&] {
                  MediaActions::FindAddedMediaFile(root, FileSpec(File(std::string(256, 'c') + "lip.m2v")),
                                                   index, count);
              }),
              "KV_X MFer 206");
    EXPECT_EQ(index * 10 + count, 99u);
    EXPECT_TRUE(root.GetPalette().GetRootEntry().IsValid());
}

TEST_F(MediaActionsTest, ChapterPointsAndLinkNamesThroughTheForwarders) {
    ImportClip("2", "");
    PGCEditor movie;
    MediaActions::CreateMovieFromStream(root, clipEntries[0].GetName(), 0, movie, Tickler());
    const uint32_t before = movie.GetEntryPointCount();
    MediaActions::AddChapterEntryPoint(movie, 1.0);
    ASSERT_EQ(movie.GetEntryPointCount(), before + 1);
    EntryPointEditor added = movie.GetEntryPointAt(movie.GetEntryPointCount() - 1);
    EXPECT_NEAR(added.GetPgcRelativeTime(), 1.0, 1e-6);
    EXPECT_TRUE(added.GetIsPTT());
    EXPECT_TRUE(added.GetUserSeamlessFlag());

    CommandEditor link = movie.GetPostCommandArray().Append();
    CommandLinks::SetJumpAnywhere(link, movie.GetName(), added.GetName());
    std::string entryName;
    EXPECT_EQ(MediaActions::GetButtonLinkName(entryName, link), movie.GetName());
    EXPECT_EQ(entryName, added.GetName());
    CommandEditor plain = movie.GetPostCommandArray().Append();
    EXPECT_EQ(MediaActions::GetButtonLinkName(entryName, plain), "");
    EXPECT_EQ(entryName, "");
}

// What the save writes reads back as the project tree.
TEST_F(MediaActionsTest, SavingWritesTheProjectTreeIntoTheProjectFile) {
    ImportClip("2", "");
    root.SetProjectFile(FileSpec(File("saved.dr")));
    MediaActions::SaveProjectFile(root);
    const std::string bytes = ReadBytes(File("saved.dr"));
    MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    NodePtr saved(ReadAVTreeBinary(in));
    ASSERT_TRUE(saved);
    EXPECT_EQ(roottest::TreeText(*saved), roottest::TreeText(*root.GetNode()));
}

} // namespace media_actions_test
