// Tests of the recording library's disc-layout records: media, tracks, sessions and tables of contents.
#include "outside/qorvel/Layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace qorvel {
namespace {

// Low bits on top of a family value do not change the answer: 0x300010 and 0x380020 still answer
// 1, as 0x300000 and 0x380000 do, so comparing the whole type for equality would fail those rows.
TEST(LayoutMedium, DvdFamiliesAnswerOne) {
    struct Case {
        int32_t type;
        int dvd;
    } const cases[] = {
        {0, 0},        {0x800000, 0}, {0x900000, 0}, {0x980000, 0}, {0x500000, 0}, {0x200000, 1},
        {0x3A0000, 1}, {0x300000, 1}, {0x380000, 1}, {0x300010, 1}, {0x380010, 1}, {0x380020, 1},
    };
    for (const Case& c : cases) {
        CCdxMedium medium;
        medium.mediumType = c.type;
        EXPECT_EQ(medium.IsDVD(), c.dvd) << std::hex << c.type;
    }
}

TEST(LayoutMedium, NewMediumIsNoDiscAndClearForgetsEverything) {
    CCdxMedium medium;
    EXPECT_EQ(medium.id, -5);
    EXPECT_EQ(medium.index, -1);
    medium.SetName("image.iso", 0);
    // A second argument of 0 changes the index and leaves the file name alone, which is why IsFile
    // still answers 1 afterwards.
    medium.SetIndex(3, 0);
    EXPECT_EQ(medium.IsFile(), 1);
    medium.SetIndex(2, 1); // clearing forgets the file name
    EXPECT_EQ(medium.IsFile(), 0);
    EXPECT_EQ(medium.index, 2);
    CCdxMediumLabel label;
    label.cmdLineGood = "good";
    // The first argument gives the direction: 1 stores the label in the medium, 0 copies the
    // medium's label out into the argument.
    medium.Label(1, label);
    medium.id = 7;
    medium.Clear();
    EXPECT_EQ(medium.id, -5);
    EXPECT_EQ(medium.IsLabel(), 0);
    CCdxMediumLabel back;
    // The text put in beforehand shows that reading a cleared medium overwrites the caller's
    // label, not just leaves it alone.
    back.cmdLineGood = "left";
    medium.Label(0, back);
    EXPECT_EQ(back.cmdLineGood, "");
}

TEST(LayoutMedium, BarCodeSlotsOutsideAnswerZeroAndEmpty) {
    CCdxMedium medium;
    std::string code = "old";
    // These are the two slots next to the valid range 0 to kBarCodes - 1. On the first pass the
    // code still holds "old", so the empty result shows that a refused read clears the caller's
    // string.
    for (int32_t slot : {-1, CCdxMedium::kBarCodes}) {
        EXPECT_EQ(medium.SetBarCode(slot, "x"), 0);
        EXPECT_EQ(medium.GetBarCode(slot, code), 0);
        EXPECT_EQ(code, "");
    }
    EXPECT_EQ(medium.SetBarCode(CCdxMedium::kBarCodes - 1, "4006381333931"), 1);
    EXPECT_EQ(medium.GetBarCode(CCdxMedium::kBarCodes - 1, code), 1);
    EXPECT_EQ(code, "4006381333931");
}

TEST(LayoutTrack, ImageSizeByModeAndSubChannel) {
    struct Case {
        int32_t mode;
        int raw, rwAudio, rwData;
        int32_t kb; // 1024 blocks
    } const cases[] = {
        {1, 0, 0, 0, 2048}, {2, 0, 0, 0, 2336}, {0, 0, 0, 0, 2352}, {1, 1, 0, 0, 2352},
        {1, 1, 1, 0, 2352}, {1, 1, 0, 1, 2448}, {0, 1, 1, 0, 2448}, {0, 1, 0, 1, 2352},
    };
    for (const Case& c : cases) {
        CCdxTrack track;
        track.mode = c.mode;
        // With 1024 blocks the size in KB equals the bytes per block, so the expected column can
        // be read as a block size. Raw mode 1 with rwData gives 2352 + 96 = 2448, while rwAudio
        // changes the result for mode 0 only.
        track.size = 1024;
        EXPECT_EQ(track.ImageSizeKB(c.raw, c.rwAudio, c.rwData), c.kb)
            << c.mode << c.raw << c.rwAudio << c.rwData;
    }
    CCdxTrack huge;
    // INT32_MAX blocks of 2448 bytes come to about 5.1 billion KB, more than the result type
    // holds, so the answer stops at INT32_MAX.
    huge.size = INT32_MAX;
    huge.mode = 0;
    EXPECT_EQ(huge.ImageSizeKB(1, 1, 1), INT32_MAX);
}

TEST(LayoutTrack, IndexOffsetInsideTheListOnly) {
    CCdxTrack track;
    track.address = 1000;
    track.indexes = {0, 150};
    // An index is kept relative to its track: address 1000 plus entry 150 gives 1150.
    EXPECT_EQ(track.IndexOffset(1), 1150);
    EXPECT_EQ(track.IndexOffset(2), -1);
    EXPECT_EQ(track.IndexOffset(-1), -1);
}

// Three tracks in two sessions: blocks 0-299 and 300-599, then 5000-5099 with a second index 10
// blocks in. The tests below derive their numbers from this, such as 300 + 300 + 100 = 700 blocks
// used.
CCdxTOC TwoSessionToc() {
    CCdxTOC toc;
    toc.firstTrackNum = 1;
    toc.outerLeadOut = 10000;
    CCdxSession first;
    for (int32_t address : {0, 300}) {
        CCdxTrack track;
        track.address = address;
        track.size = 300;
        first.tracks.push_back(track);
    }
    CCdxSession second;
    CCdxTrack track;
    track.address = 5000;
    track.size = 100;
    track.indexes = {0, 10};
    second.tracks.push_back(track);
    toc.sessions = {first, second};
    return toc;
}

TEST(LayoutToc, AddressesCountsAndTrailingOpenSession) {
    CCdxTOC toc = TwoSessionToc();
    EXPECT_EQ(toc.SessionTot(), 2);
    CCdxSession open;
    open.type = kSessionOpen;
    toc.sessions.push_back(open);
    EXPECT_EQ(toc.SessionTot(), 2); // the open session without tracks is not counted
    EXPECT_EQ(toc.TrackTot(), 3);
    // The first answer is a position counted from 0 over the whole disc, the second a track
    // number: firstTrackNum 1 plus the 2 tracks before it gives 3.
    EXPECT_EQ(toc.SessionFirstTrack(1), 2);
    EXPECT_EQ(toc.SessionFirstTrackNum(1), 3);
    EXPECT_EQ(toc.SessionAddress(1), 5000);
    EXPECT_EQ(toc.SessionAddress(2), -1);
    EXPECT_EQ(toc.TrackAddress(0, 1), 300);
    EXPECT_EQ(toc.TrackAddress(0, 2), -1);
    EXPECT_EQ(toc.IndexAddress(1, 0, 1), 5010);
    int32_t free = 0;
    EXPECT_EQ(toc.TOCSize(free), 700);
    // Free space is the outer lead-out less the track sizes, 10000 - 700; the gap between the
    // sessions does not count as used.
    EXPECT_EQ(free, 9300);
    // 700 blocks need three pieces of 300, the last one partly filled. A piece size of 0 answers
    // 0.
    EXPECT_EQ(toc.ChopSize(300), 3);
    EXPECT_EQ(toc.ChopSize(0), 0);
    EXPECT_EQ(toc.IsWritable(), 0); // no medium
    toc.medium.id = 0;
    EXPECT_EQ(toc.IsWritable(), 1);
}

TEST(LayoutToc, CdTextBoundsAndOwnership) {
    CCdxTOC toc;
    // A pointer that is not null and a size of -1 go in, so the checks below prove that a refused
    // read resets both.
    uint8_t* text = reinterpret_cast<uint8_t*>(1);
    int32_t size = -1;
    EXPECT_EQ(toc.CDTextGet(text, size), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);
    const uint8_t bytes[] = {0x80, 0x00, 0x00, 0x00};
    EXPECT_EQ(toc.CDTextSet(nullptr, 4), 0);
    EXPECT_EQ(toc.CDTextSet(bytes, -1), 0);
    EXPECT_EQ(toc.CDTextSet(bytes, int32_t(CCdxTOC::kMaxCdTextBytes) + 1), 0);
    EXPECT_EQ(toc.CDTextIsAvailable(), 0);
    // These steps assert because the later ones read through the returned pointer.
    ASSERT_EQ(toc.CDTextSet(bytes, 4), 1);
    ASSERT_EQ(toc.CDTextGet(text, size), 1);
    ASSERT_EQ(size, 4);
    EXPECT_NE(text, bytes); // the TOC keeps its own copy
    EXPECT_EQ(text[0], 0x80);
    toc.Clear();
    EXPECT_EQ(toc.CDTextIsAvailable(), 0);
}

TEST(LayoutToc, DescriptionOfDiscSessionTrackAndIndex) {
    const CCdxTOC toc = TwoSessionToc();
    std::string num, desc, start, size;
    // The numbers choose session, track and index, with -1 for a level not asked for. The track is
    // number 3 because two tracks come before it in the first session.
    toc.Description(num, desc, start, size, 1, 0, -1, 0);
    EXPECT_EQ(num + "|" + desc + "|" + start + "|" + size, "3|Mode 1|5000|100");
    toc.Description(num, desc, start, size, 1, 0, 1, 0);
    EXPECT_EQ(num + "|" + desc + "|" + start + "|" + size, "1|Index|5010|0");
    toc.Description(num, desc, start, size, 0, -1, -1, 0);
    EXPECT_EQ(num + "|" + desc + "|" + start + "|" + size, "1|Session|0|600");
    // The strings still hold the previous answer here, so the empty result shows that a session
    // outside the list clears all four.
    toc.Description(num, desc, start, size, 7, -1, -1, 0);
    EXPECT_EQ(num + desc + start + size, "");
}

TEST(LayoutCddb, EntryEmptiness) {
    CCdxCDDBEntry entry;
    EXPECT_EQ(entry.IsEmpty(), 1);
    entry.titleDisc = "Album";
    EXPECT_EQ(entry.IsEmpty(), 0);
    entry.Empty();
    EXPECT_EQ(entry.IsEmpty(), 1);
}

} // namespace
} // namespace qorvel
