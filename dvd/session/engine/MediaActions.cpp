// Media actions: import, lookup with palette repair, movies from streams, track audio, temporary folder.
#include "dvd/session/engine/MediaActions.h"

#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MenuMedia.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

namespace MediaActions {

// Runs the media side of a project by joining the importer, the palette, the movie builder and the
// file layer, with the project root as the one state the actions share. A file goes in through
// AddMediaFile; FindAddedMediaFile then turns it into an entry name and a stream index, the pair
// that SelectStream and CreateMovieFromStream take. Those two work through the root's palette
// selection and leave it changed. The last functions pass their arguments straight on to one
// operation.
FileSpec SessionLocationFor(const FileSpec& file) {
    std::string extension = file.GetExtension();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "qzv" ? file.GetPsdSesSibling() : FileSpec();
}

void AddMediaFile(DREditor& root, const FileSpec& file, const FileSpec& location, const Tickler& tickler) {
    // The importer is built on this decoder set, so the set is declared first: locals die in
    // reverse order and the decoders outlive the importer.
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    std::vector<SFEditor> imported;
    const std::vector<std::string> noCompanions;
    ImportMediaFile(root, file, location, importer, tickler, imported, &noCompanions);
}

std::string FindAddedMediaFile(DREditor& root, const FileSpec& file, uint32_t& streamIndex,
                               uint32_t& streamCount) {
    std::string name;
    // Locals take the search result, so the caller's index and count change only after a match.
    uint32_t index = 0, count = 0;
    if (!ProjectPreparation::FindMediaFileInProject(root, file, name, index, count)) return std::string();
    streamIndex = index;
    streamCount = count;
    SFEditor entry = root.GetSessionFileByName(name);
    BasicSessionFileMgr mgr(entry);
    DVDStream stream;
    mgr.OpenStreamByIndex(index, stream);
    // The palette names a stream by entry name and unique ID, not by index, so the stream is
    // opened just to read its ID.
    const int32_t id = static_cast<int32_t>(stream.GetUniqueID());
    // The palette's top elements alone, as the adding's own duplicate test reads them: a stream
    // that stands only in a group gets a top element of its own.
    PaletteEntryEditor top = root.GetPalette().GetPaletteEntry();
    // Testing first keeps a repeated lookup from adding a second top element for a stream that has
    // one.
    if (!top.HasStreamEntry(name, id)) Palette::AddSessionStreams(entry, index, top);
    return name;
}

std::vector<PaletteEntryEditor> SelectStream(DREditor& root, const std::string& sessionFile,
                                             uint32_t streamIndex) {
    BasicSessionFileMgr mgr(root, sessionFile);
    DVDStream stream;
    mgr.OpenStreamByIndex(streamIndex, stream);
    // The selection is made by unique ID, hence the stream opened above from the caller's index.
    SelectPaletteEntry(root, sessionFile, static_cast<int32_t>(stream.GetUniqueID()));
    // The collector fills two lists; only the selected entries are handed back and the media list
    // is dropped.
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    return selected;
}

void CreateMovieFromStream(DREditor& root, const std::string& sessionFile, uint32_t streamIndex,
                           PGCEditor& movie, const Tickler& tickler) {
    // Selecting comes first because the builder works from the entries it is given; the selection
    // stays on this stream afterwards.
    const std::vector<PaletteEntryEditor> selected = SelectStream(root, sessionFile, streamIndex);
    MovieBuilding::BuildMovie(root, selected, FileSpec(), tickler, movie, false);
}

void ReplaceTrackAudio(TrackEditor& track, PaletteEntryEditor& entry) {
    SFEditor sessionFile = Palette::EntrySessionFile(entry);
    // Here the manager is opened by the entry's stream ID instead of an index. It stays in scope
    // until the replacement is done, since the stream passed on comes from it.
    BasicSessionFileMgr mgr(sessionFile, static_cast<uint32_t>(entry.GetStreamID()));
    TrackContent::ReplaceTrackContent(track, sessionFile, mgr.GetStream());
}

void EmptyTemporaryFolder(DREditor& root) {
    FileSpec folder = root.GetTempFolder();
    if (!folder.Exists()) {
        CreateFolderTree(folder.GetPath()); // with what is missing above it
        // The spec is built again from the same path once the folder has been made, and the walk
        // below uses this new one.
        folder = FileSpec(folder.GetPath());
    }
    // All entries are collected before the first is removed, so the iterator does not walk a
    // folder whose contents are changing. An empty folder gives an empty list and nothing is
    // removed.
    std::vector<FileSpec> entries;
    FolderIterator walk(folder);
    FileSpec entry;
    for (bool more = walk.First(entry); more; more = walk.Next(entry)) entries.push_back(entry);
    for (FileSpec& gone : entries) gone.RemoveTree();
}

void SaveProjectFile(DREditor& root) {
    ProjectFile::Save(root);
}

std::string GetButtonLinkName(std::string& entryPointName, CommandEditor& command) {
    return CommandLinks::GetDestinations(command, entryPointName);
}

void InvalidateMotionMenu(PGCEditor& menu) {
    InvalidateMenu(menu, false);
}

void SetMenuBackgroundFromPalette(PGCEditor& menu, PaletteEntryEditor& entry, double streamPos) {
    SetMenuBackgroundFromEntry(menu, entry, streamPos);
}

void AddChapterEntryPoint(PGCEditor& movie, double time) {
    TrackContent::AddChapterPoint(movie, time);
}

} // namespace MediaActions
