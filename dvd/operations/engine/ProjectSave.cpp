// Project save and save-as: the save sequence, the gathering of media into "Sources" and the move of
// a whole project to a new folder.
#include "dvd/operations/engine/ProjectSave.h"

#include <algorithm>
#include <cctype>

#include "dvd/files/FileChannel.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/FrameCache.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/LoggedEdits.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "outside/win32/files/Drives.h"

namespace {

// Saves a project in place, with its media gathered, or as a whole under a new folder. The
// gathering paths share one scheme: collect the referenced files, fill a move table that maps old
// paths to new ones, copy the planned files, rewrite the references, then run the save sequence.
// Planning changes only the table and creates folders, and a path already in the table is not
// planned again, so earlier plans win. Save-as must also read the old places before it changes the
// project, because the later steps depend on them.
constexpr int32_t kSaveTempCopy = -43024;
constexpr int32_t kSaveNeedsEmptyFolder = -43026;
constexpr int32_t kSaveCannotOverwrite = -43027;
// Name lengths: a gathered file's name, and the stem of a save-as project file.
constexpr int32_t kGatheredNameLength = 256;
constexpr size_t kProjectStemLength = 240;

// The folder of that path with its missing parents; answers it.
FileSpec EnsureFolderPath(const std::string& path) {
    FileSpec folder(path);
    if (!folder.Exists()) {
        // CreateFolderTree is followed by CreateFolder: first the parents, then the folder itself.
        folder.CreateFolderTree();
        folder.CreateFolder();
    }
    return folder;
}

const TesmarMessage& SaveMessage(int32_t code) {
    for (const TesmarMessage& record : AuthoringMessages::kAuthoringErrors)
        if (record.GetCode() == code) return record;
    ThrowKVErr(kErrOutOfMemory); // the table always holds the save codes
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    // The length test comes first, since for a text shorter than the tail the subtraction would
    // wrap round and substr would throw.
    return text.size() >= tail.size() && CompareNoCase(text.substr(text.size() - tail.size()), tail) == 0;
}

// Every file the project references, through the collector.
DREditorMacros::PathSet CollectProjectFiles(DREditor& project) {
    DREditorMacros::PathSet paths;
    DREditorMacros::DRCollector collector(paths);
    collector.ApplyToProject(project, true);
    return paths;
}

// Plans one collected file into `sources` under its path without the drive.
void PlanIntoSources(const FileSpec& sources, const std::string& path, DREditorMacros::DRMoverBase& mover) {
    // With sources "C:\P\Sources", the path "D:\clips\a.mpg" is planned as
    // "C:\P\Sources\clips\a.mpg". Keeping the folders separates files of the same name from
    // different folders.
    const std::string folder = DREditorMacros::EnsureMirrorFolder(sources, path);
    (*mover.GetMoves())[path] = folder + '\\' + GetFileNameTruncated(path, kGatheredNameLength);
}

bool IsPlanned(DREditorMacros::DRMoverBase& mover, const std::string& path) {
    // A mover without a move table counts every path as planned, so callers that test this first
    // never reach the table through a null pointer.
    return mover.GetMoves() == nullptr || mover.GetMoves()->count(path) != 0;
}

// Copies the planned moves with progress, then rewrites the references.
void PerformMoves(DREditor& project, DREditorMacros::DRMover& mover, const Tickler& tickler) {
    TesmarStatusTickler status(tickler);
    status.SetTotal(0);
    // Copying comes before rewriting: if a copy throws, the references still name the old files.
    mover.CopyPlannedFiles(&status);
    mover.ApplyToProject(project, true);
}

} // namespace

// Writes the tree, saves the modified sessions, empties the session list, records the saved mark.
void RunSaveSequence(DREditor& project) {
    // The order matters: sessions are saved before their list is emptied, and the saved mark comes
    // last, so an error in an earlier step leaves the project marked as modified.
    ProjectFile::Save(project);
    SessionFileMgrCache::SaveModified(project);
    project.ClearSessionFileCache();
    project.MarkSaved();
}

// Only the last extension is dropped: "Trip.v2" gives "Trip.dvd", and "Trip.dvd.old" gives
// "Trip.dvd" without a second ending. The cut to the stem length happens before the ending is
// added, so a long name still ends in ".dvd".
std::string MakeProjectFileName(const std::string& folderName) {
    std::string stem = folderName;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    if (stem.size() > kProjectStemLength) stem.resize(kProjectStemLength);
    if (!EndsWithNoCase(stem, ".dvd")) stem += ".dvd";
    return stem;
}

void SaveProject(DREditor& project, const Tickler& /*tickler*/) {
    // An unmodified project returns before the temporary-copy test, so only a modified temporary
    // copy is refused.
    if (!project.IsModified()) return;
    if (project.IsTemporaryCopy())
        ThrowTesmarMessageWithContext(
            SaveMessage(kSaveTempCopy),
            "When working w/ temporary copy of Dravel, first save must be a Save As");
    RunSaveSequence(project);
}

void GatherFilesUnderPrefix(const FileSpec& sources, const std::string& prefix,
                            const DREditorMacros::PathSet& collected, DREditorMacros::DRMoverBase& mover,
                            bool skipVOB) {
    if (prefix.empty() || mover.GetMoves() == nullptr) return;
    for (const std::string& path : collected) {
        // The comparison is by characters and case-sensitive, not by folder: the prefix "D:\clip"
        // also takes "D:\clips2\a.mpg". End the prefix with a separator to mean one folder.
        if (path.compare(0, prefix.size(), prefix) != 0 || IsPlanned(mover, path)) continue;
        // Missing files are not planned, so their references keep the old path instead of making
        // the copy fail.
        if (!FileSpec(path).Exists()) continue;
        if (skipVOB && CompareNoCase(GetExtensionOfPath(path), "vob") == 0) continue;
        PlanIntoSources(sources, path, mover);
    }
}

void GatherFilesFromCDROM(const FileSpec& sources, const std::string& excludedVolume,
                          const DREditorMacros::PathSet& collected, DREditorMacros::DRMoverBase& mover) {
    if (excludedVolume != "UnknownDriveName" || mover.GetMoves() == nullptr) return;
    for (const std::string& path : collected) {
        if (IsPlanned(mover, path)) continue;
        const std::string drive = GetDriveOfPath(path);
        if (drive.empty() || CompareNoCase(drive, excludedVolume) == 0) continue;
        // GetDriveTypeA expects a root path with its trailing backslash, so "E:" is passed as
        // "E:\".
        if (win32::GetDriveTypeA((drive + "\\").c_str()) != win32::kDriveCdrom) continue;
        if (!FileSpec(path).Exists()) continue;
        PlanIntoSources(sources, path, mover);
    }
}

void SaveProjectGatheringSources(DREditor& project, const std::string& prefix, bool skipVOB,
                                 const Tickler& tickler) {
    // Collected once, before any reference is rewritten, so the paths are those the project holds
    // now and can serve as keys of the move table.
    const DREditorMacros::PathSet collected = CollectProjectFiles(project);
    const FileSpec sources = ProjectFolders::Sources(project);
    DREditorMacros::MoveTable moves;
    DREditorMacros::DRMover mover(moves);
    GatherFilesUnderPrefix(sources, prefix, collected, mover, skipVOB);
    GatherFilesFromCDROM(sources, prefix, collected, mover);
    PerformMoves(project, mover, tickler);
    RunSaveSequence(project);
}

void SaveProjectAs(DREditor& project, const FileSpec& target, const std::string& prefix, bool skipVOB,
                   const Tickler& tickler) {
    FileSpec newProjectFile;
    FileSpec newFolder;
    if (target.Exists() && target.IsFile()) {
        // Tested before the empty-folder rule, because the folder of the current project file is
        // naturally not empty. Saving in place ends here and makes no new folder.
        if (target == project.GetProjectFile()) {
            if (!prefix.empty())
                SaveProjectGatheringSources(project, prefix, skipVOB, tickler);
            else
                SaveProject(project, tickler);
            return;
        }
        if (target.GetParent().GetEntryCount() != 0)
            ThrowTesmarMessageWithContext(SaveMessage(kSaveNeedsEmptyFolder),
                                          "Parent directory of dravel must be empty");
        newProjectFile = target;
        newFolder = target.GetParent();
    } else {
        FileSpec folder = target;
        if (folder.Exists()) {
            if (!folder.IsFolder())
                ThrowTesmarMessageWithContext(SaveMessage(kSaveCannotOverwrite),
                                              "Filename is already in use");
            if (folder.GetEntryCount() != 0)
                ThrowTesmarMessageWithContext(SaveMessage(kSaveNeedsEmptyFolder),
                                              "Parent directory of dravel must be empty");
        } else {
            folder.CreateFolderTree();
            folder.CreateFolder();
        }
        newFolder = FileSpec(folder.GetPath());
        newProjectFile = FileSpec(newFolder.GetPath() + '\\' + MakeProjectFileName(newFolder.GetName()));
    }

    VolInfoEditor volume = project.GetVolInfo();
    volume.SetDisk_name(NarrowToWide(GetBaseName(newProjectFile.GetPath())));

    // The references are collected before the cache is emptied and the project folder cleared
    // below, so the set reflects the project as it stood at its old place.
    const DREditorMacros::PathSet collected = CollectProjectFiles(project);
    newProjectFile.CreateFile();

    TesmarCacheEditor cache = project.GetCache();
    if (cache.IsInitialized()) {
        // One pass, last first: a static child is reset rather than removed, so the count alone
        // would never reach 0.
        AVTreeMultiNode* node = cache.GetNode();
        // With 3 children the loop erases indexes 2, 1 and 0; going down, an erase never shifts a
        // child still to be visited.
        for (uint32_t i = node->ChildCount(); i-- > 0;) AVUndo::EraseChildAt(*node, i, nullptr);
    }

    // The old places.
    const FileSpec oldProjectFolder = project.GetProjectFolder();
    const FileSpec oldFileFolder = project.GetProjectFileFolder();
    // Read before the project folder is cleared below; the planning still needs the old location.
    const FileSpec oldSources = ProjectFolders::Sources(project);
    FileSpec oldFileSources;
    // True only when both folders are set and differ. The project then has a second possible
    // Sources folder, beside its project file, and the choice of the folder to remove at the end
    // depends on this too.
    const bool foldersDiffer =
        oldProjectFolder.IsSet() && oldFileFolder.IsSet() && oldProjectFolder != oldFileFolder;
    if (foldersDiffer) {
        project.SetProjectFolder(FileSpec());
        oldFileSources = oldFileFolder.GetChild("Sources");
    }
    const FileSpec oldProjectFile = project.GetProjectFile();
    const bool temporaryCopy = project.IsTemporaryCopy();
    // Made here: the old Sources trees are planned onto it, and the gathered media go below it.
    const FileSpec newSources = EnsureFolderPath(newFolder.GetPath() + "\\Sources");

    DREditorMacros::MoveTable moves;
    DREditorMacros::DRMover mover(moves);
    // Entered first, so that a prefix covering the old project file can't plan it into Sources as
    // if it were media.
    moves[oldProjectFile.GetPath()] = newProjectFile.GetPath();
    for (const FileSpec& old : {oldFileSources, oldSources}) {
        // The old Sources trees are planned before the gathering by prefix. A file in both keeps
        // its place from the tree plan, because the gathering skips planned paths. An unset or
        // missing folder is passed over.
        if (old.IsSet() && old.Exists() && old.IsFolder()) mover.PlanTree(collected, old, newSources);
    }
    GatherFilesUnderPrefix(newSources, prefix, collected, mover, skipVOB);
    GatherFilesFromCDROM(newSources, prefix, collected, mover);
    {
        // The new file is opened for writing and closed again before the copying, so an error
        // raised here comes before any reference is rewritten.
        FileChannel channel;
        newProjectFile.Open(channel, kFileOpenWrite);
        channel.Close();
    }

    PerformMoves(project, mover, tickler);
    // Set before the save sequence, so that the tree is written to the new file and not over the
    // old one.
    project.SetProjectFile(newProjectFile);
    RunSaveSequence(project);
    // Cleared only after the save has succeeded; after a failure the project still counts as a
    // temporary copy.
    project.SetTemporaryCopy(false);

    if (temporaryCopy) {
        // The old place is the separate project folder if there was one, otherwise the folder of
        // the project file.
        FileSpec gone = foldersDiffer ? oldProjectFolder : oldFileFolder;
        // Never the folder the project was just saved into (a target inside the old place).
        const std::string goneFolder = gone.IsSet() ? gone.GetPath() + '\\' : std::string();
        // The added backslash makes this a test for whole folder names: "C:\tmp\a\" is a prefix of
        // "C:\tmp\a\new\x.dvd" but not of "C:\tmp\ab\x.dvd".
        const bool holdsNewPlace = !goneFolder.empty() && newProjectFile.GetPath().rfind(goneFolder, 0) == 0;
        if (gone.IsSet() && gone.Exists() && !holdsNewPlace && (foldersDiffer || !gone.IsReadOnly()))
            RemoveTreeOf(gone);
    }
    // Runs last, when the project already names its new file and the old temporary place has been
    // dealt with.
    ProjectFile::SetUpCache(project, true);
}
