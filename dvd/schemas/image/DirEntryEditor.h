// Editors of the entries of a disc image's directory tree: the entry's fields, look-ups by name and source
// path, navigation to the parent and the root, paths, counts and size totals.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/DirEntryKeys.h"

namespace Image {

class DirEntry;
class DirEntryArray;

// The generated class of "DirEntry" nodes (one file or folder of the image). Every integer field
// is unsigned 32-bit, every 64-bit field unsigned 64-bit; no field has limits. Fields without
// accessors ("bb_calculated", "delete", "vob", ...) keep their slots and stored values.
class DirEntryEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DirEntryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DirEntryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetAliasPathName() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::AliasPathName);
    }
    void SetAliasPathName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::AliasPathName, v);
    }
    std::string GetAVFinderInfo() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::AVFinderInfo);
    }
    void SetAVFinderInfo(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::AVFinderInfo, v);
    }
    uint32_t GetCgms() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::cgms); }
    void SetCgms(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::cgms, v); }
    uint64_t GetCookedSize() const { return GetField<StdFieldEditor<uint64_t>>(DirEntryKeys::cooked_size); }
    void SetCookedSize(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(DirEntryKeys::cooked_size, v); }
    uint32_t GetCreationDate() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::creationDate);
    }
    void SetCreationDate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::creationDate, v); }
    uint64_t GetDataForkCachedLocation() const {
        return GetField<StdFieldEditor<uint64_t>>(DirEntryKeys::data_fork_cached_location);
    }
    void SetDataForkCachedLocation(uint64_t v) {
        SetField<StdFieldEditor<uint64_t>>(DirEntryKeys::data_fork_cached_location, v);
    }
    uint32_t GetDirectoryNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_number);
    }
    void SetDirectoryNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_number, v);
    }
    uint32_t GetDirectoryNumberUdf() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_number_udf);
    }
    void SetDirectoryNumberUdf(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_number_udf, v);
    }
    uint32_t GetDirectorySizeUdf() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_size_udf);
    }
    void SetDirectorySizeUdf(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::directory_size_udf, v);
    }
    bool GetExistsOnTarget() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::exists_on_target); }
    void SetExistsOnTarget(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::exists_on_target, v); }
    bool GetExpanded() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::expanded); }
    void SetExpanded(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::expanded, v); }
    uint32_t GetExtent() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::Extent); }
    void SetExtent(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::Extent, v); }
    uint32_t GetExtentJoliet() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::extent_joliet);
    }
    void SetExtentJoliet(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::extent_joliet, v); }
    void SetExtentUdf(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::extent_udf, v); }
    uint32_t GetFileCreator() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::file_creator); }
    void SetFileCreator(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::file_creator, v); }
    uint32_t GetFileType() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::file_type); }
    void SetFileType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::file_type, v); }
    bool GetHasSectorHeaders() const {
        return GetField<StdFieldEditor<bool>>(DirEntryKeys::has_sector_headers);
    }
    void SetHasSectorHeaders(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::has_sector_headers, v); }
    bool GetHidden() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::hidden); }
    void SetHidden(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::hidden, v); }
    bool GetIsDirectory() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::is_directory); }
    void SetIsDirectory(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::is_directory, v); }
    bool GetIsAV() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::IsAV); }
    void SetIsAV(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::IsAV, v); }
    bool GetIsStream() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::IsStream); }
    void SetIsStream(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::IsStream, v); }
    uint32_t GetLinkCount() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::link_count); }
    void SetLinkCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::link_count, v); }
    uint32_t GetModifiedDate() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::modifiedDate);
    }
    void SetModifiedDate(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::modifiedDate, v); }
    std::string GetMpegMapPath() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::mpegMapPath);
    }
    void SetMpegMapPath(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::mpegMapPath, v);
    }
    // The node's own name in the tree (EditorBase), beside the entry's "name" field.
    using EditorBase::GetName;
    // The "name" field into *out: the file or folder name as it appears on the disc.
    void GetName(std::string* out) const { *out = GetField<StdFieldEditor<std::string>>(DirEntryKeys::name); }
    void SetName(const std::string& v) { SetField<StdFieldEditor<std::string>>(DirEntryKeys::name, v); }
    std::string GetNameIso9660() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::name_iso9660);
    }
    void SetNameIso9660(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::name_iso9660, v);
    }
    std::u16string GetNameJoliet() const {
        return GetField<StdFieldEditor<std::u16string>>(DirEntryKeys::name_joliet);
    }
    void SetNameJoliet(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(DirEntryKeys::name_joliet, v);
    }
    std::u16string GetNameUdf() const {
        return GetField<StdFieldEditor<std::u16string>>(DirEntryKeys::name_udf);
    }
    void SetNameUdf(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(DirEntryKeys::name_udf, v);
    }
    std::u16string GetNamew() const { return GetField<StdFieldEditor<std::u16string>>(DirEntryKeys::namew); }
    void SetNamew(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(DirEntryKeys::namew, v);
    }
    bool GetNeedsSectorHeader() const {
        return GetField<StdFieldEditor<bool>>(DirEntryKeys::needs_sector_header);
    }
    void SetNeedsSectorHeader(bool v) {
        SetField<StdFieldEditor<bool>>(DirEntryKeys::needs_sector_header, v);
    }
    std::string GetOriginalName() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::original_name);
    }
    void SetOriginalName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::original_name, v);
    }
    std::string GetPathname() const { return GetField<StdFieldEditor<std::string>>(DirEntryKeys::pathname); }
    void SetPathname(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::pathname, v);
    }
    uint32_t GetProtectionSystemType() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::protectionSystemType);
    }
    void SetProtectionSystemType(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::protectionSystemType, v);
    }
    uint64_t GetRawSize() const { return GetField<StdFieldEditor<uint64_t>>(DirEntryKeys::raw_size); }
    void SetRawSize(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(DirEntryKeys::raw_size, v); }
    std::string GetRecordingDate() const {
        return GetField<StdFieldEditor<std::string>>(DirEntryKeys::recording_date);
    }
    void SetRecordingDate(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DirEntryKeys::recording_date, v);
    }
    uint32_t GetResourceExtent() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::resource_extent);
    }
    void SetResourceExtent(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::resource_extent, v);
    }
    uint64_t GetResourceForkCachedLocation() const {
        return GetField<StdFieldEditor<uint64_t>>(DirEntryKeys::resource_fork_cached_location);
    }
    void SetResourceForkCachedLocation(uint64_t v) {
        SetField<StdFieldEditor<uint64_t>>(DirEntryKeys::resource_fork_cached_location, v);
    }
    uint64_t GetResourceSize() const {
        return GetField<StdFieldEditor<uint64_t>>(DirEntryKeys::resourceSize);
    }
    void SetResourceSize(uint64_t v) { SetField<StdFieldEditor<uint64_t>>(DirEntryKeys::resourceSize, v); }
    uint32_t GetSectorSize() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sector_size); }
    void SetSectorSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sector_size, v); }
    uint32_t GetSectors() const { return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sectors); }
    void SetSectors(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sectors, v); }
    uint32_t GetSectorsJoliet() const {
        return GetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sectors_joliet);
    }
    void SetSectorsJoliet(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sectors_joliet, v); }
    void SetSectorsUdf(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DirEntryKeys::sectors_udf, v); }
    bool GetSkipExtent() const { return GetField<StdFieldEditor<bool>>(DirEntryKeys::skip_extent); }
    void SetSkipExtent(bool v) { SetField<StdFieldEditor<bool>>(DirEntryKeys::skip_extent, v); }

    // The "entries" array (the files and folders inside this folder), created empty when absent.
    EditorLocator GetEntriesNode() { return GetChildContainer(DirEntryKeys::entries); }
    // The "session_file" child (created empty when absent), and its replacement by a copy of the
    // editor's node (an unbound editor erases it); one logged change.
    EditorLocator GetSessionFileNode() { return GetChildTree(DirEntryKeys::session_file); }
    void SetSessionFile(const EditorBase& session) { SetChildTree(DirEntryKeys::session_file, session); }
    // The "volume_params" child, created empty when absent.
    EditorLocator GetVolumeParamsNode() { return GetChildTree(DirEntryKeys::volume_params); }
};

// The hand-written directory-entry editor. The walks up and down the tree (GetRoot, GetPath,
// CountEntries, AddFileSizes) keep their place in a list rather than on the stack: a tree read from
// a file may be thousands of folders deep.
class DirEntry : public DirEntryEditorBase {
public:
    using DirEntryEditorBase::DirEntryEditorBase;
    EditorBase* Clone() const override { return new DirEntry(*this); }

    // The container over "entries" (created empty when absent); the second form assigns it into
    // the caller's array and answers that.
    DirEntryArray GetEntries();
    DirEntryArray& GetEntries(DirEntryArray& out);
    // DirEntryArray::Lookup on this entry's "entries".
    bool LookupEntry(const std::string& name, DirEntry& out, bool exact);
    // `out` is bound to the "session_file" child (created empty when absent); answers it.
    Stream::SessionFileEditor& GetSessionFile(Stream::SessionFileEditor& out);
    // True when the session file of "session_file" holds a stream file. An entry without one gets
    // an empty "session_file" (and stream-file array), as the getters make them, and answers false.
    bool HasStreamFiles();

    // True when the entry's node is the document root, or when its parent editor is not a
    // DirEntryArray (the "ImageFolder" that holds "dir_entry", for example). The parent-editor
    // errors of EditorBase pass through.
    bool IsRoot() const;
    // The parent editor as a DirEntryArray (std::bad_cast otherwise); the folder entry whose
    // "entries" hold this entry. Both belong to the parent nodes' tree caches: use them in place,
    // never delete them. No parent raises std::runtime_error "Tree has no parent.".
    DirEntryArray& GetParentArray() const;
    DirEntry& GetParentEntry() const;
    // The document root node (EditorBase), beside the root entry below.
    using EditorBase::GetRoot;
    // `out` becomes the root entry of the tree (this entry when it is one); answers it. The walk
    // goes up through the "entries" arrays that hold each entry and stops at the document root.
    DirEntry& GetRoot(DirEntry& out) const;
    // The entry's path from the root: the root's "name", then each name down to this entry,
    // joined by JoinPath (one backslash; "." and ".." steps folded). Answers `out`.
    std::string& GetPath(std::string& out) const;
    // The entry that the backslash path names below this entry, into `out` (answered). The first
    // component names this entry and is not compared; each further component, its first letter
    // raised as GetFirstPathComponent does (b.txt is looked for as B.txt), is looked up exactly
    // among the current folder's entries. A component no entry has raises KV_X ('DVer', -27326)
    // "Invalid Stream File". Nothing is created.
    DirEntry& FindByPath(DirEntry& out, const std::string& path) const;
    // The number of files and folders below this folder at every depth (0 for a file); for each
    // folder among them *folderCount, when given, grows by 1. Nothing is created.
    int32_t CountEntries(int32_t* folderCount) const;
    // Adds to `total` the data sizes of the source files ("pathname") of the files below this
    // folder at every depth, skipping files that are missing, unreadable or folders; answers the
    // new total (unchanged for a file entry). Nothing is created.
    uint64_t AddFileSizes(uint64_t& total) const;
};

// A folder's entries ("entries", element class "entry": elements named Aentry, Bentry, ...), in
// insertion order. Names are not kept unique: every look-up answers the first match in index
// order. The look-ups read each element's fields in place and bind the out editor only on a match.
class DirEntryArray : public EditorArray<DirEntry> {
public:
    DirEntryArray() noexcept = default;
    explicit DirEntryArray(const EditorLocator& locator) : EditorArray<DirEntry>(locator) {}
    EditorBase* Clone() const override { return new DirEntryArray(*this); }

    // The first element whose "name" equals `name` (exactly, or ignoring letter case when `exact`
    // is false): `out` is bound to it and the answer is true; otherwise `out` is untouched and the
    // answer false. An unbound or empty array answers false.
    bool Lookup(const std::string& name, DirEntry& out, bool exact) const;
    bool Contains(const std::string& name, bool exact) const;
    // The same over each element's source path ("pathname").
    bool LookupByPathname(const std::string& path, DirEntry& out, bool exact) const;
    bool ContainsPathname(const std::string& path, bool exact) const;
    // The first element whose "name" equals `name` exactly; std::runtime_error "Entry Not Found"
    // when none does. (The element named so in the tree is EditorList::Find.)
    DirEntry FindByName(const std::string& name) const;
    // The element at the index; std::runtime_error "Entry Not Found" when the index is not below
    // GetCount.
    DirEntry GetEntry(uint32_t index) const;
    // The parent editor as a DirEntry (std::bad_cast otherwise), kept by the parent's tree cache.
    DirEntry& GetOwnerEntry() const;
};

// Registers the prototypes of the directory-entry class and of its entry arrays (element class
// "entry"). Engine start-up; may run any number of times.
void RegisterDirEntryPrototypes();

} // namespace Image
