// The ISO 9660 and Joliet readers on images laid out byte by byte: descriptor search and checks, sector
// layouts, mounting, record walks, names, lookups, listings, dates, the file channel and bad records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660DirEntry.h"
#include "dvd/files/api/fsapi/iso9660/Iso9660Volume.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "dvd/files/api/fsapi/tests/IsoImageBuilder.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"

namespace isoreader {

using isoimage::Image;
using isoimage::MemoryDevice;
using isoimage::Record;

// A volume of the kind over the device, held by a handle.
template <class Volume> Volume* Hold(QSE_VOLUME& handle, rt_stream* device) {
    // The returned pointer is borrowed: the tests use it to call the concrete volume type and
    // never delete it. Callers declare the device before the handle, so that on leaving the test
    // the handle goes first and the volume does not outlive the stream it reads.
    auto* volume = new Volume(device);
    handle.assign(volume);
    return volume;
}

// A new entry of the kind, held by a handle.
template <class Entry> Entry* NewEntry(FsHandle& handle) {
    // The entry starts out blank. The caller chooses its type to fit the volume, and getRootDir,
    // getDirEntry, lookup or getEntries then fills it in place, so the handle must stay in scope
    // as long as the pointer is used.
    auto* entry = new Entry();
    handle.assign(entry);
    return entry;
}

std::string NameOf(BASE_DIR_ENTRY* entry) {
    // The buffer is cleared and its length taken only if a repeated getName succeeds, so a failing
    // call yields an empty string beside the reported failure, not leftover bytes.
    char name[256] = {};
    EXPECT_EQ(entry->getName(name, sizeof name), 0);
    return std::string(name, entry->getName(name, sizeof name) == 0 ? std::strlen(name) : 0);
}

// Root at 20 holding VIDEO_TS.IFO;1 (data at 30, 300 bytes), a directory A;1 (at 21) and a file
// whose 31-character name is longer than 64-byte record copies hold.
Image SampleImage() {
    // The record offsets matter to later tests. Self and parent take 34 bytes each, so the IFO
    // record starts at 68 and is 48 long, A;1 starts at 116 and is 36 long, and the long name
    // starts at 152 and is 68 long. The first free byte is 220, which the bad-record case builds
    // on.
    Image image;
    uint32_t at = image.Directory(20, 20);
    at = image.Put(20, at, Record(30, 300, 0, "VIDEO_TS.IFO;1"));
    at = image.Put(20, at, Record(21, 2048, 2, "A;1"));
    at = image.Put(20, at, Record(31, 5, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.;1"));
    image.Directory(21, 20);
    // The pattern wraps at 256, so a byte tells where it came from: byte 290 holds 2030 mod 256 =
    // 238, which the channel test checks.
    for (int i = 0; i < 300; ++i) image.Sector(30)[i] = static_cast<uint8_t>(i * 7);
    std::memcpy(image.Sector(31), "hello", 5);
    return image;
}

TEST(Iso9660Reader, PlainDescriptorWinsOverAFramedOne) {
    Image image = SampleImage();
    // A second "CD001" where the 2064-byte layout would look: the plain one is found first.
    std::memcpy(image.bytes.data() + 33036 + 1, "CD001", 5);
    // 33036 is 16 * 2064 + 12, the payload of sector 16 in frames with a 12-byte header, and the
    // signature follows the type byte. In the plain image this is byte 269 of sector 16. The
    // device copies the bytes, so any change to the image must come before this line.
    MemoryDevice device(image.bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    // Starting from 9 shows that the zeros below were written by the call and are not just initial
    // values.
    uint32_t header = 9, trailer = 9;
    EXPECT_EQ(volume->getSectorInfo(&header, &trailer), 0);
    EXPECT_EQ(header, 0u);
    EXPECT_EQ(trailer, 0u);
}

// One frame layout for the parameterized test. descriptorAt is 16 * (header + 2048 + trailer) +
// header: 16 * 2064 + 12 = 33036 for the 12/4 layout and 16 * 2054 + 6 = 32870 for the 6/0 layout.
struct LayoutCase {
    uint32_t header;
    uint32_t trailer;
    uint64_t descriptorAt; // physical byte of logical 32768
};

class Iso9660Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Iso9660Layouts, FramedCopyMapsLogicalSectors) {
    const LayoutCase c = GetParam();
    Image image = SampleImage();
    // The same vector feeds the device and serves as the expected physical bytes, while the plain
    // image gives the expected logical ones.
    const std::vector<uint8_t> framed = image.Framed(c.header, c.trailer);
    MemoryDevice device(framed);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    uint32_t header = 0, trailer = 0;
    EXPECT_EQ(volume->getSectorInfo(&header, &trailer), 0);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(trailer, c.trailer);
    std::vector<uint8_t> logical(2048);
    // The position is logical: the caller asks for 16 * 2048 whatever the layout, and the volume
    // must turn it into descriptorAt.
    ASSERT_EQ(volume->readBytes(logical.data(), 2048, 32768, false), 0);
    EXPECT_EQ(0, std::memcmp(logical.data(), framed.data() + c.descriptorAt, 2048));
    // A read across a sector boundary skips the trailer and header between them.
    std::vector<uint8_t> across(100);
    // The first 50 bytes are the end of sector 29 and the last 50 the start of sector 30. Only the
    // second half is compared, as it would hold frame bytes (0x55 or 0xAA) if the read ran
    // straight on.
    ASSERT_EQ(volume->readBytes(across.data(), 100, 30 * 2048 - 50, false), 0);
    EXPECT_EQ(0, std::memcmp(across.data() + 50, image.Sector(30), 50));
    // The file's data through a channel equals the plain image's bytes.
    FsHandle root;
    auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
    // ID 0 stands for the root directory here, as an alternative to getRootDir.
    ASSERT_EQ(volume->getDirEntry(0, rootEntry), 0);
    FsHandle file;
    ASSERT_EQ(rootEntry->lookup("VIDEO_TS.IFO", NewEntry<DVD_DIR_ENTRY>(file), 1), 0);
    uint64_t where = 0;
    ASSERT_EQ(file.getMediaByteLocation(&where), 0);
    // The expected media location is the start of the frame, before its header: 30 * 2064 = 61920
    // for the 12/4 layout and 30 * 2054 = 61620 for the 6/0 layout.
    EXPECT_EQ(where, 30u * (2048 + c.header + c.trailer));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Iso9660Layouts,
                         testing::Values(LayoutCase{12, 4, 33036}, LayoutCase{6, 0, 32870}));

TEST(Iso9660Reader, MismatchedVolumeSizePrintsAndStillMounts) {
    Image image = SampleImage();
    // The two halves of the volume size are made to differ, 1000 little-endian and 1001
    // big-endian, so that the capacity below shows which one is used. Bytes 7 and 1400 must be
    // zero in a clean descriptor; 1400 is index 5 of a field that starts at 1395.
    byteorder::PutLE32(image.Sector(16) + 80, 1000);
    isoimage::PutBe32(image.Sector(16) + 84, 1001);
    image.Sector(16)[7] = 3;
    image.Sector(16)[1400] = 1;
    MemoryDevice device(image.bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    int32_t rc = -1;
    // The whole text is compared, so the order of the checks and their exact wording are fixed,
    // and any additional message fails the test.
    const std::string printed = fstest::Output([&] { rc = volume->mount(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(printed, "unusedField1 is not zero\n"
                       "volumeSpaceSize LE and BE do not match\n"
                       "reserved2[5] is not zero\n");
    uint32_t blockSize = 0, total = 0, free = 9, fourth = 9;
    ASSERT_EQ(volume->getCapacity(&blockSize, &total, &free, &fourth), 0);
    EXPECT_EQ(blockSize, 2048u);
    // 1001 is the big-endian half. The image has only 40 sectors, so mounting does not depend on
    // the claimed size matching the device.
    EXPECT_EQ(total, 1001u);
    EXPECT_EQ(free, 0u);
    char name[64] = {};
    ASSERT_EQ(volume->getName(name, sizeof name), 0);
    EXPECT_EQ(std::string(name), "TESTVOL                         "); // trailing spaces kept
}

// Mounting again succeeds without effect on the result, but unmounting is not counted: one unmount
// undoes both mounts, and the next one fails and leaves its code in getRetval.
TEST(Iso9660Reader, MountTwiceUnmountTwice) {
    MemoryDevice device(SampleImage().bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    volume->setQuiet(true);
    EXPECT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    EXPECT_EQ(volume->mount(), 0);
    EXPECT_EQ(volume->unmount(), 0);
    EXPECT_EQ(volume->unmount(), kFsVolumeNotMounted);
    EXPECT_EQ(volume->getRetval(), kFsVolumeNotMounted);
}

TEST(Iso9660Reader, SectorLayoutByCall) {
    MemoryDevice device(SampleImage().bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    volume->setQuiet(true);
    const uint8_t header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uint8_t trailer[4] = {21, 22, 23, 24};
    // Only certain pairs are accepted. A 6-byte header goes with no trailer and a 12-byte header
    // with 4 bytes, so 6/4 and 13/0 are refused. None of these calls needs a mounted volume.
    EXPECT_EQ(volume->setSectorInfo(6, 4, header, trailer), kFsNotImplemented);
    EXPECT_EQ(volume->setSectorInfo(13, 0, header, trailer), kFsNotImplemented);
    ASSERT_EQ(volume->setSectorInfo(12, 4, header, trailer), 0);
    uint32_t h = 0, t = 0;
    uint8_t gotHeader[12] = {}, gotTrailer[8] = {};
    ASSERT_EQ(volume->getSectorTags(&h, &t, gotHeader, gotTrailer), 0);
    EXPECT_EQ(h, 12u);
    EXPECT_EQ(t, 4u);
    EXPECT_EQ(0, std::memcmp(gotHeader, header, 12));
    EXPECT_EQ(0, std::memcmp(gotTrailer, trailer, 4));
}

TEST(Iso9660Reader, MappedWritesFrameEachSectorPerVolume) {
    // Each device holds four zeroed frames, of 12 + 2048 + 4 = 2064 and 6 + 2048 = 2054 bytes.
    // Frame 0 is left alone, so a wrong stride shows at frame 1 or 2.
    MemoryDevice first(std::vector<uint8_t>(4 * 2064, 0));
    MemoryDevice second(std::vector<uint8_t>(4 * 2054, 0));
    QSE_VOLUME a, b;
    auto* framed = Hold<DVD_VOLUME>(a, first.get());
    auto* tagged = Hold<DVD_VOLUME>(b, second.get());
    const uint8_t header[12] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC};
    const uint8_t trailer[4] = {0xE1, 0xE2, 0xE3, 0xE4};
    // Both layouts are set before either volume writes. If the tags were shared between volumes,
    // the second call would replace the first one's and the framed checks below would fail.
    ASSERT_EQ(framed->setSectorInfo(12, 4, header, trailer), 0);
    ASSERT_EQ(tagged->setSectorInfo(6, 0, header, nullptr), 0);
    std::vector<uint8_t> data(2 * 2048);
    // The first 2048 bytes are 1 and the rest 2, so one byte after each header tells which sector
    // landed there.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 2048 + 1);
    // Logical 2048 is sector 1, so the 4096 bytes fill frames 1 and 2. The first payload starts at
    // 2064 + 12 in this volume and at 2054 + 6 in the other.
    ASSERT_EQ(framed->writeBytes(data.data(), 4096, 2048, false), 0);
    ASSERT_EQ(tagged->writeBytes(data.data(), 4096, 2048, false), 0);
    const std::string f = first.Bytes();
    EXPECT_EQ(0, std::memcmp(f.data() + 2064, header, 12));
    EXPECT_EQ(f[2064 + 12], 1);
    EXPECT_EQ(0, std::memcmp(f.data() + 2064 + 12 + 2048, trailer, 4));
    EXPECT_EQ(f[2 * 2064 + 12], 2);
    const std::string s = second.Bytes();
    EXPECT_EQ(0, std::memcmp(s.data() + 2054, header, 6));
    EXPECT_EQ(s[2054 + 6], 1);
    EXPECT_EQ(s[2 * 2054 + 6], 2);
    // Not whole sectors: refused.
    framed->setQuiet(true);
    // With a frame layout set, a write of 100 bytes would leave a frame partly written, so it is
    // refused with a code.
    EXPECT_EQ(framed->writeBytes(data.data(), 100, 2048, false), kFsParameterError);
}

TEST(Iso9660Reader, LookupListingAndNames) {
    MemoryDevice device(SampleImage().bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    FsHandle root;
    auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
    ASSERT_EQ(volume->getRootDir(rootEntry), 0);
    uint32_t entries = 0, files = 0;
    ASSERT_EQ(rootEntry->getEntryCount(&entries), 0);
    ASSERT_EQ(rootEntry->getFileCount(&files), 0);
    // The five are self, parent, VIDEO_TS.IFO, A;1 and the long name. The file count leaves out
    // the three directories.
    EXPECT_EQ(entries, 5u);
    EXPECT_EQ(files, 2u);

    FsHandle found;
    auto* ifo = NewEntry<DVD_DIR_ENTRY>(found);
    // The last argument chooses the comparison: 0 ignores case, and 1 demands it, which is why the
    // same lower-case name is not found below. The version ";1" of a file is dropped both for
    // matching and from getName.
    ASSERT_EQ(rootEntry->lookup("video_ts.ifo", ifo, 0), 0);
    EXPECT_EQ(NameOf(ifo), "VIDEO_TS.IFO");
    uint64_t size = 0;
    ASSERT_EQ(ifo->getLogicalSize(&size), 0);
    EXPECT_EQ(size, 300u);
    int32_t parent = -5;
    // getParentID answers the ID itself, not a result code: 0 because the parent is the root.
    // getDirID answers a code and writes the entry's own ID, here 40960 + 68 = 41028.
    EXPECT_EQ(ifo->getParentID(), 0);
    ASSERT_EQ(ifo->getDirID(&parent), 0);
    EXPECT_EQ(parent, 20 * 2048 + 34 + 34); // the record's byte position
    FsHandle missing;
    EXPECT_EQ(rootEntry->lookup("video_ts.ifo", NewEntry<DVD_DIR_ENTRY>(missing), 1), kFsFileNotFound);

    FsHandle folder;
    auto* a = NewEntry<DVD_DIR_ENTRY>(folder);
    // For a directory ";1" is part of the name and is kept, unlike for a file.
    ASSERT_EQ(rootEntry->lookup("A;1", a, 1), 0);
    EXPECT_EQ(NameOf(a), "A;1");

    // A name longer than the first 64 bytes of its record reads whole.
    FsHandle longName;
    auto* longEntry = NewEntry<DVD_DIR_ENTRY>(longName);
    // Only ";1" is cut from the long name; the dot before it stays, so the lookup must include it.
    ASSERT_EQ(rootEntry->lookup("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.", longEntry, 1), 0);
    EXPECT_EQ(NameOf(longEntry), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.");

    FsHandle self, up;
    BASE_DIR_ENTRY* const two[2] = {NewEntry<DVD_DIR_ENTRY>(self), NewEntry<DVD_DIR_ENTRY>(up)};
    int32_t count = 2;
    ASSERT_EQ(rootEntry->getEntries(0, &count, two), 0);
    EXPECT_EQ(count, 2);
    char name[8] = {1, 1, 1};
    // The parent's name is read first and leaves a 1 in the buffer, so the self entry's name must
    // really overwrite it with 0.
    ASSERT_EQ(two[1]->getName(name, sizeof name), 0);
    EXPECT_EQ(name[0], '\1');
    ASSERT_EQ(two[0]->getName(name, sizeof name), 0);
    EXPECT_EQ(name[0], '\0');
    // Past the end: -16019 with the entries filled so far.
    count = 2;
    // Index 4 is the last of the five records, so one of the two requested entries is filled. The
    // failure code therefore does not mean that nothing was returned: callers must look at count
    // too.
    EXPECT_EQ(rootEntry->getEntries(4, &count, two), kFsFileNotFound);
    EXPECT_EQ(count, 1);
}

TEST(Iso9660Reader, RecordsContinueInTheNextBlock) {
    Image image;
    image.Directory(20, 20, 3);
    // The image builder gives the root one sector, so the descriptor is rewritten to claim all
    // three blocks, 20 to 22.
    isoimage::Image::SetRoot(image.Sector(16), 20, 3 * 2048);
    // One file per block; the rest of each block is zero.
    image.Put(20, 68, Record(30, 1, 0, "ONE;1"));
    // Only the first block starts with self and parent records, so later blocks start at byte 0. A
    // zero length byte after a record means the walk goes on at the next block and not that the
    // directory has ended.
    image.Put(21, 0, Record(30, 1, 0, "TWO;1"));
    image.Put(22, 0, Record(30, 1, 0, "THREE;1"));
    MemoryDevice device(image.bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    FsHandle root;
    auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
    ASSERT_EQ(volume->getDirEntry(0, rootEntry), 0);
    // Six places for five entries make the walk run off the end, so both the end code and the
    // count of 5 are checked.
    std::vector<FsHandle> holders(6);
    std::vector<BASE_DIR_ENTRY*> entries;
    for (FsHandle& h : holders) entries.push_back(NewEntry<DVD_DIR_ENTRY>(h));
    int32_t count = 6;
    EXPECT_EQ(rootEntry->getEntries(0, &count, entries.data()), kFsFileNotFound);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(NameOf(entries[2]), "ONE");
    EXPECT_EQ(NameOf(entries[3]), "TWO");
    EXPECT_EQ(NameOf(entries[4]), "THREE");
}

TEST(Iso9660Reader, RecordingDates) {
    struct DateCase {
        uint8_t date[7];
        int64_t seconds;
    };
    // Seconds count from 2000-01-01 and go negative before it. March 1, 2000 is 31 + 29 = 60 days,
    // or 5184000. The year 2100 is 36525 days on and has no leap day, so its March 1 adds only 59
    // days.
    const DateCase cases[] = {
        {{100, 1, 1, 0, 0, 0, 0}, 0},
        {{100, 3, 1, 0, 0, 0, 0}, 5184000},
        {{99, 12, 31, 23, 59, 59, 0}, -1},
        {{200, 3, 1, 0, 0, 0, 0}, 3155760000 + 59 * 86400},
        {{101, 1, 1, 0, 0, 0, 48}, 366 * 86400}, // the zone is ignored
    };
    for (const DateCase& c : cases) EXPECT_EQ(IsoRecordingDateToSeconds(c.date), c.seconds) << int(c.date[0]);
}

TEST(Iso9660Reader, ChannelReadsToTheEnd) {
    MemoryDevice device(SampleImage().bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    FsHandle root, file;
    auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
    ASSERT_EQ(volume->getRootDir(rootEntry), 0);
    auto* ifo = NewEntry<DVD_DIR_ENTRY>(file);
    ASSERT_EQ(rootEntry->lookup("VIDEO_TS.IFO", ifo, 0), 0);
    FsChannelHandle channel;
    uint32_t mode = 1;
    ASSERT_EQ(file.open(&mode, channel), 0);
    // Ten bytes remain from 290 to the end at 300, so a request for 100 succeeds with a count of
    // 10. A read at the end is no error either: it answers 0 with a count of 0, which is what a
    // reading loop must test.
    int64_t position = 290;
    ASSERT_EQ(channel.setPos(&position, 0), 0);
    uint8_t buffer[100] = {};
    uint32_t count = 0;
    ASSERT_EQ(channel.read(buffer, 100, &count, 0, nullptr), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(290 * 7));
    ASSERT_EQ(channel.read(buffer, 100, &count, 0, nullptr), 0);
    EXPECT_EQ(count, 0u);
    uint64_t eof = 0;
    ASSERT_EQ(channel.getEof(&eof), 0);
    EXPECT_EQ(eof, 300u);

    root.get()->setQuiet(true);
    ifo->setQuiet(true);
    BASE_FILE_CHANNEL* none = nullptr;
    uint32_t granted = 9;
    // A directory cannot be opened as a file, and mode 0 is refused even for a file. A failed open
    // sets the granted mode to 0.
    EXPECT_EQ(rootEntry->open(1, &none, &granted), kFsNotAFile);
    EXPECT_EQ(ifo->open(0, &none, &granted), kFsParameterError);
    EXPECT_EQ(granted, 0u);
}

TEST(Iso9660Reader, JolietEscapeSequences) {
    struct EscapeCase {
        std::string escape;
        uint32_t at;
        int32_t mount;
    };
    // The escape field is 32 bytes long, so a three-byte sequence fits at 29 at the latest. "%/"
    // at 30 reaches the field's end with no level letter, and the search must not take the next
    // field's byte for one. "%/A" has a letter that is not accepted.
    const EscapeCase cases[] = {
        {"%/@", 0, 0},
        {"%/C", 12, 0},
        {"%/E", 5, 0},
        {"%/E", 29, 0},
        {"%/", 30, kFsVolumeNotFound},
        {"%/A", 0, kFsVolumeNotFound},
    };
    for (const EscapeCase& c : cases) {
        // The terminator moves to 18 to leave sector 17 for the Joliet descriptor. The primary
        // root at 20 stays empty of files, so the VOB can be found only through the Joliet root at
        // 22.
        Image image(40, 20, 18);
        image.Directory(20, 20);
        image.Joliet(17, 22, c.escape, c.at);
        image.Directory(22, 22);
        image.Put(22, 68, Record(30, 4, 0, isoimage::Ucs2("VTS_01_1.VOB;1")));
        MemoryDevice device(image.bytes);
        QSE_VOLUME handle;
        auto* volume = Hold<JOLIET_VOLUME>(handle, device.get());
        volume->setQuiet(true);
        ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), c.mount) << c.escape << " at " << c.at;
        if (c.mount != 0) continue;
        int32_t rootID = 0, rootParent = 0;
        ASSERT_EQ(volume->getRootIDs(&rootID, &rootParent), 0);
        // A Joliet root's ID is its byte position, 22 * 2048 = 45056. Its parent is the same
        // because the root's parent record points to itself.
        EXPECT_EQ(rootID, 22 * 2048);
        EXPECT_EQ(rootParent, 22 * 2048);
        char16_t wide[8] = {};
        ASSERT_EQ(volume->getNameW(wide, 8), 0);
        const char stored[8] = {0, 'J', 0, 'V', 0, 'O', 0, 'L'};
        EXPECT_EQ(0, std::memcmp(wide, stored, 8)); // stored byte order
        FsHandle root, file;
        auto* rootEntry = NewEntry<JOLIET_DIR_ENTRY>(root);
        ASSERT_EQ(volume->getRootDir(rootEntry), 0);
        const std::string units = isoimage::Ucs2("VTS_01_1.VOB");
        std::u16string wanted(12, u'\0');
        // Names for lookupw are given in the byte order of the disc. The 12 big-endian units are
        // copied as 24 raw bytes; converting them to the host's order would change the name on a
        // little-endian machine.
        std::memcpy(wanted.data(), units.data(), 24);
        auto* vob = NewEntry<JOLIET_DIR_ENTRY>(file);
        ASSERT_EQ(rootEntry->lookupw(wanted.c_str(), vob), 0);
        EXPECT_EQ(NameOf(vob), "VTS_01_1.VOB");
        EXPECT_TRUE(vob->flavourFlag());
        FsHandle other;
        // The same name as a native literal has its bytes swapped on a little-endian host, so it
        // must not match.
        EXPECT_EQ(rootEntry->lookupw(u"VTS_01_1.VOB", NewEntry<JOLIET_DIR_ENTRY>(other)), kFsFileNotFound);
    }
}

// Listing a folder entry by entry reads each of its blocks about once, and filling an entry for a
// sub-folder reads nothing of that sub-folder: a root of 8 blocks holding 400 folder records, each
// naming one folder of 16 blocks.
TEST(Iso9660Reader, ListingAFolderReadsEachBlockOnceAndNoSubFolder) {
    // 140 sectors make room for the shared sub-folder at 100 to 115, well away from the root's
    // blocks at 20 to 27.
    Image image(140);
    const uint32_t first = image.Directory(20, 20, 8);
    isoimage::Image::SetRoot(image.Sector(16), 20, 8 * 2048);
    image.Directory(100, 20, 16);
    uint32_t listed = 0;
    for (uint32_t block = 0; block < 8; ++block) {
        uint32_t at = block == 0 ? first : 0;
        for (; listed < 400; ++listed) {
            char name[5];
            std::snprintf(name, sizeof name, "D%03u", listed);
            const std::vector<uint8_t> record = Record(100, 16 * 2048, 2, name);
            // A record never crosses a block, so one that does not fit is left for the next block,
            // with listed unchanged. At 38 bytes a record, the first block takes 52, the next six
            // take 53 each and the last takes the remaining 30.
            if (at + record.size() > 2048) break;
            at = image.Put(20 + block, at, record);
        }
    }
    ASSERT_EQ(listed, 400u);
    // This stream logs its transfers, which the read count below needs.
    MemoryStream device(image.bytes);
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, &device);
    ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), 0);
    FsHandle root;
    auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
    ASSERT_EQ(volume->getRootDir(rootEntry), 0);
    // Reads made by mounting and by getting the root are dropped, so that the log covers the
    // listing alone.
    device.ClearLog();
    int32_t found = 0;
    for (int32_t index = 0;; ++index) {
        FsHandle child;
        BASE_DIR_ENTRY* entry = NewEntry<DVD_DIR_ENTRY>(child);
        int32_t count = 1;
        const int32_t rc = rootEntry->getEntries(index, &count, &entry);
        // The count and not the code ends the loop: index 402 is past the last record and fills
        // nothing.
        if (count == 0) {
            EXPECT_EQ(rc, kFsFileNotFound);
            break;
        }
        ASSERT_EQ(rc, 0);
        ++found;
    }
    EXPECT_EQ(found, 402); // "." and ".." too
    uint64_t reads = 0;
    for (const MemoryStream::Transfer& transfer : device.Log()) {
        EXPECT_FALSE(transfer.write);
        // The root ends where sector 28 begins, so any position from there on would be a read
        // outside it.
        EXPECT_TRUE(transfer.pos < 28 * 2048) << "read of a sub-folder's block at " << transfer.pos;
        ++reads;
    }
    // One check of the 8 blocks, then the block each call resumes in (one call an entry).
    EXPECT_LE(reads, 8u + 403u + 8u);
    uint32_t entries = 0;
    EXPECT_EQ(rootEntry->getEntryCount(&entries), 0);
    EXPECT_EQ(entries, 402u);
}

// Malformed images answer a file-system code and never crash or loop.
TEST(Iso9660Reader, BadImagesAnswerCodes) {
    // spoil changes a fresh sample image before the device copies it. list is compared only if
    // mounting succeeds, so it is 0 and unused in the cases that fail to mount.
    struct BadCase {
        const char* what;
        void (*spoil)(Image&);
        int32_t mount;
        int32_t list; // getEntries of the root after a successful mount
    };
    const BadCase cases[] = {
        {"no descriptor", [](Image& i) { i.Sector(16)[1] = 'X'; }, kFsBadHomeBlock, 0},
        {"path table beyond the volume", [](Image& i) { isoimage::PutBoth32(i.Sector(16) + 132, 41 * 2048); },
         kFsBadHomeBlock, 0},
        // Found by fuzzing: a volume of 2^32 - 1 blocks made a table of nearly 4 GiB pass the check.
        {"path table of nearly 4 GiB past the image's end",
         [](Image& i) {
             // The volume size is raised to its maximum so that the path table is not already
             // refused for lying beyond the volume, and the image's real end has to be noticed.
             isoimage::PutBoth32(i.Sector(16) + 80, 0xFFFFFFFF);
             isoimage::PutBoth32(i.Sector(16) + 132, 0xFFFFFF00);
         },
         kFsBadHomeBlock, 0},
        // A table longer than 65,535 records of the longest form is refused before anything is read,
        // so that a sparse image that claims one costs no gigabyte of memory.
        {"path table longer than 65,535 records",
         [](Image& i) {
             isoimage::PutBoth32(i.Sector(16) + 80, 0xFFFFFFFF);
             // 264 is the longest path table record: 8 fixed bytes, a 255-byte name and a pad
             // byte. The size is just above 65535 * 264 = 17301240.
             isoimage::PutBoth32(i.Sector(16) + 132, 65535u * 264 + 2);
         },
         kFsBadHomeBlock, 0},
        {"root record too short", [](Image& i) { i.Sector(16)[156] = 20; }, 0, kFsBadHomeBlock},
        {"record shorter than 34", [](Image& i) { i.Sector(20)[68] = 12; }, 0, kFsDirectoryGarbled},
        {"record past its block",
         [](Image& i) {
             // Records of 254 bytes from the end of the sample's up to the last 50 bytes of the
             // block, then one that claims 60.
             uint32_t at = 220;
             for (; at + 254 <= 2000; at += 254) {
                 // The record is 36 bytes long as built. Its length byte must follow the padding
                 // to 254, or the walk would read the zeros after it as the end of the block.
                 std::vector<uint8_t> filler = Record(30, 1, 0, "X;1");
                 filler.resize(254);
                 filler[0] = 254;
                 i.Put(20, at, filler);
             }
             // Seven fillers bring the offset to 220 + 7 * 254 = 1998, and a record of 60 there
             // would end at 2058. It is the thirteenth record, while the listing below asks for
             // eight, so the error appears only if the whole directory is checked before entries
             // are handed out.
             i.Sector(20)[at] = 60;
             i.Sector(20)[at + 32] = 1;
         },
         0, kFsDirectoryGarbled},
        {"identifier past its record", [](Image& i) { i.Sector(20)[68 + 32] = 200; }, 0, kFsDirectoryGarbled},
        {"directory past the image", [](Image& i) { isoimage::Image::SetRoot(i.Sector(16), 39, 8 * 2048); },
         0, kFsDiskReadError},
    };
    for (const BadCase& c : cases) {
        Image image = SampleImage();
        c.spoil(image);
        MemoryDevice device(image.bytes);
        QSE_VOLUME handle;
        auto* volume = Hold<DVD_VOLUME>(handle, device.get());
        volume->setQuiet(true);
        ASSERT_EQ(fstest::Silently([&] { return volume->mount(); }), c.mount) << c.what;
        if (c.mount != 0) continue;
        FsHandle root;
        auto* rootEntry = NewEntry<DVD_DIR_ENTRY>(root);
        rootEntry->setQuiet(true);
        // The expected list code may come from getting the root or from listing it; the second
        // step runs only if the first succeeds.
        int32_t rc = volume->getRootDir(rootEntry);
        if (rc == 0) {
            std::vector<FsHandle> holders(8);
            std::vector<BASE_DIR_ENTRY*> entries;
            for (FsHandle& h : holders) {
                entries.push_back(NewEntry<DVD_DIR_ENTRY>(h));
                entries.back()->setQuiet(true);
            }
            int32_t count = 8;
            rc = rootEntry->getEntries(0, &count, entries.data());
        }
        EXPECT_EQ(rc, c.list) << c.what;
    }
}

TEST(Iso9660Reader, ShortImageHasNoHomeBlock) {
    // The farthest sector 16 ends at 33036 + 2048 = 35084, below 40000, so the refusal comes from
    // the absent signature and not from a failed read.
    MemoryDevice device(std::vector<uint8_t>(40000, 0));
    QSE_VOLUME handle;
    auto* volume = Hold<DVD_VOLUME>(handle, device.get());
    volume->setQuiet(true);
    // Long enough for sector 16 of every layout, with no "CD001" in any.
    EXPECT_EQ(volume->mount(), kFsBadHomeBlock);
    EXPECT_EQ(volume->getRetval(), kFsBadHomeBlock);
}

TEST(Iso9660Reader, SharedReaderIsNotMountable) {
    MemoryDevice device(SampleImage().bytes);
    QSE_VOLUME handle;
    // The shared base can be created directly with a volume kind, but its mount answers "not
    // implemented"; DVD_VOLUME and JOLIET_VOLUME are the types that mount. Quiet mode is left off
    // because the printed error is what this test looks at.
    handle.assign(new ISO9660_VOLUME(device.get(), kVolumeTypeDvdHfsFile));
    auto* volume = static_cast<ISO9660_VOLUME*>(handle.get());
    const std::string line =
        fstest::Stamped(fstest::Output([&] { EXPECT_EQ(volume->mount(), kFsNotImplemented); }));
    EXPECT_NE(line.find("Operation: \"mount\", File: \"api\\fsapi\\iso9660\\iso9660_volume\""),
              std::string::npos)
        << line;
    EXPECT_EQ(volume->getFeatures(), 65u);
}

} // namespace isoreader
