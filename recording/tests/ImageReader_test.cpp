// Tests of the reader import and the disc image reader classes over a simulated disc that holds an
// ISO 9660 image made by genisoimage.
#include "recording/DiscInterfaces.h"
#include "recording/tests/DiscTestSupport.h"
#include "recording/tests/RecordingTestSupport.h"

#include "base/StreamRest.h"
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Simulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace recording {
namespace {

using testing::kFalse;
using testing::kTrue;
using testing::TakeText;

// Block numbers become byte offsets in the image by multiplying with this size: block 16 starts at
// byte 16 * 2048 = 32768.
constexpr size_t kImageTestBlock = 2048;

// Fixture that builds a small ISO image, puts it into a simulated recorder and opens a reader on
// it. It leaves import_ created but not initialized, so a test must call Initialize with the
// reader, the table of contents and the log before it opens or reads.
class ImageReaderClasses : public recording_test::ModuleTest {
protected:
    // The base set-up runs first because folder_ is used right after it. A failed ASSERT returns
    // from here and skips the test body, but TearDown still runs, so the pointers below must start
    // as null.
    void SetUp() override {
        ModuleTest::SetUp();
        const std::filesystem::path tree = folder_ / "tree";
        // Creates the tree folder and its subfolder in one call.
        std::filesystem::create_directories(tree / "VIDEO_TS");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before genisoimage runs.
        std::ofstream(tree / "README.TXT") << "read me";
        // 6000 bytes need three blocks of 2048, so this file spans more than one block.
        std::ofstream(tree / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary) << std::string(6000, 'i');
        image_ = (folder_ / "disc.iso").string();
        // The volume name given with -V is the one the listing test later expects from GetInfo.
        // Error output goes to err.txt in the test folder.
        const std::string command = "genisoimage -quiet -V DISCTEST -o " + image_ + " " + tree.string() +
                                    " 2>" + (folder_ / "err.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << "genisoimage must be installed";
        std::ifstream in(image_, std::ios::binary);
        // The whole image stays in memory as the expected content for comparing what the reader
        // delivers.
        bytes_ = streamrest::ReadRest(in);
        // Makes sure block 16, which holds the volume descriptor, lies well inside the image.
        ASSERT_GT(bytes_.size(), 20 * kImageTestBlock);

        qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.imagePath = image_;
        const int index = qorvel::AddRecorder(0, 3, config);
        // The index returned here selects the recorder in CDReaderOpen below, so a value of zero
        // or less stops the set-up.
        ASSERT_GT(index, 0);
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        log_ = Make<ICdxLog>(CLSID_CdxLog, IID_ICdxLog);
        com::VARIANT_BOOL ready = kFalse;
        ASSERT_EQ(manager_->Initialize(log_, kFalse, &ready), com::kSOk);
        ASSERT_EQ(manager_->CDReaderOpen(index, 0x10000, nullptr, log_, com::VARIANT{}, &reader_), com::kSOk);
        ASSERT_NE(reader_, nullptr);
        // The disc's table of contents: one session, one track from block 0.
        toc_ = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
        ICdxSession* session = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
        ICdxTrack* track = Make<ICdxTrack>(CLSID_CdxTrack, IID_ICdxTrack);
        // The size is in blocks, not bytes. It must be set before AddTrack, which stores a copy of
        // the track.
        track->put_lSize(int32_t(bytes_.size() / kImageTestBlock));
        session->AddTrack(track);
        // The session is filled before it goes into the table of contents. The local references to
        // track and session are then dropped.
        toc_->InsertSession(0, session);
        track->Release();
        session->Release();
        import_ = Make<ICdxReaderImport>(CLSID_CdxReaderImport, IID_ICdxReaderImport);
    }
    // Runs after a failed SetUp too, hence the null checks. The import goes first because it works
    // through the reader, and the manager is closed before its last reference is released.
    void TearDown() override {
        for (com::IUnknown* object : std::initializer_list<com::IUnknown*>{import_, toc_, reader_}) {
            if (object != nullptr) object->Release();
        }
        if (manager_ != nullptr) {
            manager_->Close();
            manager_->Release();
        }
        if (log_ != nullptr) log_->Release();
        ModuleTest::TearDown();
    }

    std::string image_;
    // Taken once at set-up. A later change to the image file on disk does not show here.
    std::vector<uint8_t> bytes_;
    ICdxDeviceMgr* manager_ = nullptr;
    ICdxLog* log_ = nullptr;
    ICdxCDReader* reader_ = nullptr;
    ICdxTOC* toc_ = nullptr;
    ICdxReaderImport* import_ = nullptr;
};

TEST_F(ImageReaderClasses, ImportReadsTheTrackOfTheSimulatedDisc) {
    // Starts as true, so that the false expected next must have been written by the call.
    com::VARIANT_BOOL answer = kTrue;
    // A null log: false, nothing made.
    ASSERT_EQ(import_->Initialize(reader_, toc_, 0, 0, nullptr, &answer), com::kSOk);
    // A refused Initialize still returns S_OK; the failure shows in the flag. The same object can
    // then be initialized properly.
    EXPECT_EQ(answer, kFalse);
    ASSERT_EQ(import_->Initialize(reader_, toc_, 0, 0, log_, &answer), com::kSOk);
    EXPECT_EQ(answer, kTrue);
    com::VARIANT size, offset, start;
    size.vt = offset.vt = start.vt = com::kVtI4;
    ASSERT_EQ(import_->Open(&size, &offset, &start, &answer), com::kSOk);
    EXPECT_EQ(answer, kTrue);
    EXPECT_EQ(size.vt, com::kVtI4);
    EXPECT_EQ(size.lVal, 2048);
    EXPECT_EQ(offset.lVal, 0);
    EXPECT_EQ(start.lVal, 0);

    // The first 16 blocks of an ISO 9660 image are normally zeros. A zeroed buffer could match
    // them although nothing was copied, so it starts as 0xCC.
    std::vector<uint8_t> blocks(40 * kImageTestBlock, 0xCC);
    com::VARIANT buffer;
    // The buffer travels as a plain address in the variant, marked as an unsigned 64-bit value.
    buffer.vt = com::kVtUI8;
    buffer.byref = blocks.data();
    com::VARIANT address;
    address.vt = com::kVtI4;
    // The read covers blocks 3 to 42, which is 40 * 2048 = 81920 bytes from byte 6144. It crosses
    // from the system area into the volume descriptor and beyond.
    address.lVal = 3;
    ASSERT_EQ(import_->Read(&buffer, address, 40, &answer), com::kSOk);
    EXPECT_EQ(answer, kTrue);
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), bytes_.begin() + 3 * kImageTestBlock));
    // Past the end of the disc: false.
    address.lVal = 0x300000; // the simulated capacity ends at 2295104
    // 0x300000 is block 3145728, above the capacity. The call itself succeeds with a false flag,
    // and the import can still be closed afterwards.
    ASSERT_EQ(import_->Read(&buffer, address, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, kFalse);
    ASSERT_EQ(import_->Close(&answer), com::kSOk);
    EXPECT_EQ(answer, kTrue);
}

TEST_F(ImageReaderClasses, ImageReaderListsTheFilesOfTheDisc) {
    com::VARIANT_BOOL answer = kFalse;
    ASSERT_EQ(import_->Initialize(reader_, toc_, 0, 0, log_, &answer), com::kSOk);
    ASSERT_EQ(answer, kTrue);
    ICdi* cdi = Make<ICdi>(CLSID_Cdi, IID_ICdi);
    // The reader holds the import while it may read through it.
    const auto references = [this] {
        // AddRef returns the count after adding, so one less is the count before this probe, and
        // Release restores it. With one holder, AddRef gives 2 and the answer is 1.
        const uint32_t count = import_->AddRef() - 1;
        import_->Release();
        return count;
    };
    const uint32_t held = references();
    int32_t result = 0;
    ASSERT_EQ(cdi->Initialize(import_, kFalse, &result), com::kSOk);
    ASSERT_EQ(result, 1);
    // A successful Initialize adds exactly one reference to the import; the last check of this
    // test expects it back after cdi is released.
    EXPECT_EQ(references(), held + 1);

    std::vector<uint8_t> pvd(kImageTestBlock);
    com::VARIANT buffer = VariantOfAddress(pvd.data());
    ASSERT_EQ(cdi->GetPVD(&buffer, &result), com::kSOk);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(std::equal(pvd.begin(), pvd.end(), bytes_.begin() + 16 * kImageTestBlock)); // sector 16

    ICdpFileData* entry = nullptr;
    com::VARIANT handle;
    ASSERT_EQ(cdi->FindFirst(0, &entry, &handle), com::kSOk);
    EXPECT_EQ(handle.vt, com::kVtUI8);
    ASSERT_NE(handle.ullVal, 0u);
    std::set<std::string> names;
    // The entry from FindFirst counts as a real one, so the flag starts as true; FindNext updates
    // it from then on.
    com::VARIANT_BOOL more = kTrue;
    // FindNext hands out an entry even at the end, together with a false flag. The loop therefore
    // checks and releases that entry before it stops.
    while (entry != nullptr) {
        com::BSTR name = nullptr;
        entry->get_bsName(&name);
        const std::string text = TakeText(name);
        if (more == kTrue)
            names.insert(text);
        else
            EXPECT_EQ(text, ""); // past the last: an empty entry
        entry->Release();
        // Cleared so that a FindNext that sets no entry ends the loop instead of leaving a
        // released pointer in use.
        entry = nullptr;
        if (more == kFalse) break;
        ASSERT_EQ(cdi->FindNext(handle, &entry, &more), com::kSOk);
    }
    // Folders are listed as entries of their own, and a file in a folder carries its path with a
    // backslash. The set ignores order and would hide duplicates.
    EXPECT_EQ(names, (std::set<std::string>{"README.TXT", "VIDEO_TS", "VIDEO_TS\\VIDEO_TS.IFO"}));
    // The search is closed while the object that issued the handle is still alive.
    ASSERT_EQ(cdi->FindClose(handle, &more), com::kSOk);
    EXPECT_EQ(more, kTrue);

    ICdpFileData* info = nullptr;
    ASSERT_EQ(cdi->GetInfo(&info, &result), com::kSOk);
    EXPECT_EQ(result, 1);
    com::BSTR volume = nullptr;
    info->get_bsName(&volume);
    EXPECT_EQ(TakeText(volume), "DISCTEST");
    info->Release();
    cdi->Release();
    EXPECT_EQ(references(), held);
}

// A volume descriptor that claims more blocks than the track holds (here 20,000 against 179): the
// reader takes only the track's blocks from the disc, and still lists the volume.
TEST_F(ImageReaderClasses, AClaimedVolumeSizeBeyondTheTrackReadsOnlyTheTrack) {
    const uint32_t claim = 20000;
    // 20000 is 0x4E20, so the little-endian bytes are 20 4E 00 00 and the big-endian ones 00 00 4E
    // 20. ISO 9660 stores this number in both orders, one after the other.
    const uint8_t le[4] = {uint8_t(claim), uint8_t(claim >> 8), uint8_t(claim >> 16), uint8_t(claim >> 24)};
    const uint8_t be[4] = {le[3], le[2], le[1], le[0]};
    {
        // Opening for input and output keeps the rest of the image. The scope closes the stream,
        // so the change reaches the file before the disc is read.
        std::fstream disc(image_, std::ios::binary | std::ios::in | std::ios::out);
        // The volume size field starts at byte 80 of the descriptor in block 16, that is at byte
        // 32848 of the image.
        disc.seekp(std::streamoff(16 * kImageTestBlock + 80));
        disc.write(reinterpret_cast<const char*>(le), 4);
        disc.write(reinterpret_cast<const char*>(be), 4);
    }
    const uint32_t trackBlocks = uint32_t(bytes_.size() / kImageTestBlock);
    com::VARIANT_BOOL answer = kFalse;
    ASSERT_EQ(import_->Initialize(reader_, toc_, 0, 0, log_, &answer), com::kSOk);
    ASSERT_EQ(answer, kTrue);
    ICdi* cdi = Make<ICdi>(CLSID_Cdi, IID_ICdi);
    // Cleared after the import is ready, so the count below covers just the commands sent by the
    // listing object's Initialize.
    qorvel::ClearCommandLog();
    int32_t result = 0;
    ASSERT_EQ(cdi->Initialize(import_, kFalse, &result), com::kSOk);
    EXPECT_EQ(result, 1);
    uint64_t blocksRead = 0;
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog()) {
        if (command.cdb[0] != 0x28) continue; // READ(10): the transfer length in bytes 7 and 8
        // The transfer length is big-endian: bytes 01 and 2C give 256 + 44 = 300 blocks.
        blocksRead += uint32_t(command.cdb[7]) << 8 | command.cdb[8];
    }
    // More than 16 blocks shows that reading went on past the single descriptor block.
    EXPECT_GT(blocksRead, 16u);
    EXPECT_LE(blocksRead, trackBlocks + 1); // the descriptor, then the track's blocks
    ICdpFileData* entry = nullptr;
    com::VARIANT handle;
    ASSERT_EQ(cdi->FindFirst(0, &entry, &handle), com::kSOk);
    ASSERT_NE(entry, nullptr);
    entry->Release();
    com::VARIANT_BOOL closed = kFalse;
    EXPECT_EQ(cdi->FindClose(handle, &closed), com::kSOk);
    cdi->Release();
}

} // namespace
} // namespace recording
