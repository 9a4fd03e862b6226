// File references: the "FileReference" node a project stores for every file it uses, and its editor.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/FileFlavors.h"
#include "dvd/files/FileSpec.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/tree/undo/TreeCache.h"

class FileChooser;

// Generated schema classes of the reference node and its two compatibility children.
namespace FileReference {

class aliasEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    aliasEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit aliasEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
    void SetAlias(const std::string& v);
    void SetOperatingSystem(uint32_t v);
};

class entryInformationEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    entryInformationEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit entryInformationEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
    void SetFileName(const std::string& v);
    void SetOperatingSystem(uint32_t v);
    void SetParentDirEntry(uint32_t v);
    void SetVolumeName(const std::string& v);
};

class FileReferenceEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FileReferenceEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FileReferenceEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetFullPathName() const;
    void SetFullPathName(const std::string& v);
    std::string GetPath() const;
    void SetPath(const std::string& v);
    uint32_t GetVersion() const;
    void SetVersion(uint32_t v);
    std::string GetMacAlias() const;
    void SetMacAlias(const std::string& v);
    std::string GetMacPath() const;
    EditorLocator GetAliasChild() { return GetChildTree(kAliasKey()); }
    EditorLocator GetEntryInformationChild() { return GetChildTree(kEntryKey()); }

private:
    static const AVTreeKey& kAliasKey();
    static const AVTreeKey& kEntryKey();
};

} // namespace FileReference

// What a reference has found, kept on the reference node's tree cache; made on first use.
class FileRefCache : public AVUndo::ClientCache {
public:
    FileRefCache() = default;
    FileRefCache(const FileRefCache&) = default;
    ClientCache* Clone() const override { return new FileRefCache(*this); }

    FileSpec baseFolder;   // folder "Path" is relative to; unset when none
    bool resolved = false; // resolvedFile is valid and need not be searched again
    bool modified = false; // the stored record no longer matches the file found
    FileSpec resolvedFile; // the file last resolved to
};

// Flag bits of a resolution.
inline constexpr int32_t kResolveInteractive = 0x01;
inline constexpr int32_t kResolveKnownFolders = 0x08;
inline constexpr int32_t kResolveAlias = 0x10;
inline constexpr int32_t kResolveNoThrow = 0x40;
inline constexpr int32_t kResolveCheckDisc = 0x80;

// The flags most callers pass (initially 0xB3); returns the previous flags. Process-wide, no lock:
// set from the thread that owns the projects.
int32_t SetDefaultResolveFlags(int32_t flags);
int32_t GetDefaultResolveFlags();
// The chooser of the locate dialog; returns the previous one, which the caller owns again.
// Initially none. ShutdownFileSystem deletes the one installed then (so install a heap object).
FileChooser* SetLocateChooser(FileChooser* chooser);
FileChooser* GetLocateChooser();

// The hand-written editor of "FileReference". It keeps nothing itself: the record lives in the node
// and what was found lives in the node's FileRefCache. Used on the thread that owns the tree.
//
// Stored paths are in URL form ('%' as %25, '\' as '/'); "version" 2 is the only form written.
// Versions 0 and 1 can be read (IsEmpty, GetStoredPath) but not resolved; any other version makes
// those throw KV_X ('DVer', -19024), as does resolving a non-empty version 0 or 1 reference.
//
// A reference is also the filter of its own locate dialog: it accepts every folder and the files
// whose name equals its file name byte for byte (clip.mpg, not Clip.mpg).
class FileRef : public FileReference::FileReferenceEditorBase, public FileFilter {
public:
    // Compatibility children of the reference; both add a Clear that writes their defaults.
    class AliasEditor : public FileReference::aliasEditorBase {
    public:
        using aliasEditorBase::aliasEditorBase;
        EditorBase* Clone() const override { return new AliasEditor(*this); }
        virtual void Clear();
    };
    class EntryInformationEditor : public FileReference::entryInformationEditorBase {
    public:
        using entryInformationEditorBase::entryInformationEditorBase;
        EditorBase* Clone() const override { return new EntryInformationEditor(*this); }
        virtual void Clear();
    };

    FileRef();
    FileRef(const FileRef& other);
    explicit FileRef(const EditorBase& other);
    // Bound to the node; the base folder is reset to unset and the resolved flag cleared.
    explicit FileRef(const EditorLocator& locator);
    // The locator has no root and an unbound accessor: edits through it are not logged.
    explicit FileRef(AVTreeMultiNode* node);
    // Clears the record and stores the file relative to the base folder; marked modified.
    FileRef(const EditorLocator& locator, const FileSpec& file, const FileSpec& baseFolder);
    FileRef(AVTreeMultiNode* node, const FileSpec& file, const FileSpec& baseFolder);
    FileRef(AVTreeMultiNode* node, const std::string& path, const FileSpec& baseFolder);
    FileRef& operator=(const FileRef& other) = default;
    ~FileRef() override;

    EditorBase* Clone() const override;
    const char* GetClassName() const override;

    virtual bool IsEmpty() const;
    // The stored path's name, at most 256 characters.
    virtual std::string GetFileName() const;
    // Version 0: "MacPath" with ':' as '\'; 1: "FullPathName" as stored; 2: the decoded "Path".
    virtual std::string GetStoredPath() const;
    // A set spec of a file stands for its parent folder; a change of folder clears the resolved flag.
    virtual void SetBaseFolder(const FileSpec& folder);
    virtual FileSpec GetBaseFolder();
    virtual void SetFromPath(const std::string& path, const FileSpec& base);
    virtual void SetFromSpec(const FileSpec& file, const FileSpec& base);
    virtual std::string GetNodeName() const;
    // The existing file of the reference. A cached result is only checked for existence; otherwise
    // the file is searched (Locate) and, when found elsewhere, the record is rewritten through
    // this editor's accessor. Nothing found: FileError -16019 with the stored path, or an unset
    // spec with kResolveNoThrow. `out` receives the result, which is returned.
    virtual FileSpec& Resolve(FileSpec& out, int32_t flags, FileChooser* chooser);
    virtual FileSpec& ResolveFrom(FileSpec& out, const FileSpec& base, int32_t flags, FileChooser* chooser);
    // Whether the reference resolves to an existing file; errors give false, except a 'MFer'
    // -16073 (no disc in the drive) when flags hold kResolveCheckDisc, which is thrown on.
    virtual bool ExistsFrom(const FileSpec& base, int32_t flags);
    virtual bool Exists(int32_t flags);
    virtual bool IsRelative() const;
    // A file by its path, a folder or unset spec by its path with a trailing backslash.
    virtual void SetFileSpec(const FileSpec& spec);
    // Writes "Path" (relative to the base folder where the drive allows) and "FullPathName".
    virtual void SetPathText(const std::string& path);
    virtual std::string GetRelativePath() const;
    virtual void SetFullPathText(const std::string& path);
    virtual void SetFullPathFromSpec(const FileSpec& spec);
    virtual std::string GetFullPath() const;

    // Empties "MacAlias", both paths and the two children; "version" 2. "MacPath" and
    // "OperatingSystem" stay.
    void Clear();
    // The node's cache, made on first use; a client cache of another class throws KV_X ('KVer', 1).
    FileRefCache& GetCache();
    bool IsResolved();
    void SetResolved(bool on);
    bool IsModified();
    void SetModified(bool on);
    void SetResolvedFile(const FileSpec& spec);
    FileSpec GetResolvedFile();

    // FileFilter: true for a folder, and for a file whose name equals GetFileName exactly.
    bool Accept(const FileSpec& entry) override;
    // True.
    bool IsActive() override;

    // The search for a file that moved (LocateFiles.cpp). Each step takes the decoded relative
    // path `relative` (R) and the resolution flags, answers an unset spec when it found nothing,
    // and on success marks the reference resolved. Missing drives, volumes and files never throw:
    // the step answers unset. Errors of the chooser and the alert pass through.
    //
    // The whole search: R below the base folder (or R itself when it holds a drive); then, with
    // the reference marked modified, the stored full path (for a full R only the disc check,
    // without a prompt), the alias record, the folders above the base folder, the search-folder
    // list, and last the locate dialog.
    FileSpec Locate(const std::string& relative, int32_t flags, FileChooser* chooser);
    // R joined to the base folder; then, when the base folder is missing, the disc check for it;
    // then R and its shorter forms (a\b\c.mpg, b\c.mpg, c.mpg) as children of the base folder.
    // A hit by a shorter form marks the reference modified.
    FileSpec ResolveRelative(const std::string& relative, int32_t flags);
    // The full path looked up; when missing, the disc check (which may prompt) and a second look.
    FileSpec ResolveAbsolute(const std::string& path, int32_t flags);
    // With kResolveAlias and a non-empty "MacAlias": the entry the file-system server resolves
    // the record to.
    FileSpec ResolveAliasRecord(int32_t flags);
    // R and its shorter forms below each folder above the base folder, up to the volume's root.
    FileSpec SearchUpwards(const std::string& relative);
    // R and its shorter forms below each search folder and the folders above it, volume roots not
    // searched; with kResolveKnownFolders, texts without a folder part are not tried.
    FileSpec SearchKnownFolders(const std::string& relative, int32_t flags);
    // With kResolveInteractive only: the locate dialog for a file of R's name (a folder when R
    // ends with a backslash), through `chooser` or, when null, a chooser made for this dialog.
    // A confirmed existing choice is added to the search folders.
    FileSpec AskUser(const std::string& relative, int32_t flags, FileChooser* chooser);
    // Without kResolveCheckDisc: 0. Otherwise the drive of `path` is looked up: 0 when present,
    // -16019 or -16049 when missing; -16073 (no disc) prompts "Please insert the disc containing
    // <path> into drive <drive>" with Retry and Cancel when flags hold kResolveInteractive, looking
    // again on Retry, and answers -16073 on Cancel or without the flag. Any other code throws
    // FileError with GetStoredPath.
    int32_t EnsureVolumePresent(const std::string& path, int32_t flags);

private:
    void ResetCacheForNode();
    static void RegisterPrototypes();
};
