// Subpicture, highlight and subtitle streams: units written and read, limits, shared subtitle data, refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/streams/SubtitleStreams.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace {

using roottest::Outcome;
using SpsBytes = std::string;

// A 4 x 2 picture with every pixel code.
std::unique_ptr<WinPIPixmap> SpsPixmap() {
    auto pixmap = std::make_unique<WinPIPixmap>(4, -2, 8);
    // The first row has no repeated pixel and the second has two runs of two.
    const uint8_t rows[2][4] = {{0, 1, 2, 3}, {3, 3, 1, 1}};
    for (uint16_t y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) pixmap->GetRowAddress(y)[x] = rows[y][x];
    return pixmap;
}

// The coded pixels of the whole pixmap, as the coder writes them.
SpsBytes SpsPixels(PIPixmap& pixmap) {
    // The expected pixels come from the same coder that the streams use. The tests here therefore
    // check how a unit is put together, while a wrong pixel code would have to show up elsewhere.
    std::vector<uint8_t> buffer(4096);
    uint32_t size = 0;
    std::vector<uint32_t> lines;
    EncodeSubpicturePixels(&pixmap, 0, 0, 0, 0, buffer.data(), uint32_t(buffer.size()), size, lines);
    return SpsBytes(buffer.begin(), buffer.begin() + size);
}

// A 16-bit number with the high byte first, as the unit header and the sequence table store it.
SpsBytes SpsPair(uint32_t value) {
    return SpsBytes{char(value >> 8), char(value & 0xFF)};
}

// A session file "menu.ses" in the working folder with the streams given (ID, class).
class SubpictureStreams : public streamobj::FilesTest {
protected:
    void MakeSessionWith(const std::vector<std::pair<uint32_t, uint32_t>>& streams) {
        // Streams are added to the summary the fixture already holds, so a second call in one test
        // gives a session with the old streams and the new ones. The index in files_ follows the
        // order of adding, not the ID.
        for (const auto& [id, classType] : streams)
            files_.push_back(summary_.AddStream(id, classType, "menu"));
        session_ = streamobj::MakeSession(summary_, Folder());
        session_->Open(FileSpec(File("menu.ses")));
    }
    DVDStream Stream(uint32_t id) {
        DVDStream out;
        session_->GetStreamByUniqueID(session_, id, out);
        return out;
    }
    // A start entry at time 0, plus a colour when `withColour`: a command area of 6 or 9 bytes.
    static void AddStart(SPUStream& stream, bool withColour) {
        Stream::SPUTracksEditor tracks;
        Stream::DataEditor entry;
        stream.GetSPUParams().GetSPUTracks(tracks).AppendData(entry);
        // No command time is set, so the entry relies on the default of 0, and the expected units
        // hold a delay of two zero bytes.
        entry.SetDisplayCommand(1);
        if (withColour) entry.SetColorValues(0, 1, 2, 3);
    }
    // Stream 1 of a session of one subpicture stream, its data file encoded from SpsPixmap() (kept in
    // source_) with one start entry.
    SPUStream& EncodedSpu(DVDStream& handle) {
        MakeSessionWith({{1, 0x40000}});
        // The handle belongs to the caller because the returned reference points into the stream
        // it holds. The caller must keep it for as long as the reference is used.
        handle = Stream(1);
        auto& stream = dynamic_cast<SPUStream&>(*handle.Get());
        source_ = SpsPixmap();
        stream.SetSourcePixmap(source_.get(), 0, 0, 0, 0);
        AddStart(stream, false);
        stream.EncodeSubpicture(FileSpec(), nullptr, nullptr);
        return stream;
    }
    static std::string Context(const std::function<void()>& call) {
        try {
            call();
        } catch (const KV_X& error) {
            // The context is preferred because it names the step that failed; what() stands in
            // when it is empty. Exceptions of other types pass through and fail the test.
            return error.GetContext().empty() ? error.what() : error.GetContext();
        }
        return "no error";
    }

    streamobj::Summary summary_;
    std::vector<Stream::StreamFileEditor> files_;
    CountedPtr<DVDBaseSession> session_;
    // Streams get a bare pointer to the picture. It is kept here so that a test can encode again
    // after EncodedSpu has returned.
    std::unique_ptr<WinPIPixmap> source_;
};

TEST_F(SubpictureStreams, FactoryMakesEachClassAndTheHandleReachesThePixmapOperation) {
    // (0x40003 shares the subtitle slot with 0x40001 and has a session of its own below.)
    MakeSessionWith({{1, 0x40000}, {2, 0x40001}, {3, 0x40002}, {5, 0x50000}});
    DVDStream spu = Stream(1);
    EXPECT_NE(dynamic_cast<SPUStream*>(spu.Get()), nullptr);
    EXPECT_NE(dynamic_cast<SubTitleSPUStream*>(Stream(2).Get()), nullptr);
    EXPECT_NE(dynamic_cast<OGTStream*>(Stream(3).Get()), nullptr);
    DVDStream hli = Stream(5);
    EXPECT_NE(dynamic_cast<HLIStream*>(hli.Get()), nullptr);
    // The handle passes the call on to its stream, and a highlight stream refuses it. A subpicture
    // stream accepts even a null picture; the refusal then comes when encoding starts.
    EXPECT_EQ(Outcome([&] { hli.SetSourcePixmap(nullptr, 0, 0, 0, 0); }), "KV_X DVer -19010");
    EXPECT_EQ(Outcome([&] { spu.SetSourcePixmap(nullptr, 0, 0, 0, 0); }), "no error");
}

TEST_F(SubpictureStreams, EncodeAppendsUnitsWithHeaderPixelsCommandsAndEvenSize) {
    MakeSessionWith({{1, 0x40000}});
    DVDStream handle = Stream(1);
    auto& stream = dynamic_cast<SPUStream&>(*handle.Get());
    auto pixmap = SpsPixmap();
    const SpsBytes pixels = SpsPixels(*pixmap);
    const uint32_t p = uint32_t(pixels.size());
    stream.SetSourcePixmap(pixmap.get(), 0, 0, 0, 0);

    // Commands of 6 bytes, then of 9: one of the two totals is odd and gets the pad byte.
    SpsBytes expected;
    // The two passes encode into the same file, so the second also checks that the first unit is
    // left untouched in front of the new one.
    for (const bool colour : {false, true}) {
        AddStart(stream, colour);
        if (colour) {
            Stream::SPUTracksEditor tracks;
            // The plain entry from the first pass is removed, which leaves one sequence of 9 bytes
            // and not two with 15.
            stream.GetSPUParams().GetSPUTracks(tracks).EraseDataAt(0);
        }
        const uint32_t commands = colour ? 9 : 6;
        const uint32_t total = p + commands + 4;
        // Units have an even size. The command areas of 6 and 9 bytes differ by an odd number, so
        // whatever the pixel size is, one pass needs the pad byte and the other does not.
        const uint32_t unitSize = total + total % 2;
        // The unit starts with its size and the offset of its commands, which is the pixel size
        // plus the 4 header bytes. The same offset appears again in the sequence, because a single
        // sequence points at itself. The size includes the pad byte, which has the same value as
        // the end mark.
        SpsBytes unit =
            SpsPair(unitSize) + SpsPair(p + 4) + pixels + SpsBytes(2, '\0') + SpsPair(p + 4) + "\x01";
        if (colour) unit += SpsBytes("\x03\x32\x10", 3);
        unit += "\xFF";
        if (total % 2 != 0) unit += "\xFF";
        const uint64_t offset = expected.size();
        expected += unit;

        stream.EncodeSubpicture(FileSpec(), nullptr, nullptr);
        EXPECT_EQ(ReadBytes(File("menu_1.spu")), expected) << "commands " << commands;
        EXPECT_EQ(stream.GetSize(false), unitSize);
        // The stream info now describes the newest unit, which starts where the file ended before.
        // The earlier unit stays in the file, but the stream no longer refers to it.
        EXPECT_EQ(stream.GetStreamInfo().GetAUInfoOffset(), offset);
        const VideoAccessUnit* au = stream.GetCurrentAccessUnit();
        EXPECT_EQ(au->size, unitSize);
        EXPECT_EQ(au->bytePosition, offset);
        char head[4] = {};
        // The position counts from the start of the current unit and not of the file. In the
        // second pass the bytes must therefore be the header of the second unit.
        EXPECT_EQ(stream.ReadData(head, 4, 0), 4);
        EXPECT_EQ(SpsBytes(head, 4), unit.substr(0, 4));
        // The access unit just read is dropped before the next pass changes size and offset.
        stream.CloseNavigation();
    }
    Stream::SPUParamsEditor& params = stream.GetSPUParams();
    EXPECT_EQ(params.GetPXDSize(), p);
    EXPECT_EQ(params.GetPXDWidth(), 4u);
    EXPECT_EQ(params.GetPXDHeight(), 2u);
    EXPECT_EQ(params.GetPXDTopFieldOffset(), 0u);
    // The stream holds a single access unit at time 0, so a later time is not found and there is
    // no next unit.
    EXPECT_TRUE(stream.SeekToTime(0.0));
    EXPECT_FALSE(stream.SeekToTime(0.5));
    EXPECT_FALSE(stream.NextAccessUnit());
    std::vector<std::string> paths;
    stream.CollectDataFiles(paths);
    EXPECT_EQ(paths, std::vector<std::string>{File("menu_1.spu")});

    // Reads stay inside the unit; the unit decodes back into the picture.
    char all[64] = {};
    // The request for 64 bytes is cut to what the unit has left after position 2.
    EXPECT_EQ(stream.ReadData(all, 64, 2), int64_t(stream.GetSize(false)) - 2);
    WinPIPixmap decoded(4, -2, 8);
    stream.DecodeToPixmap(&decoded);
    for (uint16_t y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(decoded.GetRowAddress(y)[x], pixmap->GetRowAddress(y)[x]);
}

TEST_F(SubpictureStreams, AUnitSaidToRunPastItsFileIsRefusedWithoutReadingBeyond) {
    DVDStream handle;
    SPUStream& stream = EncodedSpu(handle);
    const int64_t length = int64_t(ReadBytes(File("menu_1.spu")).size());
    // The recorded size is now far larger than the file, so cutting a read to the unit no longer
    // keeps it inside the file. The check against the real file length has to do that.
    stream.GetStreamInfo().SetAUInfoSize(60000);
    char buffer[64] = {};
    EXPECT_EQ(Outcome([&] { stream.ReadData(buffer, 64, 0); }), "KV_X DVer -19902");
    // The last 8 bytes of the file can still be read: the refusal depends on the range asked for
    // and not on the false size alone.
    EXPECT_EQ(stream.ReadData(buffer, 8, length - 8), 8); // still inside the file
    WinPIPixmap decoded(4, -2, 8);
    // Decoding copes with the false size and must not throw.
    EXPECT_NO_THROW(stream.DecodeToPixmap(&decoded));
    stream.CloseNavigation();
    // With the unit itself starting past the end of the file, even the smallest read has nothing
    // to return and is refused.
    stream.GetStreamInfo().SetAUInfoOffset(uint64_t(length) + 100);
    EXPECT_EQ(Outcome([&] { stream.ReadData(buffer, 4, 0); }), "KV_X DVer -19902");
}

TEST_F(SubpictureStreams, CommandAreaOf26610IsAcceptedAndOneMoreWritesNothing) {
    MakeSessionWith({{1, 0x40000}, {2, 0x40000}});
    auto pixmap = SpsPixmap();
    // Each stream has its own data file, so the refused one can be checked for having created
    // none.
    for (const uint32_t id : {1u, 2u}) {
        DVDStream handle = Stream(id);
        auto& stream = dynamic_cast<SPUStream&>(*handle.Get());
        stream.SetSourcePixmap(pixmap.get(), 0, 0, 0, 0);
        Stream::SPUTracksEditor tracks;
        stream.GetSPUParams().GetSPUTracks(tracks);
        // 4435 start sequences of 6 bytes: 26610; or 4433 of them and one of 13 (start and area).
        const int starts = id == 1 ? 4435 : 4433;
        for (int i = 0; i < starts; ++i) {
            Stream::DataEditor entry;
            tracks.AppendData(entry).SetDisplayCommand(1);
        }
        if (id == 2) {
            Stream::DataEditor entry;
            tracks.AppendData(entry).SetDisplayCommand(1);
            entry.SetDisplayAreaValues(0, 0, 1, 3);
        }
        const std::string file = File("menu_" + std::to_string(id) + ".spu");
        if (id == 1) {
            stream.EncodeSubpicture(FileSpec(), nullptr, nullptr);
            const SpsBytes written = ReadBytes(file);
            const uint32_t p = uint32_t(SpsPixels(*pixmap).size());
            // Adding 1 and clearing the lowest bit rounds the total up to an even size, the same
            // rule as the pad byte.
            EXPECT_EQ(written.size(), (p + 26610 + 4 + 1) & ~1u);
        } else {
            EXPECT_EQ(Context([&] { stream.EncodeSubpicture(FileSpec(), nullptr, nullptr); }),
                      "command storage overflow");
            // The command area is measured before the data file is created, so a refusal leaves
            // neither a file nor a recorded size.
            EXPECT_FALSE(Exists(file));
            EXPECT_EQ(stream.GetSize(false), 0u);
        }
    }
}

int32_t SpsRefuse(int32_t done, int32_t, int32_t total, int32_t, void* user) {
    // Done and total are packed into one number: 0 of 100 is logged as 100, and 100 of 100 as
    // 100100.
    static_cast<std::vector<int32_t>*>(user)->push_back(done * 1000 + total);
    // Any answer other than 0 from a progress callback is meant to stop the encoding; SpsAccept
    // returns 0 to let it run on.
    return 1;
}
int32_t SpsAccept(int32_t done, int32_t, int32_t total, int32_t, void* user) {
    static_cast<std::vector<int32_t>*>(user)->push_back(done * 1000 + total);
    return 0;
}

TEST_F(SubpictureStreams, ProgressCancelAndMissingPixmapRefuseWithoutWriting) {
    MakeSessionWith({{1, 0x40000}});
    DVDStream handle = Stream(1);
    auto& stream = dynamic_cast<SPUStream&>(*handle.Get());
    std::vector<int32_t> calls;
    // No picture has been set yet, but the error is the cancel one. The first progress call
    // therefore comes before the check for a picture, and there is no second call after the
    // refusal.
    EXPECT_EQ(Outcome([&] { stream.EncodeSubpicture(FileSpec(), &SpsRefuse, &calls); }), "KV_X DVer -19012");
    EXPECT_EQ(calls, std::vector<int32_t>{100});
    try {
        stream.EncodeSubpicture(FileSpec(), nullptr, nullptr);
        ADD_FAILURE() << "encoded without a pixmap";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        // The missing picture is reported in another domain than the cancel, so a caller has to
        // compare domain and number together.
        EXPECT_EQ(error.GetError(), 1);
        EXPECT_STREQ(error.what(), "must have a valid src pixmap to encode spu");
    }
    EXPECT_FALSE(Exists(File("menu_1.spu")));

    auto pixmap = SpsPixmap();
    stream.SetSourcePixmap(pixmap.get(), 0, 0, 0, 0);
    AddStart(stream, false);
    calls.clear();
    stream.EncodeSubpicture(FileSpec(), &SpsAccept, &calls);
    // A completed run reports twice, at the start and at the end.
    EXPECT_EQ(calls, (std::vector<int32_t>{100, 100100}));
}

TEST_F(SubpictureStreams, AnExistingDataFileThatCannotBeOpenedIsLeftAsItWas) {
    DVDStream handle;
    SPUStream& stream = EncodedSpu(handle);
    const SpsBytes before = ReadBytes(File("menu_1.spu"));
    ASSERT_FALSE(before.empty());

    // Another holder keeps the file open without sharing it.
    win32::Handle locked = win32::CreateFileA(File("menu_1.spu").c_str(), win32::kGenericRead, 0, nullptr,
                                              win32::kOpenExisting, 0, nullptr);
    ASSERT_NE(locked, win32::kInvalidHandleValue);
    // Encoding appends to an existing file, so it has to open this one first. When that fails it
    // must give up without replacing or shortening the file.
    EXPECT_EQ(Context([&] { stream.EncodeSubpicture(FileSpec(), nullptr, nullptr); }),
              "failed to open spu file");
    // The exclusive handle has to go before the file can be read again for the comparison.
    win32::CloseHandle(locked);
    EXPECT_EQ(ReadBytes(File("menu_1.spu")), before);
}

TEST_F(SubpictureStreams, HighlightRecordMustHoldExactly694Bytes) {
    MakeSessionWith({{1, 0x50000}});
    streamobj::SetPartFile(files_[0], File("menu.hli"), Folder());
    // The data file was set after the first session was made, so a new session is made from the
    // changed summary.
    session_ = streamobj::MakeSession(summary_, Folder());
    session_->Open(FileSpec(File("menu2.ses")));
    DVDStream handle = Stream(1);
    auto& stream = dynamic_cast<HLIStream&>(*handle.Get());
    char buffer[700] = {};
    // One byte short, one byte over and empty. The same stream object later reads a correct
    // record, so the length is checked against the file as it is at the time of reading.
    for (const std::size_t size : {693u, 695u, 0u}) {
        WriteBytes(File("menu.hli"), SpsBytes(size, 'h'));
        EXPECT_EQ(Context([&] { stream.ReadData(buffer, 4, 0); }), ".hli file not 694 bytes long.") << size;
    }
    SpsBytes record(694, '\0');
    record[0] = 0x01;
    record[693] = 0x7E;
    WriteBytes(File("menu.hli"), record);
    // Position 690 plus 4 bytes reaches exactly the end of the record, so the fourth byte read is
    // record[693].
    EXPECT_EQ(stream.ReadData(buffer, 4, 690), 4);
    EXPECT_EQ(buffer[3], 0x7E);
    EXPECT_EQ(stream.ReadData(buffer, 100, 690), 4); // nothing past the record
    EXPECT_EQ(stream.GetSize(false), 694u);
    // A highlight record is one access unit of 694 bytes at time 0, so no other time is found.
    EXPECT_TRUE(stream.SeekToTime(0.0));
    EXPECT_FALSE(stream.SeekToTime(1.0));
    EXPECT_EQ(stream.GetCurrentAccessUnit()->size, 694u);
    EXPECT_EQ(stream.GetDataFileExtension(), "hli");

    // Without a data file, opening creates the file GetDataFileName names, empty.
    MakeSessionWith({{2, 0x50000}});
    DVDStream other = Stream(2);
    auto& bare = dynamic_cast<HLIStream&>(*other.Get());
    bare.OpenDataFile();
    bare.CloseDataFile();
    EXPECT_TRUE(Exists(File("menu_2.hli")));
    EXPECT_EQ(ReadBytes(File("menu_2.hli")), "");
}

TEST_F(SubpictureStreams, SubtitleSubpictureStreamsShareSlotZeroAndReadInsideTheirUnit) {
    WriteBytes(File("subs.bin"), "ABCDEFGH");
    MakeSessionWith({{1, 0x40001}, {2, 0x40001}});
    // Just the first stream is given the source file. The second reads the same bytes through the
    // data shared in slot 0.
    streamobj::SetPartFile(files_[0], File("subs.bin"), Folder());
    for (int i = 0; i < 2; ++i) {
        Stream::StreamInfoEditor info;
        files_[size_t(i)].GetStreamInfo(info);
        // Offset 2 and size 4 pick "CDEF" out of "ABCDEFGH". The second stream claims 100 bytes
        // from the same offset, far past the end of the 8-byte file.
        info.SetAUInfoOffset(2);
        info.SetAUInfoSize(i == 0 ? 4 : 100);
    }
    session_ = streamobj::MakeSession(summary_, Folder());
    session_->Open(FileSpec(File("subs.ses")));
    DVDStream first = Stream(1);
    DVDStream second = Stream(2);
    auto& a = dynamic_cast<SubTitleSPUStream&>(*first.Get());
    auto& b = dynamic_cast<SubTitleSPUStream&>(*second.Get());
    // Both streams count as users of the one slot as soon as they have been fetched.
    EXPECT_EQ(session_->GetStreamData(0)->openCount, 2u);
    EXPECT_EQ(a.GetSessionName(), "subs");
    char buffer[16] = {};
    // Ten bytes are asked for and the unit has 4, so the read is cut short without an error.
    EXPECT_EQ(a.ReadData(buffer, 10, 0), 4);
    EXPECT_EQ(SpsBytes(buffer, 4), "CDEF");
    // A unit said to run past the end of the source is refused, nothing read beyond the file.
    EXPECT_EQ(Outcome([&] { b.ReadData(buffer, 10, 0); }), "KV_X DVer -19902");
    b.CloseData();
    first = DVDStream();
    // Closing the second stream's data and dropping the first handle together lower the count from
    // 2 to 1, while the second handle is still held.
    EXPECT_EQ(session_->GetStreamData(0)->openCount, 1u);
}

TEST_F(SubpictureStreams, SubtitleSubpictureStreamsRefuseWhileTheSessionFileIsMissing) {
    MakeSessionWith({{1, 0x40001}});
    session_ = streamobj::MakeSession(summary_, Folder());
    // The session object remains but its file is gone, and from then on IsNew reports true. The
    // stream refuses to open its data in that state.
    std::filesystem::remove(HostOf(File("menu.ses")));
    ASSERT_TRUE(session_->IsNew());
    Stream::StreamFileEditor first;
    summary_.editor.GetStreamFile(0, first);
    // The stream is built directly from the first entry of the summary and not fetched from the
    // session, so the test itself chooses when its data is opened.
    SubTitleSPUStream stream(session_, 1, "menu", first);
    EXPECT_EQ(Outcome([&] { stream.OpenData(); }), "KV_X DVer -19915");
    // An ordinary close is allowed even now, while the final close, with true, is refused.
    EXPECT_NO_THROW(stream.CloseDataFile(false));
    try {
        stream.CloseDataFile(true);
        ADD_FAILURE() << "closed with the session file missing";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), -101);
        EXPECT_STREQ(error.what(), "not allowed with missing stream");
    }
}

TEST_F(SubpictureStreams, SubtitlePictureUnitHasNoCommandsAndItsFileIsRegistered) {
    MakeSessionWith({{1, 0x40002}});
    DVDStream handle = Stream(1);
    auto& stream = dynamic_cast<OGTStream&>(*handle.Get());
    auto pixmap = SpsPixmap();
    const SpsBytes pixels = SpsPixels(*pixmap);
    stream.SetSourcePixmap(pixmap.get());
    stream.Encode(nullptr, nullptr);
    // The second call shows that this class appends as well: the file must hold the same unit
    // twice.
    stream.Encode(nullptr, nullptr);
    // The size field stays 0 and no command sequence or pad byte follows the pixels. The second
    // number still gives the place right after them, the pixel size plus 4.
    const SpsBytes unit = SpsBytes(2, '\0') + SpsPair(uint32_t(pixels.size()) + 4) + pixels;
    EXPECT_EQ(ReadBytes(File("menu_1.spu")), unit + unit);
    // The recorded size is 0, like the field in the unit, so a caller cannot take the length of
    // the picture from it. Reading and decoding below still work.
    EXPECT_EQ(stream.GetSize(false), 0u);
    EXPECT_EQ(stream.GetStreamInfo().GetAUInfoOffset(), unit.size());
    EXPECT_TRUE(stream.HasNavigationData());
    uint32_t type = 0;
    uint32_t creator = 0;
    // Encoding also marks the file with a type and a creator code, and these are read back from
    // the file itself.
    FileSpec(File("menu_1.spu")).GetTypeCreator(type, creator);
    EXPECT_EQ(type, FourCharCode("StRM"));
    EXPECT_EQ(creator, FourCharCode("QbWk"));
    char head[4] = {};
    EXPECT_EQ(stream.ReadData(head, 4, 0), 4);
    EXPECT_EQ(SpsBytes(head, 4), unit.substr(0, 4));
    WinPIPixmap decoded(4, -2, 8);
    stream.DecodeToPixmap(&decoded);
    // The second row of the picture starts with code 3, so this pixel shows that decoding reached
    // the second line.
    EXPECT_EQ(decoded.GetRowAddress(1)[0], 3);
}

TEST_F(SubpictureStreams, SharedSubtitlePictureFileStaysOpenUntilTheFinalClose) {
    WriteBytes(File("pictures.spu"), SpsBytes(8, 'x'));
    MakeSessionWith({{1, 0x40003}, {2, 0x40003}});
    streamobj::SetPartFile(files_[0], File("pictures.spu"), Folder());
    session_ = streamobj::MakeSession(summary_, Folder());
    session_->Open(FileSpec(File("pictures.ses")));
    DVDStream first = Stream(1);
    auto& a = dynamic_cast<SubTitleOGTStream&>(*first.Get());
    a.OpenDataFile();
    EXPECT_TRUE(a.Shared().dataFileOpen);
    // A close with false leaves the shared file open for the other streams; just the final close,
    // with true, releases it and clears the pointer.
    a.CloseDataFile(false);
    EXPECT_TRUE(a.Shared().dataFileOpen);
    EXPECT_NE(a.Shared().dataFile, nullptr);
    a.CloseDataFile(true);
    EXPECT_FALSE(a.Shared().dataFileOpen);
    EXPECT_EQ(a.Shared().dataFile, nullptr);

    // The second stream has no data file: a proxy.
    DVDStream second = Stream(2);
    auto& b = dynamic_cast<SubTitleOGTStream&>(*second.Get());
    // Both streams use the same shared object although the second has no file of its own. That
    // does not make the proxy usable: the calls below are refused all the same.
    EXPECT_EQ(&b.Shared(), &a.Shared());
    char buffer[4] = {};
    for (const auto& [name, call] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"ReadData", [&] { b.ReadData(buffer, 4, 0); }},
             {"CloseData", [&] { b.CloseData(); }},
             {"RegisterDataFile", [&] { b.RegisterDataFile(); }},
             {"OpenDataFile", [&] { b.OpenDataFile(); }},
             {"CloseDataFile", [&] { b.CloseDataFile(true); }}}) {
        // A proxy refuses even to close, so code that closes a list of streams has to expect this
        // error.
        EXPECT_EQ(Outcome(call), "KV_X KVer -101") << name;
    }
    // Opening the data fails with a different domain and number than the other calls.
    EXPECT_EQ(Outcome([&] { b.OpenData(); }), "KV_X DVer -19915");
}

} // namespace
