// Key definitions of the persistent file reference, and the start-up objects of the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/vocabulary/KeyGroup.h"

// "FileReference": a persistent reference to a file or folder (FileReference::FileReferenceEditorBase).
namespace FileReference::FileReferenceKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey alias;
extern const AVTreeKey entryInformation;
extern const AVTreeKey FullPathName;
extern const AVTreeKey MacAlias;
extern const AVTreeKey MacPath;
extern const AVTreeKey OperatingSystem;
extern const AVTreeKey Path;
extern const AVTreeKey version;
extern const KeyGroup kGroup;
} // namespace FileReference::FileReferenceKeys

// "alias": an alias record of a file reference (FileReference::aliasEditorBase).
namespace FileReference::aliasKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey alias;
extern const AVTreeKey OperatingSystem;
extern const KeyGroup kGroup;
} // namespace FileReference::aliasKeys

// "entryInformation": a file by name, volume and parent entry (FileReference::entryInformationEditorBase).
namespace FileReference::entryInformationKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey FileName;
extern const AVTreeKey OperatingSystem;
extern const AVTreeKey ParentDirEntry;
extern const AVTreeKey VolumeName;
extern const KeyGroup kGroup;
} // namespace FileReference::entryInformationKeys

// The 16-bit path texts that the path operations of FileSpec use.
namespace FilePathTexts {
// The parent-folder step: appended once per folder level when a path is made relative to a base
// folder, and looked for, when a relative path is joined to a folder, to remove each folder name
// it follows.
extern const std::u16string kParentStep; // "..\"
// The start of a relative path, before its parent steps are appended.
extern const std::u16string kRelativeStart; // ""
} // namespace FilePathTexts

// The folders searched for a missing file after the other ways of finding it have failed and
// before the user is asked: each folder (and its parent folders), as a full 16-bit path. Empty at
// load; the file-reference resolver appends the folder where the user located a missing file and
// empties the list when the engine is deinitialised. No lock: used by one thread at a time.
extern std::vector<std::u16string> FileRefSearchFolders;

// One kind of file the file chooser opens: its description, its file patterns separated by ";",
// and its four-character type (first character in the most significant byte).
struct FileTypeFilter {
    const char* description;
    const char* patterns;
    uint32_t type;
};

// The file chooser's kinds of file by index, 0 to 17. Constant data; any thread may read it.
class FileTypeFilterMap {
public:
    // The kind of file of `index`. Any other index (negative, 18 or more) gives empty texts and
    // the type '    ' (four spaces); the table is never read outside its rows.
    FileTypeFilter Find(int32_t index) const noexcept;
    // The number of kinds: 18.
    std::size_t size() const noexcept;
};
extern const FileTypeFilterMap FileTypeFilters;

// Releases the file-system access layer's shared table of open volumes when destroyed: a local
// server drops one reference of every volume in the table (deleting those nothing else holds),
// frees the table and sets its count to 0. Holds no state.
class FileSystemShutdown {
public:
    FileSystemShutdown() noexcept;
    FileSystemShutdown(const FileSystemShutdown&) = delete;
    FileSystemShutdown& operator=(const FileSystemShutdown&) = delete;
    ~FileSystemShutdown();
};
// The one guard of the library, built after the file-type map and the frame-cache groups
// (FrameCacheKeys.cpp) so that it runs at unload before they are destroyed.
extern const FileSystemShutdown FileSystemShutdownGuard;
