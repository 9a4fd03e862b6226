// The DVD-Video formatter of the imager: drives the compilation back end from a project to a planned
// volume and its VIDEO_TS entries, writes the VIDEO_TS folder, and opens the streams of its files; with
// the folder sink's questions, the session file estimate and the printed size table it uses.
#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dvd/image/formatters/Formatter.h"

class CVolumeNode;

namespace Image {

// Makes outputPath (a Windows path) ready to take a volume named volumeName (8-bit text; empty: the
// folders go straight into outputPath). A missing folder is made with its parents. When outputPath
// names a file, the user is asked "Target is not a folder. ..." (-27315): OK deletes the file (a
// FileError on failure) and makes the folder. When outputPath\volumeName\VIDEO_TS or ...\AUDIO_TS
// exists, the user is asked "There is already a VIDEO_TS folder ..." (-27316): OK removes both trees.
// Cancel throws "User cancel" (-19012) with nothing removed; a question nobody answers (no caller to
// ask, TesmarSimpleAlert::ConfirmOrRaise) throws its own code and text, nothing removed either. A volume name
// that would lead out of outputPath ("..", rooted, a drive) throws KV_X 'DVer' -1 before anything is asked or
// removed.
void PrepareFolderSink(const std::string& outputPath, const std::string& volumeName);

// Sectors of the session file estimated for VOBs of vobSectors sectors: ceil(vobSectors x 0.005) + 8.
uint32_t SessionFileSectors(uint64_t vobSectors);

// What the MPEG map of one VOB file's session file describes, counted from the volume's plan: the
// elementary streams of its VOBs (every stream but navigation and highlights), the pictures and
// groups of pictures of their video, and the VOBU entries of the other streams (one per VOBU and
// stream).
struct SessionMapCounts {
    uint64_t streams = 0;
    uint64_t pictures = 0;
    uint64_t gops = 0;
    uint64_t unitEntries = 0;
};
// Sectors that the session file of such a map takes at most in the binary tree format. The map has
// an entry per group of pictures of a video stream, holding every picture's headers and position, and
// an entry per VOBU of each other stream: its size follows the pictures and VOBUs, not the VOBs'
// sectors, so that a low bit rate gives a large map for its sectors. Each count is weighed with
// several times what one entry, picture or stream takes (the coded bytes measured on DVD streams,
// with room for user data and quantiser matrices), plus a fixed part for the file's header and code
// table.
uint32_t SessionMapSectors(const SessionMapCounts& counts);

// Estimated sizes of the volume files, in 2048-byte sectors.
struct VolumeSizeTable {
    struct TitleSet {
        uint64_t ifo = 0;
        uint64_t menuVobs = 0;
        uint64_t titleVobs = 0;
    };
    uint64_t managerIfo = 0;
    uint64_t managerMenuVobs = 0;
    std::vector<TitleSet> titleSets; // in the project's title-set order
    uint64_t total = 0;              // every volume file
    uint64_t totalWithFileSystem = 0;
};

// An empty line, then one 28-character line per size (label, number right-aligned with blanks): the
// manager's two, three per title set (numbered from 0), the two totals; then an empty line.
void PrintSizeTable(std::ostream& out, const VolumeSizeTable& sizes);

// The tape-like navigation step that opens every DVD build (black screens and a blue end screen
// around the first title, when the project asks for them); null removes it. The engine installs
// VHSNavigation::AddVHSNavigation at start-up (the stock menus are made above this layer). Its errors
// end the build.
using VHSNavigationStep = void (*)(DREditor& project);
void InstallVHSNavigationStep(VHSNavigationStep step);

// The 8-bit volume name of the project (its VolInfo "disk_name", narrowed).
std::string ProjectVolumeName(DREditor& project);

// The formatter of DVD-Video projects. Each PrepareVolume and ReplanVolume makes a fresh volume object
// (the previous one is deleted); WriteVolume, GetFormatFileStream, SetImageAdditions and CompletePlan
// work on the current one: called before any, they raise KV_X ('KVer', 1). The status object is
// disabled while PrepareVolume and WriteVolume run and enabled again when they end normally. The planning
// passes get no existing folder unless the image lists one.
class DVDFormatter : public Formatter {
public:
    explicit DVDFormatter(TesmarStatus* status = nullptr);
    // Closes the build log, then deletes the volume object.
    ~DVDFormatter() override;

    // Prints the estimated size of every volume file to standard output (PrintSizeTable's form).
    void ReplanVolume(DREditor& project, FileDescriptor& folder) override;
    // Plans the volume and fills the VIDEO_TS part of the image folder's tree. Entries of the disc's
    // files (CollectSources) that no title set of the plan keeps or rewrites are erased from it: they
    // are not on the new disc, and QuerySourceHandling copies them off the disc before it is written. A
    // folder sink is made ready first (PrepareFolderSink: its questions, Cancel -19012, a volume name leaving
    // the output folder 'DVer' -1) and becomes the project's directory reference; the verifier question comes
    // before it. Planning, navigation and entry errors pass through.
    void PrepareVolume(DREditor& project, ImageSink& sink, FileDescriptor& folder) override;
    // Writes the VIDEO_TS folder of the planned volume (VideoTSWriter).
    void WriteVolume() override;
    // Stored in the volume object as its ADP_ID flag; nothing without one.
    void SetForceADPIDBits(int32_t flag) override;
    // The project's file becomes "build.dr" in the volume's base folder.
    void CompletePlan() override;
    void SetImageAdditions(ImageAdditions& additions) override;
    // The VOB files an editable disc already holds that the project still uses. `volumeRoot` is the
    // disc's root folder, `basePath` the text its files' paths start with; a VOB file (extension
    // "vob" in any case) of its VIDEO_TS folder whose path (base path, the image's VIDEO_TS path,
    // the name) is among the collector's paths gets an entry in the image's VIDEO_TS (made when
    // missing) that exists on the target: its name, original name, sectors, extent (byte position
    // / 2048 + the partition start) and dates. A name already entered prints "Entry already exists:
    // " and raises -19024 with the path; volume errors are file errors. Nothing without a collector
    // or without a VIDEO_TS folder on the disc.
    void CollectSources(FileDescriptor& folder, const FileSpec& volumeRoot, const std::string& basePath,
                        DREditorMacros::DRCollector* collector) override;
    // Plans into the mover the moves of the image's VIDEO_TS files that exist on the target and are
    // not planned yet: with `rename` set, a skipped file whose entry is named otherwise is renamed
    // in its own folder (`handling` := 1); any other is copied into `sources` joined with its
    // original path without drive and name (folders made), and so is every disc file the last
    // PrepareVolume took out of the folder because no title set of its plan took it. `handling`
    // starts at 0.
    void QuerySourceHandling(FileDescriptor& folder, const FileSpec& sources, bool rename,
                             DREditorMacros::DRCollector* collector, DREditorMacros::DRMoverBase* mover,
                             uint8_t& handling) override;
    // Relinks every title chain to the title VOB of its title set (RelinkSlideshowPGC for a slideshow,
    // RelinkMoviePGC otherwise). A search pointer naming a chain that is not valid raises -19010.
    void RelinkTitles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) override;
    // One hidden session folder and file in "Velmarin\Sources" per VOB entry of VIDEO_TS (the title
    // VOBs of a title set share the first one's), sized by SessionFileSectors, and the VOB entry's
    // "mpegMapPath" pointing at it; discFiles maps each VOB name to its session name. A missing
    // "VIDEO_TS", "Velmarin" or "Sources" raises -19024 naming it.
    void AddDiscSessionFiles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) override;
    // The jacket pictures: when the project names one (MakeJacketPictures made them), the image root's
    // "JACKET_P" becomes the project's "JACKET_P" folder with its files; nothing otherwise. Session,
    // decoder, encoder and file errors pass on.
    void PrepareProject(DREditor& project, FileDescriptor& folder) override;
    // "VIDEO_TS" and "AUDIO_TS" only.
    void GetFormatFolders(std::set<std::string>& folders) override;
    // The writer stream of the VIDEO_TS file of the entry's name; `value` non-zero asks for the sector
    // headers of an encrypted volume. A VOB that WriteVolume wrote for the current volume is read back
    // from its file instead of being multiplexed again, when that gives the same bytes: no sector headers
    // asked or written, the ADP_ID flag it was written with, the file still of the entry's "sectors".
    void GetFormatFileStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value) override;
    // True when an entry of the image's VIDEO_TS that exists on the target and is skipped stands for the
    // file (its original folder joined with its name equals the file's full path).
    bool IsOnDisc(const FileSpec& file, FileDescriptor& folder) override;
    std::string GetDiscKindName() override; // "DVD"
    // The exception of the first VOB writer stream of GetFormatFileStream whose read failed since the
    // last call (a source of the VOB that cannot be read, naming the file).
    std::exception_ptr TakeStreamFailure() override;
    // The volume's VIDEO_TS and AUDIO_TS folders that the last PrepareVolume of a folder sink made, and
    // the volume folder when it made that too, removed while they are empty.
    void RemoveMadeFolders() override;

    // The phases of PrepareVolume after the folder sink: volume object, analysis, stream planning with
    // the existing disc's files (none when ignoreExistingFolder), navigation. Writes no file.
    void RunPhases(DREditor& project, FileDescriptor& folder, bool editOnDisk, bool ignoreExistingFolder);

    // The current volume object; null before the first PrepareVolume or ReplanVolume.
    CVolumeNode* Volume() const noexcept { return volume_.get(); }

private:
    CVolumeNode& CurrentVolume() const;
    // The VOB file `name` WriteVolume wrote for the volume, as GetFormatFileStream takes it; else empty.
    CountedPtr<rt_stream> OpenWrittenVOB(CVolumeNode& volume, const std::string& name,
                                         uint32_t sectors) const;

    std::unique_ptr<CVolumeNode> volume_;
    // Original paths of the disc's files the last PrepareVolume erased from the image's VIDEO_TS.
    std::vector<std::string> unplannedDiscFiles_;
    // The folders the last PrepareVolume of a folder sink made, innermost first.
    std::vector<std::string> madeFolders_;
    // The ADP_ID flag WriteVolume wrote the current volume's folder with; -1 before it wrote one.
    int32_t writtenADPFlag_ = -1;
    // Where the streams of GetFormatFileStream put the exception of a failed read (shared with them:
    // a stream may outlive the formatter's call).
    std::shared_ptr<std::exception_ptr> streamFailure_ = std::make_shared<std::exception_ptr>();
};

} // namespace Image
