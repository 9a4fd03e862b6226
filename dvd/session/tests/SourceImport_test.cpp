// Source import with companions on media made by ffmpeg, the refusals and cancels of the importers,
// session files taken as they are, and the media palette's additions, checks and pruning.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace source_import_test {

using filespectest::RaisedBy;

// An importer over the session layer's own imports, as the engine's importer takes MPEG program
// streams, AC-3 and WAV files: the file goes into the entry's session as one class, and the session
// is then opened on the chosen session file. It records the names it was asked for, refuses the
// names it is told to (-19011) and cancels on others.
class SessionLayerImporter : public SourceMediaImporter {
public:
    // Returns 0 or the refusal code -19011, and lets a cancel out as an exception. The caller can
    // thus skip a refused companion but has to stop on a cancel.
    int32_t Import(const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                   uint32_t& firstNewStream, const Tickler& tickler) override {
        const std::string name = file.GetName();
        // Noted before the cancel and refusal checks, so the list also shows files that were
        // turned down.
        asked.push_back(name);
        if (cancel.count(name) != 0) throw KV_X(kDomainDVD, kErrUserCancel);
        if (refuse.count(name) != 0) return -19011;
        const std::string extension = ToLower(file.GetExtension());
        // The extension is lowered first, so CLIP.WAV is taken as "wav" and gets 0x30001; clip.mpg
        // matches neither test and gets 0x10001.
        const uint32_t classType = extension == "ac3" ? 0x30004 : extension == "wav" ? 0x30001 : 0x10001;
        // Must be read before the import: the old count is the index of the first stream added.
        // With two streams in the entry, the next file's first stream has index 2.
        firstNewStream = entry.GetStreamFileCount();
        try {
            BasicSessionFileMgr mgr(entry);
            DVDSession session = mgr.GetSession();
            std::vector<DVDStream> made;
            session.ImportFile(file, 2, classType, made, tickler);
            if (sessionFile.IsSet()) session.Open(sessionFile);
        } catch (const KV_X& error) {
            // A cancel from inside the import keeps its own error, otherwise it would look like a
            // file that cannot be read.
            if (error.GetError() == kErrUserCancel) throw;
            return -19011; // as when no way of importing accepts the file
        }
        return 0;
    }

    std::vector<std::string> asked;
    // Both sets are compared with the exact file name, capitals included: "CLIP.WAV" matches,
    // "clip.wav" would not.
    std::set<std::string> refuse;
    std::set<std::string> cancel;
};

class SourceImportTest : public sessionfiles::SessionFilesTest {
protected:
    // Any failure returns early and leaves mediaMade_ false. MakeMedia then reports it in the
    // tests that need media, while those working on written bytes can still run.
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/corvane-import-media-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        // Set before ffmpeg is looked for, so that the folder is removed at the end even when no
        // media could be made.
        mediaFolder_ = pattern;
        if (!outsidetool::InUsrBin("ffmpeg")) return;
        const std::string video = "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 ";
        const std::string audio = "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
        const std::string run = "cd '" + mediaFolder_ + "' && ffmpeg -nostdin -v error -y ";
        int status = 0;
        // One run writes two outputs. ffmpeg applies output options to the next file name only,
        // which is why length, maps and codecs are given again for clip2.mpg.
        outsidetool::Run(run + video + audio +
                             "-t 1 -map 0:v -map 1:a -threads 1 -c:v mpeg2video -b:v 4M -g 15 -bf 2 -c:a mp2 "
                             "-ar 48000 -ac 2 -bitexact -f dvd clip.mpg -t 1 -map 0:v -map 1:a -threads 1 "
                             "-c:v mpeg2video -g 15 -c:a mp2 -bitexact -f dvd clip2.mpg 2>&1",
                         &status);
        if (status != 0) return;
        // The WAV lasts 1.5 s and the others 1 s, so a duration assigned to the wrong file shows
        // up in the comparison with ffprobe. Its name in capitals makes the companion search cope
        // with a difference in case.
        outsidetool::Run(run + audio +
                             "-t 1 -threads 1 -c:a ac3 -b:a 192k -ac 2 -bitexact clip.ac3 -t 1.5 -threads 1 "
                             "-c:a pcm_s16le -ac 2 -bitexact -f wav CLIP.WAV 2>&1",
                         &status);
        mediaMade_ = status == 0;
    }
    static void TearDownTestSuite() {
        // The error_code form does not throw, so a failed removal cannot upset the run. The name
        // is empty when the folder was never made.
        std::error_code ignored;
        if (!mediaFolder_.empty()) std::filesystem::remove_all(mediaFolder_, ignored);
    }

    // The media of the companion cases, made once for the suite by ffmpeg (threads pinned, fixed
    // sources): a 1 s DVD program stream of MPEG-2 video and MPEG audio, its AC-3 and WAV companions,
    // a recorder's index file and a file of another base name.
    void MakeMedia() {
        // A failed ASSERT leaves this method only; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        ASSERT_TRUE(mediaMade_) << "ffmpeg could not make the media";
        // Each test works on copies, because some rename or delete what they import.
        for (const char* name : {"clip.mpg", "clip2.mpg", "clip.ac3", "CLIP.WAV"})
            std::filesystem::copy_file(std::filesystem::path(mediaFolder_) / name, HostOf(File(name)),
                                       std::filesystem::copy_options::overwrite_existing);
        // Shares the base name clip but must never be offered to the importer; the lists of asked
        // names would show it.
        WriteBytes(File("clip.grf"), "recorder index");
    }
    void LoadEmptyProject() { LoadProject("DR = { }"); }
    // Runs the import of the working folder's file; "no error" or what was raised.
    std::string Import(const std::string& name, const std::vector<std::string>* companions = nullptr) {
        // The results are reset to values no test expects. When a test then sees 0 or -1, the
        // import must have written it, and a valid entry cannot be left from an earlier call.
        entry = SFEditor();
        first = 99;
        own = 99;
        return RaisedBy([&] {
            // Without a companion list the pointer is null and companions are found by base name.
            // A given list, even an empty one, replaces that search.
            SourceImport::ImportMediaFile(root, FileSpec(File(name)), FileSpec(), importer, entry, first,
                                          Tickler(), &own, companions);
        });
    }
    std::vector<std::string> StreamNames(SFEditor& sf) {
        std::vector<std::string> names;
        for (Stream::StreamInfoEditor& info : sessionfiles::StreamInfos(sf)) names.push_back(info.GetName());
        return names;
    }
    // Fetched anew on each call, so it also fits after another project has been loaded.
    PaletteEntryEditor Top() { return root.GetPalette().GetPaletteEntry(); }

    SessionLayerImporter importer;
    SFEditor entry;
    uint32_t first = 0;
    int32_t own = 0;

private:
    static inline std::string mediaFolder_;
    static inline bool mediaMade_ = false;
};

TEST_F(SourceImportTest, CompanionsOfTheSameBaseNameAreImportedIntoOneEntry) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    // A multiset leaves the order of the companions open but still shows a file that was imported
    // twice.
    std::multiset<std::string> asked(importer.asked.begin(), importer.asked.end());
    EXPECT_EQ(asked, (std::multiset<std::string>{"clip.mpg", "clip.ac3", "CLIP.WAV"}));
    ASSERT_TRUE(entry.IsValid());
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 1u);
    EXPECT_EQ(first, 0u);
    // The out index of the file itself is that of clip.mpg's first stream.
    const std::vector<std::string> names = StreamNames(entry);
    ASSERT_EQ(names.size(), 4u); // video and audio of clip.mpg, clip.ac3, CLIP.WAV
    // The index depends on the order in which the files were imported, so it is checked through
    // the path of the stream it leads to, not against a fixed number.
    ASSERT_GE(own, 0);
    Stream::StreamFileEditor file;
    entry.GetStreamFileAt(static_cast<uint32_t>(own), file);
    FileRef part;
    file.GetFirstPartFile(part);
    EXPECT_EQ(part.GetFullPath(), File("clip.mpg"));
    // The session was saved beside the source.
    EXPECT_TRUE(Exists(File("clip_ses/clip.ses")));
}

TEST_F(SourceImportTest, ImportedStreamKindsAndDurationsAreWhatFfprobeReads) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    // ffprobe's "<codec_type>,<duration>" rows per file, against the entry's streams of that file.
    std::map<std::string, std::vector<std::pair<std::string, double>>> probed;
    for (const char* name : {"clip.mpg", "clip.ac3", "CLIP.WAV"}) {
        std::istringstream rows(Probe(name));
        std::string row;
        while (std::getline(rows, row)) {
            // The program stream's navigation packets are no stream of the session.
            if (row.empty() || row.rfind("data,", 0) == 0) continue;
            // A row such as "video,1.001000" is split at the comma into the kind and the seconds.
            const size_t comma = row.find(',');
            ASSERT_NE(comma, std::string::npos) << row;
            probed[name].emplace_back(row.substr(0, comma), std::stod(row.substr(comma + 1)));
        }
    }
    std::map<std::string, std::vector<std::pair<std::string, double>>> imported;
    BasicSessionFileMgr mgr(entry);
    for (uint32_t i = 0; i < mgr.GetStreamCount(); ++i) {
        DVDStream stream;
        mgr.OpenStreamByIndex(i, stream);
        const std::string path = stream.GetDataPath();
        // Data paths use backslashes; what follows the last one is the file name, the same key as
        // in the ffprobe map. A path without any would be kept whole, since npos + 1 is 0.
        const std::string name = path.substr(path.rfind('\\') + 1);
        imported[name].emplace_back(stream.IsVideo()   ? "video"
                                    : stream.IsAudio() ? "audio"
                                                       : "other",
                                    stream.GetDuration());
    }
    ASSERT_EQ(imported.size(), probed.size());
    for (const auto& [name, streams] : probed) {
        SCOPED_TRACE(name);
        // If a file is missing from the import, [] gives an empty list and this size check fails
        // before any element is read.
        ASSERT_EQ(imported[name].size(), streams.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            EXPECT_EQ(imported[name][i].first, streams[i].first);
            // The tolerance of 0.05 s is about one and a half frames at 30000/1001 frames a
            // second, and far below the 0.5 s between the WAV and the other files.
            EXPECT_NEAR(imported[name][i].second, streams[i].second, 0.05);
        }
    }
}

TEST_F(SourceImportTest, SecondImportAddsNothingAndGivesTheExistingIndex) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    const int32_t firstOwn = own;
    const std::string name = entry.GetName();
    const uint32_t count = entry.GetStreamFileCount();
    // Cleared so that the list shows the second import alone. It must stay empty: the file is
    // recognised as already present before the importer is reached.
    importer.asked.clear();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    EXPECT_TRUE(importer.asked.empty());
    EXPECT_EQ(own, firstOwn);
    EXPECT_EQ(entry.GetName(), name);
    EXPECT_EQ(entry.GetStreamFileCount(), count);
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 1u);
}

TEST_F(SourceImportTest, SessionFileInCapitalsReusesItsEntry) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    const std::string name = entry.GetName();
    // Only the case of the name on disk changes. The project still holds the old spelling, so the
    // entry is found again only if paths are compared without regard to case.
    std::filesystem::rename(HostOf(File("clip_ses/clip.ses")), HostOf(File("clip_ses/CLIP.SES")));
    ASSERT_EQ(Import("clip_ses\\CLIP.SES"), "no error");
    EXPECT_EQ(entry.GetName(), name);
    EXPECT_EQ(first, 0u);
    // The named file is the session itself and not the source of one stream, so it has no index of
    // its own.
    EXPECT_EQ(own, -1);
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 1u);
    // A session file the project does not know yet gets an entry of its own.
    LoadEmptyProject();
    ASSERT_EQ(Import("clip_ses\\CLIP.SES"), "no error");
    ASSERT_TRUE(entry.IsValid());
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 1u);
    EXPECT_EQ(entry.GetStreamFileCount(), 4u);
}

TEST_F(SourceImportTest, RefusedCompanionIsSkippedRefusedSourceFailsAndLeavesNoEntry) {
    MakeMedia();
    LoadEmptyProject();
    importer.refuse = {"CLIP.WAV"};
    ASSERT_EQ(Import("clip.mpg"), "no error");
    // Four streams less the one of CLIP.WAV.
    EXPECT_EQ(entry.GetStreamFileCount(), 3u);
    // The named file refused: FileError with the importer's code and its path; no entry is left.
    std::filesystem::create_directories(HostOf(File("solo")));
    std::filesystem::copy_file(HostOf(File("clip2.mpg")), HostOf(File("solo/solo.mpg")));
    importer.refuse = {"solo.mpg"};
    EXPECT_EQ(Import("solo\\solo.mpg"), "FileError -19011 [" + File("solo\\solo.mpg") + "]");
    // The one entry is that of the first import; the failed one must take back whatever it added.
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 1u);
    EXPECT_FALSE(Exists(File("solo/solo_ses")));
}

TEST_F(SourceImportTest, CancelPassesThroughACompanion) {
    MakeMedia();
    LoadEmptyProject();
    // A refused companion is skipped, but a cancel on one ends the whole import and reaches the
    // caller with its own code.
    importer.cancel = {"clip.ac3"};
    EXPECT_EQ(Import("clip.mpg"), "KV_X DVer -19012");
}

TEST_F(SourceImportTest, CompanionListTakesTheListedExtensionsThenTheSource) {
    MakeMedia();
    LoadEmptyProject();
    const std::vector<std::string> list = {".ac3", "mp3"}; // with or without the point; no clip.mp3
    ASSERT_EQ(Import("clip.mpg", &list), "no error");
    // Order counts here, unlike in the search by base name: listed companions first, the source
    // last. CLIP.WAV lies in the folder but is not listed, so it is not asked for.
    EXPECT_EQ(importer.asked, (std::vector<std::string>{"clip.ac3", "clip.mpg"}));
    // This index covers the whole import, companions included, and so differs from the source's
    // own index below.
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(own, 1); // clip.ac3 holds stream 0
    // An empty list: the source alone.
    LoadEmptyProject();
    importer.asked.clear();
    const std::vector<std::string> none;
    ASSERT_EQ(Import("clip2.mpg", &none), "no error");
    EXPECT_EQ(importer.asked, (std::vector<std::string>{"clip2.mpg"}));
}

TEST_F(SourceImportTest, BadMediaFilesFailWithTheirPathAndLeaveNothing) {
    LoadEmptyProject();
    WriteBytes(File("empty.mpg"), "");
    WriteBytes(File("garbage.mpg"), std::string(5000, '\x5A'));
    std::filesystem::create_directories(HostOf(File("folder.mpg")));
    // An empty file, one of repeated bytes, a folder and a missing name must all end in the same
    // error. The project is shared by the four, so an entry left by one would also fail the next.
    for (const char* name : {"empty.mpg", "garbage.mpg", "folder.mpg", "missing.mpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Import(name), "FileError -19011 [" + File(name) + "]");
        EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 0u);
    }
    // A cut program stream.
    MakeMedia();
    const std::string bytes = ReadBytes(File("clip2.mpg"));
    WriteBytes(File("cut.mpg"), bytes.substr(0, 100));
    EXPECT_EQ(Import("cut.mpg"), "FileError -19011 [" + File("cut.mpg") + "]");
    EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 0u);
    // Importing does not fill the palette by itself, and a failed import must not leave anything
    // there either.
    PaletteEntryArray entries;
    Top().GetEntriesArray(entries);
    EXPECT_EQ(entries.GetCount(), 0u);
}

TEST_F(SourceImportTest, BadSessionFilesFailWithTheirPathAndLeaveNoEntry) {
    LoadEmptyProject();
    WriteBytes(File("empty.ses"), "");
    WriteBytes(File("garbage.ses"), std::string(3000, '\x7F'));
    std::filesystem::create_directories(HostOf(File("folder.ses")));
    for (const char* name : {"empty.ses", "garbage.ses", "folder.ses", "missing.ses"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Import(name), "FileError -19011 [" + File(name) + "]");
        EXPECT_EQ(root.GetSessionFilesSet().GetChildCount(), 0u);
        EXPECT_FALSE(entry.IsValid());
    }
    // Session files are opened directly, so even a bad one is not handed to the media importer.
    EXPECT_TRUE(importer.asked.empty());
}

TEST_F(SourceImportTest, PaletteGetsEachImportedStreamOnce) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    PaletteEntryEditor top = Top();
    // The first new stream is 0 here, so this already adds all four. The call below offers the
    // same streams again and must leave the count at 4.
    Palette::AddSessionStreams(entry, first, top);
    Palette::AddAllSessionStreams(entry, top); // through the session file: nothing twice
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    ASSERT_EQ(entries.GetCount(), 4u);
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        PaletteEntryEditor e = entries.GetAt(i);
        EXPECT_EQ(e.GetRef(), entry.GetName());
        EXPECT_FALSE(e.GetIsGroup());
        // The palette stores a stream's ID and not its position, so it is looked up as an ID.
        EXPECT_TRUE(entry.HasStreamFile(static_cast<uint32_t>(e.GetStreamID())));
        ids.insert(e.GetStreamID());
        EXPECT_TRUE(Palette::EntrySessionFile(e).IsSameNode(entry));
        EXPECT_EQ(RaisedBy([&] { Palette::CheckEntryMedia(e, FileSpec(), 0); }), "no error");
    }
    // Four different IDs rule out one stream entered several times in place of another.
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(SourceImportTest, EntryWithoutSessionFileAddsFromItsOwnRecords) {
    LoadProject(
        "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ "
        "a = { StreamInfo = { UniqueID = 5 } }, b = { StreamInfo = { UniqueID = 9 } } ] } } } }");
    SFEditor sf = root.GetSessionFileByName("Asf");
    PaletteEntryEditor top = Top();
    // Starts at position 1 and so passes over the record with UniqueID 5. The one entry made
    // carries 9, the record's ID, not its index 1.
    Palette::AddSessionStreams(sf, 1, top);
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    ASSERT_EQ(entries.GetCount(), 1u);
    EXPECT_EQ(entries.GetAt(0).GetRef(), "Asf");
    EXPECT_EQ(entries.GetAt(0).GetStreamID(), 9);
}

TEST_F(SourceImportTest, MissingSessionFileIsReportedWithItsPath) {
    MakeMedia();
    LoadEmptyProject();
    ASSERT_EQ(Import("clip.mpg"), "no error");
    PaletteEntryEditor top = Top();
    Palette::AddSessionStreams(entry, 0, top);
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    ASSERT_GT(entries.GetCount(), 0u);
    PaletteEntryEditor e = entries.GetAt(0);
    // The opened session is dropped from the project's cache and from the session cache before the
    // files go, so that the check has to look on the disk.
    root.ClearSessionFileCache();
    RemoveCachedSession(root, entry.GetName());
    std::filesystem::remove_all(HostOf(File("clip_ses")));
    // The session file's path as the last import named it: the companions' base names differ in case.
    EXPECT_TRUE(EqualNoCase(RaisedBy([&] { Palette::CheckEntryMedia(e, FileSpec(), 0); }),
                            "FileError -19814 [" + File("clip_ses\\clip.ses") + "]"));
    PaletteEntryEditor group;
    top.AddGroup(group, "G");
    // A group refers to no media of its own, so it passes although the session file is gone.
    EXPECT_EQ(RaisedBy([&] { Palette::CheckEntryMedia(group, FileSpec(), 0); }), "no error");
}

TEST_F(SourceImportTest, PruningRemovesEntriesOfGoneStreamsThenTheEmptiedGroups) {
    // Asf has the single stream 1 and Xsf does not exist. So "gone" (stream 2), x, y and "noref"
    // lose their media, while "keep" and z stay. H is empty once y is removed, and G only once x
    // and H are, so groups must be emptied from the inside out. E is empty from the start and goes
    // too, but K stays because of z.
    LoadProject(
        "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ "
        "a = { StreamInfo = { UniqueID = 1 } } ] } } }; "
        "Palette = { PaletteEntry = { IsGroup = true; Entries = [ "
        "  keep = { IsGroup = false; Ref = \"Asf\"; StreamID = 1 }, "
        "  gone = { IsGroup = false; Ref = \"Asf\"; StreamID = 2 }, "
        "  G = { Ref = \"G\"; Entries = [ x = { IsGroup = false; Ref = \"Xsf\"; StreamID = 1 }, "
        "    H = { Entries = [ y = { IsGroup = false; Ref = \"Xsf\"; StreamID = 2 } ] } ] }, "
        "  K = { Entries = [ z = { IsGroup = false; Ref = \"Asf\"; StreamID = 1 }, E = { } ] }, "
        "  noref = { IsGroup = false; StreamID = 1 } ] } } }");
    Palette::PruneProject(root);
    PaletteEntryArray entries;
    Top().GetEntriesArray(entries);
    std::vector<std::string> left;
    // Walks the tree with a parent before its children and puts one dash per level before the
    // name, so "-z" right after "K" shows that z is still inside K.
    for (PaletteEntryArray::TreeIterator it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it)
        left.push_back(std::string(it.Depth(), '-') + (*it).GetName());
    EXPECT_EQ(left, (std::vector<std::string>{"keep", "K", "-z"}));
}

} // namespace source_import_test
