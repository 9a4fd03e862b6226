// A BIN/CUE disc image of a written Video CD folder: raw 2352-byte mode 2 sectors with the control
// files, segment items and MPEG tracks at the places the disc's own control files give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcddisc {

// Where the pieces of the disc go. Addresses are disc addresses (sectors from the disc's start,
// 150 before the first logical sector); each piece is written at LSN = address - 150.
struct BinCueLayout {
    std::string volumeLabel = "VIDEOCD";
    // The folder names of the ISO 9660 tree: control files ("VCD", "SVCD") and MPEG tracks ("MPEGAV",
    // "MPEG2"); segment items are in "SEGMENT".
    std::string controlFolder = "VCD";
    std::string trackFolder = "MPEGAV";
    // The control folder's files (host paths) in their order: the first three at LSN 150, 151 and
    // 152-183 (INFO, ENTRIES, LOT), the others one after the other from LSN 184 (PSD; on an SVCD then
    // SEARCH.DAT and TRACKS.SVD). An empty path leaves its place empty.
    std::vector<std::string> control;
    // The extension folder "EXT" (a VCD's LOT_X.VCD and PSD_X.VCD; host paths), placed after the
    // control files.
    std::vector<std::string> ext;
    // Segment play items (host paths), one after the other from `firstSegmentAddress`, each in
    // 150-sector units; MPEG tracks (host paths of 2324-byte sectors) at their start addresses.
    uint32_t firstSegmentAddress = 0;
    std::vector<std::string> segments;
    struct Track {
        std::string file;
        uint32_t startAddress;
    };
    std::vector<Track> tracks;
};

// One raw sector: the sync pattern, the BCD address of lsn + 150 with mode 2, the subheader twice
// (file 1, channel, submode, coding) and `data` (2048 bytes for form 1, 2324 for form 2). EDC and ECC
// stay zero. `sector` receives 2352 bytes.
void MakeRawSector(uint32_t lsn, uint8_t channel, uint8_t submode, uint8_t coding, const uint8_t* data,
                   uint32_t size, uint8_t* sector);

// The subheader submode and coding of a 2324-byte MPEG track sector: video packs 0x62/0x0F, audio
// packs 0x64/0x7F, any other (padding, an empty sector) 0x60/0x00: real-time form 2 sectors of the
// track all (a ripper ends the track at the first sector without the real-time bit). Channel 1 for
// video and audio, 0 otherwise.
void ClassifyTrackSector(const uint8_t* data, uint8_t& submode, uint8_t& coding, uint8_t& channel);

// Writes `bin` (every sector from LSN 0 to the end of the last track) and `cue` (FILE with BINARY,
// track 1 MODE2/2352 at 00:00:00, each MPEG track a MODE2/2352 track at its LSN). Track 1 carries an
// ISO 9660 primary volume descriptor at LSN 16 and the set terminator at 17. Pieces that overlap,
// a track before the end of the control area or a missing input file raise std::runtime_error
// naming it. Each file is written under its name with ".part" added and moved into place when whole:
// a write that fails (a full disk) raises std::runtime_error with the file and the system's reason and
// leaves neither part, and the files of an earlier run stay as they were.
void WriteVcdBinCue(const BinCueLayout& layout, const std::string& bin, const std::string& cue);

} // namespace vcddisc
