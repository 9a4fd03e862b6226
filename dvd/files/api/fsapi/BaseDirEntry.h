// BASE_DIR_ENTRY: one file or folder on a volume, with default answers for every entry operation.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/api/fsapi/BaseCommon.h"

class BASE_EXT_ATTR;
class BASE_FILE_CHANNEL;
class BASE_VOLUME;

// Attribute bits of an entry.
inline constexpr uint16_t kFsAttributeHidden = 0x01;
inline constexpr uint16_t kFsAttributeSystem = 0x04;
inline constexpr uint16_t kFsAttributeLocked = 0x20; // read-only
// The bits setAttributes takes (0x25); a word with any other bit is not implemented.
inline constexpr uint16_t kFsSettableAttributes =
    kFsAttributeHidden | kFsAttributeSystem | kFsAttributeLocked;
// moveEntry flag: the moved file takes the place of an existing file of the new name in one step
// (the engine's other moves pass flag 1 and never replace).
inline constexpr uint32_t kFsMoveReplaceExisting = 0x2;
// Finder information: a 32-byte record and a 16-byte extended record.
inline constexpr uint32_t kFinderInfoBytes = 32;
inline constexpr uint32_t kExtendedFinderInfoBytes = 16;

// How the full-path walk builds a path: each name and the volume name are read into
// `nameCapacity` units (terminator included, at most 256); `separator` joins them; a walk that
// meets more than 32 names below the root stops there with the 32 nearest (`stopAtLimit`) or
// fails with -16021; the path length is measured on a path built into `lengthCapacity` units.
struct FsPathShape {
    uint32_t nameCapacity;
    char16_t separator;
    bool stopAtLimit;
    uint32_t lengthCapacity;
};

// Conventions of the operations below:
// - guarded: checkInit first (see BASE_COMMON::guard); an entry without a volume answers -16041;
// - not implemented: the "not implemented" line (source "api\fsapi\base\base_dir_ent", the volume
//   type's name) unless quiet, then setRetval(-16063);
// - folder only: a file answers setRetval(-16039); file only: a folder answers setRetval(-16062);
// - write-through setter: guarded; the new value is stored and written with writeInfo (or
//   writeAccessInfo); when the write fails the old value is put back and the write's result
//   returned. With the base writeInfo every such setter fails with -16063 and changes nothing;
// - "out first": the out argument is set before anything can fail.
// Dates are signed seconds from 2000-01-01 00:00:00 local time. The virtual operations are
// declared in their slot order.
class BASE_DIR_ENTRY : public BASE_COMMON, public COMMON_DIR_ENTRY {
public:
    // Flags clear, no volume; back ends fill the cached information.
    explicit BASE_DIR_ENTRY(int32_t volumeType);

    // 0 when the entry has a volume, else setRetval(-16041).
    int32_t checkInit() override;
    // Not implemented (not guarded): back ends write dates, attributes and finder information.
    virtual int32_t writeInfo();
    // Not implemented (not guarded): back ends write the identifiers and the access word.
    virtual int32_t writeAccessInfo();
    // Stores the enumeration-hold flag: while set, back ends may keep a folder enumeration's
    // state between getEntries calls; clearing it lets them release that state.
    virtual void setEnumerationHold(bool hold);
    // Drops the entry's reference on its volume (destroying it when that was the last one);
    // reports -16052 when the entry's own count is not 0.
    virtual ~BASE_DIR_ENTRY();
    // The volume, no reference added.
    virtual BASE_VOLUME* getVolumePtr();
    // The volume, no reference added; 0.
    virtual int32_t getVolume(BASE_VOLUME** volume);
    // The volume's feature word; 0 without a volume.
    virtual uint32_t getVolumeFeatures();
    // True when the volume's feature word has any bit of the mask; false without a volume.
    virtual bool hasVolumeFeature(uint32_t mask);
    // 0.
    virtual int32_t refresh();
    // Out first false; guarded; a folder whose directory identifier is the volume's root
    // directory identifier is the root; a file never is.
    virtual int32_t isRoot(bool* root);
    // False; a flavour may answer true (the Joliet reader does).
    virtual bool flavourFlag();
    // Out first 0; guarded; the length of getPath into 1024 bytes (0 when that fails, whose
    // result is returned).
    virtual int32_t getPathLength(uint32_t* length);
    // The same with getPathW into the wide shape's length capacity (1024 units in the base).
    virtual int32_t getPathLengthW(uint32_t* length);
    // The full path: the volume's name, then each folder down to this entry, joined by
    // backslashes (the root folder's path is the volume name alone); at most capacity - 1
    // characters, terminated after them. Guarded. An entry more than 32 levels below its root
    // gives -16021 and an empty buffer. getPathW builds the path in the shape of pathShapeW.
    virtual int32_t getPath(uint32_t capacity, char* buffer);
    virtual int32_t getPathW(uint32_t capacity, char16_t* buffer);
    // Guarded; the stored name, at most capacity - 1 characters, zero-filled up to capacity - 1.
    virtual int32_t getName(char* buffer, uint32_t capacity);
    // The 8-bit name (getName, 256 bytes) converted from the ANSI code page.
    virtual int32_t getNameW(char16_t* buffer, uint32_t capacity);
    // Guarded; the folder flag.
    virtual int32_t isDirectory(bool* directory);
    // Guarded; fills nothing and returns 0 (back ends make `parent` stand for the parent folder).
    virtual int32_t getParent(BASE_DIR_ENTRY* parent);
    // Guarded; the directory identifier.
    virtual int32_t getDirID(int32_t* dirID);
    // Out first 0; guarded.
    virtual int32_t getCreationDate(int32_t* date);
    // Write-through setter (writeInfo).
    virtual int32_t setCreationDate(int32_t date);
    virtual int32_t getBackupDate(int32_t* date);
    virtual int32_t setBackupDate(int32_t date);
    virtual int32_t getModifiedDate(int32_t* date);
    virtual int32_t setModifiedDate(int32_t date);
    // Guarded; needs volume feature 0x08 or a folder, else -16039; write-through setter of both
    // values (writeAccessInfo).
    virtual int32_t setUserAndGroupID(uint32_t userID, uint32_t groupID);
    // Out first 0; guarded; with volume feature 0x08 or on a folder the access word, else -16039
    // stored without a report.
    virtual int32_t GetAccess(uint32_t* access);
    // Guarded; feature 0x08 or a folder, else -16039 (reported); write-through (writeAccessInfo).
    virtual int32_t setAccess(uint32_t access);
    // Outs first false; guarded; bits 0x100, 0x80 and 0x40 of getAttributes.
    virtual int32_t getPermissionFlags(bool* first, bool* second, bool* third);
    // Out first 0; guarded; the attribute word.
    virtual int32_t getAttributes(uint16_t* attributes);
    // Guarded; a word with any bit outside 0x25 is not implemented; else write-through (writeInfo).
    virtual int32_t setAttributes(uint16_t attributes);
    // Guarded; without volume feature 0x80 not implemented; else copies the finder information
    // (32 bytes) and the extended record (16 bytes) into whichever is given.
    virtual int32_t getFinderInfo(uint8_t* finderInfo, uint8_t* extendedInfo);
    // Guarded; without feature 0x80 not implemented; else stores whichever is given, writeInfo,
    // and puts both back when that fails.
    virtual int32_t setFinderInfo(const uint8_t* finderInfo, const uint8_t* extendedInfo);
    // 0; no flavour of the engine gives them meaning.
    virtual int32_t spareOperationA(int32_t argument);
    virtual int32_t spareOperationB(int32_t argument);
    // Guarded; not implemented.
    virtual int32_t remove();
    // Not implemented (not guarded).
    virtual int32_t getMediaByteLocation(uint64_t* location);
    // Guarded; with the auto-update flag set, refresh first (its failure is returned); file only;
    // the logical size.
    virtual int32_t getLogicalSize(uint64_t* size);
    // File only (tested before the guard); guarded; not implemented.
    virtual int32_t getRsrcLogicalSize(uint64_t* size);
    // Guarded; not implemented.
    virtual int32_t setLogicalSize(uint64_t size);
    // `granted`, when given, is set to 0 and `channel` to null first; guarded; not implemented.
    // Back ends hand out a new channel (count 0) for the caller to take.
    virtual int32_t open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted);
    // The enumeration-hold flag.
    virtual bool getEnumerationHold();
    // Out first 0; guarded; folder only; the entry count (file count: entries that are not folders).
    virtual int32_t getEntryCount(uint32_t* count);
    virtual int32_t getFileCount(uint32_t* count);
    // Guarded; not implemented. Back ends create the folder at the entry's own path.
    virtual int32_t createDirectory(const char* name);
    // Guarded; folder only; not implemented. Back ends create a sub-folder and fill `child`.
    virtual int32_t createDirectory(const char* name, int32_t reserved, BASE_DIR_ENTRY* child,
                                    uint32_t lookupFlags);
    // Guarded; not implemented. A create by folder identifier that no flavour of the engine has.
    virtual int32_t createFile(int32_t dirID, const char* name, uint32_t permissions, BASE_DIR_ENTRY* child);
    // Guarded; not implemented. Back ends create an empty file at the entry's own path, with the
    // access asked by the POSIX-style permission bits.
    virtual int32_t createFile(uint32_t permissions);
    // Guarded; folder only; not implemented. Back ends create a file in this folder and fill
    // `child`.
    virtual int32_t createFile(const char* name, uint32_t permissions, BASE_DIR_ENTRY* child,
                               uint32_t lookupFlags);
    // Guarded; not implemented.
    virtual int32_t createAliasFile(BASE_DIR_ENTRY* target);
    // Guarded; folder only; not implemented. Back ends move the child of that name into the
    // destination folder (this folder when null) under the new name; with kFsMoveReplaceExisting
    // in flags a file of the new name is replaced, else it refuses the move.
    virtual int32_t moveEntry(const char* childName, BASE_DIR_ENTRY* moved, BASE_DIR_ENTRY* destination,
                              const char* newName, uint32_t flags);
    // Guarded; folder only; not implemented. Back ends make `entry` stand for the name.
    virtual int32_t lookup(const char* name, BASE_DIR_ENTRY* entry, uint32_t flags);
    virtual int32_t lookupw(const char16_t* name, BASE_DIR_ENTRY* entry);
    // Copies the dates, the finder information (when both volumes have feature 0x80) and the
    // attribute word (setAttributes, which writes) from the source. A null source gives -16071.
    virtual int32_t copyInfo(BASE_DIR_ENTRY* source);
    // Guarded; folder only; not implemented. Back ends fill up to *count entries of `entries`
    // with the folder's entries from `index` on and set *count to the number filled (0 at the end
    // of the folder). Client handles ask for one entry at a time: *count 1, one entry.
    virtual int32_t getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries);
    // Guarded; a folder gives -16062; else not implemented.
    virtual int32_t getEAEntries(int32_t index, int32_t* count, BASE_EXT_ATTR** attributes);
    // Guarded; prints the entry's lines to standard output; with `recurse` also the volume's,
    // indented by 6 more. Back ends print their own lines after calling it.
    virtual int32_t dump(int32_t indent, bool recurse);
    // Out first emptied; guarded; not implemented.
    virtual int32_t getURL(std::string* url);
    virtual int32_t getAlias(std::string* alias);
    // Out first false; guarded; not implemented.
    virtual int32_t isAlias(bool* alias);
    // `target` set to null first; guarded; not implemented. Back ends hand out the target entry
    // with one reference added for the caller.
    virtual int32_t resolveAlias(BASE_DIR_ENTRY** target);
    // Out first false; guarded. Whether the entry is a link that the file system follows to
    // another file or folder (a reparse point); walks over a folder tree pass over links instead
    // of descending through them. The base keeps no links: false.
    virtual int32_t isLink(bool* link);

    // Holds the volume with a reference (none for null); the old volume's reference is dropped,
    // destroying it at 0. No change for the same volume.
    void SetVolume(BASE_VOLUME* volume);
    // Outs first false; guarded; system (0x04), hidden (0x01) and read-only (0x20) bits.
    int32_t getAttributeFlags(bool* system, bool* hidden, bool* readOnly);
    // Guarded; the exists flag.
    int32_t exists(bool* existsOut);
    int32_t getVolumeType() const noexcept { return volumeType; }
    // The auto-update flag: when set, getLogicalSize refreshes the entry first.
    bool getAutoUpdate() const noexcept { return fautoUpdate; }
    void setAutoUpdate(bool on) noexcept { fautoUpdate = on; }

protected:
    // The shape of the wide path: 256-unit names, backslash, -16021 past 32 levels, 1024 units
    // for the length. A flavour with other wide texts gives its own.
    virtual FsPathShape pathShapeW() const;
    // The "not implemented" line for the operation, then setRetval(-16063).
    int32_t notImplementedHere(const char* operation, int32_t line);
    // -16039 through setRetval for a file, else 0.
    int32_t folderOnly();
    // -16062 through setRetval for a folder, else 0.
    int32_t fileOnly();
    // A new empty entry of this entry's volume type from its flavour; null when there is none.
    BASE_DIR_ENTRY* newEntryOfSameType() const;

    bool fautoUpdate = false;
    bool fexists = false; // the entry names something that exists on the medium
    bool fenumerationHold = false;
    int32_t volumeType;
    std::string name; // as the back end stored it; getName reads at most 255 bytes
    bool isFolder = false;
    int32_t dirID = 0; // compared with the volume's root directory identifier
    int32_t creationDate = 0;
    int32_t modifiedDate = 0;
    uint32_t userID = 0;
    uint32_t groupID = 0;
    uint32_t access = 0;
    uint32_t entryCount = 0;
    uint32_t fileCount = 0;
    uint8_t finderInfo[kFinderInfoBytes] = {};
    int32_t backupDate = 0;
    uint16_t attributes = 0;
    uint8_t extendedFinderInfo[kExtendedFinderInfoBytes] = {};
    BASE_VOLUME* volume = nullptr; // counted
    uint32_t logicalSizeHigh = 0;
    uint32_t logicalSizeLow = 0;
};
