// The small bit records of the (S)VCD control files.
#include "dvd/vcd/control/SVCDBitRecords.h"

#include <algorithm>

namespace {

// A minute is 60 × 75 = 4500 sectors, so the two constants must keep that ratio for the seconds
// and minutes below to carry correctly.
constexpr uint32_t kSectorsPerMinute = 4500;
constexpr uint32_t kSectorsPerSecond = 75;

// Stores n as minutes, seconds and frames, each a BCD byte.
void StoreSectorTime(BSPAtom& minutes, BSPAtom& seconds, BSPAtom& frames, uint32_t sector) {
    // Minutes take the whole quotient, while seconds wrap at 60 and frames at 75. Sector 10000
    // gives 2 minutes, 133 mod 60 = 13 seconds and 25 frames, stored as the bytes 02 13 25.
    minutes.Set(SVCDToBCD(sector / kSectorsPerMinute));
    seconds.Set(SVCDToBCD(sector / kSectorsPerSecond % 60));
    frames.Set(SVCDToBCD(sector % kSectorsPerSecond));
}

// The stream-content byte's four fields, each value cut to the field's width.
void StoreContents(BSPAtom& ogt, BSPAtom& flag, BSPAtom& video, BSPAtom& audio, uint32_t ogtDescription,
                   uint32_t flagBit, uint32_t videoDescription, uint32_t audioDescription) {
    // The masks match the field widths 2, 1, 3 and 2, which fill one byte. Values 1, 0, 3, 2 pack
    // as 01 0 011 10, or 0x4E; an oversized video value of 9 is cut to 1 and leaves its neighbours
    // alone.
    ogt.Set(ogtDescription & 3u);
    flag.Set(flagBit & 1u);
    video.Set(videoDescription & 7u);
    audio.Set(audioDescription & 3u);
}

} // namespace

const BSPLayout SELECT_OFFSETS::kLayout{"SELECT_OFFSETS", {BSPFieldRow<&SELECT_OFFSETS::listOffset>(16)}};

const BSPLayout PLAY_ITEMS::kLayout{"PLAY_ITEMS", {BSPFieldRow<&PLAY_ITEMS::playItem>(16)}};

const BSPLayout TRK_PLAYTIMEs::kLayout{"TRK_PLAYTIMEs",
                                       {BSPFieldRow<&TRK_PLAYTIMEs::minutes>(8, 0, BSPCodec::BCD),
                                        BSPFieldRow<&TRK_PLAYTIMEs::seconds>(8, 0, BSPCodec::BCD),
                                        BSPFieldRow<&TRK_PLAYTIMEs::frames>(8, 0, BSPCodec::BCD)}};

const BSPLayout SVD_SCAN_POINTs::kLayout{"SVD_SCAN_POINTs",
                                         {BSPFieldRow<&SVD_SCAN_POINTs::minutes>(8, 0, BSPCodec::BCD),
                                          BSPFieldRow<&SVD_SCAN_POINTs::seconds>(8, 0, BSPCodec::BCD),
                                          BSPFieldRow<&SVD_SCAN_POINTs::frames>(8, 0, BSPCodec::BCD)}};

// The order of the rows fixes the bit positions, from the top two bits down to the lowest two. The
// widths must go on adding up to the record's single byte.
const BSPLayout TRK_Contents::kLayout{
    "TRK_Contents",
    {BSPFieldRow<&TRK_Contents::ogt>(2), BSPFieldRow<&TRK_Contents::flag>(1),
     BSPFieldRow<&TRK_Contents::video>(3), BSPFieldRow<&TRK_Contents::audio>(2)}};

const BSPLayout SPI_Contents::kLayout{
    "SPI_Contents",
    {BSPFieldRow<&SPI_Contents::ogt>(2), BSPFieldRow<&SPI_Contents::continuation>(1),
     BSPFieldRow<&SPI_Contents::video>(3), BSPFieldRow<&SPI_Contents::audio>(2)}};

const BSPLayout ENTRIES_NO::kLayout{"ENTRIES_NO",
                                    {BSPFieldRow<&ENTRIES_NO::track>(8, 0, BSPCodec::BCD),
                                     BSPFieldRow<&ENTRIES_NO::minutes>(8, 0, BSPCodec::BCD),
                                     BSPFieldRow<&ENTRIES_NO::seconds>(8, 0, BSPCodec::BCD),
                                     BSPFieldRow<&ENTRIES_NO::frames>(8, 0, BSPCodec::BCD)}};

void TRK_PLAYTIMEs::SetSector(uint32_t sector) {
    StoreSectorTime(minutes, seconds, frames, sector);
}

void TRK_PLAYTIMEs::SetSeconds(double time) {
    // The last time that two-digit minutes can hold: 449999 sectors, which split into 99:59:74.
    constexpr double kLongest = 100.0 * 60.0 * kSectorsPerSecond - 1.0;
    double count = time * double(kSectorsPerSecond);
    // The negated test also catches NaN, which fails every comparison. Converting NaN or a
    // negative double to uint32_t would be undefined.
    if (!(count > 0.0)) count = 0.0;
    // The upper limit is applied while the value is still a double, so infinity converts within
    // range too. The cast drops the fraction: 1.99 seconds is 149.25 sectors, stored as 149, or
    // 00:01:74.
    StoreSectorTime(minutes, seconds, frames, uint32_t(std::min(count, kLongest)));
}

void SVD_SCAN_POINTs::SetSector(uint32_t sector) {
    StoreSectorTime(minutes, seconds, frames, sector);
}

void TRK_Contents::Set(uint32_t ogtDescription, uint32_t flagBit, uint32_t videoDescription,
                       uint32_t audioDescription) {
    StoreContents(ogt, flag, video, audio, ogtDescription, flagBit, videoDescription, audioDescription);
}

void SPI_Contents::Set(uint32_t ogtDescription, uint32_t flagBit, uint32_t videoDescription,
                       uint32_t audioDescription) {
    StoreContents(ogt, continuation, video, audio, ogtDescription, flagBit, videoDescription,
                  audioDescription);
}

void ENTRIES_NO::Set(uint32_t trackNumber, uint32_t sector) {
    // The number is stored as given, so the caller adds any offset for the data track beforehand.
    track.Set(SVCDToBCD(trackNumber));
    StoreSectorTime(minutes, seconds, frames, sector);
}
