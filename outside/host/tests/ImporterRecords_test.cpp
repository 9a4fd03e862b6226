// The importer records against the host's layout, in one table of the host's offsets and widths: every
// field in the host's order, of the host's width (pointers pointer-sized), with the host's unused bytes
// before it, aligned to its size.
#include "outside/host/ImporterRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace host {
namespace {

// One field of one record, with its place in the host's 32-bit layout beside its place in the
// records compiled here.
struct Row {
    // Written as "Record.field": the part before the dot tells the test which rows belong
    // together, and the whole names the field in failure messages.
    std::string record;
    size_t hostOffset; // the host's offset of the field
    // Decides the host width used for the field: 4 bytes when set, otherwise the same width as
    // here.
    bool pointer;      // the field holds a pointer (4 bytes in the host's records)
    size_t offset;     // where it lies here
    size_t size;
    size_t alignment;
};

// An array is aligned like its elements, so a text of 256 one-byte characters has alignment 1 and
// may follow the previous field directly.
template <typename Field> constexpr size_t AlignmentOf() {
    return alignof(std::remove_all_extents_t<Field>);
}

// Only the host offset and the pointer mark are typed by hand; the name, offset, size and
// alignment come from the record itself, so the table cannot fall behind a changed declaration.
// FIELD(ImportFileRec, fileRef, 270, true) gives a row named "ImportFileRec.fileRef".
#define FIELD(Record, field, hostOffset, pointer)                                                            \
    Row {                                                                                                    \
#Record "." #field, hostOffset, pointer, offsetof(Record, field), sizeof(Record::field),             \
            AlignmentOf < decltype(Record::field)>()                                                         \
    }

// The rows of a record must stand together and in rising host offset, because the test measures
// each field from the end of the row before it. Whatever lies between two rows counts as unused
// bytes, so a new field needs its row at the right place: leaving it out makes the following
// field's gap include the new field's bytes.
const std::vector<Row> kRows = {
    FIELD(ImporterInfoRec, flags4, 4, false),
    FIELD(ImporterInfoRec, flags8, 8, false),
    FIELD(ImporterInfoRec, flags12, 12, false),
    FIELD(ImporterInfoRec, flags24, 24, false),
    FIELD(ImporterInfoRec, flags28, 28, false),
    FIELD(ImporterInfoRec, flags32, 32, false),
    FIELD(ImporterInfoRec, flags36, 36, false),
    FIELD(ImporterInfoRec, flags40, 40, false),
    FIELD(ImporterInfoRec, flags44, 44, false),
    FIELD(ImporterInfoRec, flags48, 48, false),
    FIELD(ImporterInfoRec, flags52, 52, false),
    FIELD(ImporterInfoRec, flags56, 56, false),
    FIELD(ImportFileRec, hostFileId, 0, false),
    FIELD(ImportFileRec, fileType, 4, false),
    FIELD(ImportFileRec, volume, 8, false),
    FIELD(ImportFileRec, folderId, 10, false),
    FIELD(ImportFileRec, fileName, 14, false),
    FIELD(ImportFileRec, fileRef, 270, true),
    FIELD(ImportFileRec, privateCell, 274, true),
    FIELD(ImportFileRec, openForWriting, 282, false),
    FIELD(ImportFileInfoRec, hasVideo, 0, false),
    FIELD(ImportFileInfoRec, hasAudio, 1, false),
    FIELD(ImportFileInfoRec, width, 2, false),
    FIELD(ImportFileInfoRec, height, 6, false),
    FIELD(ImportFileInfoRec, depth, 12, false),
    FIELD(ImportFileInfoRec, videoCodec, 14, false),
    FIELD(ImportFileInfoRec, dvKind, 18, false),
    FIELD(ImportFileInfoRec, alphaKind, 22, false),
    FIELD(ImportFileInfoRec, isStill, 31, false),
    FIELD(ImportFileInfoRec, byte32, 32, false),
    FIELD(ImportFileInfoRec, pixelAspectX, 34, false),
    FIELD(ImportFileInfoRec, pixelAspectY, 38, false),
    FIELD(ImportFileInfoRec, videoScale, 162, false),
    FIELD(ImportFileInfoRec, frameDuration, 166, false),
    FIELD(ImportFileInfoRec, videoDuration, 170, false),
    FIELD(ImportFileInfoRec, channelKind, 174, false),
    FIELD(ImportFileInfoRec, sampleRate, 178, false),
    FIELD(ImportFileInfoRec, sampleType, 182, false),
    FIELD(ImportFileInfoRec, sampleFrames, 186, false),
    FIELD(ImportFileInfoRec, sequentialAudio, 194, false),
    FIELD(ImportFileInfoRec, privateData, 198, true),
    FIELD(ImportFileInfoRec, byte206, 206, false),
    FIELD(ImportFrameRec, width, 4, false),
    FIELD(ImportFrameRec, height, 8, false),
    FIELD(ImportFrameRec, left, 12, false),
    FIELD(ImportFrameRec, top, 16, false),
    FIELD(ImportFrameRec, rowBytes, 44, false),
    FIELD(ImportFrameRec, destination, 48, true),
    FIELD(ImportFrameRec, pixelFormat, 56, false),
    FIELD(ImportFrameRec, timeBase, 68, false),
    FIELD(ImportFrameRec, frameDuration, 72, false),
    FIELD(ImportFrameRec, clipStart, 76, false),
    FIELD(ImportFrameRec, clipEnd, 80, false),
    FIELD(ImportFrameRec, time, 84, false),
    FIELD(ImportFrameRec, privateData, 88, true),
    FIELD(ImportFrameRec, privateCell, 92, true),
    FIELD(ImportFrameRec, pixelBuffer, 160, true),
    FIELD(ImportFrameRec, pixelBufferIndex, 164, false),
    FIELD(ImportFileInfoOldRec, hasVideo, 0, false),
    FIELD(ImportFileInfoOldRec, hasAudio, 1, false),
    FIELD(ImportFileInfoOldRec, width, 2, false),
    FIELD(ImportFileInfoOldRec, height, 6, false),
    FIELD(ImportFileInfoOldRec, depth, 12, false),
    FIELD(ImportFileInfoOldRec, alphaKind, 22, false),
    FIELD(ImportFileInfoOldRec, byte26, 26, false),
    FIELD(ImportFileInfoOldRec, isStill, 31, false),
    FIELD(ImportFileInfoOldRec, byte32, 32, false),
    FIELD(ImportFileInfoOldRec, pixelAspectX, 34, false),
    FIELD(ImportFileInfoOldRec, pixelAspectY, 38, false),
    FIELD(ImportFileInfoOldRec, videoDuration, 170, false),
    FIELD(ImportFileInfoOldRec, privateData, 322, true),
    FIELD(ImportSetupRec, privateCell, 0, true),
    FIELD(ImportSetupRec, status, 4, false),
    FIELD(ImportSetupRec, isNew, 8, false),
    FIELD(ImportTimeInfoRec, privateData, 0, true),
    FIELD(ImportTimeInfoRec, timeText, 8, false),
    FIELD(ImportTimeInfoRec, startTimecode, 26, false),
    FIELD(ImportTimeInfoRec, reelText, 44, false),
    FIELD(ImportTimeInfoRec, reelName, 84, false),
    FIELD(ImportTimeInfoRec, comment, 124, false),
    FIELD(ImportAnalysisRec, privateData, 0, true),
    FIELD(ImportAnalysisRec, text, 12, true),
    FIELD(ImportFrameSizeRec, privateData, 0, true),
    FIELD(ImportFrameSizeRec, listBytes, 8, false),
    FIELD(ImportFrameSizeRec, list, 12, true),
    FIELD(ImportFrameSizeRec, audioBytesPerSecond, 16, false),
    FIELD(ImportFormatRec, fileType, 0, false),
    FIELD(ImportFormatRec, flags, 4, false),
    FIELD(ImportFormatRec, word8, 8, false),
    FIELD(ImportFormatRec, description, 12, false),
    FIELD(ImportFormatRec, shortName, 268, false),
    FIELD(ImportFormatRec, extensions, 300, false),
    FIELD(ImportCompressedFrameRequest, fileRef, 0, true),
    FIELD(ImportCompressedFrameRequest, privateData, 4, true),
    FIELD(ImportCompressedFrameRequest, frame, 8, false),
    FIELD(ImportCompressedFrameRec, size, 0, false),
    FIELD(ImportCompressedFrameRec, isDelta, 4, false),
    FIELD(ImportCompressedFrameRec, keyFrame, 8, false),
    FIELD(ImportCompressedFrameRec, format, 12, true),
    FIELD(ImportRawFrameRequest, fileRef, 0, true),
    FIELD(ImportRawFrameRequest, privateData, 4, true),
    FIELD(ImportRawFrameRequest, frame, 8, false),
    FIELD(ImportCopyFileRec, privateData, 0, true),
    FIELD(ImportCopyFileRec, sourceVolume, 8, false),
    FIELD(ImportCopyFileRec, sourceFolder, 10, false),
    FIELD(ImportCopyFileRec, sourcePath, 14, false),
    FIELD(ImportCopyFileRec, destinationVolume, 270, false),
    FIELD(ImportCopyFileRec, destinationFolder, 272, false),
    FIELD(ImportCopyFileRec, destinationPath, 276, false),
    FIELD(ImportCopyFileRec, move, 532, false),
    FIELD(ImportMetaDataRec, privateData, 0, true),
    FIELD(ImportMetaDataRec, key, 8, false),
    FIELD(ImportMetaDataRec, size, 12, false),
    FIELD(ImportMetaDataRec, data, 16, true),
    FIELD(ImportAudioRec, start, 0, false),
    FIELD(ImportAudioRec, frames, 8, false),
    FIELD(ImportAudioRec, buffers, 12, true),
    FIELD(ImportAudioRec, privateData, 16, true),
    FIELD(ImportPixelFormatRec, privateData, 0, true),
    FIELD(ImportPixelFormatRec, pixelFormat, 4, false),
};

TEST(ImporterRecords, FieldsKeepTheHostsOrderWidthsAndGaps) {
    // The reckoning below takes pointers to be 8 bytes here and 4 in the host's records. This
    // difference is why fields after a pointer lie at other offsets than the host's.
    static_assert(sizeof(void*) == 8);
    std::string record;
    size_t hostEnd = 0; // where the host's previous field ended
    // Where the previous field ended in the record as compiled here; it runs alongside hostEnd and
    // draws ahead of it after each pointer.
    size_t ourEnd = 0;
    for (const Row& row : kRows) {
        const std::string name = row.record.substr(0, row.record.find('.'));
        // A new record starts again from 0 in both layouts, so its first gap is counted from the
        // start of the record: ImporterInfoRec.flags4 has a gap of 4. The whole name is compared,
        // which keeps ImportFileInfoRec and ImportFileInfoOldRec apart.
        if (name != record) {
            record = name;
            hostEnd = 0;
            ourEnd = 0;
        }
        // This has to stop the test rather than just note a failure: the offsets are unsigned, so
        // the subtraction below would wrap to a huge gap if a row overlapped the one before it.
        ASSERT_GE(row.hostOffset, hostEnd) << row.record << ": the table keeps the host's order";
        // The host's unused bytes before the field stand here too; the field then takes its alignment.
        const size_t gap = row.hostOffset - hostEnd;
        // Adds the gap to the end of the previous field and rounds up to the field's alignment.
        // For ImportTimeInfoRec.timeText the pointer before it ends at 4 in the host and at 8
        // here; the gap is 8 - 4 = 4, so the text belongs at 12. For
        // ImportCompressedFrameRec.format the sum is 12, which 8-byte alignment raises to (12 + 7)
        // / 8 * 8 = 16.
        const size_t expected = (ourEnd + gap + row.alignment - 1) / row.alignment * row.alignment;
        EXPECT_EQ(row.offset, expected) << row.record;
        if (row.pointer) {
            // Catches a row marked as a pointer whose field has another width; the host width of 4
            // assumed next would then be wrong for it.
            EXPECT_EQ(row.size, sizeof(void*)) << row.record;
        }
        // For a field that is not a pointer the size here stands in for the host's. A field
        // declared too wide therefore runs past the next host offset and trips the order check on
        // the following row.
        const size_t hostSize = row.pointer ? 4 : row.size;
        hostEnd = row.hostOffset + hostSize;
        // Carries on from the actual offset, not the expected one, so a single misplaced field is
        // reported once and does not make every later field of its record fail.
        ourEnd = row.offset + row.size;
    }
}

TEST(ImporterRecords, CodesKeepTheirByteOrders) {
    // Pixel formats read in memory order; file types and four-character keys first character first.
    EXPECT_EQ(kImportPixelBgra, 0x61726762u);
    // This code and the next differ in a single byte, 0x6E against 0x70, so exchanging the NTSC
    // and PAL constants would fail here.
    EXPECT_EQ(kImportPixelDvNtsc, 0x326E7664u);
    EXPECT_EQ(kImportPixelDvPal, 0x32707664u);
    // FourCC puts the first character in the highest byte: 'A' is 0x41 and leads the number.
    EXPECT_EQ(FourCC('A', 'V', 'I', 'V'), 0x41564956u);
    // LowFirstCode does the reverse: 'v' is 0x76 and ends up in the lowest byte, which makes the
    // characters read in order in little-endian memory.
    EXPECT_EQ(LowFirstCode('v', 'c', 'd', 'l'), 0x6C646376u);
}

} // namespace
} // namespace host
