// Writes the navigation pack that opens every VOBU: PCI and DSI from the VOBU's plan, its multiplex and
// the look-ahead of the VOB's NAV sync tracker.
#pragma once

#include <cstdint>

class CVNode;
class CVobuNode;
class NavPackWriter;
class PackCursor;
class StreamSourceReader;
struct NavSeamlessInfo;

// One per VOB file being written. Times are 27 MHz ticks; PCI and DSI times are written / 300.
class CNavPacker {
public:
    virtual ~CNavPacker();

    // Once before the first pack of a VOB file: analogue protection 0-3 (other values leave VOBU_CAT
    // alone) and the video standard (1 = 625 lines, else 525 lines).
    void Init(int32_t apsMode, int32_t videoStandard);

    // Fills the 2048-byte packBuffer for the NAV pack under packEntry (whose entry is a VOBU node of a
    // VOB in a block of a domain of a volume). scramblingControl is ignored: NAV packs are never marked.
    // highlightReader, when given, fills the highlight information of a menu VOBU. Throws
    // std::out_of_range for a cursor outside its plan, KV_X 'DVer' -1 for an entry that is not a
    // planned VOBU and "Unexpected error while computing seamles playback info." for a VOB without a
    // last VOBU; errors of the reader and the tracker pass through.
    virtual void Pack(PackCursor& packEntry, uint8_t scramblingControl, uint8_t* packBuffer,
                      StreamSourceReader* highlightReader);

    // The DSI seamless-playback fields of the VOBU (block kind from the VOB's block) into the record.
    void FillSeamlessInfo(const CVobuNode& vobu, const CVNode& vob, int32_t blockKind, NavPackWriter& record);
    // The DSI angle table: entries below the block's VOB count from the VOBU's angle table, the rest up
    // to the cell's angle count repeat entry 0, the others stay 0.
    void FillAngleInfo(const CVobuNode& vobu, NavPackWriter& record);

    // C_ELTM in BCD: hours, minutes, seconds, then frames with bits 7-6 = 01 (625 lines) or 11. A
    // negative time is 0; one of 100 hours or more raises KV_X 'DVer' -1 (no two-digit hours hold it).
    static uint32_t CellElapsedTime(int64_t ticks, int32_t videoStandard);

    int32_t APSMode() const { return apsMode_; }
    int32_t VideoStandard() const { return videoStandard_; }
    uint32_t LBN() const { return lbn_; }

private:
    int32_t apsMode_ = 0;
    int32_t videoStandard_ = 2;
    uint32_t lbn_ = 0;
};
