// The VideoCD example's engine side: the project, the import of the source, and the formatter's
// PrepareVolume and WriteVolume into a folder.
#include "examples/vcd_disc/VcdDisc.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/ifo/StillFormats.h"
#include "dvd/image/formatters/CDFormatter.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDUnits.h"
#include "dvd/vcd/formatter/SVCDSourceCheck.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "outside/win32/files/Drives.h"

extern char** environ;

namespace vcddisc {

bool StartEngine(char drive, const std::string& hostFolder) {
    win32::DriveConfig config;
    config.hostFolder = std::filesystem::absolute(hostFolder).string();
    config.label = "VCDWORK";
    if (!win32::MapDrive(drive, config)) return false;
    InstallWindowsFileSystems();
    RegisterProjectEditorPrototypes();
    return true;
}

namespace {

// Runs a program with its arguments as they stand: no shell reads them, so a folder name with quotes
// or spaces is only a name.
bool RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool MakeSampleSource(const std::string& path, bool svcd) {
    const std::string picture = svcd ? "480x480" : "352x240";
    std::vector<std::string> command = {"ffmpeg",
                                        "-nostdin",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc=size=" + picture + ":rate=30000/1001",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "sine=sample_rate=44100",
                                        "-t",
                                        "4",
                                        "-threads",
                                        "1"};
    const std::vector<std::string> coding =
        svcd ? std::vector<std::string>{"-target", "ntsc-svcd", "-slices", "1"}
             : std::vector<std::string>{"-c:v",     "mpeg1video", "-b:v", "1150k", "-maxrate", "1150k",
                                        "-bufsize", "327680",     "-g",   "18",    "-aspect",  "4:3",
                                        "-c:a",     "mp2",        "-b:a", "224k",  "-ar",      "44100",
                                        "-ac",      "2",          "-f",   "vcd"};
    command.insert(command.end(), coding.begin(), coding.end());
    command.push_back(path);
    return RunProgram(command);
}

namespace {

// Class of a still picture stream and kind of the file it is imported from.
constexpr uint32_t kStillClass = 0x20009;
constexpr uint32_t kStillFile = 2;

// A menu chain over a black still of the disc's size, with one numbered button per title: the still
// is encoded into "menu.m1v" in the drive's root and imported into a session of its own; the buttons
// live in the "menu" of the session-file entry (type 1) that the menu track names.
void AddMenu(DREditor& project, const std::string& root, bool svcd,
             const std::vector<std::pair<std::string, std::string>>& titles) {
    StillEncodeSettings settings;
    settings.videoMode = 2; // NTSC
    settings.aspect = 1;
    settings.format = svcd ? 1 : 0;
    settings.width = svcd ? 480 : 352;
    settings.height = svcd ? 480 : 240;
    std::unique_ptr<WinPIPixmap> picture =
        CreateStillPixmap(static_cast<uint16_t>(settings.width), static_cast<uint16_t>(settings.height));
    if (!picture) throw std::bad_alloc();
    const FileSpec still(root + (svcd ? "menu.m2v" : "menu.m1v"));
    MPEGStillEncoder().EncodeFile(still, settings, *picture);
    const std::string stillEntry = project.GetSessionFilesSet().AddNew().GetName();
    std::vector<DVDStream> made;
    {
        BasicSessionFileMgr manager(project, stillEntry);
        manager.GetSession().ImportFile(still, kStillFile, kStillClass, made, Tickler());
    }
    if (made.empty()) ThrowDVDErr(-19803);

    PGCEditor menu = project.GetPGCArray().Append();
    menu.SetDomainType(3);
    SegmentEditor background = menu.InsertTrackOfType(1, true).AppendSegment();
    background.GetStreamRef().SetSFRef(stillEntry);
    background.GetStreamRef().SetStreamID(made.front().GetUniqueID());
    background.SetStreamClassType(static_cast<Stream::eStreamClassType>(kStillClass));
    background.SetPgcRelativePlayTime(made.front().GetDuration());

    // Item 0 is the background; each further item is button n linked to its title.
    std::string text = "SF = { SFType = 1; menu = { MenuItems = [ B0 = { Label = \"background\" }";
    for (size_t i = 0; i < titles.size(); ++i)
        text += ", B" + std::to_string(i + 1) +
                " = { Label = \"play\"; HLILayer = { ButtonNumber = " + std::to_string(i + 1) +
                "; Commands = [ c = { components = { mainDestination = \"" + titles[i].first +
                "\"; subDestination = \"" + titles[i].second + "\"; }; } ]; }; }";
    text += " ]; }; }";
    std::istringstream in(text);
    NodePtr parsed(ParseAVTreeText(in));
    if (!parsed) ThrowKVErr(1);
    const std::string menuEntry = "menu.ses";
    project.GetSessionFilesSet().GetNode()->AddChildNamed(AVTreeRef(parsed.Get()), menuEntry.c_str());
    menu.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(menuEntry);
}

// The host file behind the drive's name: the user's own source where the work folder holds a link to it.
std::string HostSourceName(const std::string& hostFolder, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(hostFolder) / name;
    std::error_code failed;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, failed);
    return failed ? path.string() : resolved.string();
}

} // namespace

BinCueLayout BuildVcdFolder(char drive, const std::string& hostFolder, const std::string& mpegName, bool svcd,
                            uint32_t menuButtons, const std::function<void(DREditor&)>& beforeBuild) {
    const std::string root = std::string(1, drive) + ":\\";
    NodePtr tree(new AVTree(InternName("DR")));
    DREditor project(tree->AsMultiNode(), AVUndoAccessor());
    project.SetProjectFile(FileSpec(root + "vcd.dvp"));
    project.SetProjectType(static_cast<eProjectType>(svcd ? 1 : 2));
    ToDoEditor(project.GetToDoNode()).SetHasBeenChecked(true);

    // The source's video and audio streams, and one title playing them.
    const std::string entry = project.GetSessionFilesSet().AddNew().GetName();
    std::vector<DVDStream> made;
    const std::string sourceFile = HostSourceName(hostFolder, mpegName);
    try {
        BasicSessionFileMgr manager(project, entry);
        manager.GetSession().ImportFile(FileSpec(root + mpegName), 6, 0, made, Tickler());
    } catch (KV_X& error) {
        // The import's errors do not say which file they are about: the source follows their text.
        error.SetMessage(std::string(error.what()) + ": cannot import " + sourceFile);
        throw;
    }
    // A title plays the source's picture: a source without MPEG video (audio only) has none to give.
    if (std::none_of(made.begin(), made.end(), [](const DVDStream& s) { return s.IsVideo(); }))
        throw KV_X(kDomainDVD, kSVCDSourceRefused, sourceFile + ": the source holds no MPEG video stream");
    // One title, or one per menu button, each playing the whole source.
    std::vector<std::pair<std::string, std::string>> titles; // chain and entry point names
    for (uint32_t t = 0; t < std::max<uint32_t>(menuButtons, 1); ++t) {
        PGCEditor title = project.GetPGCArray().Append();
        title.SetDomainType(4);
        // One entry point at the start: the disc's first entry.
        (void)title.GetEntryPointArray().InsertAtTime(0.0);
        for (const DVDStream& stream : made) {
            const bool video = stream.IsVideo();
            if (!video && !stream.IsAudio()) continue;
            const double seconds = stream.GetDuration();
            if (video) title.SetUserPlayTime(seconds);
            SegmentEditor segment = title.InsertTrackOfType(video ? 1 : 2, true).AppendSegment();
            segment.GetStreamRef().SetSFRef(entry);
            segment.GetStreamRef().SetStreamID(stream.GetUniqueID());
            segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(stream.GetStreamClassType()));
            segment.SetPgcRelativePlayTime(seconds);
        }
        titles.emplace_back(title.GetName(), title.GetEntryPointAt(0).GetName());
    }
    if (menuButtons > 0) AddMenu(project, root, svcd, titles);
    if (beforeBuild) beforeBuild(project);

    // The image script's sink is the folder "out"; its data folder receives the volume's tree.
    NodePtr script(new AVTree(InternName("ImageScript")));
    Image::ImageScriptEditorBase::kSchema.BindSchema(script->AsMultiNode(), 0);
    Image::ImageScript doc(
        EditorLocator{script->AsMultiNode(), script->AsMultiNode(), AVUndoAccessor(), nullptr});
    Image::ImageSink sink;
    doc.GetSink(sink);
    sink.SetIsFolder(true);
    sink.SetFileSpec(FileSpec(root + "out"));
    Image::ImageSource source;
    doc.GetSource(source);
    Image::FileDescriptor folder;
    source.GetDataFolder(folder);

    std::unique_ptr<Image::CDFormatter> kind;
    if (svcd)
        kind = std::make_unique<Image::SVCDFormatter>(nullptr);
    else
        kind = std::make_unique<Image::VCDFormatter>(nullptr);
    Image::CDFormatter& formatter = *kind;
    formatter.PrepareVolume(project, sink, folder);
    formatter.WriteVolume();
    formatter.EndBuildLog();

    // Where the pieces lie: the control files, the segment items and each MPEG track at its start.
    const std::filesystem::path volume =
        std::filesystem::path(hostFolder) / "out" / SVCDBuildVolumeName(project);
    SVCDVolumePlan& plan = formatter.GetVolumePlan();
    BinCueLayout layout;
    layout.volumeLabel = svcd ? "SUPERVIDEOCD" : "VIDEOCD";
    layout.controlFolder = formatter.GetControlFolderName();
    layout.trackFolder = formatter.GetMovieFolderName();
    const std::filesystem::path control = volume / layout.controlFolder;
    if (svcd)
        layout.control = {(control / "INFO.SVD").string(),   (control / "ENTRIES.SVD").string(),
                          (control / "LOT.SVD").string(),    (control / "PSD.SVD").string(),
                          (control / "SEARCH.DAT").string(), (control / "TRACKS.SVD").string()};
    else
        layout.control = {(control / "INFO.VCD").string(), (control / "ENTRIES.VCD").string(),
                          (control / "LOT.VCD").string(), (control / "PSD.VCD").string()};
    for (const char* name : {"LOT_X.VCD", "PSD_X.VCD"}) {
        const std::filesystem::path file = volume / "EXT" / name;
        if (!svcd && std::filesystem::exists(file)) layout.ext.push_back(file.string());
    }
    SVCDEditor node = project.GetSVCD();
    layout.firstSegmentAddress = node.GetFirstSegmentAddress();
    EditorArray<SVCDTrackEditor> tracks = node.GetSVCDTracks();
    uint32_t item = 0;
    for (uint32_t j = 0; j < tracks.GetCount(); ++j) {
        SVCDTrackEditor track = tracks.GetAt(j);
        if (track.GetIsSPItem()) {
            layout.segments.push_back((volume / "SEGMENT" / plan.GetItemFileName(item)).string());
            item += SVCDSegmentUnits(track.GetNoOfSectors());
        } else {
            layout.tracks.push_back(
                {(volume / layout.trackFolder / plan.GetTrackFileName(track.GetAVTrackNo())).string(),
                 track.GetStartSector()});
        }
    }
    return layout;
}

} // namespace vcddisc
