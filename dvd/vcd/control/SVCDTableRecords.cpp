// The whole-file records of the (S)VCD control files.
#include "dvd/vcd/control/SVCDTableRecords.h"

#include <cstddef>

// Writes exactly `width` bytes and no terminating zero, so the buffer must have that much room.
// "AB" with width 4 and a space as pad gives 'A', 'B' and two spaces; an empty text gives only
// padding.
void SVCDStoreText(uint8_t* at, const std::string& text, uint32_t width, uint8_t pad) {
    for (uint32_t i = 0; i < width; ++i) at[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : pad;
}

// Rows stand in file order, with widths in bits; a further number is the default that Clear
// stores. The offset constants in the header depend on this order: 8 + 2 bytes put the album at
// 10, and 16 + 2 + 2 more put the video flags at 30. Those two areas are reserved rows, reached by
// byte offset instead of by field, so a row added or widened before them means changing the
// constants too. The seven status fields fill one byte exactly.
const BSPLayout SVD_INFO::kLayout{"SVD_INFO",
                                  {BSPFieldRow<&SVD_INFO::systemId>(64),
                                   BSPFieldRow<&SVD_INFO::version>(16, 0x0100),
                                   BSPReservedRow(kAlbumBytes * 8),
                                   BSPFieldRow<&SVD_INFO::volumeCount>(16),
                                   BSPFieldRow<&SVD_INFO::volumeNumber>(16),
                                   BSPReservedRow(kVideoFlags),
                                   BSPFieldRow<&SVD_INFO::multiSession>(1),
                                   BSPFieldRow<&SVD_INFO::startAtSequence2>(1),
                                   BSPFieldRow<&SVD_INFO::startAtListID2>(1),
                                   BSPFieldRow<&SVD_INFO::ccUserData>(1),
                                   BSPFieldRow<&SVD_INFO::specialInfo>(1),
                                   BSPFieldRow<&SVD_INFO::restriction>(2),
                                   BSPFieldRow<&SVD_INFO::karaoke>(1),
                                   BSPFieldRow<&SVD_INFO::psdSize>(32),
                                   BSPFieldRow<&SVD_INFO::firstSegmentMinutes>(8),
                                   BSPFieldRow<&SVD_INFO::firstSegmentSeconds>(8),
                                   BSPFieldRow<&SVD_INFO::firstSegmentFrames>(8),
                                   BSPFieldRow<&SVD_INFO::offsetMultiplier>(8, 8),
                                   BSPFieldRow<&SVD_INFO::maxListID>(16),
                                   BSPFieldRow<&SVD_INFO::maxSegmentNumber>(16),
                                   BSPArrayRow<&SVD_INFO::segments>(kSegmentBytes),
                                   BSPFieldRow<&SVD_INFO::playingTime0>(16),
                                   BSPFieldRow<&SVD_INFO::playingTime1>(16),
                                   BSPFieldRow<&SVD_INFO::playingTime2>(16),
                                   BSPFieldRow<&SVD_INFO::playingTime3>(16),
                                   BSPFieldRow<&SVD_INFO::playingTime4>(16),
                                   BSPReservedRow(16)}};

// Gives the five separate fields an index. The table is local but points at members, so the
// reference lives as long as the record. j must be below kPlayingTimes; it isn't checked.
BSPAtom& SVD_INFO::PlayingTime(uint32_t j) {
    BSPAtom* const times[kPlayingTimes] = {&playingTime0, &playingTime1, &playingTime2, &playingTime3,
                                           &playingTime4};
    return *times[j];
}

// Bit positions count from the most significant bit, hence 7 - j % 8 to number the flags from the
// least significant one. Flag 10 lands in byte 31 at position 5, which has the value 4. Passing
// false clears the bit, so a flag can be set again either way.
void SVD_INFO::SetVideoFlag(uint32_t j, bool pal) {
    BitEngineSet32(Data() + kVideoFlagsOffset + j / 8, 7 - j % 8, 1, pal ? 1u : 0u, true);
}

// The table has 500 entries whatever the count field says. The 12-byte header, 2000 bytes of
// entries and 36 reserved bytes make up the 2048.
const BSPLayout SVD_ENTRIES::kLayout{"SVD_ENTRIES",
                                     {BSPFieldRow<&SVD_ENTRIES::fileId>(64),
                                      BSPFieldRow<&SVD_ENTRIES::version>(16, 0x0100),
                                      BSPFieldRow<&SVD_ENTRIES::count>(16, 1),
                                      BSPArrayRow<&SVD_ENTRIES::entries>(kEntries), BSPReservedRow(36 * 8)}};

// 16 rows of 2048 words: a reserved row is at most 65535 bits wide.
const BSPLayout SVD_LOT::kLayout{
    "SVD_LOT",
    {BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768),
     BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768),
     BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768),
     BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768), BSPReservedRow(32768)}};

// The layout has only reserved rows, so words are stored straight into the buffer. Word 3 takes
// bytes 6 and 7, and 0x1234 is stored as 0x12, 0x34. The last word, 32767, ends at byte 65535; k
// isn't checked.
void SVD_LOT::SetWord(uint32_t k, uint32_t value) {
    BitEngineSet32(Data() + 2 * static_cast<std::size_t>(k), 0, 16, value & 0xFFFFu, true);
}

// All playing times come before all content bytes, not in pairs per track. Both lists take their
// length from the one count field, so they must be made with the same number of entries.
const BSPLayout SVD_TRACKS::kLayout{
    "SVD_TRACKS",
    {BSPFieldRow<&SVD_TRACKS::fileId>(64), BSPFieldRow<&SVD_TRACKS::version>(16, 0x0100),
     BSPFieldRow<&SVD_TRACKS::count>(8, 1), BSPListRow<&SVD_TRACKS::times>(BSPCountIn<&SVD_TRACKS::count>()),
     BSPListRow<&SVD_TRACKS::contents>(BSPCountIn<&SVD_TRACKS::count>())}};

// The fixed part is 8 + 2 + 2 + 1 = 13 bytes. PrepareScanPoints sets the count and leaves the
// interval at its default of 1.
const BSPLayout SVD_SEARCH::kLayout{
    "SVD_SEARCH",
    {BSPFieldRow<&SVD_SEARCH::fileId>(64), BSPFieldRow<&SVD_SEARCH::version>(16, 0x0100),
     BSPFieldRow<&SVD_SEARCH::count>(16, 1), BSPFieldRow<&SVD_SEARCH::interval>(8, 1),
     BSPListRow<&SVD_SEARCH::points>(BSPCountIn<&SVD_SEARCH::count>())}};

// Jump timing is the top bit of the byte it shares with the loop count: timing 1 and loop count 5
// give 0x85. The button areas that may follow the selections aren't part of this layout;
// SVCDPSDWriter writes them after the record.
const BSPLayout SELECT_LIST::kLayout{
    "SELECT_LIST",
    {BSPFieldRow<&SELECT_LIST::listType>(8, 0x18), BSPFieldRow<&SELECT_LIST::flags>(8),
     BSPFieldRow<&SELECT_LIST::count>(8), BSPFieldRow<&SELECT_LIST::baseSelection>(8),
     BSPFieldRow<&SELECT_LIST::listID>(16), BSPFieldRow<&SELECT_LIST::prevOffset>(16),
     BSPFieldRow<&SELECT_LIST::nextOffset>(16), BSPFieldRow<&SELECT_LIST::returnOffset>(16),
     BSPFieldRow<&SELECT_LIST::defaultOffset>(16), BSPFieldRow<&SELECT_LIST::timeoutOffset>(16),
     BSPFieldRow<&SELECT_LIST::waitTime>(8), BSPFieldRow<&SELECT_LIST::jumpTiming>(1),
     BSPFieldRow<&SELECT_LIST::loopCount>(7), BSPFieldRow<&SELECT_LIST::playItem>(16),
     BSPListRow<&SELECT_LIST::selections>(BSPCountIn<&SELECT_LIST::count>())}};

// Unlike a selection list, this one has no default or timeout offset. Its count defaults to 1, so
// whoever resets the record must set the count and make the same number of items.
const BSPLayout PLAY_LIST::kLayout{
    "PLAY_LIST",
    {BSPFieldRow<&PLAY_LIST::listType>(8, 0x10), BSPFieldRow<&PLAY_LIST::count>(8, 1),
     BSPFieldRow<&PLAY_LIST::listID>(16), BSPFieldRow<&PLAY_LIST::prevOffset>(16),
     BSPFieldRow<&PLAY_LIST::nextOffset>(16), BSPFieldRow<&PLAY_LIST::returnOffset>(16),
     BSPFieldRow<&PLAY_LIST::playingTime>(16), BSPFieldRow<&PLAY_LIST::itemWaitTime>(8),
     BSPFieldRow<&PLAY_LIST::autoPauseWaitTime>(8),
     BSPListRow<&PLAY_LIST::items>(BSPCountIn<&PLAY_LIST::count>())}};
