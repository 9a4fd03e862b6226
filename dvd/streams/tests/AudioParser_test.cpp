// Tests of the elementary audio parsers over frames built bit by bit from the AC-3, DTS and MPEG
// audio header layouts, and of the AC-3 time-stamp records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/ElementaryAudio.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

// Appends bit fields most significant bit first.
class AudioBitWriter {
public:
    // Writes the low bits of the value and ignores higher ones. A zero byte is added whenever the
    // bit count reaches a multiple of 8, so only ones need setting: Put(5, 3) on an empty writer
    // leaves the single byte 0xA0.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (used_ % 8));
            ++used_;
        }
    }
    // If the last field ended inside a byte, the rest of that byte is zero.
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    // Counted in bits, not bytes; its remainder by 8 is the place of the next bit within the last
    // byte.
    size_t used_ = 0;
};

// Raw header codes, written without a check, so a test can also ask for codes the parser must
// refuse, such as frmsizecod 63. The defaults make a 48 kHz stereo frame that parses.
struct Ac3Fields {
    int fscod = 0;
    int frmsizecod = 20; // 192 kbit/s: 768 bytes at 48 kHz
    int bsid = 8;
    int bsmod = 0;
    int acmod = 2;
    int lfeon = 0;
    int dialnorm = 31;
    int langcod = -1; // -1: langcode flag clear
};

// One AC-3 frame (in network order) of frame bytes with the syncinfo and bit stream information
// of the fields; the audio blocks are zero.
std::vector<uint8_t> Ac3Frame(const Ac3Fields& f, size_t frameBytes = 768) {
    AudioBitWriter w;
    w.Put(0x0B77, 16);
    w.Put(0x1234, 16); // crc1
    w.Put(static_cast<uint32_t>(f.fscod), 2);
    w.Put(static_cast<uint32_t>(f.frmsizecod), 6);
    w.Put(static_cast<uint32_t>(f.bsid), 5);
    w.Put(static_cast<uint32_t>(f.bsmod), 3);
    w.Put(static_cast<uint32_t>(f.acmod), 3);
    // The centre mix level exists only with three front channels, that is acmod 3, 5 and 7. The
    // fixed value 1 is what the tests expect to read back.
    if ((f.acmod & 1) && f.acmod != 1) w.Put(1, 2);
    // The surround mix level exists for acmod 4 to 7. Leaving out an absent field matters as much
    // as writing a present one, since all later fields move with it.
    if (f.acmod & 4) w.Put(2, 2);
    // The Dolby Surround mode is carried in stereo frames alone.
    if (f.acmod == 2) w.Put(0, 2);
    w.Put(static_cast<uint32_t>(f.lfeon), 1);
    w.Put(static_cast<uint32_t>(f.dialnorm), 5);
    w.Put(0, 1); // compre
    if (f.langcod >= 0) {
        w.Put(1, 1);
        w.Put(static_cast<uint32_t>(f.langcod), 8);
    } else {
        w.Put(0, 1);
    }
    w.Put(0, 1); // audprodie
    // Dual mono repeats dialnorm and the three flags compre, langcode and audprodie for the second
    // channel: 8 bits, all zero here.
    if (f.acmod == 0) w.Put(0, 5 + 1 + 1 + 1);
    w.Put(1, 1); // copyrightb
    w.Put(1, 1); // origbs
    w.Put(0, 3); // timecod1e, timecod2e, addbsie
    std::vector<uint8_t> frame = w.Bytes();
    // The length is the caller's and is not derived from frmsizecod. The default of 768 fits code
    // 20; a test that wants several frames found one after another must keep the two in step.
    frame.resize(frameBytes, 0);
    return frame;
}

std::vector<uint8_t> RepeatAudioFrame(const std::vector<uint8_t>& frame, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// Takes its argument by value, so the caller's bytes stay as they are. An odd last byte is not
// moved.
std::vector<uint8_t> SwabbedAudioBytes(std::vector<uint8_t> bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

TEST(AudioParserAc3, ReadsTheFirstFrameInEitherByteOrder) {
    Ac3Fields f;
    // Three front and two surround channels: both mix levels are present in the frame and the
    // Dolby Surround mode is not, which the checks below rely on.
    f.acmod = 7;
    f.lfeon = 1;
    f.bsmod = 2;
    f.dialnorm = 27;
    f.langcod = 0x42;
    const std::vector<uint8_t> plain = RepeatAudioFrame(Ac3Frame(f), 4);
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t order;
    } cases[] = {{plain, 1}, {SwabbedAudioBytes(plain), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.order));
        MemoryStream file(c.bytes);
        ac3_stream ac3(&file);
        ASSERT_EQ(ac3.Parse(), 0);
        EXPECT_EQ(ac3.GetByteOrder(), c.order);
        // 192000 bit/s x 0.032 s / 8 = 768 bytes.
        EXPECT_EQ(ac3.GetFrameBytes(), 768);
        EXPECT_EQ(ac3.GetFrameSize(), 768);
        EXPECT_EQ(ac3.GetFramePrefixSize(), 0);
        EXPECT_EQ(ac3.GetBitRate(), 192000);
        // Each bit rate has two frmsizecod values, so code 20 gives index 20 / 2 = 10.
        EXPECT_EQ(ac3.GetBitRateIndex(), 10);
        EXPECT_DOUBLE_EQ(ac3.GetFrameDuration(), 0.032);
        EXPECT_EQ(ac3.GetChannels(), 6); // L,C,R,SL,SR and the LFE channel
        EXPECT_EQ(ac3.GetFormatCode(), 5);
        int32_t v = 0;
        const int32_t expected[][2] = {{kAc3Bsid, 8},       {kAc3Bsmod, 2},     {kAc3Acmod, 7},
                                       {kAc3Cmixlev, 1},    {kAc3Surmixlev, 2}, {kAc3Lfeon, 1},
                                       {kAc3Dialnorm, 27},  {kAc3Compre, 0},    {kAc3Langcod, 0x42},
                                       {kAc3Copyrightb, 1}, {kAc3Origbs, 1},    {kAc3Addbsie, 0}};
        for (const auto& e : expected) {
            ASSERT_EQ(ac3.GetParam(e[0], &v), 0) << e[0];
            EXPECT_EQ(v, e[1]) << e[0];
        }
        // Values the frame does not carry are reported as not set; indices outside the array refused.
        EXPECT_EQ(ac3.GetParam(kAc3Dsurmod, &v), kAudioParamNotSet);
        EXPECT_EQ(ac3.GetParam(kAc3Mixlevel, &v), kAudioParamNotSet);
        EXPECT_EQ(ac3.GetParam(22, &v), kAudioOutOfRange);
        EXPECT_EQ(ac3.GetParam(-1, &v), kAudioOutOfRange);
        // Frame walk over the file by the frame geometry.
        for (int32_t frame = 0; frame < 4; ++frame) {
            int64_t pos = 0;
            ac3.FrameToOffset(&pos, &frame);
            EXPECT_TRUE(ac3.IsSyncAt(pos)) << frame;
            EXPECT_FALSE(ac3.IsSyncAt(pos + 1)) << frame;
        }
        // The position is both input and result. Starting behind the first sync word, at 5, the
        // search must go on to the second frame.
        int64_t at = 5;
        EXPECT_EQ(ac3.FindSync(&at), 0);
        EXPECT_EQ(at, 768);
    }
}

TEST(AudioParserAc3, ChannelsFollowAcmodAndLfe) {
    // Full-bandwidth channels by acmod; 0 is dual mono and so has two. The LFE channel is added in
    // the check.
    const int32_t expected[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    for (int acmod = 0; acmod < 8; ++acmod) {
        for (int lfe = 0; lfe < 2; ++lfe) {
            Ac3Fields f;
            f.acmod = acmod;
            f.lfeon = lfe;
            MemoryStream file(RepeatAudioFrame(Ac3Frame(f), 2));
            ac3_stream ac3(&file);
            ASSERT_EQ(ac3.Parse(), 0);
            EXPECT_EQ(ac3.GetChannels(), expected[acmod] + lfe) << acmod << " " << lfe;
        }
    }
}

TEST(AudioParserAc3, RefusesOtherRatesAndSizes) {
    // ParseSyncInfo works on the bytes handed to it, so the stream needs no source here.
    ac3_stream ac3(nullptr);
    struct Case {
        int fscod;
        int frmsizecod;
        int32_t result;
    } cases[] = {{0, 0, 0},
                 {0, 37, 0},
                 {1, 20, kAudioAc3NotAt48k},
                 {2, 20, kAudioAc3NotAt48k},
                 {0, 38, kAudioOutOfRange},
                 {0, 63, kAudioOutOfRange}};
    for (const Case& c : cases) {
        Ac3Fields f;
        f.fscod = c.fscod;
        f.frmsizecod = c.frmsizecod;
        // The temporary frame lives until the end of the full expression, so the pointer is good
        // for the duration of the call.
        EXPECT_EQ(ac3.ParseSyncInfo(Ac3Frame(f).data()), c.result) << c.fscod << " " << c.frmsizecod;
    }
    // Differs from a sync word in the last bit positions of its second byte, 0x78 in place of
    // 0x77.
    const uint8_t notSync[8] = {0x0B, 0x78, 0, 0, 0, 0x40, 0x40, 0};
    EXPECT_EQ(ac3.ParseSyncInfo(notSync), kAudioNoSync);
    // 44.1 kHz frames: refused by the header check; a short file of them has no frame to give.
    Ac3Fields f;
    f.fscod = 1;
    MemoryStream file(RepeatAudioFrame(Ac3Frame(f), 3));
    ac3_stream whole(&file);
    EXPECT_EQ(whole.Parse(), kAudioNotEnoughData);
    ring_rt_stream ring(4096);
    uint32_t written = 0;
    // The first 1000 bytes hold a complete header. From these the peek reports the exact reason,
    // while Parse on the short file above answers only that there is not enough data.
    ASSERT_EQ(ring.Write(file.Data().data(), 1000, &written), 0);
    ac3_stream peeked(&ring);
    EXPECT_EQ(peeked.ParsePeekedHeader(), kAudioAc3NotAt48k);
    EXPECT_EQ(ac3_stream(nullptr).ReadHeader(), kAudioNoSource);
    EXPECT_EQ(ac3.SetBitRate(200000), kAudioOutOfRange);
    EXPECT_EQ(ac3.SetSampleRate(22050), kAudioOutOfRange);
    EXPECT_EQ(ac3.SetTimecodeMode(7), kAudioOutOfRange);
}

TEST(AudioParserAc3, TimeStampRecordsKnownBytes) {
    // 01:02:03;04 at 29.97 drop-frame: frame count 4 + 3723 x 30 - 2 x (54 + 2) = 111582.
    const double t = 111582.0 * 1001.0 / 30000.0 - 1e-9;
    uint16_t record[8];
    ac3_stream::MakeTimeStamp(record, t, 1, 4, 48000.0);
    // Words 1 to 4 hold hours, minutes, seconds and frames. Word 6 holds the rate index times 4
    // plus the drop-frame flag, here 17.
    const uint16_t expected[8] = {0x0110, 0x0001, 0x0002, 0x0003, 0x0004, 0, 4 * 4 + 1, 0x0501};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record[i], expected[i]) << i;
    EXPECT_NEAR(ac3_stream::ParseTimeStamp(record, 48000.0), t, 1e-6);
    // Two-digit fields are binary-coded decimal: 23:59:58;29 at 29.97 drop-frame.
    const uint16_t late[8] = {0x0110, 0x23, 0x59, 0x58, 0x29, 0, 17, 0x0501};
    // Skipped numbers are 2 for each of 23 x 54 + 59 - 5 = 1296 minutes, the 5 being minutes 10 to
    // 50 of the last hour. The count is 2591969 - 2592 = 2589377.
    const double lateCount = 29 + (23 * 3600 + 59 * 60 + 58) * 30.0 - 2 * (23 * 54 + 59 - 5);
    EXPECT_NEAR(ac3_stream::ParseTimeStamp(late, 48000.0), lateCount * 1001.0 / 30000.0, 1e-9);
    uint16_t again[8];
    // The way back from the time must give the same binary-coded digits.
    ac3_stream::MakeTimeStamp(again, lateCount * 1001.0 / 30000.0 - 1e-9, 1, 4, 48000.0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(again[i], late[i]) << i;
    // Invalid records.
    const uint16_t bad[][8] = {{0x0110, 0x24, 0, 0, 0, 0, 12, 0x0501}, {0x0110, 0, 0x60, 0, 0, 0, 12, 0x0501},
                               {0x0110, 0, 0, 0x60, 0, 0, 12, 0x0501}, {0x0110, 0, 0, 0, 0x26, 0, 12, 0x0501},
                               {0x0110, 0, 0, 0, 0, 0, 9 * 4, 0x0501}, {0x0110, 0, 0, 0, 0, 0, 0, 0x0501}};
    // Valid times start at 0, so -1.0 cannot be mistaken for one.
    for (const auto& r : bad) EXPECT_EQ(ac3_stream::ParseTimeStamp(r, 48000.0), -1.0);
}

TEST(AudioParserAc3, TimeStampsRoundTripForEveryRate) {
    // Chosen around the carries: just below a second and a minute, just after the tenth minute,
    // where drop-frame counting skips nothing, around the full hour, and late in the day.
    const double times[] = {0.0, 0.5, 0.99, 59.99, 600.04, 3599.5, 3723.2, 86000.123};
    for (int32_t rate = 1; rate <= 8; ++rate) {
        for (uint8_t drop = 0; drop < 2; ++drop) {
            for (double t : times) {
                uint16_t record[8];
                ac3_stream::MakeTimeStamp(record, t, drop, rate, 48000.0);
                // The flag is stored for each rate as given, also where drop-frame counting is not
                // customary.
                EXPECT_EQ(record[6], rate * 4 + drop);
                // The sample offset is truncated: at most one sample short.
                EXPECT_NEAR(ac3_stream::ParseTimeStamp(record, 48000.0), t, 1.01 / 48000.0)
                    << "rate " << rate << " drop " << int(drop) << " t " << t;
            }
        }
    }
}

// Frames with a 16-byte record in front of each, after some leading bytes.
std::vector<uint8_t> StampedFile(int32_t rateIndex, uint8_t drop, double firstTime, size_t lead, bool swab) {
    // The filler holds no sync word, so the parser has to search past it.
    std::vector<uint8_t> bytes(lead, 0x55);
    const std::vector<uint8_t> frame = Ac3Frame(Ac3Fields{});
    for (int i = 0; i < 5; ++i) {
        uint16_t record[8];
        // A frame holds 1536 samples, which last 0.032 s at 48 kHz; each record is that much later
        // than the one before.
        ac3_stream::MakeTimeStamp(record, firstTime + i * 0.032, drop, rateIndex, 48000.0);
        // High byte first, to match the network order of the frames.
        for (uint16_t w : record) {
            bytes.push_back(static_cast<uint8_t>(w >> 8));
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    // Swapping starts behind the leading bytes, so byte pairs are counted from the first record
    // whatever the lead is. The records are swapped together with the frames.
    if (swab) {
        std::vector<uint8_t> body(bytes.begin() + static_cast<long>(lead), bytes.end());
        body = SwabbedAudioBytes(body);
        std::copy(body.begin(), body.end(), bytes.begin() + static_cast<long>(lead));
    }
    return bytes;
}

TEST(AudioParserAc3, TimeStampPrefixSetsGeometryAndStartTime) {
    // Real time, not a frame count: 1 h 2 min 3 s plus four frames of 1001/30000 s, about
    // 3723.1335 s.
    const double first = 3723.0 + 4.0 * 1001.0 / 30000.0;
    for (bool swab : {false, true}) {
        SCOPED_TRACE(swab);
        MemoryStream file(StampedFile(4, 1, first, 6, swab));
        ac3_stream ac3(&file);
        ASSERT_EQ(ac3.Parse(), 0);
        EXPECT_EQ(ac3.GetFramePrefixSize(), 16);
        EXPECT_EQ(ac3.GetFrameBytes(), 768);
        EXPECT_EQ(ac3.GetFrameSize(), 768 + 16);
        // The base offset names the record, not the sync word 16 bytes behind it at 22.
        EXPECT_EQ(ac3.GetBaseOffset(), 6); // at the first record
        EXPECT_EQ(ac3.GetTimecodeMode(), 3);
        EXPECT_EQ(ac3.GetRateIndex(), 4);
        EXPECT_NEAR(ac3.GetStartTime(), first, 1.01 / 48000.0);
        for (int32_t frame = 0; frame < 5; ++frame) {
            int64_t pos = 0;
            ac3.FrameToOffset(&pos, &frame);
            // The position is that of the frame's record, so the sync check has to step over the
            // prefix itself.
            EXPECT_TRUE(ac3.IsSyncAt(pos)) << frame;
        }
    }
}

TEST(AudioParserAc3, WrittenTimeStampsReadBack) {
    for (bool swab : {false, true}) {
        SCOPED_TRACE(swab);
        // Rate index 3 without drop-frame is time-code mode 6, as asserted below.
        MemoryStream file(StampedFile(3, 0, 10.0, 0, swab));
        ac3_stream ac3(&file);
        ASSERT_EQ(ac3.Parse(), 0);
        ASSERT_EQ(ac3.GetTimecodeMode(), 6);
        ac3.SetStartTime(20.0);
        // Rewrites the records inside the same file, starting from the time just set; the second
        // stream then parses that file afresh and knows nothing of the first one's state.
        ASSERT_EQ(ac3.WriteTimeStamps(0, 5), 0);
        ac3_stream again(&file);
        ASSERT_EQ(again.Parse(), 0);
        // The new records must be written in the byte order of the file. With the wrong order the
        // times would not read back either.
        EXPECT_EQ(again.GetByteOrder(), swab ? 0 : 1);
        EXPECT_NEAR(again.GetStartTime(), 20.0, 1.01 / 48000.0);
        // Every record names its own frame's time (the last frame has no next frame to measure).
        for (int32_t frame = 0; frame < 4; ++frame) {
            int64_t pos = 0;
            ac3.FrameToOffset(&pos, &frame);
            ac3_stream at(&file);
            // Points the header read straight at one frame, so the record of this very frame is
            // tested and not the first one that a search would find.
            at.SetBaseOffset(pos);
            ASSERT_EQ(at.ReadHeader(), 0) << frame;
            EXPECT_NEAR(at.GetStartTime(), 20.0 + frame * 0.032, 1.01 / 48000.0) << frame;
        }
    }
    MemoryStream plain(RepeatAudioFrame(Ac3Frame(Ac3Fields{}), 3));
    ac3_stream none(&plain);
    ASSERT_EQ(none.Parse(), 0);
    // Frames without records leave no room for any, so writing is refused.
    EXPECT_EQ(none.WriteTimeStamps(0, 1), kAudioOutOfRange);
}

TEST(AudioParserAc3, RecordWithoutUsableRateKeepsFrameSpacing) {
    // 59.94 has no time-code mode of its own, and rate 0 no time at all: the frames still sit
    // 784 bytes apart.
    for (int32_t rate : {7, 0}) {
        std::vector<uint8_t> bytes = StampedFile(7, 0, 2.0, 0, false);
        // The file is stamped with rate index 7 in both rounds. For rate 0 the low byte of word 6
        // is cleared in each record, at byte 2 x 6 + 1 = 13, turning 28 into 0; 784 is 16 bytes of
        // record plus 768 of frame.
        if (rate == 0)
            for (size_t at = 0; at < bytes.size(); at += 784) bytes[at + 13] = 0; // word 6 := 0
        MemoryStream file(bytes);
        ac3_stream ac3(&file);
        // Capturing starts right before Parse and ends right after it, so the text compared is
        // that of this one call. The message may appear just once although all five records are
        // bad.
        debugcapture::Start();
        ASSERT_EQ(ac3.Parse(), 0);
        const std::string out = debugcapture::Take();
        EXPECT_EQ(out, rate == 0 ? "Error parsing time stamp.\n" : "");
        EXPECT_EQ(ac3.GetTimecodeMode(), 0);
        EXPECT_EQ(ac3.GetFrameSize(), 784);
        EXPECT_EQ(ac3.GetFramePrefixSize(), 16);
        // An unreadable record leaves the start time at 0, while rate 7 still yields its time
        // although it has no mode.
        EXPECT_NEAR(ac3.GetStartTime(), rate == 0 ? 0.0 : 2.0, 1.01 / 48000.0);
        // Frame 4 begins at 4 x 784 = 3136. A wrong spacing would add up over the frames and show
        // most clearly at the last one.
        const int32_t last = 4;
        int64_t pos = 0;
        ac3.FrameToOffset(&pos, &last);
        EXPECT_TRUE(ac3.IsSyncAt(pos));
    }
}

TEST(AudioParserAc3, TimecodeModesMapToRates) {
    ac3_stream ac3(nullptr);
    // Mode, rate index and drop-frame flag. Mode 0 means no time code and also takes the 16-byte
    // prefix away again.
    const int32_t table[][3] = {{0, 0, 0}, {2, 5, 0},  {3, 4, 1}, {5, 2, 0},
                                {6, 3, 0}, {19, 4, 0}, {20, 5, 1}};
    for (const auto& row : table) {
        ASSERT_EQ(ac3.SetTimecodeMode(row[0]), 0);
        EXPECT_EQ(ac3.GetRateIndex(), row[1]);
        EXPECT_EQ(ac3.GetDropFrame(), row[2]);
        EXPECT_EQ(ac3.GetFramePrefixSize(), row[1] ? 16 : 0);
    }
    // Rate index, drop-frame flag and the mode they give. Rates without a mode, like 1 and 8, are
    // accepted and give mode 0.
    const int32_t fromRate[][3] = {{2, 0, 5},  {3, 0, 6}, {4, 1, 3}, {4, 0, 19},
                                   {5, 1, 20}, {5, 0, 2}, {1, 0, 0}, {8, 1, 0}};
    for (const auto& row : fromRate) {
        ASSERT_EQ(ac3.SetTimecodeModeFromRate(row[0], static_cast<uint8_t>(row[1])), 0);
        EXPECT_EQ(ac3.GetTimecodeMode(), row[2]);
    }
    ac3_stream other(nullptr);
    ASSERT_EQ(other.SetBitRate(448000), 0);
    ASSERT_EQ(other.SetTimecodeMode(20), 0);
    // Bit rate and time-code mode must both arrive, and the frame size must follow from them:
    // 448000 x 0.032 / 8 = 1792 bytes plus the 16-byte record.
    ASSERT_EQ(ac3.CopyFormatFrom(&other), 0);
    EXPECT_EQ(ac3.GetBitRate(), 448000);
    EXPECT_EQ(ac3.GetFrameSize(), 1792 + 16);
    EXPECT_TRUE(ac3.IsSameFormat(&other));
}

TEST(AudioParserAc3, PeekedHeaderFromBufferedBytes) {
    ring_rt_stream ring(512);
    std::vector<uint8_t> bytes(100, 0);
    Ac3Fields f;
    f.frmsizecod = 30; // 448 kbit/s
    const std::vector<uint8_t> frame = Ac3Frame(f);
    // Of these 400 bytes 300 are written to the ring, so the peek sees 100 zero bytes and the
    // first 200 of a frame. A whole frame is not needed for the header.
    bytes.insert(bytes.end(), frame.begin(), frame.begin() + 300);
    uint32_t written = 0;
    ASSERT_EQ(ring.Write(bytes.data(), 300, &written), 0);
    ac3_stream ac3(&ring);
    EXPECT_EQ(ac3.ParsePeekedHeader(), 0);
    EXPECT_EQ(ac3.GetBitRate(), 448000);
    EXPECT_EQ(ring.GetDataAvailable(), 300); // nothing consumed
    // The sync word too close to the end of what is buffered.
    ring_rt_stream shortRing(64);
    // The sync word is there, but just two bytes follow it, too few for the header.
    const uint8_t tail[] = {0, 0, 0x0B, 0x77, 1, 2};
    ASSERT_EQ(shortRing.Write(tail, sizeof tail, &written), 0);
    ac3_stream cut(&shortRing);
    EXPECT_EQ(cut.ParsePeekedHeader(), kAudioNotEnoughData);
    // Peeking is refused for DTS as such, even though the ring still holds data.
    EXPECT_EQ(dts_stream(&ring).ParsePeekedHeader(), kAudioUnsupported);
}

TEST(AudioParserAc3, BadBytesGiveCodesNotCrashes) {
    // A sync word at the very end of the 24 KiB window, and one with only a few bytes after it.
    for (size_t at :
         {size_t{kAudioWorkBytes - 2}, size_t{kAudioWorkBytes - 7}, size_t{kAudioWorkBytes - 300}}) {
        // The file reaches 1000 bytes beyond the window, so the outcome comes from the window's
        // edge and not from the end of the file.
        std::vector<uint8_t> bytes(kAudioWorkBytes + 1000, 0);
        bytes[at] = 0x0B;
        bytes[at + 1] = 0x77;
        MemoryStream file(bytes);
        ac3_stream ac3(&file);
        const int32_t rc = ac3.Parse();
        EXPECT_TRUE(rc == kAudioNotEnoughData || rc == kAudioNoSync) << at << " " << rc;
    }
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> bytes(random() % 30000);
        // About a quarter of the bytes are 0x0B or, with 0x6C added, 0x77, so AC-3 sync words turn
        // up often and the header code behind the search is reached.
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random() % 4 == 0 ? 0x0B + (random() % 2) * 0x6C : random());
        MemoryStream file(bytes);
        ac3_stream ac3(&file);
        dts_stream dts(&file);
        mpeg_audio_stream mpeg(&file);
        // Random data may happen to parse, so 0 is allowed; the rule tested is that a result is 0
        // or a negative code, never positive.
        EXPECT_LE(ac3.Parse(), 0);
        EXPECT_LE(dts.Parse(), 0);
        EXPECT_LE(mpeg.Parse(), 0);
    }
    // The parsers differ on an empty source: AC-3 reports no sync word, the other two not enough
    // data.
    MemoryStream empty;
    EXPECT_EQ(ac3_stream(&empty).Parse(), kAudioNoSync);
    EXPECT_EQ(dts_stream(&empty).Parse(), kAudioNotEnoughData);
    EXPECT_EQ(mpeg_audio_stream(&empty).Parse(), kAudioNotEnoughData);
    // Read failures of the source pass through.
    MemoryStream failing(RepeatAudioFrame(Ac3Frame(Ac3Fields{}), 3));
    failing.FailReadsAt(0, -36);
    EXPECT_EQ(ac3_stream(&failing).Parse(), -36);
}

// A DTS core frame header of fsize + 1 bytes with the given AMODE, SFREQ and RATE.
std::vector<uint8_t> DtsFrame(int fsize, int amode, int sfreq = 13, int rate = 24) {
    AudioBitWriter w;
    w.Put(0x7FFE8001u, 32);
    w.Put(1, 1);  // FTYPE
    w.Put(31, 5); // SHORT
    w.Put(0, 1);  // CPF
    // The field holds the block count less one: (15 + 1) x 32 = 512 samples, the length the tests
    // expect of a frame.
    w.Put(15, 7); // NBLKS
    w.Put(static_cast<uint32_t>(fsize), 14);
    w.Put(static_cast<uint32_t>(amode), 6);
    w.Put(static_cast<uint32_t>(sfreq), 4);
    w.Put(static_cast<uint32_t>(rate), 5);
    w.Put(0, 5);       // MIX, DYNF, TIMEF, AUXF, HDCD
    w.Put(0, 3);       // EXT_AUDIO_ID
    w.Put(0, 2);       // EXT_AUDIO, ASPF
    w.Put(2, 2);       // LFF
    w.Put(0, 1);       // HFLAG
    w.Put(0xABCD, 16); // HCRC
    w.Put(0, 1);       // FILTS
    w.Put(7, 4);       // VERNUM
    std::vector<uint8_t> frame = w.Bytes();
    // The field value is one less than the length, so 1005 gives 1006 bytes.
    frame.resize(static_cast<size_t>(fsize) + 1, 0);
    return frame;
}

TEST(AudioParserDts, FrameSizeAndChannelsFromTheHeader) {
    // Channels by AMODE. The frames also carry LFF 2, but the expected counts leave the LFE
    // channel out, unlike those of the AC-3 parser.
    const int32_t channels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
    for (int amode = 0; amode < 16; ++amode) {
        // An odd number of leading bytes shows that the sync word is found at any byte position,
        // not just at even ones.
        std::vector<uint8_t> bytes(37, 0xEE);
        const std::vector<uint8_t> frames = RepeatAudioFrame(DtsFrame(1005, amode), 3);
        bytes.insert(bytes.end(), frames.begin(), frames.end());
        MemoryStream file(bytes);
        dts_stream dts(&file);
        ASSERT_EQ(dts.Parse(), 0) << amode;
        EXPECT_EQ(dts.GetFrameBytes(), 1006);
        EXPECT_EQ(dts.GetFrameSize(), 1006);
        EXPECT_EQ(dts.GetBaseOffset(), 37);
        EXPECT_EQ(dts.GetChannels(), channels[amode]);
        EXPECT_EQ(dts.GetFormatCode(), 13);
        EXPECT_EQ(dts.GetSamplesPerFrame(), 512);
        int32_t v = 0;
        ASSERT_EQ(dts.GetParam(kDtsFsize, &v), 0);
        EXPECT_EQ(v, 1005);
        ASSERT_EQ(dts.GetParam(kDtsAmode, &v), 0);
        EXPECT_EQ(v, amode);
        ASSERT_EQ(dts.GetParam(kDtsSfreq, &v), 0);
        EXPECT_EQ(v, 13);
        ASSERT_EQ(dts.GetParam(kDtsLff, &v), 0);
        EXPECT_EQ(v, 2);
        ASSERT_EQ(dts.GetParam(kDtsHcrc, &v), 0);
        EXPECT_EQ(v, 0xABCD);
        ASSERT_EQ(dts.GetParam(kDtsVernum, &v), 0);
        EXPECT_EQ(v, 7);
        EXPECT_EQ(dts.GetParam(25, &v), kAudioOutOfRange);
        const int32_t second = 1;
        int64_t pos = 0;
        dts.FrameToOffset(&pos, &second);
        EXPECT_TRUE(dts.IsSyncAt(pos));
    }
}

TEST(AudioParserDts, BitRateAndSampleRateFromTheHeader) {
    // ETSI TS 102 114 core RATE values (kbit/s) by code 0-28, typed from the standard; 29-31 (open,
    // variable, lossless) name no rate.
    const double kbits[29] = {32,   56,   64,     96,   112,  128,  192,  224,  256,  320,
                              384,  448,  512,    576,  640,  768,  960,  1024, 1152, 1280,
                              1344, 1408, 1411.2, 1472, 1536, 1920, 2048, 3072, 3840};
    for (int rate = 0; rate < 32; ++rate) {
        SCOPED_TRACE(rate);
        MemoryStream file(RepeatAudioFrame(DtsFrame(1005, 2, 13, rate), 3));
        dts_stream dts(&file);
        // These codes name no rate, so no frame is accepted.
        if (rate >= 29) {
            EXPECT_EQ(dts.Parse(), kAudioNotEnoughData); // a file shorter than the work buffer
            continue;
        }
        ASSERT_EQ(dts.Parse(), 0);
        // Rounding is needed for 1411.2, whose product with 1000 need not be a whole number in
        // floating point.
        EXPECT_EQ(dts.GetBitRate(), static_cast<int32_t>(std::lround(kbits[rate] * 1000)));
        EXPECT_EQ(dts.GetFrameBytes(), 1006); // the header's length, not the nominal rate's
        EXPECT_EQ(dts.GetFrameSize(), 1006);
    }
    // SFREQ: 13 48 kHz, 8 44.1 kHz, 3 32 kHz; invalid codes and rates the engine does not take refused.
    const struct {
        int sfreq;
        double hz;
    } rates[] = {{13, 48000.0}, {8, 44100.0}, {3, 32000.0}, {0, 0.0}, {1, 0.0}, {12, 0.0}, {14, 0.0}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.sfreq);
        // Thirty frames are 30180 bytes, more than the 24 KiB work buffer. That makes a refused
        // rate show as out of range; a shorter file would answer with not enough data, as in the
        // loop above.
        std::vector<uint8_t> bytes = RepeatAudioFrame(DtsFrame(1005, 2, r.sfreq, 15), 30);
        MemoryStream file(bytes);
        dts_stream dts(&file);
        if (r.hz == 0.0) {
            EXPECT_EQ(dts.Parse(), kAudioOutOfRange);
            continue;
        }
        ASSERT_EQ(dts.Parse(), 0);
        EXPECT_EQ(dts.GetSampleRate(), r.hz);
        EXPECT_EQ(dts.GetBitRate(), 768000);
        EXPECT_DOUBLE_EQ(dts.GetFrameDuration(), 512.0 / r.hz);
        EXPECT_EQ(dts.GetFrameSize(), 1006);
    }
    dts_stream probe(nullptr);
    EXPECT_EQ(probe.SetBitRate(768000), 0);
    EXPECT_EQ(probe.SetBitRate(1411200), 0);
    EXPECT_EQ(probe.SetBitRate(40000), kAudioOutOfRange); // an AC-3 rate, not a DTS one
}

TEST(AudioParserTruncated, CutHeadersGiveCodesNotCrashes) {
    // A DTS frame and a Layer II frame, each followed by the start of a second one, cut after every
    // byte count; and a file of many frames cut inside the last header.
    const std::vector<uint8_t> dtsFrames = RepeatAudioFrame(DtsFrame(1005, 2, 13, 15), 2);
    std::vector<uint8_t> mpegFrames(576 * 2, 0);
    // Header bytes of a 192 kbit/s, 48 kHz Layer II frame, which is 144 x 192000 / 48000 = 576
    // bytes long, so the second header sits exactly where the first frame ends.
    for (size_t at : {size_t{0}, size_t{576}}) {
        mpegFrames[at] = 0xFF;
        mpegFrames[at + 1] = 0xFD;
        mpegFrames[at + 2] = 0xA4;
        mpegFrames[at + 3] = 0x04;
    }
    for (size_t cut = 0; cut <= 1006 + 16; ++cut) {
        SCOPED_TRACE(cut);
        // A file shorter than the work buffer answers -12016 until the next frame's header is whole.
        MemoryStream dtsFile(
            std::vector<uint8_t>(dtsFrames.begin(), dtsFrames.begin() + std::ptrdiff_t(cut)));
        // Parsing succeeds once 8 bytes of the second header are there, at 1014 bytes; a complete
        // first frame of 1006 alone is not enough.
        EXPECT_EQ(dts_stream(&dtsFile).Parse(), cut >= 1006 + 8 ? 0 : kAudioNotEnoughData);
        MemoryStream mpegFile(
            std::vector<uint8_t>(mpegFrames.begin(), mpegFrames.begin() + std::ptrdiff_t(cut)));
        // The MPEG header is 4 bytes, so the change comes at 580.
        EXPECT_EQ(mpeg_audio_stream(&mpegFile).Parse(), cut >= 576 + 4 ? 0 : kAudioNotEnoughData);
    }
    // Longer than the work buffer: the cut header at its end is not where the frames are looked for.
    std::vector<uint8_t> longDts = RepeatAudioFrame(DtsFrame(1005, 2, 13, 15), 30);
    // Leaves 29 whole frames and 7 bytes of the last header, 29181 bytes in all, still more than
    // the work buffer.
    longDts.resize(longDts.size() - 1006 + 7);
    MemoryStream longFile(longDts);
    dts_stream dts(&longFile);
    EXPECT_EQ(dts.Parse(), 0);
    EXPECT_EQ(dts.GetBitRate(), 768000);
}

// An MPEG-1 Layer II frame header (no CRC) padded to size bytes.
std::vector<uint8_t> MpegFrame(int bitrateIndex, int frequency, int padding, size_t size) {
    std::vector<uint8_t> frame(size, 0);
    frame[0] = 0xFF;
    // With the first byte this completes the 11 sync bits, then MPEG-1, Layer II and the
    // protection bit set, meaning no CRC.
    frame[1] = 0xFD;
    // Bit-rate index in the upper four bits, then the sampling frequency code, then the padding
    // bit: 10, 1, 0 gives 0xA4.
    frame[2] = static_cast<uint8_t>((bitrateIndex << 4) | (frequency << 2) | (padding << 1));
    frame[3] = 0x04;
    return frame;
}

TEST(AudioParserMpeg, FrameBytesFromBitRateAndRate) {
    struct Case {
        int bitrateIndex;
        int frequency;
        int firstPadding;
        size_t firstSize;
        int32_t bitRate;
        double sampleRate;
        // The expected length does not depend on the first frame's padding: 144 x 192000 / 44100 =
        // 626.94 gives 627 in both 44.1 kHz rows.
        int32_t frameBytes;
    } cases[] = {{10, 1, 0, 576, 192000, 48000.0, 576}, // 192k at 48 kHz
                 {10, 0, 0, 626, 192000, 44100.0, 627}, // 626 or 627 at 44.1 kHz
                 {10, 0, 1, 627, 192000, 44100.0, 627},
                 {14, 2, 0, 1728, 384000, 32000.0, 1728}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(3, 0);
        const std::vector<uint8_t> first =
            MpegFrame(c.bitrateIndex, c.frequency, c.firstPadding, c.firstSize);
        bytes.insert(bytes.end(), first.begin(), first.end());
        for (int i = 0; i < 3; ++i) {
            // Following frames have the opposite padding bit. Their size differs by one byte at
            // 44.1 kHz only, so a first frame of 626 is followed by 627 and the reverse; the
            // parser has to accept a next header that is not identical to the first.
            const std::vector<uint8_t> next =
                MpegFrame(c.bitrateIndex, c.frequency, 1 - c.firstPadding,
                          c.firstSize + (c.firstPadding ? -1 : 1) * (c.frequency == 0));
            bytes.insert(bytes.end(), next.begin(), next.end());
        }
        MemoryStream file(bytes);
        mpeg_audio_stream mpeg(&file);
        ASSERT_EQ(mpeg.Parse(), 0) << c.firstSize;
        EXPECT_EQ(mpeg.GetBaseOffset(), 3);
        EXPECT_EQ(mpeg.GetBitRate(), c.bitRate);
        EXPECT_EQ(mpeg.GetSampleRate(), c.sampleRate);
        EXPECT_EQ(mpeg.GetFrameBytes(), c.frameBytes);
        EXPECT_EQ(mpeg.GetPaddingBit(), c.firstPadding);
        EXPECT_EQ(mpeg.GetLayerBits(), 2);
        EXPECT_DOUBLE_EQ(mpeg.GetFrameDuration(), 1152.0 / c.sampleRate);
    }
}

TEST(AudioParserMpeg, FreeFormatBitRateFromFrameDistance) {
    // Bit-rate index 0 names no rate, so the frame length cannot be computed from the header and
    // must be measured as the distance to the next one.
    MemoryStream file(RepeatAudioFrame(MpegFrame(0, 1, 0, 600), 4));
    mpeg_audio_stream mpeg(&file);
    ASSERT_EQ(mpeg.Parse(), 0);
    EXPECT_EQ(mpeg.GetBitRate(), 200000); // 48000 x 600 x 8 / 1152
    EXPECT_EQ(mpeg.GetFrameSize(), 600);
}

TEST(AudioParserMpeg, ReservedFieldsAreRefused) {
    mpeg_audio_stream probe(nullptr);
    // Bit-rate index 15 and sampling_frequency 3 (no division by a zero rate).
    for (const auto& frame : {MpegFrame(15, 1, 0, 600), MpegFrame(10, 3, 0, 600)}) {
        MemoryStream file(RepeatAudioFrame(frame, 3));
        mpeg_audio_stream mpeg(&file);
        EXPECT_EQ(mpeg.Parse(), kAudioNotEnoughData);
        // A refused header must leave the stream's sampling rate at its initial value.
        EXPECT_EQ(mpeg.GetSampleRate(), 48000.0);
    }
    EXPECT_EQ(probe.SetSampleRate(22050.0), kAudioOutOfRange);
    // Unlike AC-3, a rate outside the table is taken and gets index 0, that of free format.
    EXPECT_EQ(probe.SetBitRate(123456), 0);
    EXPECT_EQ(probe.GetBitRateIndex(), 0);
    EXPECT_EQ(probe.SetBitRate(256000), 0);
    EXPECT_EQ(probe.GetBitRateIndex(), 12);
}

TEST(AudioParserRun, AFirstFrameThatNoRunOfFramesFollowsIsRefused) {
    // Rows: frames with the same header further on, but not where the first frame ends (bytes of
    // another format that hold a sync word by chance); then the same frames back to back.
    const std::vector<uint8_t> mpeg = MpegFrame(10, 1, 0, 576);
    const std::vector<uint8_t> ac3 = Ac3Frame(Ac3Fields{});
    const std::vector<uint8_t> filler(100, 0);
    for (bool spaced : {true, false}) {
        SCOPED_TRACE(spaced);
        std::vector<uint8_t> mpegBytes = mpeg;
        std::vector<uint8_t> ac3Bytes = ac3;
        for (int i = 0; i < 12; ++i) {
            // The MPEG gap comes right behind the first frame, so the header expected there is
            // missing.
            if (spaced && i == 0) mpegBytes.insert(mpegBytes.end(), filler.begin(), filler.end());
            // The AC-3 gap comes one frame later: two frames in a row followed by a gap are still
            // refused. A file that simply ends after two frames is accepted, as the channel test
            // shows.
            if (spaced && i == 1) ac3Bytes.insert(ac3Bytes.end(), filler.begin(), filler.end());
            mpegBytes.insert(mpegBytes.end(), mpeg.begin(), mpeg.end());
            ac3Bytes.insert(ac3Bytes.end(), ac3.begin(), ac3.end());
        }
        MemoryStream mpegFile(mpegBytes);
        MemoryStream ac3File(ac3Bytes);
        EXPECT_EQ(mpeg_audio_stream(&mpegFile).Parse(), spaced ? kAudioNoSync : 0);
        EXPECT_EQ(ac3_stream(&ac3File).Parse(), spaced ? kAudioNoSync : 0);
    }
}

TEST(AudioParserPcm, FrameGeometryAndFormatCodes) {
    pcm_stream pcm(nullptr, 4096);
    ASSERT_EQ(pcm.SetSampleRate(96000.0), 0);
    ASSERT_EQ(pcm.SetBitsPerSample(24), 0);
    ASSERT_EQ(pcm.SetChannels(2), 0);
    // 96000 / 600 = 160 samples; with 2 channels of 3 bytes that is 960 bytes per frame.
    EXPECT_EQ(pcm.GetSamplesPerFrame(), 160);
    EXPECT_EQ(pcm.GetFrameSize(), 960);
    EXPECT_EQ(pcm.GetFrameBytes(), 960);
    EXPECT_EQ(pcm.GetFormatCode(), 12);
    EXPECT_EQ(pcm.GetBitRate(), 4608000);
    EXPECT_DOUBLE_EQ(pcm.GetFrameDuration(), 1.0 / 600.0);
    const int32_t frame = 3;
    int64_t pos = 0;
    pcm.FrameToOffset(&pos, &frame);
    // The second constructor argument is the offset of the first frame, so frame 3 starts at 6976.
    EXPECT_EQ(pos, 4096 + 3 * 960);

    // Code 0 marks a format without a code. The setters still accept the 44.1 and 32 kHz rates,
    // and their frames keep 80 samples like those at 48 kHz.
    const struct {
        double rate;
        int32_t bits;
        int32_t code;
    } codes[] = {{48000, 16, 2},  {48000, 20, 3},  {48000, 24, 4}, {96000, 16, 10},
                 {96000, 20, 11}, {96000, 24, 12}, {44100, 16, 0}, {32000, 24, 0}};
    for (const auto& c : codes) {
        pcm_stream p(nullptr, 0);
        ASSERT_EQ(p.SetSampleRate(c.rate), 0);
        ASSERT_EQ(p.SetBitsPerSample(c.bits), 0);
        EXPECT_EQ(p.GetFormatCode(), c.code) << c.rate << " " << c.bits;
        EXPECT_EQ(p.GetSamplesPerFrame(), c.rate == 96000 ? 160 : 80);
    }
    EXPECT_EQ(pcm.SetBitsPerSample(18), kAudioOutOfRange);
    // The two calls lie just outside the accepted range of 1 to 8 channels.
    EXPECT_EQ(pcm.SetChannels(0), kAudioOutOfRange);
    EXPECT_EQ(pcm.SetChannels(9), kAudioOutOfRange);
    EXPECT_EQ(pcm.SetSampleRate(22050), kAudioOutOfRange);
    pcm_stream mono(nullptr, 0);
    ASSERT_EQ(mono.SetSampleRate(96000.0), 0);
    ASSERT_EQ(mono.SetBitsPerSample(24), 0);
    ASSERT_EQ(mono.SetChannels(1), 0);
    // The streams differ in channel count and in base offset. After the count is made equal they
    // compare as the same format, so the offset plays no part.
    EXPECT_FALSE(pcm.IsSameFormat(&mono));
    ASSERT_EQ(mono.SetChannels(2), 0);
    EXPECT_TRUE(pcm.IsSameFormat(&mono));
    EXPECT_EQ(pcm.ParsePeekedHeader(), kAudioUnsupported);
}

} // namespace
