// Folder names of DVD and (S)VCD volumes, the project-copy names, disc capacities and (S)VCD formatter
// messages.
#include "dvd/vocabulary/VolumeLayoutNames.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace VolumeLayoutNames {
// Supplies the shared constants for volume layout: formatter messages, folder and file names, and
// disc capacities. The capacities pass through SectorsIn, which turns a byte count into whole
// sectors. Since the strings and messages are built at load, an initialiser in another unit must
// not rely on them being ready yet.
const TesmarMessage kSvcdFormatterMessages[5] = {
    {-50000, kDomainDVD, "Bitrate is too high and VCD formatting failed"},
    {-50001, kDomainDVD, "SVCD still movie track has at least one image with illegal horizontal size"},
    {-50002, kDomainDVD, "VCD still movie track has at least one image with illegal horizontal size"},
    {-19012, kDomainDVD, "User cancel"},
    {-19024, kDomainDVD, "Internal Software Error"},
};

const std::string kSvcdControlFolder("SVCD");
const std::string kSvcdStreamFolder("MPEG2");
const std::string kSegmentFolder("SEGMENT");
const std::string kExtensionFolder("EXT");
const std::string kVcdControlFolder("VCD");
const std::string kVcdStreamFolder("MPEGAV");
const std::string kUnusedCdFolders[3] = {"CDDA", "KARAOKE", "CDI"};

const std::string kVideoFolder("VIDEO_TS");
const std::string kAudioFolder("AUDIO_TS");
const std::string kJacketFolder("JACKET_P");

const std::string kProjectCopyFolder("Velmarin");
const std::string kProjectSourcesFolder("Sources");
const std::string kProjectWorkFolder("TesmarDRWork0000");
const std::string kProjectCopyName("Egg0000.dr");
const std::string kClickMePage("ClickMe.htm");
const std::string kClickMeTempFolder("TempClickMe");
const std::string kSlideShowFolder("SlideShow");
const std::string kMakerWord("Tesmar");

namespace {
constexpr int64_t kSectorBytes = 2048;
// Divides in 64 bits and narrows afterwards, because 4,700,000,000 does not fit in an int32_t. The
// division drops a partial sector: 4,700,000,000 / 2048 is 2,294,921.875, so the result is
// 2,294,921. The quotient fits the return type as long as the byte count stays below 4 TiB.
int32_t SectorsIn(int64_t bytes) {
    return static_cast<int32_t>(bytes / kSectorBytes);
}
} // namespace

const int32_t SingleLayerSectors12cm = SectorsIn(4700000000LL);
const int32_t DualLayerSectors12cm = SectorsIn(4270000000LL);
const int32_t SingleLayerSectors8cm = SectorsIn(1460000000LL);
const int32_t DualLayerSectors8cm = SectorsIn(1330000000LL);
} // namespace VolumeLayoutNames
// clang-format on
