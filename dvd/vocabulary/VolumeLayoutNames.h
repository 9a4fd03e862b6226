// Folder names of DVD and (S)VCD volumes, the project-copy names, disc capacities and (S)VCD formatter
// messages.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"

// Each array is one message group in table order, built at load; raising a record builds KV_X
// with its domain, code and default text. Codes may repeat across groups and within one.
namespace VolumeLayoutNames {
extern const TesmarMessage kSvcdFormatterMessages[5]; // 'DVer', 5 records

// Folder names of a VCD or SVCD volume. The units that use them share these single copies.
extern const std::string kSvcdControlFolder;  // "SVCD"
extern const std::string kSvcdStreamFolder;   // "MPEG2"
extern const std::string kSegmentFolder;      // "SEGMENT"
extern const std::string kExtensionFolder;    // "EXT"
extern const std::string kVcdControlFolder;   // "VCD"
extern const std::string kVcdStreamFolder;    // "MPEGAV"
extern const std::string kUnusedCdFolders[3]; // "CDDA", "KARAOKE", "CDI": declared, not used

// Folder names of a DVD volume.
extern const std::string kVideoFolder;  // "VIDEO_TS"
extern const std::string kAudioFolder;  // "AUDIO_TS"
extern const std::string kJacketFolder; // "JACKET_P"

// The project copy that a formatter can put on a disc, and its page and folders.
extern const std::string kProjectCopyFolder;    // "Velmarin": top-level folder of the image
extern const std::string kProjectSourcesFolder; // "Sources": inside that folder
extern const std::string kProjectWorkFolder;    // "TesmarDRWork0000"
extern const std::string kProjectCopyName;      // "Egg0000.dr"
extern const std::string kClickMePage;          // "ClickMe.htm"
extern const std::string kClickMeTempFolder;    // "TempClickMe"
extern const std::string kSlideShowFolder;      // "SlideShow"
extern const std::string kMakerWord;            // "Tesmar": declared, not used

// Disc capacities in 2048-byte sectors per layer, computed at load from the byte capacities
// (rounded down).
extern const int32_t SingleLayerSectors12cm; // 4,700,000,000 bytes
extern const int32_t DualLayerSectors12cm;   // 4,270,000,000 bytes per layer
extern const int32_t SingleLayerSectors8cm;  // 1,460,000,000 bytes
extern const int32_t DualLayerSectors8cm;    // 1,330,000,000 bytes per layer
} // namespace VolumeLayoutNames
