// The (S)VCD formatters of the imager: their names, the numbered item names, the disc's session-file
// entries, the capacity check of a planned VideoCD, and the folder sink made ready, asked about and
// refused for a volume name that would leave it.
#include "dvd/image/formatters/CDFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/Imager.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

std::string EntryName(const Image::DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

TEST(CDFormatterNames, KindAndFolderNamesOfBothKinds) {
    mgrtest::EnsurePrototypes();
    Image::SVCDFormatter svcd(nullptr);
    Image::VCDFormatter vcd(nullptr);
    const struct {
        Image::CDFormatter* formatter;
        const char* kind;
        const char* movie;
        const char* control;
    } rows[] = {{&svcd, "SVCD", "MPEG2", "SVCD"}, {&vcd, "VCD", "MPEGAV", "VCD"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.formatter->GetDiscKindName(), row.kind);
        EXPECT_EQ(row.formatter->GetMovieFolderName(), row.movie);
        EXPECT_EQ(row.formatter->GetControlFolderName(), row.control);
        EXPECT_EQ(row.formatter->GetSegmentFolderName(), "SEGMENT");
        EXPECT_EQ(row.formatter->GetExtFolderName(), "EXT");
        std::set<std::string> folders = {"VIDEO_TS"};
        row.formatter->GetFormatFolders(folders);
        EXPECT_EQ(folders, (std::set<std::string>{row.movie, row.control, "SEGMENT", "EXT"}));
        // No plan yet: the plan and the writing phase need one.
        EXPECT_EQ(imagetest::RaisedText([&] { row.formatter->WriteVolume(); }), "1 K.V. err");
        EXPECT_EQ(imagetest::RaisedText([&] { (void)row.formatter->GetVolumePlan(); }), "1 K.V. err");
    }
}

TEST(CDFormatterNames, NextNumberedItemName) {
    mgrtest::EnsurePrototypes();
    Image::VCDFormatter formatter(nullptr);
    const struct {
        const char* name;
        const char* next;
    } rows[] = {
        {"ITEM0007.MPG", "ITEM0008.MPG"},
        {"ITEM0099.DAT", "ITEM0100.DAT"},
        {"ITEM9999.MPG", "ITEM10000.MPG"},
        {"ITEM0001", "ITEM0002"},
        {"ITEM", "ITEM"},
        {"AVSEQ01.DAT", "AVSEQ01.DAT"},
    };
    for (const auto& row : rows) EXPECT_EQ(formatter.NextNumberedName(row.name), row.next) << row.name;
}

// A project in drive T: and an image script: its sink (a folder sink on T:\out) and its data folder,
// whose directory tree the formatter fills or a test writes by hand.
class CDFormatterScript : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        win32::ResetMessageBoxes();
        Image::ImageScriptEditorBase::kSchema.BindSchema(script->AsMultiNode(), 0);
        Image::ImageScript doc(
            EditorLocator{script->AsMultiNode(), script->AsMultiNode(), AVUndoAccessor(), nullptr});
        doc.GetSink(sink);
        doc.GetSource(source);
        source.GetDataFolder(folder);
        sink.SetIsFolder(true);
        sink.SetFileSpec(FileSpec("T:\\out"));
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        folder = Image::FileDescriptor();
        source = Image::ImageSource();
        sink = Image::ImageSink();
        SessionMgrTest::TearDown();
    }

    NodePtr script{new AVTree(InternName("ImageScript"))};
    Image::ImageSink sink;
    Image::ImageSource source;
    Image::FileDescriptor folder;
};

// The data folder's tree written by hand below a root entry "DISC".
class CDFormatterTree : public CDFormatterScript {
protected:
    void SetUp() override {
        CDFormatterScript::SetUp();
        folder.GetDirEntry(top);
        top.SetName("DISC");
        top.SetIsDirectory(true);
    }
    void TearDown() override {
        top = Image::DirEntry();
        CDFormatterScript::TearDown();
    }
    Image::DirEntry Add(Image::DirEntry& parent, const std::string& name, bool isFolder,
                        uint32_t sectors = 0) {
        Image::DirEntry entry = parent.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetIsDirectory(isFolder);
        entry.SetSectors(sectors);
        return entry;
    }

    Image::DirEntry top;
};

// Every file of the segment folder, then of the movie folder, gets a hidden session folder in
// "Velmarin\Sources" with its ".ses" estimate (a half percent of the file's sectors, rounded up, plus
// 8), a map path naming it, and a project entry of SFType 3; a name taken already is numbered.
TEST_F(CDFormatterTree, DiscSessionFilesForEveryMpegFile) {
    Image::DirEntry velmarin = Add(top, "Velmarin", true);
    Image::DirEntry sources = Add(velmarin, "Sources", true);
    Image::DirEntry segments = Add(top, "SEGMENT", true);
    Image::DirEntry movies = Add(top, "MPEGAV", true);
    Add(segments, "ITEM0001.DAT", false, 50);
    Add(movies, "AVSEQ01.DAT", false, 1100);
    project->editor.GetOrAddSessionFile("AVSEQ01_DAT");

    Image::VCDFormatter formatter(nullptr);
    Image::NameMap discFiles = {{"stale", "entry"}};
    formatter.AddDiscSessionFiles(project->editor, folder, discFiles);
    EXPECT_EQ(discFiles,
              (Image::NameMap{{"ITEM0001.DAT", "ITEM0001_DAT"}, {"AVSEQ01.DAT", "AVSEQ01_001_DAT"}}));

    const struct {
        const char* session;
        uint32_t sectors;
        const char* mapped;
    } rows[] = {{"ITEM0001_DAT", 9, "SEGMENT\\ITEM0001.DAT"}, {"AVSEQ01_001_DAT", 14, "MPEGAV\\AVSEQ01.DAT"}};
    Image::DirEntryArray held = sources.GetEntries();
    ASSERT_EQ(held.GetCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const auto& row = rows[i];
        Image::DirEntry holder = held.GetEntry(i);
        EXPECT_EQ(EntryName(holder), row.session);
        EXPECT_TRUE(holder.GetIsDirectory());
        EXPECT_TRUE(holder.GetHidden());
        Image::DirEntry file = holder.GetEntries().GetEntry(0);
        EXPECT_EQ(EntryName(file), std::string(row.session) + ".ses");
        EXPECT_FALSE(file.GetIsDirectory());
        EXPECT_TRUE(file.GetHidden());
        EXPECT_EQ(file.GetSectors(), row.sectors) << row.session;
        // The four bytes of each code in memory read as the text: "XqSn", "QbWk".
        EXPECT_EQ(file.GetFileType(), 0x6E537158u);
        EXPECT_EQ(file.GetFileCreator(), 0x6B576251u);
        Image::DirEntry mapped;
        top.FindByPath(mapped, std::string("DISC\\") + row.mapped);
        std::string path;
        EXPECT_EQ(mapped.GetMpegMapPath(), file.GetPath(path));
        EXPECT_EQ(path, std::string("DISC\\Velmarin\\Sources\\") + row.session + "\\" + row.session + ".ses");
        ASSERT_TRUE(project->editor.HasSessionFile(row.session));
        SFEditor entry = project->editor.GetSessionFileByName(row.session);
        EXPECT_EQ(static_cast<uint32_t>(entry.GetSFType()), 3u);
        EXPECT_EQ(entry.GetSessionFileRef().GetStoredPath(),
                  std::string("Sources\\") + row.session + "\\" + row.session + ".ses");
    }
}

TEST_F(CDFormatterTree, MissingArchiveOrFormatFoldersAreNamed) {
    Image::VCDFormatter formatter(nullptr);
    Image::NameMap discFiles;
    EXPECT_EQ(
        imagetest::RaisedText([&] { formatter.AddDiscSessionFiles(project->editor, folder, discFiles); }),
        "-19024 Internal Software Error");
    Image::DirEntry velmarin = Add(top, "Velmarin", true);
    Add(velmarin, "Sources", true);
    try {
        formatter.AddDiscSessionFiles(project->editor, folder, discFiles);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19024);
        EXPECT_EQ(error.GetContext(), "SEGMENT");
    }
}

// A VideoCD of one title from the VideoCD rates of ffmpeg, built to the folder T:\out.
class CDFormatterBuild : public CDFormatterScript {
protected:
    void MakeTitle() {
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        int status = 0;
        // The same title in every test: made once per run.
        outsidetool::MadeOnce(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=352x240:rate=30000/1001 "
            "-f lavfi -i sine=sample_rate=44100 -t 2 -threads 1 -c:v mpeg1video -b:v 1150k "
            "-maxrate 1150k -bufsize 327680 -g 18 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vcd",
            Host() / "proj" / "vcd.mpg", &status);
        ASSERT_EQ(status, 0);
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\vcd.mpg"), 6, 0, made, Tickler());
        ASSERT_EQ(made.size(), 2u);
        project->editor.SetProjectType(static_cast<eProjectType>(2));
        ToDoEditor(project->editor.GetToDoNode()).SetHasBeenChecked(true);
        PGCEditor pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.SetUserPlayTime(2.0);
        const uint32_t classes[] = {0x10001, 0x30003};
        for (uint32_t i = 0; i < 2; ++i) {
            SegmentEditor segment = pgc.InsertTrackOfType(int32_t(i + 1), true).AppendSegment();
            segment.GetStreamRef().SetSFRef(project->sfName);
            segment.GetStreamRef().SetStreamID(made[i].GetUniqueID());
            segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(classes[i]));
            segment.SetPgcRelativePlayTime(2.0);
        }
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& call : win32::MessageBoxCalls()) texts.push_back(call.text);
        return texts;
    }
};

// Capacity 0 checks only the addresses a disc time names; exactly the volume's sectors pass; one fewer
// logs both numbers and raises -27804 naming them, with the plan kept; a new plan (ReplanVolume) is held
// to the addresses only.
TEST_F(CDFormatterBuild, CapacityCheckOfThePlannedVolume) {
    MakeTitle();
    project->editor.SetDirectoryReferencePath("T:\\out");
    std::filesystem::create_directories(Host() / "out");
    Image::VCDFormatter formatter(nullptr);
    formatter.MultiplexAndNavulate(project->editor, 0);
    ASSERT_NE(formatter.GetSVCDFormatter(), nullptr);
    const uint32_t sectors = formatter.GetSVCDFormatter()->GetTotalSectors();
    EXPECT_GT(sectors, 450u + 225u);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.MultiplexAndNavulate(project->editor, sectors); }),
              "no error");

    formatter.BeginBuildLog("T:\\out", project->editor);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.MultiplexAndNavulate(project->editor, sectors - 1); }),
              "-27804 Insufficient Space: the disc needs " + std::to_string(sectors) +
                  " sectors; the medium holds " + std::to_string(sectors - 1));
    formatter.EndBuildLog();
    EXPECT_NE(formatter.GetSVCDFormatter(), nullptr);
    std::ifstream log(Host() / "out" / "build.log");
    const std::string text(streamrest::ReadRest(log));
    EXPECT_NE(text.find("Error: Calculated total numbers of sectors = " + std::to_string(sectors) +
                        " is larger than maximum disc capacity " + std::to_string(sectors - 1) + "\n"),
              std::string::npos)
        << text;

    // A new plan has no capacity limit and describes the volume below the folder's entry.
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.ReplanVolume(project->editor, folder); }), "no error");
    Image::DirEntry root;
    folder.GetDirEntry(root);
    EXPECT_TRUE(root.GetIsDirectory());
    Image::DirEntry tracks;
    ASSERT_TRUE(root.LookupEntry("MPEGAV", tracks, true));
    Image::DirEntry track;
    EXPECT_TRUE(tracks.LookupEntry("AVSEQ01.DAT", track, true));
}

// A file where the folder should be is asked about once and replaced by the folder; the volume is
// planned there and described in the folder's directory tree; WriteVolume writes its files.
TEST_F(CDFormatterBuild, AFileInTheFoldersPlaceIsAskedAboutOnceThenTheVolumeIsBuiltThere) {
    MakeTitle();
    std::ofstream(Host() / "out") << "not a folder";
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    Image::VCDFormatter formatter(nullptr);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(project->editor, sink, folder); }),
              "no error");
    formatter.EndBuildLog();
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].rfind("Target is not a folder.", 0), 0u) << Questions()[0];
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out"));
    EXPECT_EQ(project->editor.GetDirectoryReferencePath(), "T:\\out");

    Image::DirEntry root;
    folder.GetDirEntry(root);
    EXPECT_TRUE(root.GetIsDirectory());
    EXPECT_EQ(root.GetCreationDate(), formatter.GetTimeStamp());
    EXPECT_EQ(root.GetModifiedDate(), formatter.GetTimeStamp());
    for (const char* name : {"VCD", "MPEGAV", "SEGMENT", "EXT"}) {
        Image::DirEntry child;
        EXPECT_TRUE(root.LookupEntry(name, child, true)) << name;
    }
    formatter.WriteVolume();
    const std::filesystem::path volume = Host() / "out" / "VCDVolume";
    for (const char* file :
         {"VCD/INFO.VCD", "VCD/ENTRIES.VCD", "VCD/LOT.VCD", "VCD/PSD.VCD", "MPEGAV/AVSEQ01.DAT"})
        EXPECT_TRUE(std::filesystem::is_regular_file(volume / file)) << file;
    EXPECT_EQ(std::filesystem::file_size(volume / "VCD" / "INFO.VCD"), 2048u);

    // The image's streams of the same files (the format folders go through slot 20): a track's bytes
    // are the written file's, a control file's are the file padded with zeros to whole sectors.
    for (const char* path :
         {"VCD\\INFO.VCD", "VCD\\ENTRIES.VCD", "VCD\\LOT.VCD", "VCD\\PSD.VCD", "MPEGAV\\AVSEQ01.DAT"}) {
        Image::DirEntry entry;
        root.FindByPath(entry, std::string("VCDVolume\\") + path);
        CountedPtr<rt_stream> stream;
        formatter.GetStream(stream, entry, 0, false);
        ASSERT_NE(stream.Get(), nullptr) << path;
        std::vector<uint8_t> streamed(4 << 20);
        uint32_t got = 0, more = 0;
        (void)stream.Get()->Read(streamed.data(), uint32_t(streamed.size()), &got);
        while (got < streamed.size() &&
               stream.Get()->Read(streamed.data() + got, uint32_t(streamed.size() - got), &more) == 0 &&
               more > 0)
            got += more;
        streamed.resize(got);
        std::string hostPath = path;
        std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
        std::ifstream in(volume / hostPath, std::ios::binary);
        std::vector<uint8_t> file(streamrest::ReadRest(in));
        const bool track = hostPath.rfind("MPEGAV", 0) == 0;
        EXPECT_EQ(streamed.size(), track ? file.size() : (file.size() + 2047) / 2048 * 2048) << path;
        EXPECT_TRUE(std::equal(file.begin(), file.end(), streamed.begin())) << path;
        EXPECT_TRUE(std::all_of(streamed.begin() + long(std::min(file.size(), streamed.size())),
                                streamed.end(), [](uint8_t b) { return b == 0; }))
            << path;
    }
    // A flagged request of a format file is refused.
    Image::DirEntry info;
    root.FindByPath(info, "VCDVolume\\VCD\\INFO.VCD");
    CountedPtr<rt_stream> refused;
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GetFormatFileStream(refused, info, 1); }),
              "-19024 Internal Software Error");

    // A second build to the same place asks about the earlier build's folders; Cancel keeps them.
    win32::ResetMessageBoxes();
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    Image::VCDFormatter again(nullptr);
    EXPECT_EQ(imagetest::RaisedText([&] { again.PrepareVolume(project->editor, sink, folder); }),
              "-19012 User cancel");
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].rfind("There is already a VIDEO_TS folder at this location.", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(volume / "MPEGAV" / "AVSEQ01.DAT"));
}

// A volume name that is not one plain folder name is refused before anything is asked, removed or
// made: the file in the folder's place stays.
TEST_F(CDFormatterBuild, AVolumeNameLeavingTheFolderIsRefusedFirst) {
    MakeTitle();
    for (const char* name : {"..\\up", "\\rooted", "C:disc", "a\\b", ".."}) {
        win32::ResetMessageBoxes();
        std::filesystem::remove_all(Host() / "out");
        std::ofstream(Host() / "out") << "not a folder";
        project->editor.GetVolInfo().SetDisk_name(NarrowToWide(name));
        Image::VCDFormatter formatter(nullptr);
        EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(project->editor, sink, folder); }),
                  "-1 Volume folder outside the output folder.")
            << name;
        EXPECT_TRUE(Questions().empty()) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "out")) << name;
    }
}

// A VideoCD project built by the imager into a folder sink: the imager makes the VideoCD formatter, the
// folder target writes the volume's control and track files, and the full archive of the project
// lies beside them (the project, its session kept in the project and its source).
TEST_F(CDFormatterBuild, TheImagerBuildsAVideoCDFolderWithItsArchive) {
    MakeTitle();
    std::filesystem::create_directories(Host() / "tmp");
    Image::ImageScript script = project->editor.GetImageScript();
    Image::ImageSink out;
    script.GetSink(out);
    out.SetIsFolder(true);
    out.SetFileSpec(FileSpec("T:\\disc"));
    Image::ImageOptions options;
    script.GetOptions(options);
    FileRef(options.GetTempDirectoryNode()).SetFromPath("T:\\tmp", FileSpec());
    Image::ImageSource scriptSource;
    script.GetSource(scriptSource);
    Image::ImageFolders folders;
    scriptSource.GetFolders(folders);
    Image::FileDescriptor authoring = folders.Append();
    authoring.SetIsAuthoringScript(true);
    authoring.SetIncludeAs(static_cast<Image::as_inclusions>(2));

    TesmarStatus status;
    Image::image imager(script, &status);
    EXPECT_EQ(imagetest::RaisedText([&] {
                  imager.Prepare();
                  imager.Build();
                  imager.Finish();
              }),
              "no error");
    imager.set_exclusive_access(false);
    ASSERT_NE(dynamic_cast<Image::VCDFormatter*>(imager.GetFormatter()), nullptr);

    const std::filesystem::path disc = Host() / "disc";
    for (const char* file : {"VCDVolume/VCD/INFO.VCD", "VCDVolume/VCD/ENTRIES.VCD", "VCDVolume/VCD/LOT.VCD",
                             "VCDVolume/VCD/PSD.VCD", "VCDVolume/MPEGAV/AVSEQ01.DAT"})
        EXPECT_TRUE(std::filesystem::is_regular_file(disc / file)) << file;
    std::ifstream info(disc / "VCDVolume" / "VCD" / "INFO.VCD", std::ios::binary);
    std::string magic(8, '\0');
    info.read(magic.data(), 8);
    EXPECT_EQ(magic, "VIDEO_CD");
    // The track holds whole 2324-byte sectors of the source's packs.
    EXPECT_EQ(std::filesystem::file_size(disc / "VCDVolume" / "MPEGAV" / "AVSEQ01.DAT") % 2324, 0u);
    EXPECT_GT(std::filesystem::file_size(disc / "VCDVolume" / "MPEGAV" / "AVSEQ01.DAT"), 100000u);

    // The archive beside the volume's folders: the project copy as written, and the session file of the
    // track, which the map stream filled while the track was written: each stream names the track.
    const std::filesystem::path archive = disc / "VCDVolume" / "Velmarin";
    std::ifstream egg(Host() / "tmp" / "TesmarDRWork0000" / "Egg0000.dr", std::ios::binary);
    std::ifstream copied(archive / "project.dvd", std::ios::binary);
    const std::string eggBytes(streamrest::ReadRest(egg));
    const std::string copiedBytes(streamrest::ReadRest(copied));
    EXPECT_GT(eggBytes.size(), 0u);
    EXPECT_EQ(copiedBytes, eggBytes);
    FileSpec sessionFile("T:\\disc\\VCDVolume\\Velmarin\\Sources\\AVSEQ01_DAT\\AVSEQ01_DAT.ses");
    ASSERT_TRUE(sessionFile.Exists());
    EXPECT_EQ(sessionFile.GetSize() % 2048, 0u);
    universal_file_rt_stream in(&sessionFile, kFileStreamRead);
    const NodePtr tree(ReadAVTreeBinary(in));
    ASSERT_TRUE(tree);
    Stream::SessionFileEditor session(tree->AsMultiNode(), nullptr);
    ASSERT_EQ(session.GetStreamFileCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        Stream::StreamFileEditor file;
        session.GetStreamFile(i, file);
        FileRef part;
        file.GetFirstPartFile(part);
        ASSERT_TRUE(part.IsValid());
        EXPECT_EQ(part.GetRelativePath(), "..\\..\\..\\MPEGAV\\AVSEQ01.DAT");
    }
}

} // namespace
