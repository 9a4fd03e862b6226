// The whole-file records of the (S)VCD control files: INFO, ENTRIES, LOT, TRACKS.SVD and SEARCH.DAT.
// Multi-byte fields are big-endian, bit fields most significant bit first. Each record is attached
// to its own zero-filled buffer (Bind with a null cursor); Clear stores the file's default values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/BitEngine.h"
#include "dvd/vcd/control/SVCDBitRecords.h"

// `text` into the `width` bytes from `at`, one character per byte, cut after `width` characters; a
// shorter text is padded with `pad`.
void SVCDStoreText(uint8_t* at, const std::string& text, uint32_t width, uint8_t pad);

// The disc information file: identifiers, album, video standards, status flags, play sequence size,
// segment table and volume playing times; 2048 bytes.
class SVD_INFO : public BSPMolecule {
    BSP_RECORD(SVD_INFO, 2048)
    static constexpr uint32_t kVideoFlags = 104;    // MPEG tracks the video standard bits can describe
    static constexpr uint32_t kSegmentBytes = 1980; // segments the content table can describe
    static constexpr uint32_t kPlayingTimes = 5;
    static constexpr uint32_t kAlbumOffset = 10, kAlbumBytes = 16, kVideoFlagsOffset = 30;

    BSPAtom systemId; // 8 characters
    BSPAtom version;  // version and system profile tag
    BSPAtom volumeCount, volumeNumber;
    BSPAtom multiSession, startAtSequence2, startAtListID2, ccUserData, specialInfo, restriction, karaoke;
    BSPAtom psdSize;
    BSPAtom firstSegmentMinutes, firstSegmentSeconds, firstSegmentFrames;
    BSPAtom offsetMultiplier;
    BSPAtom maxListID, maxSegmentNumber;
    std::vector<SPI_Contents> segments; // kSegmentBytes, inside the record's bytes
    BSPAtom playingTime0, playingTime1, playingTime2, playingTime3, playingTime4;

    BSPAtom& PlayingTime(uint32_t j);
    // Video standard bit j, for the MPEG track j + 1: bit j mod 8 of byte 30 + j div 8, bit 0 the
    // least significant, as players read it; j below kVideoFlags.
    void SetVideoFlag(uint32_t j, bool pal);
};

// The entry-point table: identifier, version, count and 500 entries; 2048 bytes.
class SVD_ENTRIES : public BSPMolecule {
    BSP_RECORD(SVD_ENTRIES, 2048)
    static constexpr uint32_t kEntries = 500;

    BSPAtom fileId; // "ENTRYVCD"
    BSPAtom version;
    BSPAtom count;
    std::vector<ENTRIES_NO> entries; // kEntries, inside the record's bytes
};

// The list-ID offset table: 32768 big-endian words, 65536 bytes.
class SVD_LOT : public BSPMolecule {
    BSP_RECORD(SVD_LOT, 65536)
    static constexpr uint32_t kWords = 32768;

    // Word k (k below kWords) := the low 16 bits of value.
    void SetWord(uint32_t k, uint32_t value);
};

// TRACKS.SVD: an 11-byte header, then one playing time per track and one content byte per track.
class SVD_TRACKS : public BSPMolecule {
    BSP_RECORD(SVD_TRACKS, 11)
    BSPAtom fileId; // "TRACKSVD"
    BSPAtom version;
    BSPAtom count; // written from the number of content entries, low 8 bits
    std::vector<TRK_PLAYTIMEs> times;
    std::vector<TRK_Contents> contents;
};

// SEARCH.DAT: a 13-byte header, then one scan point per address.
class SVD_SEARCH : public BSPMolecule {
    BSP_RECORD(SVD_SEARCH, 13)
    BSPAtom fileId; // "SEARCHSV"
    BSPAtom version;
    BSPAtom count; // written from the number of scan points, low 16 bits
    BSPAtom interval;
    std::vector<SVD_SCAN_POINTs> points;
};

// A selection list of the play sequence: 20 bytes, then one list offset per selection.
class SELECT_LIST : public BSPMolecule {
    BSP_RECORD(SELECT_LIST, 20)
    BSPAtom listType, flags, count, baseSelection;
    BSPAtom listID, prevOffset, nextOffset, returnOffset, defaultOffset, timeoutOffset;
    BSPAtom waitTime, jumpTiming, loopCount, playItem;
    std::vector<SELECT_OFFSETS> selections; // written from their number, low 8 bits
};

// A play list of the play sequence: 14 bytes, then one play item number per item.
class PLAY_LIST : public BSPMolecule {
    BSP_RECORD(PLAY_LIST, 14)
    BSPAtom listType, count, listID, prevOffset, nextOffset, returnOffset;
    BSPAtom playingTime, itemWaitTime, autoPauseWaitTime;
    std::vector<PLAY_ITEMS> items; // written from their number, low 8 bits
};
