// Tests of the COM stand-in: GUID text, activation from the class table, reference counts,
// by-reference variants and the COM error.
#include "outside/com/Com.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace com {
namespace {

// One row of the parsing table: valid rows must all give the same expected GUID, the others the
// zero GUID.
struct GuidTextCase {
    const char* text;
    bool valid;
};

TEST(ComGuid, ParsesTheTextFormsAndRefusesOthers) {
    // The text's fourth group, 9512, fills the first two of the eight trailing bytes and the last
    // group the other six, in reading order.
    const GUID expected = {0x185636FD, 0x71ED, 0x4AFA, {0x95, 0x12, 0xFA, 0x64, 0xDB, 0xB0, 0xB0, 0xDA}};
    // The refused rows each break one thing. In the one that lacks its last dash an extra digit
    // keeps the length at 38 characters, so a length check alone would not refuse it.
    const GuidTextCase cases[] = {
        {"{185636FD-71ED-4AFA-9512-FA64DBB0B0DA}", true},
        {"185636FD-71ED-4AFA-9512-FA64DBB0B0DA", true},
        {"{185636fd-71ed-4afa-9512-fa64dbb0b0da}", true},
        {"{185636FD-71ED-4AFA-9512-FA64DBB0B0DA", false},
        {"185636FD-71ED-4AFA-9512-FA64DBB0B0DA}", false},
        {"{185636FD-71ED-4AFA-9512FA64DBB0B0DA0}", false},
        {"{185636FD-71ED-4AFA-9512-FA64DBB0B0DG}", false},
        {"{185636FD+71ED-4AFA-9512-FA64DBB0B0DA}", false},
        {"", false},
        {nullptr, false},
    };
    for (const GuidTextCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(GuidFromString(c.text) == expected, c.valid);
        if (!c.valid) {
            // Differing from the expected GUID is not enough: a parse that stopped halfway could
            // leave some fields filled, and this check demands that all are zero.
            EXPECT_EQ(GuidFromString(c.text), GUID{});
        }
    }
}

// Fresh GUIDs are random ones (version 4, variant bits 10) and differ; a failing generator leaves the
// GUID zero and passes its failure on.
TEST(ComGuid, CreatesFreshRandomGuids) {
    GUID first;
    GUID second;
    ASSERT_EQ(CoCreateGuid(&first), kSOk);
    ASSERT_EQ(CoCreateGuid(&second), kSOk);
    EXPECT_NE(first, second);
    // The version is the top four bits of the third field, so 0x4ABC >> 12 gives 4.
    EXPECT_EQ(first.data3 >> 12, 4);
    // The mask keeps the top two bits: any byte from 0x80 to 0xBF passes.
    EXPECT_EQ(first.data4[0] & 0xC0, 0x80);
    EXPECT_EQ(CoCreateGuid(nullptr), kEPointer);
    // This generator writes a field before it fails, so the zero GUID expected below shows that
    // the partial result is wiped.
    const GuidGenerator previous = SetGuidGenerator([](GUID* guid) {
        guid->data1 = 7;
        return kEFail;
    });
    // Starts from a non-zero GUID, so that a zero result cannot be a leftover of the initial
    // value.
    GUID failed = first;
    EXPECT_EQ(CoCreateGuid(&failed), kEFail);
    EXPECT_EQ(failed, GUID{});
    // The replacement stays in force until the earlier generator is put back; without this the
    // next call would fail as well.
    SetGuidGenerator(previous);
    EXPECT_EQ(CoCreateGuid(&failed), kSOk);
    EXPECT_NE(failed, GUID{});
}

TEST(ComGuid, PrintsBracedUpperCase) {
    // Small values in the first two fields make missing zero padding visible: 0xABCD must print as
    // 0000ABCD and 0x0012 as 0012.
    const GUID guid = {0x0000ABCD, 0x0012, 0xF0E1, {0x01, 0x02, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xFF}};
    EXPECT_EQ(GuidToString(guid), "{0000ABCD-0012-F0E1-0102-A0B0C0D0E0FF}");
    EXPECT_EQ(GuidFromString(GuidToString(guid).c_str()), guid);
    EXPECT_EQ(GuidToString(kIidIUnknown), "{00000000-0000-0000-C000-000000000046}");
}

// A reference-counted test class with one interface of its own.
const GUID kIidTest = GuidFromString("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
// Also passed as an interface id in the refusal table, since TestObject answers only kIidIUnknown
// and kIidTest.
const GUID kClsidTest = GuidFromString("{11111111-2222-3333-4444-555555555555}");
std::atomic<int> liveObjects{0};

struct ITest : IUnknown {
    virtual int32_t Value() = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through an ITest pointer; its life
    // ends through Release alone.
    ~ITest() = default;
};

// Begins with one reference, which belongs to whoever made it, and deletes itself when Release
// brings the count to zero. The private destructor keeps it off the stack, and liveObjects lets a
// test see that the deletion took place.
class TestObject final : public ITest {
public:
    TestObject() { ++liveObjects; }
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return kEPointer;
        if (iid == kIidIUnknown || iid == kIidTest) {
            *object = static_cast<ITest*>(this);
            // The pointer handed out carries a reference of its own, which the receiver must
            // release.
            AddRef();
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // The new count is held in a local because the member no longer exists once the object has
        // deleted itself.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    int32_t Value() override { return 42; }

private:
    ~TestObject() { --liveObjects; }
    std::atomic<uint32_t> references_{1};
};

// The new object holds one reference. A successful query raises it to 2 and the Release here
// leaves 1, the caller's. A refused query adds none, so the same Release destroys the object and
// nothing leaks.
HRESULT MakeTestObject(const GUID& iid, void** object) {
    auto* made = new TestObject;
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

class ComActivation : public ::testing::Test {
protected:
    // Registered classes and this thread's initialisation would otherwise carry over: a test that
    // expects kSOk from its first CoInitialize would get kSFalse.
    void SetUp() override { ResetForTesting(); }
    void TearDown() override { ResetForTesting(); }
};

TEST_F(ComActivation, CreatesARegisteredClassAndCountsReferences) {
    ASSERT_EQ(CoInitialize(nullptr), kSOk);
    EXPECT_EQ(CoInitialize(nullptr), kSFalse);
    RegisterInprocClass(kClsidTest, &MakeTestObject);
    void* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(kClsidTest, nullptr, kClsctxInprocServer, kIidTest, &raw), kSOk);
    auto* test = static_cast<ITest*>(raw);
    EXPECT_EQ(test->Value(), 42);
    EXPECT_EQ(liveObjects.load(), 1);
    // The count runs 1 after creation, 2 here, 3 after the query, then 2, 1 and 0 through the
    // three releases. The one made through the IUnknown pointer lowers the same count.
    EXPECT_EQ(test->AddRef(), 2u);
    void* unknown = nullptr;
    ASSERT_EQ(test->QueryInterface(kIidIUnknown, &unknown), kSOk);
    EXPECT_EQ(static_cast<IUnknown*>(unknown)->Release(), 2u);
    EXPECT_EQ(test->Release(), 1u);
    EXPECT_EQ(test->Release(), 0u);
    EXPECT_EQ(liveObjects.load(), 0);
}

// One refused activation. Each row spoils a single condition and keeps the others good, so the
// expected result can have only that cause.
struct ActivationFailure {
    const char* name;
    bool initialise;
    bool registered;
    bool aggregate;
    uint32_t context;
    GUID iid;
    HRESULT expected;
};

TEST_F(ComActivation, RefusesWhatItCannotMake) {
    const ActivationFailure cases[] = {
        {"before CoInitialize", false, true, false, kClsctxInprocServer, kIidTest, kCoENotInitialized},
        {"unknown class", true, false, false, kClsctxInprocServer, kIidTest, kRegdbEClassNotReg},
        {"aggregation", true, true, true, kClsctxInprocServer, kIidTest, kClassENoAggregation},
        {"not in process", true, true, false, 0x4, kIidTest, kRegdbEClassNotReg},
        {"unknown interface", true, true, false, kClsctxInprocServer, kClsidTest, kENoInterface},
    };
    for (const ActivationFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from nothing; the unknown-class row would otherwise find the class that
        // the row before it registered.
        ResetForTesting();
        if (c.initialise) CoInitialize(nullptr);
        if (c.registered) RegisterInprocClass(kClsidTest, &MakeTestObject);
        // A non-null outer object is what asks for aggregation. It is released before the live
        // count is checked, so that it does not count itself.
        TestObject* outer = c.aggregate ? new TestObject : nullptr;
        // A non-null marker that is never dereferenced; it shows that a refused call overwrites
        // the output with null.
        void* raw = reinterpret_cast<void*>(uintptr_t{1});
        EXPECT_EQ(CoCreateInstance(kClsidTest, outer, c.context, c.iid, &raw), c.expected);
        EXPECT_EQ(raw, nullptr);
        if (outer) outer->Release();
        EXPECT_EQ(liveObjects.load(), 0);
    }
    // The last row left the thread initialised and the class registered, so the null output
    // pointer is the only thing wrong here.
    EXPECT_EQ(CoCreateInstance(kClsidTest, nullptr, kClsctxInprocServer, kIidTest, nullptr), kEPointer);
}

TEST_F(ComActivation, UninitialiseAndUnregisterTakeEffect) {
    CoInitialize(nullptr);
    RegisterInprocClass(kClsidTest, &MakeTestObject);
    UnregisterInprocClass(kClsidTest);
    void* raw = nullptr;
    EXPECT_EQ(CoCreateInstance(kClsidTest, nullptr, kClsctxInprocServer, kIidTest, &raw), kRegdbEClassNotReg);
    // Registered again so that the next refusal comes from the missing initialisation and not from
    // a missing class.
    RegisterInprocClass(kClsidTest, &MakeTestObject);
    CoUninitialize();
    CoUninitialize(); // not below zero
    EXPECT_EQ(CoCreateInstance(kClsidTest, nullptr, kClsctxInprocServer, kIidTest, &raw), kCoENotInitialized);
    // kSOk and not kSFalse: the thread counts as uninitialised again.
    EXPECT_EQ(CoInitialize(nullptr), kSOk);
}

TEST_F(ComActivation, InitialisationsAreCountedPerThread) {
    ASSERT_EQ(CoInitialize(nullptr), kSOk);
    // Neither starting value is an expected one, so results that the thread failed to write would
    // be noticed.
    HRESULT other = kEFail;
    int32_t otherAfter = -1;
    // The thread writes to this function's locals by reference; join ends it before they are read,
    // so no lock is needed.
    std::thread([&] {
        other = CoInitialize(nullptr);
        CoUninitialize();
        CoUninitialize(); // nothing of this thread's left: the first thread's stays
        otherAfter = CoInitializeCountOfThread();
    }).join();
    // A count shared by the process would have answered kSFalse, as the first thread was already
    // initialised.
    EXPECT_EQ(other, kSOk);
    EXPECT_EQ(otherAfter, 0);
    EXPECT_EQ(CoInitializeCountOfThread(), 1);
    RegisterInprocClass(kClsidTest, &MakeTestObject);
    void* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(kClsidTest, nullptr, kClsctxInprocServer, kIidTest, &raw), kSOk);
    static_cast<ITest*>(raw)->Release();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCountOfThread(), 0);
}

TEST(ComVariant, ByReferenceKeepsTheWholePointer) {
    static_assert(sizeof(void*) == 8);
    VARIANT variant;
    EXPECT_EQ(variant.vt, kVtEmpty);
    EXPECT_EQ(variant.byref, nullptr);
    // An address with bits above 32 set survives the trip.
    void* address = reinterpret_cast<void*>(uintptr_t{0x00007F1234567890});
    variant.vt = kVtByRef | kVtUI4;
    variant.byref = address;
    const VARIANT copy = variant;
    // The by-reference flag 0x4000 and the type 0x13 are combined in one field.
    EXPECT_EQ(copy.vt, 0x4013);
    // Held in 32 bits, the address would have come back as 0x34567890.
    EXPECT_EQ(copy.byref, address);
}

TEST(ComError, CarriesResultInterfaceAndId) {
    TestObject* source = new TestObject;
    try {
        CheckResult(kEInvalidArg, source, kIidTest);
        // Reached only if CheckResult returns instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), kEInvalidArg);
        EXPECT_EQ(error.Source(), source);
        EXPECT_EQ(error.Iid(), kIidTest);
        EXPECT_STREQ(error.what(), "COM error 0x80070057");
    }
    // kSFalse is a success code, so it is handed back to the caller and not thrown.
    EXPECT_EQ(CheckResult(kSFalse, source, kIidTest), kSFalse);
    EXPECT_EQ(CheckResult(kSOk, nullptr, kIidTest), kSOk);
    source->Release();
}

} // namespace
} // namespace com
