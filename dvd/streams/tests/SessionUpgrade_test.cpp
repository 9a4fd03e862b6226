// The session object's upgrade of version-5 session files: the console line, the backup copy, the
// converted records read back through the current editors after a save, refused versions, failed
// conversions and records that need no upgrade.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileRef.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SessionUpgrade.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/TreeCache.h"

namespace session_upgrade_test {

using streamobj::MakeSession;
using streamobj::Summary;

// Typed leaves and children of a hand-built legacy tree.
template <class T> void Put(AVTreeMultiNode* node, const char* name, T value) {
    // The leaf's type follows T, so callers spell out uint32_t{7}, int32_t{720} or std::string: a
    // plain 7 would make an int leaf and describe a different legacy file.
    node->AddChild(new AVTreeLeaf(InternName(name), value));
}
// Returns the new child rather than the parent, so calls nest: Put(Tree(entries, "Entry"),
// "EntryType", ...) adds an entry and fills it in one step.
AVTreeMultiNode* Tree(AVTreeMultiNode* parent, const char* name) {
    return parent->NewChildTree(name)->AsMultiNode();
}
AVTreeMultiNode* Array(AVTreeMultiNode* parent, const char* name) {
    return parent->NewChildArray(name)->AsMultiNode();
}

// The value of the leaf at a path below the node ("StreamInfo/Name").
ConstAVTreeRef Leaf(const AVTreeMultiNode* node, const char* path) {
    auto found = node->FindConstPath(path);
    // A missing path is a non-fatal failure that names the path. The empty reference returned
    // below lets the caller carry on without dereferencing an invalid result.
    EXPECT_TRUE(found.IsValid()) << path;
    return found.IsValid() ? *found : ConstAVTreeRef();
}

// Builds version-5 sessions by hand and writes them as text, so the tests do not depend on a
// writer for the old format. MakeVersion5 and WriteMedia belong together: the part range and the
// WAV file's expected size come from the bytes WriteMedia puts on disk.
class SessionUpgrade : public streamobj::FilesTest {
protected:
    // A file reference child of `parent` to the drive path.
    void Ref(AVTreeMultiNode* parent, const char* name, const std::string& path) {
        AVTreeMultiNode* node = Tree(parent, name);
        // The temporary FileRef is used only for what its constructor stores in the node, from the
        // target path and the folder it is relative to. The object itself is dropped at the end of
        // the statement.
        FileRef(node, FileSpec(path), FileSpec(Folder()));
    }
    // One legacy stream record with its stream file; `parts` system-stream parts over media.mpg.
    AVTreeMultiNode* AddRecord(AVTreeMultiNode* records, uint32_t id, uint32_t type, int parts) {
        // Name and decoder offset are derived from the ID, so ExpectConverted can check them by
        // formula: record 3 is "stream 3" with offset 103. A value that lands in the wrong record
        // then shows up.
        AVTreeMultiNode* record = Tree(records, "StreamInfo");
        Put(record, "UniqueID", id);
        Put(record, "StreamType", type);
        Put(record, "Name", std::string("stream ") + std::to_string(id));
        Put(record, "DecoderIDOffset", id + 100);
        AVTreeMultiNode* file = Tree(record, "StreamFile");
        // Differs from the 12.5 in AddBasic on purpose: for a record that has a source
        // description, the converted duration must be the source's.
        Put(file, "Duration", 3.5);
        // Larger than 4294967295, the highest 32-bit value, so a conversion that narrowed the size
        // to 32 bits would fail the check.
        Put(file, "Size", uint64_t{5000000000});
        Put(file, "PeakBitRate", uint32_t{9800000});
        Put(file, "topFieldFirst", uint32_t{0});
        Put(file, "temporalRef", uint32_t{2});
        AVTreeMultiNode* list = Array(file, "SystemStreamParts");
        // With parts == 0 the list exists but stays empty, which is the state record 3 needs for
        // its WAV file to be turned into a part.
        for (int i = 0; i < parts; ++i) {
            AVTreeMultiNode* part = Tree(list, "SystemStreamPart");
            Ref(part, "File", File("media.mpg"));
            Put(part, "From", uint64_t{0});
            // The range 0 to 4096 covers exactly the 4096 bytes WriteMedia writes to media.mpg.
            Put(part, "To", uint64_t{4096});
        }
        // The record is returned unfinished. Callers find its "StreamFile" child and add what
        // belongs to their stream type.
        return record;
    }
    // The legacy source description ("BasicParams") under a parameter node.
    static void AddBasic(AVTreeMultiNode* source, uint32_t fileType, uint32_t streamType) {
        // The same description serves video and audio sources; only the two type codes differ
        // between the calls.
        AVTreeMultiNode* basic = Tree(source, "BasicParams");
        Put(basic, "FileType", fileType);
        Put(basic, "StreamType", streamType);
        Put(basic, "Duration", 12.5);
        Put(basic, "BitRate", uint32_t{6000000});
        // Stored as a signed leaf but read back through an unsigned getter, so the conversion has
        // to carry the value across the change of type.
        Put(basic, "SrcModificationDate", int32_t{123456});
    }

    // A version-5 session: one stream of every legacy kind family, the tape list and counters.
    NodePtr MakeVersion5(uint32_t version = 5) {
        // Only the stored version number follows the parameter. With 0 or 4 the records still have
        // the version-5 layout, so a refusal of such a tree can come only from the number.
        NodePtr root(new AVTree(InternName("SessionFile")));
        AVTreeMultiNode* top = root->AsMultiNode();
        Put(top, "CurrentVersion", version);
        // Equals the highest record ID below, and must still be 7 after the upgrade although the
        // records are rebuilt.
        Put(top, "LastUniqueID", uint32_t{7});
        // A second leaf with a similar name. The upgrade line has to say "from version 5", so
        // reading this 3 instead of CurrentVersion would be noticed.
        Put(top, "Version", uint32_t{3});
        Tree(top, "TapeList");
        AVTreeMultiNode* records = Array(top, "StreamInfoArray");

        // 1: MPEG video in a multiplexed file.
        AVTreeMultiNode* video = AddRecord(records, 1, 1, 1);
        // Chapters hang on the record itself, while the source list below hangs on its stream
        // file. After the conversion both are read from the one stream file editor.
        AVTreeMultiNode* chapters = Array(video, "ChapterPoints");
        Put(Tree(chapters, "cp"), "Time", 1.5);
        AVTreeMultiNode* videoFile = video->Find("StreamFile")->AsMultiNode();
        Put(Tree(Array(videoFile, "SourceArray"), "source"), "Name", std::string("tape 1"));
        // Two entries, of types 1 and 3. ExpectConverted checks the count of 2 and also a
        // missing-sequence-header flag that is stored nowhere in this tree and has to be derived
        // from these entries.
        AVTreeMultiNode* entries = Array(Tree(videoFile, "MPEGMap"), "EntryPoints");
        Put(Tree(entries, "Entry"), "EntryType", uint32_t{1});
        Put(Tree(entries, "Entry"), "EntryType", uint32_t{3});
        Ref(videoFile, "ThumbFile", File("thumb.pct"));
        AVTreeMultiNode* params = Tree(videoFile, "MPEGVideoParams");
        AVTreeMultiNode* videoSource = Tree(params, "VideoSrcParams");
        AddBasic(videoSource, 0x10000, 0x10002);
        AVTreeMultiNode* picture = Tree(videoSource, "VideoParams");
        Put(picture, "FrameRate", 25.0);
        AVTreeMultiNode* frame = Tree(picture, "FrameRect");
        // Only two of the rectangle's sides are given; these two are also the ones checked after
        // the conversion.
        Put(frame, "Right", int32_t{720});
        Put(frame, "Bottom", int32_t{576});
        AVTreeMultiNode* mpeg = Tree(picture, "SrcMPEGVideoParams");
        // The three codes are 1, 2 and 3, so two fields swapped by the conversion cannot pass the
        // checks.
        Put(mpeg, "TVSystem", int32_t{1});
        Put(mpeg, "Compression", int32_t{2});
        Put(mpeg, "AspectRatio", int32_t{3});
        Put(mpeg, "UserData", std::string("cc"));
        Put(mpeg, "MissingSysHdr", true);
        // The entry counts of the three headers are 4, 5 and 60, all different, so each header
        // must reach its own container.
        Put(Tree(params, "Seq_Header"), "NumEntries", uint32_t{4});
        AVTreeMultiNode* gop = Tree(params, "GOP_Header");
        Put(gop, "FileOffset", uint64_t{800});
        Put(gop, "NumEntries", uint32_t{5});
        Put(Tree(params, "Pic_Header"), "NumEntries", uint32_t{60});
        // The video and the audio parameters both use the name "ParamDataFile". The different file
        // names, movie.dat and dts.ts, show that each reaches its own place in the converted
        // stream file.
        Ref(params, "ParamDataFile", File("movie.dat"));

        // 2: DTS audio in a multiplexed file.
        AVTreeMultiNode* dts = AddRecord(records, 2, 10, 1);
        AVTreeMultiNode* audio = Tree(dts->Find("StreamFile")->AsMultiNode(), "AudioParams");
        AVTreeMultiNode* audioSource = Tree(audio, "AudioSrcParams");
        // This record also has a source description, but its later checks look at the audio format
        // and the data file, not at the duration.
        AddBasic(audioSource, 0x10000, 0x20005);
        AVTreeMultiNode* format = Tree(audioSource, "AudioParams");
        Put(format, "SampleRate", uint32_t{48000});
        Put(format, "SampleSize", int32_t{16});
        Put(format, "NumChannels", int32_t{6});
        Put(Tree(format, "SrcMPEGAudioParams"), "Layer", int32_t{2});
        Ref(audio, "ParamDataFile", File("dts.ts"));

        // 3: WAV audio without parts, naming both a WAV and a raw file.
        AVTreeMultiNode* wav = AddRecord(records, 3, 17, 0);
        AVTreeMultiNode* wavFile = wav->Find("StreamFile")->AsMultiNode();
        // The raw file is added before the WAV file, so a conversion that simply took the first
        // file child would choose tone.raw and fail.
        Ref(wavFile, "RawFile", File("tone.raw"));
        Ref(wavFile, "WAVFile", File("tone.wav"));

        // 4 to 7: subpicture, highlight, overlay text and a kind with nothing more.
        Put(Tree(AddRecord(records, 4, 5, 1)->Find("StreamFile")->AsMultiNode(), "SPUParams"), "H_Size",
            uint32_t{704});
        // HLITracks is an empty tree without leaves. The conversion must keep the branch even so,
        // and the check asks only whether the path exists.
        Tree(Tree(AddRecord(records, 5, 6, 1)->Find("StreamFile")->AsMultiNode(), "HLIParams"), "HLITracks");
        Put(Tree(AddRecord(records, 6, 14, 1)->Find("StreamFile")->AsMultiNode(), "OGTParams"), "H_Size",
            uint32_t{352});
        // Type 11 gets no children of its own and converts to class 0. The stream is kept and
        // counted even though it has no class.
        AddRecord(records, 7, 11, 1);
        return root;
    }

    // Writes the tree in the text form at the drive path.
    void WriteText(const std::string& path, const AVTreeBase& root) const {
        std::ostringstream text;
        // The stream operator gives the tree's text form. The session accepts a file in that form
        // as well as a binary one, so no binary writer is needed here.
        text << root;
        WriteBytes(path, text.str());
    }
    // A summary that refers to the session file.
    void ReferTo(Summary& summary, const std::string& path) {
        // The local object is a handle on the summary's own record: setting it changes the
        // summary, and it can be dropped afterwards.
        auto reference = summary.editor.GetSessionFileRef();
        reference.SetFromSpec(FileSpec(path), FileSpec(Folder()));
    }
    // The media files the version-5 session names.
    void WriteMedia() {
        WriteBytes(File("media.mpg"), std::string(4096, 'm'));
        // 1234 bytes here against 99 in tone.raw. The converted part's end offset therefore tells
        // which of the two files was measured.
        WriteBytes(File("tone.wav"), std::string(1234, 'w'));
        WriteBytes(File("tone.raw"), std::string(99, 'r'));
        WriteBytes(File("thumb.pct"), "pict");
    }
};

// The stream file of that ID in the session's current records.
Stream::StreamFileEditor Find(DVDBaseSession& session, uint32_t id) {
    Stream::StreamFileEditor file;
    // A miss is recorded without ending the test, and the editor is then returned unbound.
    EXPECT_TRUE(session.FindStreamFile(id, file)) << id;
    return file;
}

// Every converted value, read through the current editors.
void ExpectConverted(DVDBaseSession& session, const std::string& wavPath, uint32_t wavDate) {
    // Runs on a freshly converted session and again on one read back from the saved file, so both
    // must give the same values. The WAV date is passed in because it depends on when the test
    // wrote the file.
    Stream::SessionFileEditor& editor = session.GetCurrentEditor();
    EXPECT_EQ(editor.GetCurrentVersion(), 6u);
    EXPECT_EQ(editor.GetLastUniqueID(), 7u);
    // A fatal check here leaves only this helper, not the test that called it. It guards the
    // lookups by ID that follow.
    ASSERT_EQ(session.GetStreamCount(), 7u);

    struct ClassRow {
        uint32_t id, classType;
    };
    // Pairs each ID with its converted class. Record 1 goes from legacy type 1 to 0x10003, record
    // 2 from 10 to 0x3000A, record 3 from 17 to 0x30001 and record 7 from 11 to 0.
    const ClassRow classes[] = {{1, 0x10003}, {2, 0x3000A}, {3, 0x30001}, {4, 0x40000},
                                {5, 0x50000}, {6, 0x40002}, {7, 0}};
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.id);
        Stream::StreamFileEditor file;
        ASSERT_TRUE(session.FindStreamFile(row.id, file));
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), row.classType);
        EXPECT_EQ(info.GetName(), "stream " + std::to_string(row.id));
        EXPECT_EQ(info.GetDecoderIDOffset(), row.id + 100);
        EXPECT_EQ(info.GetSize(), uint64_t{5000000000});
        EXPECT_EQ(info.GetTopFieldFirst(), 0u);
        EXPECT_EQ(info.GetTemporalRef(), 2u);
        // Read by path straight from the tree. The value was a child of the legacy stream file and
        // now has to sit one level deeper, under StreamInfo.
        EXPECT_EQ(Leaf(file.GetNode(), "StreamInfo/PeakBitRate").GetInt(), 9800000u);
    }

    Stream::StreamFileEditor video;
    ASSERT_TRUE(session.FindStreamFile(1, video));
    Stream::StreamInfoEditor info;
    video.GetStreamInfo(info);
    // The legacy file type 0x10000 from AddBasic becomes 2 in the current numbering, so this value
    // is translated and not copied.
    EXPECT_EQ(static_cast<uint32_t>(info.GetStreamFileType()), 2u);
    EXPECT_DOUBLE_EQ(info.GetDuration(), 12.5); // the source's, over the stream file's 3.5
    // This is BasicParams' bit rate; the stream file's peak rate of 9800000 stays a separate value
    // and is checked above.
    EXPECT_EQ(info.GetBitRate(), 6000000u);
    EXPECT_EQ(info.GetAssetModDate(), 123456u);
    EXPECT_DOUBLE_EQ(info.GetFrameRate(), 25.0);
    EXPECT_EQ(static_cast<uint32_t>(info.GetTVSystem()), 1u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetCompression()), 2u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetAspectRatio()), 3u);
    EXPECT_TRUE(info.GetMissingSysHdr());
    EXPECT_TRUE(info.GetMissingSeqHdr()); // the map has a GOP-header entry
    // The rectangle moves from deep inside the legacy MPEGVideoParams to a direct child of
    // StreamInfo.
    EXPECT_EQ(Leaf(video.GetNode(), "StreamInfo/FrameRect/Right").GetInt(), 720u);
    EXPECT_EQ(Leaf(video.GetNode(), "StreamInfo/FrameRect/Bottom").GetInt(), 576u);
    EXPECT_EQ(video.GetChapterPointCount(), 1u);
    EXPECT_EQ(video.GetSourceArray().GetCount(), 1u);
    Stream::MPEGMapEditor map;
    EXPECT_EQ(video.GetMPEGMap(map).GetEntryPoints().GetCount(), 2u);
    Stream::MPVNavContainersEditor nav;
    video.GetMPVNavContainers(nav);
    // The navigation editor hands out bare nodes, and a header editor is built on each one to read
    // its fields.
    EXPECT_EQ(Stream::SeqHeaderEditor(nav.GetSeqHeaderNode()).GetNumEntries(), 4u);
    EXPECT_EQ(Stream::GOPHeaderEditor(nav.GetGOPHeaderNode()).GetFileOffset(), 800u);
    EXPECT_EQ(Stream::GOPHeaderEditor(nav.GetGOPHeaderNode()).GetNumEntries(), 5u);
    EXPECT_EQ(Stream::PicHeaderEditor(nav.GetPicHeaderNode()).GetNumEntries(), 60u);
    FileRef reference;
    EXPECT_EQ(nav.GetParamDataFile(reference).GetFileName(), "movie.dat");
    EXPECT_EQ(video.GetThumbFile(reference).GetFileName(), "thumb.pct");
    EXPECT_EQ(video.GetSystemStreamParts().GetCount(), 1u);

    Stream::StreamFileEditor dts;
    ASSERT_TRUE(session.FindStreamFile(2, dts));
    // Binds the same info editor to record 2. From here on it no longer describes the video
    // stream.
    dts.GetStreamInfo(info);
    EXPECT_EQ(info.GetSampleRate(), 48000u);
    EXPECT_EQ(info.GetSampleSize(), 16u);
    EXPECT_EQ(info.GetNumChannels(), 6u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetLayer()), 2u);
    EXPECT_EQ(dts.GetMPEGAudioNavDataFile(reference).GetFileName(), "dts.ts");

    // The WAV file (earlier in the search order than the raw file) becomes the only part.
    Stream::StreamFileEditor wav;
    ASSERT_TRUE(session.FindStreamFile(3, wav));
    Stream::SystemStreamPartArray parts = wav.GetSystemStreamParts();
    // Stops before GetAt(0) when the list is empty. The legacy record had no parts, so this one
    // part must come from the conversion.
    ASSERT_EQ(parts.GetCount(), 1u);
    Stream::SystemStreamPartEditor part = parts.GetAt(0);
    EXPECT_EQ(part.GetFile(reference).GetFileName(), "tone.wav");
    // Depends on the line above, where GetFile filled the reference. It compares with the caller's
    // path instead of a fixed name.
    EXPECT_EQ(reference.GetFileName(), FileSpec(wavPath).GetName());
    EXPECT_EQ(part.GetFrom(), 0u);
    // The new part spans the whole file: from 0 to the 1234 bytes of tone.wav.
    EXPECT_EQ(part.GetTo(), 1234u);
    // The date comes from the file on disk, because nothing in the legacy record 3 stores one.
    EXPECT_EQ(Leaf(part.GetNode(), "AssetModDate").GetInt(), wavDate);

    EXPECT_EQ(Leaf(Find(session, 4).GetNode(), "SPUParams/H_Size").GetInt(), 704u);
    // Only the presence of the branch can be checked, since MakeVersion5 puts no leaf in it.
    EXPECT_TRUE(Find(session, 5).GetNode()->HasPath("HLIParams/HLITracks"));
    EXPECT_EQ(Leaf(Find(session, 6).GetNode(), "OGTParams/H_Size").GetInt(), 352u);
}

// Follows one file through the whole upgrade: converted in memory, saved, then read again by a
// second session that must find nothing left to convert.
TEST_F(SessionUpgrade, AVersion5FileConvertsKeepsABackupAndSavesAsVersion6) {
    WriteMedia();
    const std::string path = File("movie.ses");
    NodePtr legacy = MakeVersion5();
    WriteText(path, *legacy);
    const std::string original = ReadBytes(path);
    // Taken before the session exists, so the expected date is that of the file as the conversion
    // will find it.
    const uint32_t wavDate = static_cast<uint32_t>(FileSpec(File("tone.wav")).GetModifiedDate());

    Summary summary;
    ReferTo(summary, path);
    debugcapture::Start();
    auto session = MakeSession(summary, Folder());
    const std::string printed = debugcapture::Take();
    // Compares the entire output, so a successful conversion may print this one line and nothing
    // else.
    EXPECT_EQ(printed, "Updating session " + path + " from version 5 to version 6\n");
    ASSERT_TRUE(session->IsLoaded());
    EXPECT_TRUE(session->IsConverted());
    // The backup's name is the full file name with ".v" and the old version appended, and its
    // bytes are those of the file before the upgrade.
    EXPECT_EQ(ReadBytes(File("movie.ses.v5")), original);
    EXPECT_EQ(ReadBytes(path), original); // nothing written before the save
    ExpectConverted(*session, File("tone.wav"), wavDate);
    EXPECT_EQ(summary.editor.GetStreamFileCount(), 7u); // the summary learnt the new records

    // No MarkModified call comes first, so the conversion itself must have marked the session as
    // changed. Otherwise Save would write nothing and the next check would fail.
    session->Save();
    EXPECT_NE(ReadBytes(path), original);
    // Lets go of the first session before the file is read again, so the second one starts from
    // the saved file.
    session = CountedPtr<DVDBaseSession>();

    // A new, empty summary: each value checked below can come only from the saved file, not from
    // the records the first summary received.
    Summary fresh;
    ReferTo(fresh, path);
    debugcapture::Start();
    auto reread = MakeSession(fresh, Folder());
    EXPECT_EQ(debugcapture::Take(), "");
    ASSERT_TRUE(reread->IsLoaded());
    EXPECT_FALSE(reread->IsConverted());
    ExpectConverted(*reread, File("tone.wav"), wavDate);
    // Saving and reading again must leave the backup with the version-5 bytes.
    EXPECT_EQ(ReadBytes(File("movie.ses.v5")), original);
}

// The record converts without an error, but its class 0x3000A has no stream maker. The error
// therefore appears only when a stream object is asked for.
TEST_F(SessionUpgrade, AConvertedDTSStreamInAMultiplexedFileHasNoStreamObject) {
    WriteMedia();
    const std::string path = File("movie.ses");
    WriteText(path, *MakeVersion5());
    Summary summary;
    ReferTo(summary, path);
    debugcapture::Start();
    auto session = MakeSession(summary, Folder());
    debugcapture::Take();
    DVDStream stream;
    EXPECT_EQ(testsupport::Raised([&] { session->MakeStream(session, 2, stream); }), "KV_X DVer -19801");
}

TEST_F(SessionUpgrade, ABackupShortensLongNamesAndAnExistingBackupIsKept) {
    WriteMedia();
    // The name before ".ses" has 36 characters. The backup keeps the first 24, up to "x", and adds
    // ".ses.v5", which makes 31 characters in all.
    const std::string path = File("abcdefghijklmnopqrstuvwxyz0123456789.ses");
    WriteText(path, *MakeVersion5());
    const std::string original = ReadBytes(path);
    Summary summary;
    ReferTo(summary, path);
    debugcapture::Start();
    // The returned session is dropped at once, so the backup has to be written while the session
    // is being made, not at a save.
    MakeSession(summary, Folder());
    debugcapture::Take();
    EXPECT_EQ(ReadBytes(File("abcdefghijklmnopqrstuvwx.ses.v5")), original);

    const std::string other = File("movie.ses");
    WriteText(other, *MakeVersion5());
    // Stands for a backup left by an earlier upgrade. The new upgrade must neither replace it nor
    // stop because of it.
    WriteBytes(File("movie.ses.v5"), "older backup");
    Summary second;
    ReferTo(second, other);
    debugcapture::Start();
    auto session = MakeSession(second, Folder());
    debugcapture::Take();
    EXPECT_TRUE(session->IsConverted());
    EXPECT_EQ(ReadBytes(File("movie.ses.v5")), "older backup");
}

TEST_F(SessionUpgrade, VersionsBelowFiveAreRefusedAfterTheLineAndTheBackup) {
    WriteMedia();
    for (const uint32_t version : {0u, 4u}) {
        SCOPED_TRACE(version);
        // One file per version, so the backups old0.ses.v0 and old4.ses.v4 cannot be mistaken for
        // each other.
        const std::string path = File("old" + std::to_string(version) + ".ses");
        WriteText(path, *MakeVersion5(version));
        const std::string original = ReadBytes(path);
        Summary summary;
        ReferTo(summary, path);
        const std::string before = roottest::TreeText(*summary.root);
        debugcapture::Start();
        // The refusal comes after the line is printed and the backup is made, which is why both
        // are checked although no session results.
        EXPECT_EQ(testsupport::Raised([&] { MakeSession(summary, Folder()); }), "KV_X DVer -19813");
        // The refusal's own report follows the line.
        const std::string line =
            "Updating session " + path + " from version " + std::to_string(version) + " to version 6\n";
        EXPECT_EQ(debugcapture::Take().substr(0, line.size()), line);
        EXPECT_EQ(ReadBytes(path + ".v" + std::to_string(version)), original);
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_EQ(roottest::TreeText(*summary.root), before);
    }
}

// A summary (the project's copy) of version 5 whose session file is missing converts in place; one
// the conversion cannot finish (a stream file that names a missing WAV file) is given back as it was.
TEST_F(SessionUpgrade, ASummaryConvertsInPlaceOrStaysAsItWas) {
    WriteMedia();
    const std::string missing = File("missing.ses");
    {
        NodePtr legacy = MakeVersion5();
        Summary holder;
        holder.root = legacy;
        holder.editor = Stream::SessionFileEditor(legacy->AsMultiNode(), nullptr);
        // Must follow the two assignments above. It writes through holder.editor, which would
        // otherwise still be bound to the summary's former tree.
        ReferTo(holder, missing);
        debugcapture::Start();
        auto session = MakeSession(holder, Folder());
        const std::string printed = debugcapture::Take();
        // Checks only the start and the end of the line and leaves the text between them open,
        // because here the summary is upgraded and not a file.
        EXPECT_EQ(printed.find("Updating session "), 0u) << printed;
        EXPECT_NE(printed.find(" from version 5 to version 6\n"), std::string::npos) << printed;
        EXPECT_TRUE(session->IsConverted());
        // Without a session file there is nothing to copy, so the upgrade makes no backup.
        EXPECT_FALSE(Exists(missing + ".v5"));
        // The root was created as "SessionFile"; converting in place also renames it.
        EXPECT_EQ(legacy->GetNameText(), "session");
        EXPECT_EQ(holder.editor.GetCurrentVersion(), 6u);
        ExpectConverted(*session, File("tone.wav"),
                        static_cast<uint32_t>(FileSpec(File("tone.wav")).GetModifiedDate()));
        // The emptied legacy list stays; nothing of it is read any more.
        EXPECT_EQ(legacy->AsMultiNode()->Find("StreamInfoArray")->AsMultiNode()->ChildCount(), 0u);
    }
    {
        NodePtr legacy = MakeVersion5();
        Summary holder;
        holder.root = legacy;
        holder.editor = Stream::SessionFileEditor(legacy->AsMultiNode(), nullptr);
        ReferTo(holder, missing);
        // Record 3 names this file, and its size and date are needed for the new part. tone.raw
        // still exists but is not taken instead, so the conversion ends with an error.
        std::filesystem::remove(HostOf(File("tone.wav")));
        // Taken after ReferTo, so the session file reference is part of the state that must come
        // back unchanged.
        const std::string before = roottest::TreeText(*legacy);
        debugcapture::Start();
        EXPECT_EQ(testsupport::Raised([&] { MakeSession(holder, Folder()); }), "KV_X MFer -16019");
        debugcapture::Take();
        EXPECT_EQ(roottest::TreeText(*legacy), before);
        // The root's name is checked as well, because a finished conversion would have changed it
        // to "session".
        EXPECT_EQ(legacy->GetNameText(), "SessionFile");
    }
}

// Version-5 files with wrongly typed or unexpected children: the conversion reports the tree's or
// the editors' error, or converts what it can; nothing crashes, the file stays as it was on disk and
// the summary is not touched by a failed conversion.
TEST_F(SessionUpgrade, BadVersion5FilesGiveErrorsAndLeaveTheFile) {
    struct BadCase {
        const char* what;
        const char* records; // the text of "StreamInfoArray" and what follows it in the root
        const char* outcome;
        uint32_t streams; // converted streams when there is no error
    };
    // Each text is spliced into a version-5 root. In "a leaf stream file" the 3 cannot hold any
    // fields, yet the record still gives one stream of class 0. Types 99 and -1 are not refused
    // either and also end as class 0.
    const BadCase cases[] = {
        {"a text stream type",
         "StreamInfoArray = [ StreamInfo = { StreamType = \"video\"; UniqueID = 1; } ];", "bad_cast", 0},
        {"a leaf stream file", "StreamInfoArray = [ StreamInfo = { StreamFile = 3; UniqueID = 1; } ];",
         "no error", 1},
        {"a leaf record", "StreamInfoArray = [ StreamInfo = 5 ];",
         "Use of invalid editor : Not multi-node in container.", 0},
        {"a record list that is a tree", "StreamInfoArray = { };", "no error", 0},
        {"unknown stream types",
         "StreamInfoArray = [ StreamInfo = { StreamType = 99; UniqueID = 1; }, StreamInfo = { StreamType = "
         "-1; UniqueID = 2; StreamFile = { Extra = { Deep = 1; }; }; } ];",
         "no error", 2},
        {"no records", "", "no error", 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("bad.ses");
        // An existing backup is kept, so the one from the previous case would otherwise remain and
        // fail the comparison with this case's bytes.
        std::filesystem::remove(HostOf(path + ".v5"));
        WriteBytes(path, std::string("SessionFile = { CurrentVersion = 5; ") + c.records + " }");
        const std::string original = ReadBytes(path);
        Summary summary;
        // Gives the summary content of its own, so a failed conversion that cleared or replaced
        // its records would be noticed.
        summary.AddStream(9, 0x30001, "kept");
        ReferTo(summary, path);
        const std::string before = roottest::TreeText(*summary.root);
        debugcapture::Start();
        CountedPtr<DVDBaseSession> session;
        // The session is assigned to a variable outside the lambda, so it can be examined after a
        // case that succeeds.
        EXPECT_EQ(testsupport::Raised([&] { session = MakeSession(summary, Folder()); }), c.outcome);
        debugcapture::Take();
        EXPECT_EQ(ReadBytes(path), original);
        // Holds for failed cases too: the backup is made before the records are converted.
        EXPECT_EQ(ReadBytes(path + ".v5"), original);
        if (std::string(c.outcome) != "no error") {
            EXPECT_EQ(roottest::TreeText(*summary.root), before);
            continue;
        }
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->IsConverted());
        EXPECT_EQ(session->GetStreamCount(), c.streams);
        // The records in the successful cases are numbered from 1 without gaps, so the loop
        // reaches all of them.
        for (uint32_t id = 1; id <= c.streams; ++id) {
            Stream::StreamInfoEditor info;
            Find(*session, id).GetStreamInfo(info);
            EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), 0u);
        }
    }
}

TEST_F(SessionUpgrade, ACurrentFileIsLeftAlone) {
    WriteMedia();
    const std::string path = File("movie.ses");
    // Already version 6 and in text form. Had it been rewritten, in whatever form, the byte
    // comparison at the end would probably differ.
    WriteBytes(path, "SessionFile = { CurrentVersion = 6; LastUniqueID = 3; StreamFileArray = [ S = { "
                     "StreamInfo = { Name = \"kept\"; UniqueID = 3; }; } ]; }");
    const std::string original = ReadBytes(path);
    Summary summary;
    ReferTo(summary, path);
    debugcapture::Start();
    auto session = MakeSession(summary, Folder());
    EXPECT_EQ(debugcapture::Take(), "");
    ASSERT_TRUE(session->IsLoaded());
    EXPECT_FALSE(session->IsConverted());
    EXPECT_FALSE(Exists(File("movie.ses.v6")));
    EXPECT_FALSE(Exists(File("movie.ses.v5")));
    session->Save(); // nothing marked: nothing written
    EXPECT_EQ(ReadBytes(path), original);
}

// Every cache below the node loses its child factory; editors stay bound.
TEST_F(SessionUpgrade, ClearingBindingsRemovesEveryChildFactory) {
    // Needs only the legacy tree in memory; no file is written or read in this test.
    NodePtr root = MakeVersion5();
    // Constructing the editor is what gives the root's cache its child factory. The record further
    // down gets one by hand, so the clearing has two levels to reach.
    Stream::SessionFileEditor editor(root->AsMultiNode(), nullptr);
    AVTreeMultiNode* record = root->AsMultiNode()->FindPath("StreamInfoArray/0")->AsMultiNode();
    const AVUndo::ChildFactory factory = Stream::SessionFileEditorBase::kSchema.GetChildFactory();
    AVUndo::SetChildFactory(record, factory);
    // Shows that there is a factory to remove; without this the checks after the clearing could
    // pass on a tree that never had one.
    ASSERT_TRUE(AVUndo::FindCache(root->AsMultiNode())->GetChildFactory());
    ClearEditorBindings(root->AsMultiNode());
    EXPECT_FALSE(AVUndo::FindCache(root->AsMultiNode())->GetChildFactory());
    EXPECT_FALSE(AVUndo::FindCache(record)->GetChildFactory());
    EXPECT_TRUE(editor.IsValid());
    // A null node is accepted and does nothing.
    ClearEditorBindings(nullptr);

    // A bound record keeps its absent children absent.
    Summary bound;
    bound.editor.BindSchema(8);
    const std::string before = roottest::TreeText(*bound.root);
    // The walk over the caches must not create children that the schema allows but the record
    // lacks. Such a child would appear in the text compared below.
    ClearEditorBindings(bound.root->AsMultiNode());
    EXPECT_EQ(roottest::TreeText(*bound.root), before);
}

} // namespace session_upgrade_test
