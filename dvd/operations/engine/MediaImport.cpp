// Media import into a project: the dispatcher by extension and project type, and the split of
// recorded-television files into MPEG video and audio.
#include "dvd/operations/engine/MediaImport.h"

#include <cstdint>
#include <memory>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/image/targets/MPEGMapStream.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/MPEGStreamIdentifier.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace {

const TesmarMessage& kAddingStatus = AuthoringMessages::kMediaImportMessages[2]; // -41002
const TesmarMessage& kSessionFolderRefused = EngineMessages::kProjectErrors[10]; // -45010
constexpr int32_t kStatusPathChars = 50;
// The session layer's file type of a DVD title set read from its VOB files.
constexpr uint32_t kTitleSetFileType = 9;
// One layer of a layered still picture.
constexpr uint32_t kLayeredStillClass = 0x20002;
// The major kind of a stream class (upper 16 bits), and that of stills.
constexpr uint32_t kStreamMajorMask = 0xFFFF0000u;
constexpr uint32_t kStillMajorType = 0x20000u;
// The session layer's file type of a media file taken as one stream of a given class.
constexpr uint32_t kSingleFileImport = 2;
// The project type of a Video CD.
constexpr uint32_t kVideoCDProject = 2;

// The session file of a VOB: beside it (or in the target folder), made from the VOB only once.
FileSpec VOBSessionFile(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                        const Tickler& tickler) {
    const FileSpec location = SourceImport::OwnSessionFile(
        root, StreamFiles::ChooseSessionFilePath(source, targetFolder, root), source);
    FileSpec parent = location.GetParent();
    if (!parent.Exists())
        parent.CreateFolder();
    else if (!parent.IsFolder())
        ThrowTesmarMessage(kSessionFolderRefused);
    if (location.Exists()) {
        // Made again when the VOBs it was made from were replaced since: read through an entry of the
        // project's own (the project's entry when it has one), which writes nothing.
        bool fresh = true;
        SFEditor entry = root.FindSessionFileOfSessionFile(location);
        if (entry.IsValid()) {
            fresh = DescribesItsSources(BasicSessionFileMgr(entry).GetSession());
        } else {
            std::string name;
            root.AddSessionFile(name, location);
            try {
                SFEditor added = root.GetSessionFileByName(name);
                fresh = DescribesItsSources(BasicSessionFileMgr(added).GetSession());
            } catch (...) {
                root.RemoveSessionFile(name);
                throw;
            }
            root.RemoveSessionFile(name);
        }
        if (fresh) return location;
        if (const int32_t removed = FileSpec(location).Remove()) ThrowFileError(removed, location);
    }
    const NodePtr node(new AVTree(InternName("session")));
    const Stream::SessionFileEditor editor(node->AsMultiNode(), nullptr);
    DVDSession session(editor, location);
    session.Open(location);
    std::vector<DVDStream> made;
    StreamFiles::ImportSource(session, source, kTitleSetFileType, 0, tickler, made);
    session.Save();
    return location;
}

uint32_t StreamClassAt(SFEditor& entry, uint32_t index) {
    Stream::StreamFileEditor file;
    entry.GetStreamFileAt(index, file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    return static_cast<uint32_t>(info.GetStreamClassType());
}

// A Video CD still carries a second picture: the stream whose unique id follows the still's in the
// same session file, which the movie operations put on a movie's second video track. A source that
// gave exactly one still (not a layer of a layered picture) is imported once more as that picture;
// the palette lists the still alone.
void AddSecondPicture(SFEditor& entry, uint32_t firstNew, const FileSpec& file, const Tickler& tickler) {
    if (entry.GetStreamFileCount() != firstNew + 1) return;
    const uint32_t classType = StreamClassAt(entry, firstNew);
    if ((classType & kStreamMajorMask) != kStillMajorType || classType == kLayeredStillClass) return;
    BasicSessionFileMgr manager(entry);
    DVDSession session = manager.GetSession();
    std::vector<DVDStream> made;
    StreamFiles::ImportSource(session, file, kSingleFileImport, classType, tickler, made);
}

} // namespace

void ImportMediaFile(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                     SourceMediaImporter& importer, const Tickler& tickler, std::vector<SFEditor>& imported,
                     const std::vector<std::string>* companions) {
    const std::string extension = ToLower(source.GetExtension());
    if (extension == "dvr-ms") {
        ImportDvrMsFile(targetFolder, source, root, importer, tickler, imported);
        return;
    }
    PaletteEntryEditor paletteTop = root.GetPalette().GetPaletteEntry();
    {
        CErrorMessageFinder messages;
        tickler.SetStatusText(messages.GetMessage(kAddingStatus) + " " +
                              ElideMiddle(source.GetPath(), kStatusPathChars));
    }
    tickler.Tickle(0);
    std::vector<FileSpec> files;
    if (root.IsVideoCDProject()) {
        // The identifier's answer is not needed: every source goes on as in a DVD project.
        if (extension == "mpeg" || extension == "mpg" || extension == "dat")
            (void)MPEGStreamIdentifier::MPEGStreamParser::Identify(source);
        files.push_back(source.IsAlias() ? source.ResolveAlias() : source);
    } else if (extension == "vob") {
        files.push_back(VOBSessionFile(root, source, targetFolder, tickler));
    } else {
        files.push_back(source.IsAlias() ? source.ResolveAlias() : source);
    }
    for (const FileSpec& file : files) {
        SFEditor entry;
        uint32_t firstNew = 0;
        int32_t ownIndex = -1;
        SourceImport::ImportMediaFile(root, file, targetFolder, importer, entry, firstNew, tickler, &ownIndex,
                                      companions);
        if (!entry.IsValid()) continue;
        PaletteEntryEditor target = paletteTop;
        if (entry.GetStreamFileCount() > 1 && firstNew < entry.GetStreamFileCount() &&
            StreamClassAt(entry, firstNew) == kLayeredStillClass) {
            PaletteEntryEditor group;
            paletteTop.AddGroup(group, source.GetName());
            group.SetIsExpanded(true);
            target = group;
        }
        Palette::AddSessionStreams(entry, firstNew, target);
        if (static_cast<uint32_t>(root.GetProjectType()) == kVideoCDProject)
            AddSecondPicture(entry, firstNew, file, tickler);
        imported.push_back(entry);
    }
}

void ImportMediaFileWithHook(DREditor& root, const FileSpec& source, const FileSpec& targetFolder,
                             SourceMediaImporter& importer, const Tickler& tickler,
                             std::vector<SFEditor>& imported, const std::vector<std::string>* companions) {
    importer.BeforeImport(root, source);
    ImportMediaFile(root, source, targetFolder, importer, tickler, imported, companions);
}

void ImportDvrMsFile(const FileSpec& targetFolder, const FileSpec& source, DREditor& root,
                     SourceMediaImporter& importer, const Tickler& tickler, std::vector<SFEditor>& imported) {
    const std::string base = source.GetBaseName();
    const FileSpec folder =
        targetFolder.IsSet() && targetFolder.Exists() ? targetFolder : ProjectFolders::Video(root);
    FileSpec videoFile = folder.GetChild(base + ".mpg");
    FileSpec audioFile = folder.GetChild(base + ".mpa");
    SFEditor entry;
    FileSpec sessionFile;
    PaletteEntryEditor paletteTop = root.GetPalette().GetPaletteEntry();
    uint32_t firstNew = 0;
    bool newEntry = false;
    if (SourceImport::FindImported(root, videoFile, targetFolder, entry, firstNew, newEntry, sessionFile)) {
        Palette::AddSessionStreams(entry, firstNew, paletteTop);
        imported.push_back(entry);
        return;
    }
    // The outputs are opened only now that a split is needed, so that an earlier split is never
    // truncated by a look-up that finds it already described.
    const uint32_t videoIndex = entry.GetStreamFileCount();
    double videoStart = 0;
    double videoLength = 0;
    double audioStart = 0;
    double audioLength = 0;
    {
        const CountedPtr<rt_stream> videoOut(
            new universal_file_rt_stream(&videoFile, kFileStreamRead | kFileStreamWrite));
        universal_file_rt_stream audioOut(&audioFile, kFileStreamRead | kFileStreamWrite);
        MPEGMapStreamSetup setup;
        entry.GetSession(setup.session);
        setup.fileNames.push_back(videoFile.GetPath());
        setup.lengths.push_back(0);
        MPEG_map_rt_stream mapped(videoOut, setup);
        CWinDecoders decoders;
        Tickler progress(tickler);
        decoders.SplitToStreams(source.GetPath(), &audioOut, &mapped, &videoStart, &videoLength, &audioStart,
                                &audioLength, &progress);
        mapped.SetPieces({static_cast<uint64_t>(videoOut->GetWritePos())});
    }
    uint32_t audioIndex = 0;
    (void)SourceImport::RunImporters(root, audioFile, sessionFile, importer, entry, audioIndex, newEntry,
                                     tickler);
    // The video's stream was recorded while the split wrote it: the palette lists it with the audio.
    Palette::AddSessionStreams(entry, videoIndex, paletteTop);
    imported.push_back(entry);
    BasicSessionFileMgr mgr(entry);
    DVDStream stream;
    mgr.OpenStreamByIndex(videoIndex, stream);
    mgr.GetStream().SetStartTime(videoStart);
    mgr.OpenStreamByIndex(audioIndex, stream);
    mgr.GetStream().SetStartTime(audioStart);
    mgr.GetSession().Save();
}
