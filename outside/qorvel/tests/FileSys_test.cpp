// Tests of the recording library's image tree, volume record and file-system builders.
#include "outside/qorvel/FileSys.h"

#include "base/StreamRest.h"
#include "outside/qorvel/Layout.h"
#include "outside/qorvel/Library.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qorvel {
namespace {

CCdpFileSysNode* Named(const char* name, uint32_t attributes = 0, uint64_t size = 0) {
    auto* node = new CCdpFileSysNode;
    node->name = name;
    node->attributes = attributes;
    node->size = size;
    return node;
}

TEST(FileSysTree, AddAtEndOrBeginningAndRemove) {
    CCdpFileSysNode root;
    CCdpFileSysNode* a = Named("A");
    CCdpFileSysNode* b = Named("B");
    CCdpFileSysNode* c = Named("C");
    ASSERT_EQ(a->Add(&root, 0), 1);
    ASSERT_EQ(b->Add(&root, 0), 1);
    ASSERT_EQ(c->Add(&root, 1), 1);
    std::string order;
    for (CCdpFileSysNode* n = root.child; n != nullptr; n = n->next) order += n->name;
    EXPECT_EQ(order, "CAB");
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(a->parent, &root);
    a->Remove();
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->prev, c);
    EXPECT_EQ(a->parent, nullptr);
    delete a;
}

TEST(FileSysTree, AddRefusesNullParentAndCycles) {
    CCdpFileSysNode root;
    CCdpFileSysNode* folder = Named("F", kAttributeFolder);
    CCdpFileSysNode* inner = Named("I");
    ASSERT_EQ(folder->Add(&root, 0), 1);
    ASSERT_EQ(inner->Add(folder, 0), 1);
    EXPECT_EQ(folder->Add(nullptr, 0), 0);
    EXPECT_EQ(folder->Add(inner, 0), 0);  // under its own child
    EXPECT_EQ(folder->Add(folder, 0), 0); // under itself
    EXPECT_EQ(folder->parent, &root);
    EXPECT_EQ(inner->parent, folder);
}

TEST(FileSysTree, DeepTreeIsDestroyedWithoutRecursion) {
    // Built from the bottom up, so that each Add looks at one parent only.
    CCdpFileSysNode* top = Named("D", kAttributeFolder);
    for (int i = 0; i < 200000; ++i) {
        CCdpFileSysNode* node = Named("D", kAttributeFolder);
        ASSERT_EQ(top->Add(node, 0), 1);
        top = node;
    }
    EXPECT_EQ(top->GetTotalSize(0), 0u);
    delete top;
}

TEST(FileSysTree, SearchByPathOrNameWithoutCase) {
    CCdpFileSysNode root;
    CCdpFileSysNode* video = Named("VIDEO_TS", kAttributeFolder);
    CCdpFileSysNode* ifo = Named("VIDEO_TS.IFO", 0, 12288);
    video->Add(&root, 0);
    ifo->Add(video, 0);
    EXPECT_EQ(root.SearchFileSystem("video_ts\\video_ts.ifo"), ifo);
    EXPECT_EQ(root.SearchFileSystem("VIDEO_TS/VIDEO_TS.IFO"), ifo);
    EXPECT_EQ(root.SearchFileSystem("Video_TS.ifo"), ifo);
    EXPECT_EQ(root.SearchFileSystem("VIDEO_TS\\MISSING"), nullptr);
    EXPECT_EQ(root.SearchFileSystem("MISSING"), nullptr);
}

TEST(FileSysTree, TotalSizeCountsFilesPast4GiB) {
    CCdpFileSysNode root;
    root.attributes = kAttributeFolder;
    Named("A", 0, 0xFFFFFFFFull)->Add(&root, 0);
    Named("B", 0, 0x10ull)->Add(&root, 0);
    Named("F", kAttributeFolder, 999)->Add(&root, 0); // a folder's size is not counted
    EXPECT_EQ(root.GetTotalSize(1), 0x10000000Full);
}

TEST(FileSysImageData, TextsAreCutToTheirFields) {
    CCdpImageData image;
    const std::string longText(300, 'x');
    CopyTextField(image.system, longText);
    CopyTextField(image.publisher, longText);
    CopyTextField(image.copyright, longText);
    CopyTextField(image.startupDirXA, longText);
    image.SetVolumeName(longText);
    EXPECT_EQ(TextOfField(image.system).size(), 32u);
    EXPECT_EQ(TextOfField(image.volume).size(), 32u);
    EXPECT_EQ(TextOfField(image.publisher).size(), 128u);
    EXPECT_EQ(TextOfField(image.copyright).size(), 37u);
    EXPECT_EQ(TextOfField(image.startupDirXA).size(), CCdpImageData::kStartupDirChars);
    image.imageFlags = 5;
    image.Clear();
    EXPECT_EQ(image.imageFlags, 0);
    EXPECT_EQ(TextOfField(image.volume), "");
}

TEST(FileSysBuilders, FlagsAndSizes) {
    CCdpFileSysNode root;
    root.attributes = kAttributeFolder;
    CCdpImageData image;
    int ok = -1;
    CCdpDvdFileSysInterface emptyDvd(ok, nullptr, nullptr, nullptr, &root, &image);
    EXPECT_EQ(ok, 0);
    CCdpFileSysNode* video = Named("VIDEO_TS", kAttributeFolder);
    video->Add(&root, 0);
    Named("VTS_01_1.VOB", 0, 2049)->Add(video, 0);
    CCdpDvdFileSysInterface dvd(ok, nullptr, nullptr, nullptr, &root, &image);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(dvd.Size(), 18 + 2 + 2); // lead blocks, two folders, two data blocks
    CCdpDvdFileSysInterface noImage(ok, nullptr, nullptr, nullptr, &root, nullptr);
    EXPECT_EQ(ok, 0);
    win32::SystemTime time;
    time.year = 2004;
    CCdpVcdFileSysInterface vcd(ok, nullptr, nullptr, nullptr, &root, &image, &time, 1);
    EXPECT_EQ(ok, 0); // no MPEGAV or MPEG2 folder
    Named("MPEG2", kAttributeFolder)->Add(&root, 0);
    CCdpVcdFileSysInterface svcd(ok, nullptr, nullptr, nullptr, &root, &image, &time, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(svcd.Time().year, 2004);
    EXPECT_EQ(svcd.MpegMargins(), 1);
    CCdpDBFSysInterface data(nullptr, nullptr);
    EXPECT_EQ(data.Size(), 0);
}

TEST(FileSysBuilders, VcdFilesAreLaidOutAroundTheFirstSegmentItem) {
    CCdpFileSysNode root;
    root.attributes = kAttributeFolder;
    CCdpImageData image;
    CCdpFileSysNode* control = Named("SVCD", kAttributeFolder);
    control->Add(&root, 0);
    CCdpFileSysNode* info = Named("INFO.SVD", 0, 2048);
    info->Add(control, 0);
    CCdpFileSysNode* segment = Named("SEGMENT", kAttributeFolder);
    segment->Add(&root, 0);
    CCdpFileSysNode* item = Named("ITEM0001.MPG", 0, 4 * 2048 + 1); // 5 blocks
    item->Add(segment, 0);
    CCdpFileSysNode* mpeg = Named("MPEG2", kAttributeFolder);
    mpeg->Add(&root, 0);
    CCdpFileSysNode* avseq = Named("AVSEQ01.MPG", 0, 300 * 2048); // 300 blocks
    avseq->Add(mpeg, 0);
    CCdpFileSysNode* empty = Named("EMPTY.DAT", 0, 0);
    empty->Add(mpeg, 0);
    struct Case {
        int32_t itemSector;
        int32_t info, item, avseq, empty;
    };
    // Data starts after 18 lead blocks and 4 folders: block 22.
    const Case cases[] = {
        {-1, 22, 300, 305, 605},   // the default: AVSEQ01 would reach into the item, so it follows it
        {1000, 22, 1000, 23, 323}, // the item away from 300: the others stay packed in front of it
        {23, 22, 23, 28, 328},     // the item right after INFO
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemSector);
        const int32_t keep = FirstSegmentItemSector();
        if (c.itemSector >= 0) SetFirstSegmentItemSector(c.itemSector);
        int ok = 0;
        CCdpVcdFileSysInterface svcd(ok, nullptr, nullptr, nullptr, &root, &image, nullptr, 0);
        SetFirstSegmentItemSector(keep);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(info->position, c.info);
        EXPECT_EQ(item->position, c.item);
        EXPECT_EQ(avseq->position, c.avseq);
        EXPECT_EQ(empty->position, c.empty);
        EXPECT_EQ(segment->position, 0); // folders keep theirs
    }
}

TEST(FileSysBuilders, VcdImageIsOneNewTrackThatAReaderWithoutUnitReads) {
    char pattern[] = "/tmp/corvane-vcdimage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    // Sizes from the sources: INFO 100 bytes, the item 2049 (2 blocks), AVSEQ01 3 blocks and 5 bytes.
    const auto put = [&](const char* name, size_t size, uint8_t fill) {
        std::vector<char> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = char(fill + i % 7);
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), std::streamsize(size));
        return (folder / name).string();
    };
    CCdpFileSysNode root;
    CCdpFileSysNode* control = Named("SVCD");
    control->Add(&root, 0);
    CCdpFileSysNode* info = Named("INFO.SVD");
    info->source = put("info", 100, 0x10);
    info->Add(control, 0);
    CCdpFileSysNode* segment = Named("SEGMENT");
    segment->Add(&root, 0);
    CCdpFileSysNode* item = Named("ITEM0001.MPG");
    item->source = put("item", 2049, 0x40);
    item->Add(segment, 0);
    CCdpFileSysNode* mpeg = Named("MPEG2");
    mpeg->Add(&root, 0);
    CCdpFileSysNode* avseq = Named("AVSEQ01.MPG");
    avseq->source = put("avseq", 3 * 2048 + 5, 0x80);
    avseq->Add(mpeg, 0);

    CCdxTOC toc;
    toc.sessions.resize(1); // a blank disc: one open session without tracks
    toc.sessions[0].type = kSessionOpen;
    CCdpImageData image;
    const int32_t keep = FirstSegmentItemSector();
    SetFirstSegmentItemSector(30);
    int ok = 0;
    CCdpVcdFileSysInterface svcd(ok, &toc, nullptr, nullptr, &root, &image, nullptr, 0);
    SetFirstSegmentItemSector(keep);
    ASSERT_EQ(ok, 1);
    // 18 lead blocks and 4 folders: INFO at 22, AVSEQ01 at 23 (4 blocks, before the item), the item at 30.
    EXPECT_EQ(info->position, 22);
    EXPECT_EQ(avseq->position, 23);
    EXPECT_EQ(item->position, 30);
    EXPECT_EQ(item->size, 2049u);
    EXPECT_EQ(svcd.ImageBlocks(), 32);
    ASSERT_EQ(toc.sessions.size(), 1u);
    ASSERT_EQ(toc.sessions[0].tracks.size(), 1u);
    const CCdxTrack& track = toc.sessions[0].tracks[0];
    EXPECT_EQ(track.newMedium, 1);
    EXPECT_EQ(track.size, 32);
    EXPECT_EQ(track.medium.DataBase(), &image);
    EXPECT_EQ(image.fileSystem, &svcd);

    CCdxCDReader reader(-1, -1);
    CCdxMedium medium = track.medium;
    EXPECT_EQ(reader.MediumMount(medium, -1), 1);
    ASSERT_EQ(reader.ReadTrack(1, &track, 0, 0), 1);
    std::vector<uint8_t> disc;
    for (;;) {
        std::vector<uint8_t> buffer(5 * 2048); // odd reads cross the files' ends
        int32_t blocks = 5;
        ASSERT_EQ(reader.BufferRead(buffer.data(), &blocks), 1);
        if (blocks == 0) break;
        disc.insert(disc.end(), buffer.begin(), buffer.begin() + blocks * 2048);
    }
    ASSERT_EQ(disc.size(), 32u * 2048);
    const auto fileAt = [&](int32_t block, const std::string& path, size_t size) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes(streamrest::ReadRest(in));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), disc.begin() + block * 2048)) << path;
        const size_t tail = (2048 - size % 2048) % 2048;
        EXPECT_EQ(std::count(disc.begin() + block * 2048 + std::ptrdiff_t(size),
                             disc.begin() + block * 2048 + std::ptrdiff_t(size + tail), 0),
                  std::ptrdiff_t(tail));
    };
    fileAt(22, info->source, 100);
    fileAt(23, avseq->source, 3 * 2048 + 5);
    fileAt(30, item->source, 2049);
    EXPECT_EQ(std::count(disc.begin(), disc.begin() + 22 * 2048, 0), 22 * 2048);

    // A source that went away fails the read instead of giving zeros.
    std::filesystem::remove(avseq->source);
    ASSERT_EQ(reader.ReadTrack(1, &track, 0, 0), 1);
    std::vector<uint8_t> buffer(32 * 2048);
    int32_t blocks = 32;
    EXPECT_EQ(reader.BufferRead(buffer.data(), &blocks), 0);
    // A reader without a unit reads nothing else.
    CCdxTrack plain;
    plain.size = 4;
    EXPECT_EQ(reader.ReadTrack(1, &plain, 0, 0), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace qorvel
