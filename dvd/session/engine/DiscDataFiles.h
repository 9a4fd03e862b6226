// Building blocks of the disc data-file functions (ordinary files and folders put on the disc beside
// the video) and the named colour table of the text-button export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileSpec;
namespace Image {
class DirEntryArray;
}

// Appends the non-empty parts of the path between backslashes, in order: an empty path or "\" alone
// appends nothing; leading, trailing and doubled backslashes give no empty names.
void SplitFolderPath(const std::string& path, std::vector<std::string>& names);
// Appends one directory entry for the file: expanded, its name, path and dates, not hidden, not a
// directory. Date errors of the file system pass through.
void AddFileEntry(const FileSpec& file, Image::DirEntryArray& entries);
// Appends a directory entry, filled as AddFileEntry's, for every file and folder below the folder at
// every depth, each folder read in batches of 10; a folder's contents go into its entry's "entries"
// (empty for an empty folder). Linked folders are listed but not entered. File-system errors end the
// walk; entries appended before stay.
void AddFolderEntries(const FileSpec& folder, Image::DirEntryArray& entries);

// The 0xRRGGBB value of entry `index` of the 140 named colours (alphabetical CSS colour keywords
// without the "grey" spellings, "AliceBlue" 0 to "YellowGreen" 139); 0 for any other index.
uint32_t GetNamedColour(uint32_t index);
// The keyword of entry `index` ("AliceBlue" ...); empty for any other index.
const char* GetNamedColourName(uint32_t index);
