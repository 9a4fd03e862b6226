// Tests of the reader class: opening and closing through the device manager, the error information
// of a missing medium, and the answers for missing tracks, buffers and library readers.
#include "recording/tests/RecordingTestSupport.h"

#include <string>

namespace recording_test {
namespace {

class ReaderTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        qorvel::AddAdapter();
        index_ = qorvel::AddRecorder(0, 4, qorvel::RecorderConfig{});
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
        com::VARIANT_BOOL ready = com::kVariantFalse;
        ASSERT_EQ(manager_->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        ASSERT_EQ(manager_->CDReaderOpen(index_, 0x10000, nullptr, nullptr, com::VARIANT{}, &reader_),
                  com::kSOk);
        ASSERT_NE(reader_, nullptr);
    }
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
        com::VARIANT_BOOL answer = com::kVariantTrue;
        const com::HRESULT result = row.mount
                                        ? reader_->MediumMount(nullptr, 0, &answer)
                                        : reader_->Ready(1000, nullptr, com::kVariantFalse, nullptr, &answer);
        EXPECT_EQ(result, com::kEFail);
        EXPECT_EQ(answer, com::kVariantFalse);
        com::IErrorInfo* info = nullptr;
        ASSERT_EQ(com::GetErrorInfo(0, &info), com::kSOk);
        com::BSTR text = nullptr;
        info->GetDescription(&text);
        EXPECT_EQ(TakeText(text), "Object Medium not valid");
        info->GetSource(&text);
        EXPECT_EQ(TakeText(text), "Ilbrane.CdxCDReader.1");
        info->Release();
    }
    // Through Invoke the same answer.
    com::VARIANT result;
    EXPECT_EQ(Call(reader_, 2, {I4(1000), com::VARIANT{}}, &result), com::kEFail);
}

TEST_F(ReaderTest, MissingTracksBuffersAndClosedReaders) {
    com::VARIANT_BOOL answer = com::kVariantTrue;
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
    EXPECT_EQ(reader_->BufferReadRandom(&empty, 0, 1), com::kEFail);
    EXPECT_EQ(reader_->Initialize(com::kVariantFalse, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantTrue);
    EXPECT_EQ(reader_->JukeBoxGetDiscStatus(1, &answer), com::kSOk);
    EXPECT_EQ(answer, com::kVariantFalse);

    com::VARIANT_BOOL closed = com::kVariantFalse;
    ASSERT_EQ(manager_->CDReaderClose(reader_, nullptr, &closed), com::kSOk);
    EXPECT_EQ(closed, com::kVariantTrue);
    EXPECT_EQ(reader_->Initialize(com::kVariantFalse, &answer), com::kEFail); // no library reader any more
    EXPECT_EQ(manager_->CDReaderClose(reader_, nullptr, &closed), com::kSOk);
    EXPECT_EQ(closed, com::kVariantFalse);

    ICdxCDReader* none = nullptr;
    EXPECT_EQ(manager_->CDReaderOpen(index_ + 5, 0, nullptr, nullptr, com::VARIANT{}, &none), com::kSOk);
    EXPECT_EQ(none, nullptr);
}

} // namespace
} // namespace recording_test
