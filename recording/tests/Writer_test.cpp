// Tests of the writer class on a simulated recorder: opening through the device manager, a medium
// written track by track whose blocks land in the recorder's image (compared with cmp), the
// commands sent, and the answers without a cluster, a buffer or a library writer.
#include "recording/tests/RecordingTestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace recording_test {
namespace {

class WriterTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.imagePath = (folder_ / "disc.img").string();
        unit_ = qorvel::AddRecorder(0, 2, config);
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        com::VARIANT_BOOL ready = com::kVariantFalse;
        ASSERT_EQ(manager_->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        com::SAFEARRAY* units = com::SafeArrayCreateVector(com::kVtI4, 0, 1);
        const int32_t first = 0;
        com::SafeArrayPutElement(units, &first, &unit_);
        ASSERT_EQ(manager_->CDWriterOpen(units, 0, 0, 0x10000, nullptr, nullptr, com::VARIANT{}, &writer_),
                  com::kSOk);
        com::SafeArrayDestroy(units);
        ASSERT_NE(writer_, nullptr);
    }
    void TearDown() override {
        if (writer_ != nullptr) {
            com::VARIANT_BOOL closed = com::kVariantFalse;
            EXPECT_EQ(manager_->CDWriterClose(writer_, nullptr, &closed), com::kSOk);
            EXPECT_EQ(closed, com::kVariantTrue);
            writer_->Release();
        }
        manager_->Close();
        manager_->Release();
        ModuleTest::TearDown();
    }

    int32_t unit_ = 0;
    ICdxDeviceMgr* manager_ = nullptr;
    ICdxCDWriter* writer_ = nullptr;
};

TEST_F(WriterTest, ATrackOfAThousandBlocksLandsInTheImage) {
    ICdxActiveCluster* cluster = Make<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    int32_t units = 0;
    ASSERT_EQ(writer_->UnitTot(&units), com::kSOk);
    EXPECT_EQ(units, 1);
    ASSERT_EQ(
        writer_->WriteMedium(com::kVariantTrue, nullptr, FormatTAO, com::VARIANT{}, 0, nullptr, &answer),
        com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(writer_->WriteSession(com::kVariantTrue, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    int32_t blockType = Size2352;
    ASSERT_EQ(writer_->WriteTrack(com::kVariantTrue, 1, &blockType, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    EXPECT_EQ(blockType, Size2048); // the library changed it

    const int32_t total = 1000;
    std::vector<uint8_t> written;
    for (int32_t done = 0; done < total;) {
        int32_t blocks = 64; // asked for more than one transfer: the library cuts it
        com::VARIANT buffer;
        ASSERT_EQ(writer_->BufferGet(&blocks, &buffer), com::kSOk);
        ASSERT_EQ(buffer.vt, com::kVtUI8);
        ASSERT_GT(blocks, 0);
        ASSERT_LE(blocks, 64);
        if (blocks > total - done) blocks = total - done;
        auto* bytes = reinterpret_cast<uint8_t*>(uintptr_t(buffer.ullVal));
        for (int32_t i = 0; i < blocks * 2048; ++i) bytes[i] = uint8_t((done * 2048 + i) * 7 / 5);
        written.insert(written.end(), bytes, bytes + blocks * 2048);
        ASSERT_EQ(writer_->BufferWrite(buffer, blocks, &answer), com::kSOk);
        ASSERT_EQ(answer, com::kVariantTrue);
        done += blocks;
    }
    ASSERT_EQ(writer_->WriteTrack(com::kVariantFalse, 1, &blockType, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(writer_->WriteSession(com::kVariantFalse, 1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    ASSERT_EQ(
        writer_->WriteMedium(com::kVariantFalse, nullptr, FormatTAO, com::VARIANT{}, 0, cluster, &answer),
        com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    cluster->Release();

    const qorvel::RecorderState state = qorvel::GetRecorderState(0, 2);
    EXPECT_EQ(state.blocksWritten, total);
    EXPECT_EQ(state.tracksClosed, 1);
    EXPECT_EQ(state.sessionsClosed, 1);
    EXPECT_EQ(state.writeParametersPage[2] & 0x0F, 1); // track at once
    EXPECT_EQ(state.syncCount, 1);
    const std::string data = (folder_ / "written.bin").string();
    std::ofstream(data, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    const std::string command = "cmp -n " + std::to_string(total * 2048) + " '" + data + "' '" +
                                (folder_ / "disc.img").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(WriterTest, AnswersWithoutClusterBufferOrLibraryWriter) {
    com::VARIANT_BOOL answer = com::kVariantTrue;
    // Not starting and no cluster: E_FAIL.
    EXPECT_EQ(
        writer_->WriteMedium(com::kVariantFalse, nullptr, FormatTAO, com::VARIANT{}, 0, nullptr, &answer),
        com::kEFail);
    EXPECT_EQ(answer, com::kVariantFalse);
    // A zero buffer address: false, nothing written.
    answer = com::kVariantTrue;
    EXPECT_EQ(writer_->BufferWrite(com::VARIANT{}, 5, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);
    EXPECT_EQ(qorvel::GetRecorderState(0, 2).blocksWritten, 0);
    // No medium to hand out: S_OK with null.
    ICdxMedium* medium = reinterpret_cast<ICdxMedium*>(uintptr_t{1});
    EXPECT_EQ(writer_->MediumGet(&medium), com::kSOk);
    EXPECT_EQ(medium, nullptr);

    // A writer made directly by class id holds no library writer.
    ICdxCDWriter* bare = Make<ICdxCDWriter>(CLSID_CdxCDWriter, IID_ICdxCDWriter);
    int32_t units = 7;
    EXPECT_EQ(bare->UnitTot(&units), com::kEFail);
    EXPECT_EQ(bare->WriteSession(com::kVariantTrue, 0, &answer), com::kEFail);
    EXPECT_EQ(bare->Reset(&answer), com::kEFail);
    EXPECT_EQ(answer, com::kVariantFalse);
    com::VARIANT_BOOL closed = com::kVariantTrue;
    EXPECT_EQ(manager_->CDWriterClose(bare, nullptr, &closed), com::kSOk); // not the manager's
    EXPECT_EQ(closed, com::kVariantFalse);
    bare->Release();

    // Indices in an array of another type are refused; an index without entry gives no writer.
    com::SAFEARRAY* texts = com::SafeArrayCreateVector(com::kVtBstr, 0, 1);
    ICdxCDWriter* other = nullptr;
    EXPECT_EQ(manager_->CDWriterOpen(texts, 0, 0, 0, nullptr, nullptr, com::VARIANT{}, &other),
              com::kEInvalidArg);
    com::SafeArrayDestroy(texts);
    com::SAFEARRAY* missing = com::SafeArrayCreateVector(com::kVtI4, 0, 1);
    const int32_t first = 0, nowhere = 40;
    com::SafeArrayPutElement(missing, &first, &nowhere);
    EXPECT_EQ(manager_->CDWriterOpen(missing, 0, 0, 0, nullptr, nullptr, com::VARIANT{}, &other), com::kSOk);
    EXPECT_EQ(other, nullptr);
    com::SafeArrayDestroy(missing);
}

} // namespace
} // namespace recording_test
