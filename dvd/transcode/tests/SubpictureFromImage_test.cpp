// A subpicture display command set up from an image: the display area, image offset and status of the one
// entry, the inks, and the row at which the image is handed to the stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/transcode/SubpictureFromImage.h"

namespace spufromimage_test {

// The image row the stream was given (a field of the subpicture stream).
struct SpuRowPeek : SPUStream {
    // Naming the field through the derived struct is what makes a protected member accessible
    // here. The resulting pointer to member still belongs to SPUStream, so it applies to a plain
    // SPUStream and the object needs no cast.
    static int32_t Row(SPUStream& stream) { return stream.*(&SpuRowPeek::top_); }
    static int32_t Left(SPUStream& stream) { return stream.*(&SpuRowPeek::left_); }
};

class SubpictureFromImage : public streamobj::FilesTest {
protected:
    // Stream 1 is the one handle_ stays on for the tests. Stream 2 is there only for the refusal
    // test, which needs a stream of another kind.
    void SetUp() override {
        FilesTest::SetUp();
        summary_.AddStream(1, 0x40000, "menu");
        summary_.AddStream(2, 0x10001, "video");
        session_ = streamobj::MakeSession(summary_, Folder());
        session_->GetStreamByUniqueID(session_, 1, handle_);
    }
    SPUStream& Spu() { return dynamic_cast<SPUStream&>(*handle_.Get()); }
    // Fetches entry 0 without looking at the count first. The count goes back to the caller, who
    // checks that there is exactly one entry.
    Stream::DataEditor Entry(uint32_t& count) {
        Stream::SPUTracksEditor tracks;
        Spu().GetSPUParams().GetSPUTracks(tracks);
        count = tracks.GetDataCount();
        Stream::DataEditor entry;
        tracks.GetDataAt(0, entry);
        return entry;
    }
    // An 8-bit picture of two-bit codes, the size given.
    static std::unique_ptr<WinPIPixmap> Image(int32_t width, int32_t height) {
        auto image = std::make_unique<WinPIPixmap>(width, -height, 8);
        // Codes run in groups of eight equal pixels and shift by one code per row: row 0 starts
        // with 0, row 1 with 1. An image placed one row too high or too low therefore differs in
        // every pixel.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->GetRowAddress(uint16_t(y))[x] = uint8_t((x / 8 + y) % 4);
        return image;
    }

    streamobj::Summary summary_;
    CountedPtr<DVDBaseSession> session_;
    DVDStream handle_;
};

TEST_F(SubpictureFromImage, AreaOffsetAndRowFollowTheTopLine) {
    const struct {
        int32_t topLine, rowOffset, height;
        bool lines525;
        uint32_t top, bottom;
        // In each case this is top - topLine + rowOffset: 2 - 0 + 5 = 7 in the fourth, 100 - 101 +
        // 0 = -1 in the second, where the area begins a line before the image does.
        int32_t row;
    } rows[] = {
        {0, 0, 480, true, 2, 479, 2},      // 480 - 2 rows from line 2
        {101, 0, 300, true, 100, 400, -1}, // odd: one line up, the image one row lower
        {100, 0, 300, true, 100, 399, 0},
        {0, 5, 480, true, 2, 474, 7},     // 480 + (0 - 5 - 2) rows from image row 7
        {400, 0, 300, true, 400, 479, 0}, // cut at the last line
        {0, 0, 576, false, 2, 574, 2},    // min(574, 575 - 2) rows
        {1, 0, 200, false, 2, 200, 1},    // 200 + (1 - 0 - 2) rows
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.topLine);
        auto image = Image(720, row.height);
        SubpictureInks inks;
        // Only some inks are set, at different indexes and with different values, so an ink stored
        // in the wrong place shows. Index 0 is read back as back, 1 as pat and 3 as e2.
        inks.colour[0] = 1;
        inks.colour[3] = 15;
        inks.contrast[1] = 9;
        // The two trailing zeros are the height and width overrides. Left at zero, the image's own
        // size counts, hence the right edge of 719 for a width of 720.
        EncodeSubpictureFromImage(handle_, image.get(), FileSpec(File("m.spu")), row.lines525, false, inks,
                                  row.topLine, 0, row.rowOffset, 0, 0, 0);
        uint32_t count = 0;
        Stream::DataEditor entry = Entry(count);
        EXPECT_EQ(count, 1u);
        uint32_t top = 0, left = 0, bottom = 0, right = 0;
        entry.GetDisplayAreaValues(top, left, bottom, right);
        EXPECT_EQ(top, row.top) << row.topLine;
        EXPECT_EQ(bottom, row.bottom) << row.topLine;
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(right, 719u);
        EXPECT_EQ(entry.GetImageOffsetValue(), 0u);
        EXPECT_EQ(entry.GetDisplayCommand(), 1u);
        uint32_t back = 0, pat = 0, e1 = 0, e2 = 0;
        entry.GetColorValues(back, pat, e1, e2);
        EXPECT_EQ(back, 1u);
        EXPECT_EQ(e2, 15u);
        // Overwrites the four variables that held the colours, so the colour checks have to come
        // before this call.
        entry.GetContrastValues(back, pat, e1, e2);
        EXPECT_EQ(pat, 9u);
        EXPECT_EQ(SpuRowPeek::Row(Spu()), row.row) << row.topLine;
    }
}

TEST_F(SubpictureFromImage, AnOddTopLineCodesABlankLineAboveTheImage) {
    // Top 101: the area starts on line 100 and the unit holds one line more than the image, blank
    // first, then the image rows in order.
    auto image = Image(720, 300);
    EncodeSubpictureFromImage(handle_, image.get(), FileSpec(File("m.spu")), true, false, SubpictureInks(),
                              101, 0, 0, 0, 0, 0);
    EXPECT_EQ(Spu().GetSPUParams().GetPXDHeight(), 301u);
    WinPIPixmap decoded(720, -301, 8);
    Spu().DecodeToPixmap(&decoded);
    // Mismatches are counted and checked once, since a check per pixel could print up to 301 * 720
    // = 216720 failures.
    uint32_t wrong = 0;
    for (int32_t x = 0; x < 720; ++x) wrong += decoded.GetRowAddress(0)[x] != 0;
    for (int32_t y = 1; y < 301; ++y)
        for (int32_t x = 0; x < 720; ++x)
            wrong += decoded.GetRowAddress(uint16_t(y))[x] != image->GetRowAddress(uint16_t(y - 1))[x];
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SubpictureFromImage, OverridesShowFlagAndRightEdge) {
    auto image = Image(200, 100);
    // The overrides of 50 and 150 replace the image's 100 rows and 200 columns. The bottom line is
    // 10 + 50 - 1 = 59, and the right edge would be 600 + 150 - 1 = 749 without the cut. The
    // second true turns the display command from 1 to 0, and the 3 arrives as the stream's left
    // column.
    EncodeSubpictureFromImage(handle_, image.get(), FileSpec(File("m.spu")), true, true, SubpictureInks(), 10,
                              600, 0, 3, 50, 150);
    uint32_t count = 0;
    Stream::DataEditor entry = Entry(count);
    uint32_t top = 0, left = 0, bottom = 0, right = 0;
    entry.GetDisplayAreaValues(top, left, bottom, right);
    EXPECT_EQ(top, 10u);
    EXPECT_EQ(bottom, 59u); // the height override
    EXPECT_EQ(left, 600u);
    EXPECT_EQ(right, 719u); // 600 + 150 cut at 720
    EXPECT_EQ(entry.GetDisplayCommand(), 0u);
    EXPECT_EQ(SpuRowPeek::Left(Spu()), 3);
}

TEST_F(SubpictureFromImage, StreamsWithoutSubpictureParametersAndNullImagesAreRefused) {
    auto image = Image(16, 16);
    DVDStream video;
    session_->GetStreamByUniqueID(session_, 2, video);
    // Caught by hand because the error's fields are checked too. Returning normally reaches
    // ADD_FAILURE, and an exception of another type leaves the test body and fails it.
    try {
        EncodeSubpictureFromImage(video, image.get(), FileSpec(), true, false, SubpictureInks(), 0, 0, 0, 0,
                                  0, 0);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    try {
        // Here the stream is a valid one, so the null image alone has to cause the error.
        EncodeSubpictureFromImage(handle_, nullptr, FileSpec(), true, false, SubpictureInks(), 0, 0, 0, 0, 0,
                                  0);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 1);
    }
}

} // namespace spufromimage_test
