// The collector and movers of a project's file references, the planning of folder trees and the copy
// of planned files.
#include "dvd/operations/compilation/FileMovers.h"

#include <vector>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/SessionFileMgrCache.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/StreamFileKeys.h"

namespace DREditorMacros {

namespace {

// A stream file that cannot be bound as a tree.
constexpr int32_t kMoverMissingEntry = -16019;
// Entries read from a folder at a time.
constexpr int32_t kMoverFolderBatch = 64;

// The reference resolved against the base, or unset when it names nothing that exists.
FileSpec ResolveExisting(FileRef& ref, const FileSpec& base) {
    // The empty test comes first, so a blank reference is never resolved.
    if (ref.IsEmpty() || !ref.ExistsFrom(base, kMoverResolveFlags)) return FileSpec();
    FileSpec found;
    ref.ResolveFrom(found, base, kMoverResolveFlags, nullptr);
    return found;
}

// The destination planned for a path, or null.
const std::string* PlannedDestination(const MoveTable* moves, const FileSpec& spec) {
    // Returns null for a missing table or an unset path too, so callers need only one test. The
    // match is on the whole path text.
    if (moves == nullptr || !spec.IsSet()) return nullptr;
    const auto it = moves->find(spec.GetPath());
    return it == moves->end() ? nullptr : &it->second;
}

// A reference stored in the child of that name of `node`, when it is there; nothing is created.
bool ChildReference(EditorBase& node, const AVTreeKey& key, FileRef& out) {
    if (!node.IsValid() || !node.HasChild(key.GetName().Text())) return false;
    // `out` is written even when the child turns out to be no valid reference, so callers may use
    // it only after true.
    out = FileRef(node.FindChild(key.GetName().Text()));
    return out.IsValid();
}

// Every file reference of one stream file, in a fixed order.
std::vector<FileRef> StreamFileReferences(Stream::StreamFileEditor& file) {
    std::vector<FileRef> refs;
    // Optional branches are looked for by name before they are opened, so a stream file without
    // them simply adds no references.
    if (file.HasChild(Stream::StreamFileKeys::SystemStreamParts.GetName().Text())) {
        EditorArray<Stream::SystemStreamPartEditor> parts = file.GetSystemStreamParts();
        for (uint32_t i = 0; i < parts.GetCount(); ++i) {
            Stream::SystemStreamPartEditor part = parts.GetAt(i);
            FileRef ref;
            if (ChildReference(part, Stream::SystemStreamPartKeys::File, ref)) refs.push_back(ref);
        }
    }
    FileRef ref;
    if (ChildReference(file, Stream::StreamFileKeys::MPEGAudioNavDataFile, ref)) refs.push_back(ref);
    if (ChildReference(file, Stream::StreamFileKeys::ThumbFile, ref)) refs.push_back(ref);
    if (file.HasChild(Stream::StreamFileKeys::MPVNavContainers.GetName().Text())) {
        Stream::MPVNavContainersEditor nav(
            file.FindChild(Stream::StreamFileKeys::MPVNavContainers.GetName().Text()));
        if (ChildReference(nav, Stream::MPVNavContainersKeys::ParamDataFile, ref)) refs.push_back(ref);
    }
    return refs;
}

} // namespace

// Rebuilds the folder part of `path`, without its drive, below `root`. For root D:\Out and path
// C:\Proj\Media\a.m2v the result is D:\Out\Proj\Media. The returned text never ends in a
// backslash.
std::string EnsureMirrorFolder(const FileSpec& root, const std::string& path) {
    std::string relative = GetParentFolder(GetPathWithoutDrive(path));
    if (relative == GetPathWithoutDrive(path)) relative.clear(); // no folder in the path
    // Leading separators go because the join below adds its own. Text made of separators alone
    // counts as no folder, which gives the root itself.
    const size_t first = relative.find_first_not_of('\\');
    relative = first == std::string::npos ? std::string() : relative.substr(first);
    while (!relative.empty() && relative.back() == '\\') relative.pop_back();
    std::string folder = root.GetPath();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (!relative.empty()) folder += '\\' + relative;
    FileSpec made(folder);
    if (!made.Exists()) {
        made.CreateFolderTree();
        made.CreateFolder();
    }
    return folder;
}

DRMoverBase::~DRMoverBase() = default;

// Rewrites one reference according to the move table and counts the change in `rewrites_`, which
// ApplyToProject uses to decide whether to save. A reference has to change when its file moves,
// and also when only the base it is stored against moves.
FileSpec DRMoverBase::MoveReference(FileRef& ref, const FileSpec& base) {
    FileSpec found = ResolveExisting(ref, base);
    const std::string* movedBase = PlannedDestination(moves_, base);
    const FileSpec newBase = movedBase != nullptr ? FileSpec(*movedBase) : base;
    if (!found.IsSet()) {
        // A file that is gone can still be renamed in the reference, if the mover allows it and
        // the table knows the stored full path. The result stays unset even then, as nothing was
        // found.
        if (!MovesMissingFiles() || moves_ == nullptr || ref.IsEmpty()) return FileSpec();
        const auto planned = moves_->find(ref.GetFullPath());
        if (planned == moves_->end()) return FileSpec();
        ref.SetFromSpec(FileSpec(planned->second), newBase);
        ++rewrites_;
        return FileSpec();
    }
    if (!found.Exists()) return found;
    if (const std::string* target = PlannedDestination(moves_, found)) {
        ref.SetFromSpec(FileSpec(*target), newBase);
        ++rewrites_;
        // Without this step the caller gets the old place of the file; with it, `found` is
        // replaced by what the rewritten reference leads to.
        if (ReresolvesAfterMove()) ref.ResolveFrom(found, newBase, kMoverResolveFlags, nullptr);
    } else if (movedBase != nullptr) {
        // Same target, new relative path from the moved base.
        ref.SetFromSpec(found, newBase);
        ++rewrites_;
        if (ReresolvesAfterMove()) ref.ResolveFrom(found, newBase, kMoverResolveFlags, nullptr);
    }
    return found;
}

FileSpec DRMover::MapReference(FileRef& ref, const FileSpec& base) {
    return MoveReference(ref, base);
}

FileSpec DREggMover::MapReference(FileRef& ref, const FileSpec& base) {
    return MoveReference(ref, base);
}

// Only notes the path and leaves the reference untouched, so a collecting pass adds nothing to
// `rewrites_`.
FileSpec DRCollector::MapReference(FileRef& ref, const FileSpec& base) {
    FileSpec found = ResolveExisting(ref, base);
    if (found.IsSet() && found.Exists()) paths_.insert(found.GetPath());
    return found;
}

// Walks the project file, then each session and the references of its stream files, and hands each
// one to MapReference. The walk is the same for collecting and moving; what happens to a reference
// is decided there.
void DRMoverBase::ApplyToProject(DREditor& project, bool includeSessions) {
    const FileSpec projectFile = project.GetProjectFile();
    // The project file's own reference lives in a throwaway tree, so mapping it does not edit the
    // project.
    NodePtr scratch(new AVTree(InternName("FileReference")));
    FileSpec newProjectFile;
    {
        FileRef projectRef(scratch->AsMultiNode(), projectFile, FileSpec());
        newProjectFile = MapReference(projectRef, FileSpec());
        // The planned destination wins over the mapped result, which may still be the old place.
        if (const std::string* target = PlannedDestination(moves_, projectFile))
            newProjectFile = FileSpec(*target);
    }
    if (!newProjectFile.IsSet()) newProjectFile = projectFile;
    if (!includeSessions) return;

    SFSet set = project.GetSessionFilesSet();
    std::vector<std::string> names;
    // The names are gathered before any session is worked on, and each entry is looked up again by
    // name, so the loop does not rely on indices staying the same.
    for (uint32_t i = 0; i < set.GetCount(); ++i) names.push_back(set.GetAt(i).GetName());
    for (const std::string& name : names) {
        SFEditor entry = project.GetSessionFileByName(name);
        if (!entry.IsValid()) continue;
        BasicSessionFileMgr manager(project, name);
        if (manager.IsSessionFileMissing()) continue;
        DVDSession session = manager.GetSession();
        if (session.Get() == nullptr) continue;

        FileRef sessionRef = entry.GetSessionFileRef();
        // A session with an empty reference has no file of its own, so its streams are resolved
        // against the project file.
        const bool ownFile = !sessionRef.IsEmpty();
        FileSpec streamBase = projectFile;
        if (ownFile) {
            // Taken before the reference is mapped, because both the table lookup and the stream
            // base need the old path.
            const FileSpec sessionFile = session.GetSessionFileSpec();
            MapReference(sessionRef, projectFile);
            streamBase = sessionFile;
            const std::string* target = PlannedDestination(moves_, sessionFile);
            if (target != nullptr && RewritesSessionFiles()) {
                // The session moves with its file first: opening it there stores its parts
                // relative to the new place (same targets), so the stream references below are
                // mapped from there.
                FileSpec newSessionFile(*target);
                (void)session.GetStreamFiles(); // loaded, so that its parts rebase from the old file
                // A file left at the destination is removed before the session opens there, but
                // never when source and destination are the same file.
                if (newSessionFile.Exists() && newSessionFile != sessionFile) newSessionFile.Remove();
                session.SetProjectFile(newProjectFile);
                session.Open(newSessionFile);
                streamBase = newSessionFile;
            }
        }
        if (newProjectFile != projectFile) session.SetProjectFile(newProjectFile);
        // Counted from here, after the session's own reference, so that only rewritten stream
        // references cause the save below.
        const uint32_t before = rewrites_;
        Stream::StreamFileArray files = session.GetStreamFiles();
        AVTreeMultiNode* filesNode = files.GetNode();
        // The children are counted on the node itself, and a session without that node counts as
        // 0.
        const uint32_t count = filesNode != nullptr ? filesNode->ChildCount() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            Stream::StreamFileEditor file;
            // A throwing lookup and an unbound entry end in the same error, which names the
            // session. It stops the whole walk, and sessions saved before it stay saved.
            try {
                file = files.GetAt(i);
            } catch (const std::exception&) {
                file = Stream::StreamFileEditor();
            }
            if (!file.IsValid())
                throw KV_X(kDomainDVD, kMoverMissingEntry, "Stream file entry cannot be bound in " + name);
            // For a session that was not reopened at its target, the base is still the old file;
            // MoveReference then looks up that file's destination and stores the paths relative to
            // it.
            for (FileRef& ref : StreamFileReferences(file)) MapReference(ref, streamBase);
        }
        if (rewrites_ != before) {
            session.MarkModified();
            session.Save();
        }
    }
}

// Fills the move table for a folder tree. Every folder that is not a link is created at the
// destination, but only files in `referenced` get an entry: with C:\P going to D:\Q, a referenced
// C:\P\a\b.m2v is planned as D:\Q\a\b.m2v.
void DRMoverBase::PlanTree(const PathSet& referenced, const FileSpec& source, const FileSpec& destination) {
    if (moves_ == nullptr) return;
    struct Step {
        FileSpec source;
        FileSpec destination;
    };
    std::vector<Step> pending{{source, destination}};
    while (!pending.empty()) {
        // Moved out and popped before the children are pushed, since a push may reallocate the
        // vector.
        Step step = std::move(pending.back());
        pending.pop_back();
        if (!step.source.IsFolder()) {
            const std::string path = step.source.GetPath();
            if (referenced.count(path) != 0) (*moves_)[path] = step.destination.GetPath();
            continue;
        }
        if (step.source.IsLink()) continue; // never enter a linked folder
        if (!step.destination.Exists()) {
            step.destination.CreateFolderTree();
            step.destination.CreateFolder();
        }
        std::vector<FileSpec> entries;
        int32_t cursor = 0;
        for (;;) {
            // `got` goes in as the batch size and comes back as the number read, while the cursor
            // carries the position to the next call.
            int32_t got = kMoverFolderBatch;
            step.source.GetEntries(entries, cursor, got);
            for (int32_t i = 0; i < got; ++i) {
                const FileSpec& entry = entries[static_cast<size_t>(i)];
                pending.push_back({entry, step.destination.GetChild(entry.GetName())});
            }
            // A short batch marks the end: 130 entries take batches of 64, 64 and 2, and exactly
            // 128 take a third, empty one.
            if (got < kMoverFolderBatch) break;
        }
    }
}

// Works in two passes: the first picks the files due and adds up their sizes, so the status has
// its total before the first byte is copied.
void DRMoverBase::CopyPlannedFiles(TesmarStatus* status) {
    if (moves_ == nullptr) return;
    std::vector<std::pair<FileSpec, FileSpec>> due;
    uint64_t total = 0;
    for (const auto& [from, to] : *moves_) {
        const FileSpec source(from);
        const FileSpec destination(to);
        // Any difference in date makes a copy due, also when the destination is the newer one.
        const bool stale = !destination.Exists() || destination.GetModifiedDate() != source.GetModifiedDate();
        if (!stale) continue;
        // A pair within one folder is left out unless the mover asks for such copies, and its size
        // does not enter the total.
        if (!CopiesWithinFolder() && source.GetParentPath() == destination.GetParentPath()) continue;
        total += source.GetSize();
        due.emplace_back(source, destination);
    }
    if (total == 0) return;
    if (status != nullptr) status->SetTotal(static_cast<int64_t>(total));
    for (const auto& [source, destination] : due) CopyFileWithStatus(source, destination, status);
}

} // namespace DREditorMacros
