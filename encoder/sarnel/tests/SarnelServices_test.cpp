// Tests of the services Sarnel gives the encoder framework, read through the tables its callback
// fills, with and without a current encode job.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SarnelServices.h"
#include "encoder/sarnel/tests/SarnelFixture.h"
#include "outside/encoder-framework/Services.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

namespace {

using Tondrel::VResult;

// The settings suite's item 5: a record whose byte 52 starts the host's text.
char g_hostRecord[128];
// QueryItem keeps the last host value it was given here, so that a test can compare it with the 31
// that SetUp puts in the compile record.
int32_t g_askedHostValue = 0;
// The host value is noted before the item is checked, so a refused item leaves its mark too. Item
// 5 gets the address of g_hostRecord, not a copy: the reader sees whatever the test last wrote
// there.
int32_t QueryItem(int32_t item, intptr_t* value, int32_t hostValue) {
    g_askedHostValue = hostValue;
    if (item != 5) return host::kSuiteErrUnsupported;
    *value = reinterpret_cast<intptr_t>(g_hostRecord);
    return host::kSuiteErrNone;
}
// Only the third entry is filled; a call through one of the others would go through a null
// pointer.
const host::SettingsSuite kSettings = {nullptr, nullptr, QueryItem, nullptr};

class SarnelServices : public sarnel_test::AppDataTest {
protected:
    // The three tables are filled once, before a job exists. The tests then call the same function
    // pointers with and without a job, which shows that the services look up the current job at
    // each call. A failed ASSERT here skips the test's body, but TearDown still runs.
    void SetUp() override {
        AppDataTest::SetUp();
        sarnel::Module().baseFolder = "C:\\Host\\";
        compile_ = std::make_unique<host::CompileRecord>();
        compile_->hostValue = 31;
        ASSERT_EQ(sarnel::ProvideService(Tondrel::kHostServiceName, 0, &hostService_), 0u);
        ASSERT_EQ(sarnel::ProvideService(Tondrel::kHintServiceName, 0, &hint_), 0u);
        ASSERT_EQ(sarnel::ProvideService(Tondrel::kAdvanceHintServiceName, 0, &advance_), 0u);
    }
    // The module outlives the test, so the suite and base folder set here must not reach the next
    // one.
    void TearDown() override {
        sarnel::Module().settingsSuite = nullptr;
        sarnel::Module().baseFolder.clear();
        AppDataTest::TearDown();
    }
    // Reads a text in two calls: a null buffer asks for the count, which includes the terminator,
    // and the second call fills a buffer of that size. "C:\Host\" has 8 characters, so the count
    // is 9 and 8 remain after pop_back. The '?' filling makes characters the getter did not write
    // show up in the comparison.
    std::u16string Text(Tondrel::HostTextGetter getter) const {
        uint32_t count = 0;
        EXPECT_EQ(getter(nullptr, &count), 0u);
        std::u16string text(count, u'?');
        EXPECT_EQ(getter(text.data(), &count), 0u);
        if (!text.empty()) text.pop_back(); // the terminator
        return text;
    }

    std::unique_ptr<host::CompileRecord> compile_;
    Tondrel::HostService hostService_ = {};
    Tondrel::HintService hint_ = {};
    Tondrel::AdvanceHintService advance_ = {};
};

TEST_F(SarnelServices, KeptBytesNeedAJobAndLastIntoTheNextOne) {
    uint32_t size = 99;
    EXPECT_EQ(hostService_.fetchBytes(nullptr, &size), 0xc00b0002u);
    EXPECT_EQ(hostService_.storeBytes("twelve bytes", 12), 0u); // no job: nothing kept
    {
        sarnel::EncodeJob job(compile_.get());
        EXPECT_EQ(sarnel::Module().currentJob, &job);
        EXPECT_EQ(hostService_.fetchBytes(nullptr, &size), 0xc00b0002u);
        // The refused calls leave the size as it was.
        EXPECT_EQ(size, 99u);
        EXPECT_EQ(hostService_.storeBytes("twelve bytes", 12), 0u);
        // A null buffer asks only for the size; the next call passes that size with a buffer to
        // get the bytes.
        ASSERT_EQ(hostService_.fetchBytes(nullptr, &size), 0u);
        EXPECT_EQ(size, 12u);
        char buffer[12] = {};
        ASSERT_EQ(hostService_.fetchBytes(buffer, &size), 0u);
        EXPECT_EQ(std::string(buffer, 12), "twelve bytes");
    }
    EXPECT_EQ(sarnel::Module().currentJob, nullptr);
    // Between jobs the bytes cannot be reached, yet they are not lost: the next job on the same
    // compile record finds all 12.
    EXPECT_EQ(hostService_.fetchBytes(nullptr, &size), 0xc00b0002u);
    sarnel::EncodeJob next(compile_.get());
    ASSERT_EQ(hostService_.fetchBytes(nullptr, &size), 0u);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(next.Names().format, u"Windows Media");
}

TEST_F(SarnelServices, HostTextsComeFromTheBaseFolderAndTheSettingsSuite) {
    EXPECT_EQ(Text(hostService_.baseFolder), u"C:\\Host\\");
    EXPECT_EQ(Text(hostService_.writersFolder), u"C:\\Host\\Sarnel\\Writers\\");
    EXPECT_EQ(Text(hostService_.codecsFolder), u"C:\\Host\\Sarnel\\Codecs\\");
    EXPECT_EQ(Text(hostService_.systemPresetsFolder), u"C:\\Host\\Sarnel\\Presets\\system\\");
    uint32_t code = 9, subCode = 9;
    EXPECT_EQ(hostService_.language(&code, &subCode), 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(subCode, 0u);

    // The z's show that the text is read from byte 52 and ends at its zero byte: another start
    // would bring z's into the path.
    std::memset(g_hostRecord, 'z', sizeof g_hostRecord);
    std::strcpy(g_hostRecord + 52, "D:\\Projects\\one.prproj");
    uint32_t count = 77;
    // The result is 0 although there is no text, so a caller can tell only by the unchanged count.
    EXPECT_EQ(hostService_.hostPath(nullptr, &count), 0u); // no job
    EXPECT_EQ(count, 77u);
    sarnel::EncodeJob job(compile_.get());
    EXPECT_EQ(hostService_.hostPath(nullptr, &count), 0u); // no settings suite
    EXPECT_EQ(count, 77u);
    // The suite is set after the job was made and is still found, so it is read when the path is
    // asked for.
    sarnel::Module().settingsSuite = &kSettings;
    EXPECT_EQ(Text(hostService_.hostPath), u"D:\\Projects\\one.prproj");
    EXPECT_EQ(g_askedHostValue, 31);
}

TEST_F(SarnelServices, HintsDescribeTheWorkingRecordAndNeedAJob) {
    uint32_t a = 0x77, b = 0x77;
    // Slots 0 and 6 are left out because they are null, as checked below.
    for (const size_t slot : {1, 2, 3, 4, 5, 7, 8, 9, 10})
        EXPECT_EQ(hint_.slots[slot](&a, &b), 0xc00d0002u) << slot;
    EXPECT_EQ(advance_.slots[0](&a, &b), 0xc00d0002u);
    EXPECT_EQ(a, 0x77u);
    EXPECT_EQ(hint_.slots[0], nullptr);
    EXPECT_EQ(hint_.slots[6], nullptr);

    sarnel::EncodeJob job(compile_.get());
    uint8_t* out = compile_->output;
    host::SetOutputU32(out, 565, 720);
    host::SetOutputU32(out, 569, 480);
    host::SetOutputU32(out, 613, 10);
    host::SetOutputU32(out, 617, 11);
    ASSERT_EQ(hint_.slots[1](&a, &b), 0u);
    EXPECT_EQ(a, 720u);
    EXPECT_EQ(b, 480u);
    ASSERT_EQ(advance_.slots[0](&a, &b), 0u);
    EXPECT_EQ(a, 10u);
    EXPECT_EQ(b, 11u);
    EXPECT_EQ(hint_.slots[4](nullptr, nullptr), 0u);
    EXPECT_EQ(hint_.slots[10](nullptr, nullptr), 0u);
    // Even with a job, slot 9 gives the result that the other slots give without one.
    EXPECT_EQ(hint_.slots[9](&a, nullptr), 0xc00d0002u);

    const struct {
        size_t slot;
        size_t offset;
        uint32_t field;
        VResult result;
        uint32_t answer; // 0x77: left untouched
    } rows[] = {
        {3, 585, 0, 0, 2},
        {3, 585, 2, 0, 36},
        {3, 585, 3, 0, 32},
        {3, 585, 1, 0xFFFFFFFF, 0x77},
        {3, 585, 7, 0, 0x77},
        {5, 601, 1, 0, 4},
        {5, 601, 2, 0, 3},
        {5, 601, 3, 0, 63},
        {5, 601, 4, 0, 0xFFFFFFFF},
        {7, 597, 1, 0, 1},
        {7, 597, 2, 0xFFFFFFFF, 0x77},
        {7, 597, 3, 0, 2},
        {7, 597, 4, 0, 8},
        {7, 597, 5, 0, 16},
        {7, 597, 6, 0, 16},
    };
    // The answer is reset for each row because a result of 0 does not prove that one was written:
    // value 7 at offset 585 succeeds and leaves 0x77.
    for (const auto& row : rows) {
        host::SetOutputU32(out, row.offset, row.field);
        uint32_t answer = 0x77;
        EXPECT_EQ(hint_.slots[row.slot](&answer, nullptr), row.result) << row.slot << " " << row.field;
        EXPECT_EQ(answer, row.answer) << row.slot << " " << row.field;
    }
    // 5.1 leaves the pixel aspect as it is.
    host::SetOutputU32(out, 601, 3);
    ASSERT_EQ(advance_.slots[0](&a, &b), 0u);
    EXPECT_EQ(a, 10u);

    // The hints follow the record the job names as its working copy.
    uint8_t working[host::kOutputRecordBytes] = {};
    // The compile record still holds 720, so a width of 352 can only come from the working copy.
    host::SetOutputU32(working, 565, 352);
    job.SetWorkingRecord(working);
    ASSERT_EQ(hint_.slots[1](&a, &b), 0u);
    EXPECT_EQ(a, 352u);
}

TEST_F(SarnelServices, MemoryIsTheHostsAndOtherNamesAreLeftAlone) {
    Tondrel::MemoryService memory = {};
    ASSERT_EQ(sarnel::ProvideService(Tondrel::kMemoryServiceName, 0, &memory), 0u);
    const uint32_t before = host::LiveHostPointers();
    void* object = memory.allocate(24, 5);
    // A request for 0 bytes still gives a pointer that the host counts as live and that has to be
    // freed.
    void* buffer = memory.allocate(0, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(host::LiveHostPointers(), before + 2);
    memory.freeObject(object);
    memory.freeBuffer(buffer);
    EXPECT_EQ(host::LiveHostPointers(), before);

    // Unknown names also return 0, so only the slots can show that nothing was written. The
    // sentinel is not null, so clearing the table would be noticed as well.
    void* untouched[12];
    void* const sentinel = &untouched;
    for (const char* other : {"Tonvel Host Service2", "Tonvel Hint", "Tonvel Error Manager Service"}) {
        for (void*& slot : untouched) slot = sentinel;
        EXPECT_EQ(sarnel::ProvideService(other, 0, untouched), 0u);
        for (void* slot : untouched) EXPECT_EQ(slot, sentinel) << other;
    }
}

} // namespace
