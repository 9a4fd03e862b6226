// Tests of the reader class: opening and closing through the device manager, the error information
// of a missing medium, the medium and table of contents of a written disc, a track read through the
// module against the disc's blocks, and the answers for missing tracks, buffers and library readers.
#include "base/StreamRest.h"
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace recording_test {
namespace {

// Works on a simulated recorder whose disc is an image file in the test's folder. The manager
// opens a reader on it for each test.
class ReaderTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The base set-up has emptied the simulator, so the adapter and the recorder are added
        // anew, before the manager is initialized and looks for devices.
        qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.imagePath = (folder_ / "read.img").string();
        // The same index later names the recorder to the library's writer, so both work on one
        // disc.
        index_ = qorvel::AddRecorder(0, 4, config);
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        com::VARIANT_BOOL ready = com::kVariantFalse;
        ASSERT_EQ(manager_->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        ASSERT_EQ(manager_->CDReaderOpen(index_, 0x10000, nullptr, nullptr, com::VARIANT{}, &reader_),
                  com::kSOk);
        // Checked apart from the result, because opening can answer S_OK and still give no reader.
        ASSERT_NE(reader_, nullptr);
    }
    // The reader is released even if a test has closed it, since closing does not give back the
    // caller's reference. The base TearDown then expects no live module object.
    void TearDown() override {
        reader_->Release();
        manager_->Close();
        manager_->Release();
        ModuleTest::TearDown();
    }

    int32_t index_ = 0;
    ICdxDeviceMgr* manager_ = nullptr;
    ICdxCDReader* reader_ = nullptr;
};

TEST_F(ReaderTest, AMissingMediumIsReportedWithErrorInformation) {
    struct MediumRow {
        const char* name;
        bool mount;
    };
    for (const MediumRow row : {MediumRow{"Ready", false}, MediumRow{"MediumMount", true}}) {
        SCOPED_TRACE(row.name);
        // Preset to true, so that false must really have been written by the failing call.
        com::VARIANT_BOOL answer = com::kVariantTrue;
        const com::HRESULT result = row.mount
                                        ? reader_->MediumMount(nullptr, 0, &answer)
                                        : reader_->Ready(1000, nullptr, com::kVariantFalse, nullptr, &answer);
        EXPECT_EQ(result, com::kEFail);
        EXPECT_EQ(answer, com::kVariantFalse);
        com::IErrorInfo* info = nullptr;
        // Fetching the error information also removes it from the thread, so the second row cannot
        // pass on what the first one left.
        ASSERT_EQ(com::GetErrorInfo(0, &info), com::kSOk);
        com::BSTR text = nullptr;
        info->GetDescription(&text);
        // TakeText frees the string, so the same variable can take the source next.
        EXPECT_EQ(TakeText(text), "Object Medium not valid");
        info->GetSource(&text);
        EXPECT_EQ(TakeText(text), "Ilbrane.CdxCDReader.1");
        info->Release();
    }
    // Through Invoke the same answer.
    com::VARIANT result;
    // Call turns the arguments round, as Invoke expects the last one first. The failure comes back
    // as the return value of Invoke itself.
    EXPECT_EQ(Call(reader_, 2, {I4(1000), com::VARIANT{}}, &result), com::kEFail);
}

TEST_F(ReaderTest, ATrackOfAWrittenDiscReadsBackItsBlocks) {
    // 150 blocks written and closed through the library's own writer.
    constexpr int32_t kReadBackBlocks = 150;
    {
        // The block ends the writer's life before the reader first touches the disc.
        qorvel::CCdxCDWriter library({index_});
        ASSERT_EQ(library.WriteMedium(1, nullptr, 0, nullptr, 0, nullptr), 1);
        int32_t blockType = 0;
        ASSERT_EQ(library.WriteTrack(1, 1, &blockType), 1);
        std::vector<uint8_t> data(size_t(kReadBackBlocks) * 2048);
        // Adding the block number to a running pattern makes a misplaced block show: byte 0 is 0,
        // while byte 2048 is 3803 + 1 = 3804, stored as 220.
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 / 7 + i / 2048);
        // Five writes of 30 blocks make up the 150.
        for (int32_t done = 0; done < kReadBackBlocks; done += 30)
            ASSERT_EQ(library.BufferWrite(data.data() + size_t(done) * 2048, 30), 1);
        // The track is closed before the medium; the first argument is 1 to open and 0 to close.
        ASSERT_EQ(library.WriteTrack(0, 1, &blockType), 1);
        ASSERT_EQ(library.WriteMedium(0, nullptr, 0, nullptr, 0, nullptr), 1);
    }

    ICdxMedium* medium = Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    com::VARIANT_BOOL mountedIn = com::kVariantTrue;
    // The medium object is passed in and filled by the call; its state is read from it afterwards.
    ASSERT_EQ(reader_->Ready(1000, medium, com::kVariantFalse, &mountedIn, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    EXPECT_EQ(mountedIn, com::kVariantTrue); // not copied back
    int32_t state = -9;
    ASSERT_EQ(medium->get_lID(&state), com::kSOk);
    EXPECT_EQ(state, 2); // complete
    ASSERT_EQ(reader_->MediumMount(medium, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse); // not blank
    ICdxMedium* got = nullptr;
    ASSERT_EQ(reader_->MediumGet(&got), com::kSOk);
    ASSERT_NE(got, nullptr);
    // MediumGet hands out a reference of its own, separate from the one on the medium made above.
    got->Release();

    ICdxTOC* toc = nullptr;
    ASSERT_EQ(reader_->TOC(0, &toc), com::kSOk);
    ASSERT_NE(toc, nullptr);
    int32_t count = 0;
    ASSERT_EQ(toc->SessionTot(&count), com::kSOk);
    EXPECT_EQ(count, 1);
    ICdxSession* session = nullptr;
    ASSERT_EQ(toc->GetSession(0, &session), com::kSOk);
    ICdxTrack* track = nullptr;
    ASSERT_EQ(session->GetTrack(0, &track), com::kSOk);
    int32_t size = 0;
    ASSERT_EQ(track->get_lSize(&size), com::kSOk);
    // The size is counted in blocks of 2048 bytes, not in bytes.
    EXPECT_EQ(size, kReadBackBlocks);

    // The track read in transfers of up to 32 blocks stops at the track's end.
    ASSERT_EQ(reader_->ReadTrack(com::kVariantTrue, track, Size2048, size, &answer), com::kSOk);
    ASSERT_EQ(answer, com::kVariantTrue);
    std::vector<uint8_t> read;
    // With full transfers the 150 blocks come as 32, 32, 32, 32 and 22, and a further pass returns
    // 0 and leaves the loop. The limit of 20 keeps a reader that never reports the end from
    // hanging the test.
    for (int pass = 0; pass < 20; ++pass) {
        int32_t blocks = 40;
        com::VARIANT buffer;
        ASSERT_EQ(reader_->BufferGet(&blocks, &buffer), com::kSOk);
        // The 40 blocks asked for are cut to 32. This is the size of the transfer; how many blocks
        // were read is known only after BufferRead has overwritten the count.
        ASSERT_EQ(blocks, 32);
        ASSERT_EQ(reader_->BufferRead(buffer, &blocks, &answer), com::kSOk);
        ASSERT_EQ(answer, com::kVariantTrue);
        if (blocks == 0) break;
        // The variant carries the buffer's address as a number. The bytes are copied out before
        // the next pass asks for a buffer again.
        const auto* bytes = reinterpret_cast<const uint8_t*>(uintptr_t(buffer.ullVal));
        read.insert(read.end(), bytes, bytes + size_t(blocks) * 2048);
    }
    ASSERT_EQ(reader_->ReadTrack(com::kVariantFalse, track, Size2048, 0, &answer), com::kSOk);
    std::ifstream image(folder_ / "read.img", std::ios::binary);
    const std::vector<uint8_t> disc(streamrest::ReadRest(image));
    // The image may be longer than the track, so only its first 150 blocks are compared.
    ASSERT_GE(disc.size(), size_t(kReadBackBlocks) * 2048);
    ASSERT_EQ(read.size(), size_t(kReadBackBlocks) * 2048);
    EXPECT_EQ(std::memcmp(read.data(), disc.data(), read.size()), 0);

    track->Release();
    session->Release();
    toc->Release();

    // Without a disc: no medium and no table of contents, E_FAIL and null.
    ASSERT_EQ(reader_->MediumUnload(&answer), com::kSOk);
    // Set to a non-null pointer so that the null check proves the call cleared it. No reference is
    // added, so nothing is to be released through it.
    got = medium;
    EXPECT_EQ(reader_->MediumGet(&got), com::kEFail);
    EXPECT_EQ(got, nullptr);
    // The cast only supplies a non-null value; the pointer is never used as a table of contents.
    toc = reinterpret_cast<ICdxTOC*>(medium);
    EXPECT_EQ(reader_->TOC(0, &toc), com::kEFail);
    EXPECT_EQ(toc, nullptr);
    // With a medium object to fill, an absent disc is S_OK with a false answer and shows in the
    // medium's state. With a null medium, as in the test above, it is E_FAIL.
    ASSERT_EQ(reader_->Ready(0, medium, com::kVariantFalse, nullptr, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);
    ASSERT_EQ(medium->get_lID(&state), com::kSOk);
    EXPECT_EQ(state, qorvel::kMediumNotExisting);
    medium->Release();
}

TEST_F(ReaderTest, MissingTracksBuffersAndClosedReaders) {
    com::VARIANT_BOOL answer = com::kVariantTrue;
    // A null track is refused with E_FAIL, and the answer is still written as false.
    EXPECT_EQ(reader_->ReadTrack(com::kVariantTrue, nullptr, Size2048, 10, &answer), com::kEFail);
    EXPECT_EQ(answer, com::kVariantFalse);
    int32_t blocks = 4;
    answer = com::kVariantTrue;
    EXPECT_EQ(reader_->BufferRead(com::VARIANT{}, &blocks, &answer), com::kSOk); // zero address: false
    EXPECT_EQ(answer, com::kVariantFalse);
    int local = 0;
    com::VARIANT buffer = recording::VariantOfAddress(&local);
    EXPECT_EQ(reader_->BufferReadRandom(&buffer, 0, 1), com::kSOk);
    com::VARIANT empty;
    // An empty variant holds a zero address. BufferRead answers that with S_OK and false, while
    // this method, which has no answer argument, reports E_FAIL.
    EXPECT_EQ(reader_->BufferReadRandom(&empty, 0, 1), com::kEFail);
    EXPECT_EQ(reader_->Initialize(com::kVariantFalse, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    EXPECT_EQ(reader_->JukeBoxGetDiscStatus(1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);

    com::VARIANT_BOOL closed = com::kVariantFalse;
    // Closing takes the library reader away from the object, but the object itself lives on until
    // TearDown releases it.
    ASSERT_EQ(manager_->CDReaderClose(reader_, nullptr, &closed), com::kSOk);
    EXPECT_EQ(closed, com::kVariantTrue);
    EXPECT_EQ(reader_->Initialize(com::kVariantFalse, &answer), com::kEFail); // no library reader any more
    // Closing a second time is no error; only the false answer tells that there was nothing left
    // to close.
    EXPECT_EQ(manager_->CDReaderClose(reader_, nullptr, &closed), com::kSOk);
    EXPECT_EQ(closed, com::kVariantFalse);

    ICdxCDReader* none = nullptr;
    // No recorder has this index. The call still answers S_OK, so callers must test the pointer
    // and not the result.
    EXPECT_EQ(manager_->CDReaderOpen(index_ + 5, 0, nullptr, nullptr, com::VARIANT{}, &none), com::kSOk);
    EXPECT_EQ(none, nullptr);
}

} // namespace
} // namespace recording_test
