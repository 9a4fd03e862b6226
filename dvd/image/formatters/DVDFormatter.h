// Steps of the DVD-Video formatter that stand apart from the compilation back end: the folder sink's
// questions before a build, the estimate of a VOB session file and the printed size table.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Image {

// Makes outputPath (a Windows path) ready to take a volume named volumeName (8-bit text; empty: the
// folders go straight into outputPath). A missing folder is made with its parents. When outputPath
// names a file, the user is asked "Target is not a folder. ..." (-27315): OK deletes the file (a
// FileError on failure) and makes the folder. When outputPath\volumeName\VIDEO_TS or ...\AUDIO_TS
// exists, the user is asked "There is already a VIDEO_TS folder ..." (-27316): OK removes both trees.
// Cancel throws "User cancel" (-19012) with nothing removed. A volume name that would lead out of
// outputPath ("..", rooted, a drive) throws KV_X 'DVer' -1 before anything is asked or removed.
void PrepareFolderSink(const std::string& outputPath, const std::string& volumeName);

// Sectors of the session file estimated for VOBs of vobSectors sectors: ceil(vobSectors x 0.005) + 8.
uint32_t SessionFileSectors(uint64_t vobSectors);

// Estimated sizes of the volume files, in 2048-byte sectors.
struct VolumeSizeTable {
    struct TitleSet {
        uint64_t ifo = 0;
        uint64_t menuVobs = 0;
        uint64_t titleVobs = 0;
    };
    uint64_t managerIfo = 0;
    uint64_t managerMenuVobs = 0;
    std::vector<TitleSet> titleSets; // in the project's title-set order
    uint64_t total = 0;              // every volume file
    uint64_t totalWithFileSystem = 0;
};

// An empty line, then one 28-character line per size (label, number right-aligned with blanks): the
// manager's two, three per title set (numbered from 0), the two totals; then an empty line.
void PrintSizeTable(std::ostream& out, const VolumeSizeTable& sizes);

} // namespace Image
