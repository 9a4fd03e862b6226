// Visitors over a project's file references: a collector of every file the project uses, and movers
// that plan file moves, copy the planned files and rewrite the references to the new places.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

class DREditor;
class FileRef;
class FileSpec;
class TesmarStatus;

namespace DREditorMacros {

// Source path to destination path, full path texts compared as plain byte strings.
using MoveTable = std::map<std::string, std::string>;
// Full path texts of referenced files.
using PathSet = std::set<std::string>;

// The folder below `root` that repeats the folders of `path` without its drive and its name
// ("T:\\a\\b\\c.mpg" below "S" gives "S\\a\\b"; a path without folders gives `root`), made with
// its missing parents. Answers its path text without a trailing backslash.
std::string EnsureMirrorFolder(const FileSpec& root, const std::string& path);

// Resolution flags of every reference the visitors follow (alias records and the known folders,
// never a dialog).
inline constexpr int32_t kMoverResolveFlags = 48;

// The table or set a visitor works on belongs to the caller and outlives the visitor. One thread
// at a time; file-system errors are FileError (KV_X) and stop the walk or the copy, leaving what was
// copied and saved so far.
class DRMoverBase {
public:
    // `moves` is null for the collector, which plans and copies nothing.
    explicit DRMoverBase(MoveTable* moves) : moves_(moves) {}
    DRMoverBase(const DRMoverBase&) = delete;
    DRMoverBase& operator=(const DRMoverBase&) = delete;
    virtual ~DRMoverBase();

    // Visits one reference `ref`, relative to `base` (a file stands for its folder; unset: none).
    // Answers the entry the reference resolves to, unset when it resolves to nothing existing.
    virtual FileSpec MapReference(FileRef& ref, const FileSpec& base) = 0;
    // Whether a session whose stream references changed is written anew beside its moved file.
    virtual bool RewritesSessionFiles() const = 0;
    // A reference set to a new place is resolved again there (and must exist then).
    virtual bool ReresolvesAfterMove() const { return false; }
    // A planned copy whose destination lies in the source's own folder is performed.
    virtual bool CopiesWithinFolder() const { return false; }
    // A reference whose file does not exist is still moved when the full path it stores is planned
    // (references pointed back to files that were to be renamed, which never were).
    virtual bool MovesMissingFiles() const { return false; }

    // Visits the project file and, with `includeSessions`, every session file of the project and
    // the references of its stream files (the parts' "File", "MPEGAudioNavDataFile",
    // "ThumbFile" and the navigation containers' "ParamDataFile", where present; nothing is
    // created). A session whose file is set but missing is skipped. A stream file that is not a
    // tree node throws KV_X ('DVer', -16019). Sessions whose references changed are marked
    // modified and saved.
    void ApplyToProject(DREditor& project, bool includeSessions);
    // Plans `source` (a file, or a folder tree) onto `destination`: a file whose full path is in
    // `referenced` gets the move source -> destination (replacing an earlier one), others are
    // skipped; a folder makes `destination` when missing and plans each entry onto the child of
    // the same name. Linked folders are not entered (a link loop, or a link out of the project,
    // would be followed for ever or copy foreign trees); links to files are planned as files.
    void PlanTree(const PathSet& referenced, const FileSpec& source, const FileSpec& destination);
    // Copies each due planned move in table order with progress on `status` (may be null): due
    // when the destination is missing or its modification date differs from the source's, and
    // either CopiesWithinFolder or the two folders differ. Nothing when the due sources hold no
    // byte; otherwise the status total becomes their size first.
    void CopyPlannedFiles(TesmarStatus* status);

    // The table of planned moves; null for the collector.
    MoveTable* GetMoves() const noexcept { return moves_; }
    // References rewritten by this visitor so far.
    uint32_t GetRewriteCount() const noexcept { return rewrites_; }

protected:
    // The moves' rewrite of one reference (DRMover and DREggMover share it).
    FileSpec MoveReference(FileRef& ref, const FileSpec& base);

private:
    MoveTable* moves_;
    uint32_t rewrites_ = 0;
};

// Moves a project: rewritten references are resolved again and must exist; copies within one
// folder are made.
class DRMover : public DRMoverBase {
public:
    explicit DRMover(MoveTable& moves) : DRMoverBase(&moves) {}
    FileSpec MapReference(FileRef& ref, const FileSpec& base) override;
    bool RewritesSessionFiles() const override { return true; }
    bool ReresolvesAfterMove() const override { return true; }
    bool CopiesWithinFolder() const override { return true; }
};

// Moves the editable copy of a project placed on a disc: references are set without resolving
// them again (their files are written later), and a planned copy within one folder is left out.
class DREggMover : public DRMoverBase {
public:
    // With `movesMissingFiles`, references to files that do not exist are moved by their stored path.
    explicit DREggMover(MoveTable& moves, bool movesMissingFiles = false)
        : DRMoverBase(&moves), movesMissingFiles_(movesMissingFiles) {}
    FileSpec MapReference(FileRef& ref, const FileSpec& base) override;
    bool RewritesSessionFiles() const override { return true; }
    bool MovesMissingFiles() const override { return movesMissingFiles_; }

private:
    bool movesMissingFiles_;
};

// Records the full path of every existing file a reference resolves to; changes no reference.
class DRCollector : public DRMoverBase {
public:
    explicit DRCollector(PathSet& paths) : DRMoverBase(nullptr), paths_(paths) {}
    FileSpec MapReference(FileRef& ref, const FileSpec& base) override;
    bool RewritesSessionFiles() const override { return false; }
    const PathSet& GetPaths() const noexcept { return paths_; }

private:
    PathSet& paths_;
};

} // namespace DREditorMacros
