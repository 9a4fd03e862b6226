// Media actions: import, lookup with palette repair, movies from streams, track audio, temporary folder.
#include "dvd/session/MediaActions.h"

#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/MediaImport.h"
#include "dvd/operations/MenuMedia.h"
#include "dvd/operations/MotionMenuSetup.h"
#include "dvd/operations/MovieBuilding.h"
#include "dvd/operations/MovieLookup.h"
#include "dvd/operations/PaletteSelection.h"
#include "dvd/operations/Tickler.h"
#include "dvd/operations/TrackContent.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/NavLayout.h"
#include "dvd/session/ProjectFiles.h"
#include "dvd/session/ProjectPreparation.h"
#include "dvd/session/SFMerge.h"
#include "dvd/session/SourceImport.h"
#include "dvd/session/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace MediaActions {

namespace {

// Raised by both deletions, for a menu as well as for a movie, when the index gives no valid
// chain.
constexpr int32_t kMediaMovieNotValid = -37002;
// The NavLayout domain "none": placing a chain there takes it out of its current domain and gives
// it no new one.
constexpr int32_t kMediaUnplaced = 5;
// The remote-key lists that hold links (the title, root, chapter, audio, angle and subtitle keys).
constexpr uint32_t kMediaFirstRemoteList = 2;
// Inclusive: the loop over the remote lists runs from 2 through 7.
constexpr uint32_t kMediaLastRemoteList = 7;

} // namespace

// Gives a location only for the extension "qzv", compared without regard to case, so "QZV" matches
// too. Any other extension gives a default FileSpec. The cast to unsigned char is needed because
// std::tolower is undefined for negative char values.
FileSpec SessionLocationFor(const FileSpec& file) {
    std::string extension = file.GetExtension();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "qzv" ? file.GetPsdSesSibling() : FileSpec();
}

// Imports one file with decoders that live only for this call. The list of imported session files
// is dropped, so a caller that needs the entry looks it up afterwards with FindAddedMediaFile.
void AddMediaFile(DREditor& root, const FileSpec& file, const FileSpec& location, const Tickler& tickler) {
    CWinDecoders decoders;
    SourceMediaImporter importer(decoders);
    std::vector<SFEditor> imported;
    const std::vector<std::string> noCompanions;
    ImportMediaFile(root, file, location, importer, tickler, imported, &noCompanions);
}

// Finds the session file of a media file and makes sure the palette lists its stream, so a lookup
// can add palette entries. When the file is not in the project the result is an empty string, and
// streamIndex and streamCount keep the values the caller gave them.
std::string FindAddedMediaFile(DREditor& root, const FileSpec& file, uint32_t& streamIndex,
                               uint32_t& streamCount) {
    std::string name;
    uint32_t index = 0, count = 0;
    if (!ProjectPreparation::FindMediaFileInProject(root, file, name, index, count)) return std::string();
    streamIndex = index;
    streamCount = count;
    SFEditor entry = root.GetSessionFileByName(name);
    BasicSessionFileMgr mgr(entry);
    DVDStream stream;
    mgr.OpenStreamByIndex(index, stream);
    // Palette entries identify a stream by its unique ID and not by its index, so the index is
    // translated first. The cast matches the type the entries are compared with below.
    const int32_t id = static_cast<int32_t>(stream.GetUniqueID());
    PaletteEntryEditor top = root.GetPalette().GetPaletteEntry();
    PaletteEntryArray entries;
    top.GetEntriesArray(entries);
    bool listed = false;
    // Both the session file name and the stream ID must match, because another stream of the same
    // file is a different entry. Groups are passed over, and the walk stops at the first match.
    for (auto it = entries.TreeBegin(); !listed && !(it == entries.TreeEnd()); ++it) {
        const PaletteEntryEditor candidate = *it;
        listed = !candidate.GetIsGroup() && candidate.GetRef() == name && candidate.GetStreamID() == id;
    }
    // The palette repair: the streams are added under the top entry only when no match was found,
    // which keeps a repeated lookup from listing the stream twice.
    if (!listed) Palette::AddSessionStreams(entry, index, top);
    return name;
}

// Replaces the caller's stream index by the stream's unique ID, selects that palette entry and
// reads the selection back. The project's palette selection is therefore changed as a side effect.
// The second collected list, media, is not used here.
std::vector<PaletteEntryEditor> SelectStream(DREditor& root, const std::string& sessionFile,
                                             uint32_t streamIndex) {
    BasicSessionFileMgr mgr(root, sessionFile);
    DVDStream stream;
    mgr.OpenStreamByIndex(streamIndex, stream);
    SelectPaletteEntry(root, sessionFile, static_cast<int32_t>(stream.GetUniqueID()));
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    return selected;
}

// Movie building takes palette entries, not streams, so the stream is first turned into the
// palette selection; that selection stays changed after the movie is built.
void CreateMovieFromStream(DREditor& root, const std::string& sessionFile, uint32_t streamIndex,
                           PGCEditor& movie, const Tickler& tickler) {
    const std::vector<PaletteEntryEditor> selected = SelectStream(root, sessionFile, streamIndex);
    MovieBuilding::BuildMovie(root, selected, FileSpec(), tickler, movie, false);
}

// The palette entry supplies both halves of the address: its session file and, within that file,
// the stream ID that the manager opens.
void ReplaceTrackAudio(TrackEditor& track, PaletteEntryEditor& entry) {
    SFEditor sessionFile = Palette::EntrySessionFile(entry);
    BasicSessionFileMgr mgr(sessionFile, static_cast<uint32_t>(entry.GetStreamID()));
    TrackContent::ReplaceTrackContent(track, sessionFile, mgr.GetStream());
}

namespace {

// The chain leaves its domain's navigation records and the project, and every link that led to it
// is broken; title sets left empty are erased.
void ErasePGCAndBreakLinks(DREditor& root, PGCEditor& doomed) {
    // The name is copied before anything is erased, since it is what the loop below uses to find
    // the chain in the project's array.
    const std::string name = doomed.GetName();
    NavLayout::PlacePGC(root, doomed, kMediaUnplaced, false, std::string(), 0, 0, 0, true);
    PGCArray chains = root.GetPGCArray();
    // Counts down because an erase shifts the later children forward; going up would skip the one
    // after each erased chain. Using i - 1 with i > 0 also keeps the unsigned index from wrapping
    // when the array is empty.
    for (uint32_t i = chains.GetChildCount(); i > 0; --i) {
        if (chains.GetAt(i - 1).GetName() == name) chains.EraseChildAt(i - 1);
    }
    // Links that named the movie now lead nowhere.
    const SFMerge::PGCRenameMap none;
    // Runs after the erase, so the doomed chain is no longer among the chains whose links are
    // rewritten or among the possible targets.
    for (uint32_t i = 0; i < chains.GetChildCount(); ++i) {
        PGCEditor pgc = chains.GetAt(i);
        SFMerge::RetargetPGCLinks(pgc, none);
    }
    RemoteCommandEditor remote = root.GetRemoteCommand();
    for (uint32_t list = kMediaFirstRemoteList; list <= kMediaLastRemoteList; ++list) {
        CommandArray commands = remote.GetCommandArrayForMenu(list);
        // A remote list that the project does not have is skipped.
        if (commands.IsValid()) SFMerge::RetargetLinkCommands(commands, chains, none, std::string());
    }
    (void)NavLayout::CompactTitleSets(root);
}

} // namespace

// The validity test comes before the first change, so a bad index throws with the project
// untouched.
void DeleteMovieAt(DREditor& root, uint32_t index) {
    PGCEditor movie;
    GetMovieAt(root, index, movie);
    if (!movie.IsValid()) throw KV_X(kDomainDVD, kMediaMovieNotValid);
    ErasePGCAndBreakLinks(root, movie);
}

void DeleteMenuAt(DREditor& root, uint32_t index) {
    PGCEditor menu;
    GetMenuAt(root, index, menu);
    if (!menu.IsValid()) throw KV_X(kDomainDVD, kMediaMovieNotValid);
    // A root menu hands its entry role to the next menu of its slot before it goes.
    NavLayout::HandOverEntry(root, menu);
    ErasePGCAndBreakLinks(root, menu);
}

// Empties the folder but keeps the folder itself, and creates it first when it does not exist.
void EmptyTemporaryFolder(DREditor& root) {
    FileSpec folder = root.GetTempFolder();
    if (!folder.Exists()) {
        folder.CreateFolderTree();
        folder.CreateFolder();
    }
    // The entries are gathered completely before the first removal, so the folder is not changed
    // while the iterator is still walking it.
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
