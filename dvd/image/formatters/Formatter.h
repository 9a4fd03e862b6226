// The base of the disc-kind formatters of the imager: the build driver's slots, the build log, the
// verifier question, the stream lookup of the image's files and the naming helpers of the archive.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dvd/image/StreamLocator.h"

class CMainUI;
class DREditor;
class FileSpec;
class PGCEditor;
class TesmarStatus;
class imageFeedBack;
namespace DREditorMacros {
class DRCollector;
class DRMoverBase;
} // namespace DREditorMacros
namespace Stream {
class SessionFileEditor;
}

namespace Image {

class DirEntryArray;
class FileDescriptor;
class ImageAdditions;
class ImageSink;

// Name to name, in the usual string order: disc media file to session file (disc-file map), or full
// source path to where the archived project finds it on the disc (source map: "Sources\<name>" or
// "..\SlideShow\<chain>\<name>"; a session file's path to its folder name in "Sources").
using NameMap = std::map<std::string, std::string>;

// A four-character code as a 32-bit field whose bytes in memory read as the text (little-endian).
constexpr uint32_t FourCharacterField(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// The byte lengths and relative paths of a title set's video parts that one map stream covers.
struct VOBMapParts {
    std::vector<std::string> paths;
    std::vector<uint64_t> lengths;
};

// The parts a map stream of `entry` (a file of the format folder `folder`) covers: the entry itself,
// and for a name VTS_nn_1.VOB the parts 2 to 9 of the same title set that `folder` holds, up to the
// first missing one. Each path is "..\..\..\<folder name>\<part>"; each length the part's "sectors"
// times 2048.
VOBMapParts CollectVOBMapParts(DirEntry& entry, DirEntry& folder);

// Owned by the imager, which calls the slots in the order of a build and deletes it through slot 0.
// Every operation runs on the build's thread. Nothing is caught here: every exception passes to the
// imager.
class Formatter : public StreamLocator {
public:
    // Reports through `status` (not owned) when given, else through a status object of its own.
    // A part that cannot be made raises KV_X ('KVer', 1).
    explicit Formatter(TesmarStatus* status);
    // 0: closes the build log (EndBuildLog).
    ~Formatter() override;

    // 1: the bytes of a file of the image. A flag, or an unbound entry, gives nothing. A file outside
    // the format folders gives its session file in the binary tree form, padded with zeros to exactly
    // its "sectors" estimate (2048-byte sectors), or nothing when it has no stream file; a form that
    // needs more sectors prints "Actual Stream size : ..." to standard output and raises the file error
    // -27326 ("Invalid Stream File") naming the entry; a ring that cannot be made raises its error
    // code in 'DVer'. A file inside a format folder gives the kind's stream (slot 20), wrapped in a
    // map stream when its "mpegMapPath" names a session file (the path is cleared; a missing step
    // raises -27326).
    void GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) override;
    virtual void ReplanVolume(DREditor& project, FileDescriptor& folder) = 0;                   // 2
    virtual void PrepareVolume(DREditor& project, ImageSink& sink, FileDescriptor& folder) = 0; // 3
    // 4: the editable copy of the project on the disc. The support file "add.egg" makes the folder's
    // "include_as" 2, else "dont.add.egg" makes it 0; 0 adds nothing. Otherwise the working folder
    // "TesmarDRWork0000" in `temporaryFolder` (the system's temporary folder when unset) is made anew
    // with "Velmarin" and "Velmarin\Sources" (-27325 naming a folder that cannot be made), the image
    // tree gets a fresh "Velmarin" with its hidden "Sources", the project copy is relinked to the
    // disc's files (slots 18, 17), stripped of menu data below 2 (21), of empty and unused session
    // files and palette entries (22), its cache cleared, its sources gathered (24, 23), written as
    // "Egg0000.dr" and entered as the project's name with ".dvd" (at most 244 characters), and the
    // read-me page of "click_me_data_folder" (else "TesmarResources" beside the program) is written
    // into "TempClickMe" and entered (26, 27). The working folder stays: the entries point into it.
    virtual void AddProjectArchive(DREditor& project, const FileSpec& temporaryFolder,
                                   FileDescriptor& folder);
    // Takes what AddProjectArchive entered out of the folder's directory tree again, as though the
    // folder's "include_as" had been 0: the root's "Velmarin" and "SlideShow" entries, and the map
    // paths by which the format folders' media files would fill the archive's session files. The
    // working files stay; nothing refers to them any more.
    void RemoveProjectArchive(FileDescriptor& folder);
    // Why a stream the formatter handed out for a file of the image failed, when the stream kept the
    // exception (a source that cannot be read, named): taken once, null when there is none. The imager
    // raises it in place of the bare code the failed read answered. The base keeps none.
    virtual std::exception_ptr TakeStreamFailure();
    // A build refused before its image is written: the folders the formatter's preparation made for it
    // in the output folder are removed again while they are empty. The base made none.
    virtual void RemoveMadeFolders();
    virtual void WriteVolume() = 0;                       // 5
    virtual void SetMetaDataStartSector(uint32_t sector); // 6: nothing
    virtual void FinishPreparation();                     // 7: nothing
    virtual void SetForceADPIDBits(int32_t flag);         // 8: nothing
    virtual void CompletePlan() = 0;                      // 9
    // 10: nothing. The editable disc's root folder and the text its files' paths start with.
    virtual void CollectSources(FileDescriptor& folder, const FileSpec& volumeRoot,
                                const std::string& basePath, DREditorMacros::DRCollector* collector);
    // 11: `handling` := 0.
    virtual void QuerySourceHandling(FileDescriptor& folder, const FileSpec& source, bool flag,
                                     DREditorMacros::DRCollector* collector,
                                     DREditorMacros::DRMoverBase* mover, uint8_t& handling);
    virtual void PrepareProject(DREditor& project, FileDescriptor& folder); // 12: nothing
    virtual void SetImageAdditions(ImageAdditions& additions);              // 13: nothing
    // 14: opens "build.log" (and "debug.log" when a debug channel is on) in `folder`, or, for an empty
    // folder, in the project's temporary folder (made with its missing parents), and writes the job
    // header naming the folder. A log that cannot be opened stays silent.
    virtual void BeginBuildLog(const std::string& folder, DREditor& project);
    // 15: the job trailer, then closes the build log; nothing when none is open.
    virtual void EndBuildLog();
    // 16: a project never run through the verifier asks -27318, one with violations -27319; a refusal
    // raises -19012 ("User cancel"), a question nobody answers its own code (TesmarSimpleAlert::
    // ConfirmOrRaise). A verified project without violations asks nothing.
    virtual void ConfirmVerified(DREditor& project);
    virtual void RelinkTitles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) = 0;        // 17
    virtual void AddDiscSessionFiles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) = 0; // 18
    virtual void GetFormatFolders(std::set<std::string>& folders) = 0;                                   // 19
    virtual void GetFormatFileStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value) = 0;   // 20
    // 21: every session-file entry the project uses that holds a menu (SFType 1) loses its menu data
    // and becomes SFType 0.
    virtual void StripMenuSessions(DREditor& project);
    // 22: erases every session-file entry whose session holds no stream file.
    virtual void RemoveEmptySessionFiles(DREditor& project);
    // 23: the session files into "Velmarin\Sources" (-19024 naming a missing folder). An entry of
    // SFType 3 becomes 0 and is left. A session kept in a file of its own is stored once (the source
    // map keys it by path) in a hidden folder named after its folder (numbered when taken): its media
    // files beside it, each once, named relative to it (files the disc holds as
    // MakeDiscRelativePath), and the session file written into a working folder of its own
    // ("Velmarin\Sources\<folder>" of the working folder); the entry then refers to
    // "Sources\<folder>\<file>" and its stream files lose their parts. A session kept in the
    // project has each stream file's first part stored in "Sources" once and pointed at
    // "Sources\<name>", or wherever the source map says the file was stored before. A session whose
    // file is missing raises 'DVer' -19028; each session leaves the session cache.
    virtual void GatherSources(DREditor& project, FileDescriptor& folder, NameMap& sources); // 23
    // 24: the source pictures of the slideshows with "archiveSlides", stored once each (source map)
    // in "SlideShow\<chain's user name>" at the root (made anew), their references pointed at
    // "..\SlideShow\<name>\<stored name>" (or where the map says the picture was stored before);
    // their session-file entries lose their session file
    // reference and become SFType 3. Nothing without such a slideshow.
    virtual void ArchiveSlideshowSources(DREditor& project, FileDescriptor& folder, NameMap& sources); // 24
    virtual bool IsOnDisc(const FileSpec& file, FileDescriptor& folder); // 25: false
    // 26: copies the read-me resources into `destination`, then rewrites its "ClickMe.htm" with every
    // "~application~", "~date~" (the local year, four digits) and "~disc~" (GetDiscKindName) replaced,
    // each pass going on after the text it inserted, and one line feed added. A destination without
    // "ClickMe.htm" raises the file error -19028 for it; copy and file errors pass through.
    virtual void WriteReadMePage(const FileSpec& resources, const FileSpec& destination,
                                 const std::string& applicationName);
    // 27: one entry per file and folder below the disk folder, at every depth (folders listed with a
    // loop, not a recursion; linked folders not entered): name, source path, dates and kind; every
    // entry but "ClickMe.htm" is hidden.
    virtual void AddFolderEntries(const FileSpec& folder, DirEntryArray& entries);
    // 28: `name`, or its numbered form (MakeNumberedName) for 1, 2, ... until no entry of `entries`
    // has that "name" (exact comparison).
    virtual std::string MakeUniqueEntryName(const std::string& name, DirEntryArray& entries);
    // 29: `name` with its periods turned into underscores, numbered as slot 28 numbers until the
    // project has no session file of that name.
    virtual std::string MakeUniqueSessionName(const std::string& name, DREditor& project);
    virtual std::string GetDiscKindName() = 0; // 30
    // 31: "..\..\..\<folder>\<file>" (JoinPath).
    virtual std::string MakeDiscRelativePath(const std::string& folder, const std::string& file);
    virtual bool IsStillProgramChain(PGCEditor& pgc);              // 32: false
    virtual bool IsSilentSlideshow(PGCEditor& pgc);                // 33: false
    virtual std::string NextNumberedName(const std::string& name); // 34: `name`

    // Points a slideshow chain at its disc file (nothing for an empty `discFile`): the first entry
    // point stays, slides and their transitions take the disc file's session (or, when the map holds
    // none, the first slide's transcoded session, then no stream file is added), kept original
    // pictures stay referenced when "archiveSlides" is set, non-slide segments after the first go, and
    // every track uses relative timing. On a (S)VCD a slide without a duration, or one that runs past
    // the audio, moves the following slides to the next disc file of the map (not past its last);
    // `count` receives the number of disc files used.
    void RelinkSlideshowPGC(DREditor& project, PGCEditor& pgc, const std::string& discFile,
                            NameMap& discFiles, int32_t& count);
    // Points a movie chain at its disc file: nothing for an empty `discFile` or one whose session
    // name in `discFiles` is empty (looking it up adds it). Otherwise every video and audio track with
    // segments keeps one segment, a copy of its earliest, on the session's stream k (1, 2, ... in track
    // order) from 0 to the track's end ("streamDuration" end minus the earliest start), and the
    // session gets a stream file for k when it has none.
    void RelinkMoviePGC(DREditor& project, PGCEditor& pgc, const std::string& discFile, NameMap& discFiles);
    // Unless `skip`: when the session-file entry `sessionName` has no stream file `streamNumber`, one is
    // appended, numbered one above its count of stream files, with an entry for it at the top of the
    // project's palette. An entry that does not exist raises -19024 naming it.
    void EnsureStreamFileEntry(DREditor& project, const std::string& sessionName, uint32_t streamNumber,
                               bool skip);

    // The working folder of the archive; unset before AddProjectArchive made it.
    const FileSpec& GetWorkFolder() const noexcept { return *workFolder_; }

    TesmarStatus& GetStatus() const noexcept { return *status_; }
    imageFeedBack& GetFeedBack() const noexcept { return *feedback_; }
    CMainUI& GetUI() const noexcept { return *ui_; }
    // Seconds from local midnight, 1 January 2000, to the construction (low 32 bits).
    uint32_t GetTimeStamp() const noexcept { return timeStamp_; }

protected:
    // The image root's entry `name` becomes a new folder entry of that name holding the entries of
    // `source` (AddFolderEntries); `source` is made when missing, and -27325 "Can't Create Working
    // Directory" naming it is raised when it still does not exist.
    void ReplaceRootFolderEntry(FileDescriptor& folder, const std::string& name, FileSpec source);
    // Stores one session file of its own for GatherSources (the source map keys it by path) and
    // answers the name of its folder in "Sources".
    std::string GatherSessionFile(Stream::SessionFileEditor& session, const FileSpec& sessionFile,
                                  FileDescriptor& folder, DirEntryArray& stored, NameMap& sources);

    TesmarStatus* status_;                    // not owned; ownStatus_ when none was given
    std::unique_ptr<imageFeedBack> feedback_; // over status_
    std::unique_ptr<TesmarStatus> ownStatus_;
    int32_t buildToFolder_ = 0; // 1 when the image sink is a folder
    std::unique_ptr<FileSpec> workFolder_;
    uint32_t timeStamp_;
    std::unique_ptr<CMainUI> ui_;
};

} // namespace Image
