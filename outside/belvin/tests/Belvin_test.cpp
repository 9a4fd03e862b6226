// Tests of the component initialiser stand-in: the look-up's rows and switches, start counts, the
// reference counts of its errors and atoms, and the one re-entrant lock it hands out.
#include "outside/belvin/Belvin.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/win32/Sync.h"

namespace {

// Exercises the stub system by the steps a client takes: start it, look procedures up by name,
// cast and call them. The state is process-wide, so TearDown clears the log and switches and ends
// leftover starts after each test. Reference totals and the unregister count are not reset, so
// tests compare them with a value read beforehand.
class BelvinTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The reset does not touch the start count, hence the loop after it, which takes one start
        // off per pass.
        belvin::ResetForTesting();
        while (belvin::StartsForTesting() > 0) belvin::TerminateBelvinComponents();
    }
};

TEST_F(BelvinTest, LookupAnswersByComponentProcedureAndType) {
    const belvin::LookupProc lookup = belvin::InitBelvinComponents();
    ASSERT_NE(lookup, nullptr);
    // Holds because TearDown brings the count back to 0 after every test.
    EXPECT_EQ(belvin::StartsForTesting(), 1);
    EXPECT_NE(lookup("ZVB", "ZVBGetUnregisterCountAddr", "ZVBGetUnregisterCountAddr"), nullptr);
    EXPECT_NE(lookup("ZVBErrorInterface", "AddRef", "ZVBErrorAddRefProcV2"), nullptr);
    // A known method under another type name, or under another interface, is not found.
    EXPECT_EQ(lookup("ZVBErrorInterface", "AddRef", "ZVBAddRefStringAtomProc"), nullptr);
    EXPECT_EQ(lookup("ZVBMemoryInterface", "GetCoreError", "ZVBGetCoreErrorProc"), nullptr);
    // Null names are accepted: they match no row but still add a log entry.
    EXPECT_EQ(lookup(nullptr, nullptr, nullptr), nullptr);
    // Two hits and three misses make five entries. ASSERT stops the test before the index below
    // could run past a shorter log.
    ASSERT_EQ(belvin::LookupsForTesting().size(), 5u);
    EXPECT_EQ(belvin::LookupsForTesting()[1].procedure, "AddRef");
    belvin::TerminateBelvinComponents();
    belvin::TerminateBelvinComponents(); // without a start: nothing
    EXPECT_EQ(belvin::StartsForTesting(), 0);
}

TEST_F(BelvinTest, SwitchesDropTheLookupAProcedureAndRaiseTheCount) {
    belvin::SetNoLookupForTesting(true);
    // This start answers null yet is counted, so with the next one TearDown has two to end.
    EXPECT_EQ(belvin::InitBelvinComponents(), nullptr);
    belvin::SetNoLookupForTesting(false);
    const belvin::LookupProc lookup = belvin::InitBelvinComponents();
    ASSERT_NE(lookup, nullptr);
    belvin::DropProcedureForTesting("ZVBStringInterface", "GetCString");
    EXPECT_EQ(lookup("ZVBStringInterface", "GetCString", "ZVBGetCStringProc"), nullptr);
    EXPECT_NE(lookup("ZVBStringInterface", "AddRef", "ZVBAddRefStringAtomProc"), nullptr);

    auto countAddress = reinterpret_cast<belvin::UnregisterCountAddrProc>(
        lookup("ZVB", "ZVBGetUnregisterCountAddr", "ZVBGetUnregisterCountAddr"));
    ASSERT_NE(countAddress, nullptr);
    // Only the difference is checked, because earlier raises in the process would still be in the
    // count.
    const int32_t before = *countAddress();
    belvin::RaiseUnregisterCountForTesting();
    EXPECT_EQ(*countAddress(), before + 1);
}

TEST_F(BelvinTest, ErrorsAndAtomsCountTheirReferences) {
    const belvin::LookupProc lookup = belvin::InitBelvinComponents();
    auto core = reinterpret_cast<belvin::GetCoreErrorProc>(
        lookup("ZVBErrorInterface", "GetCoreError", "ZVBGetCoreErrorProc"));
    auto addRef = reinterpret_cast<belvin::ErrorReferenceProc>(
        lookup("ZVBErrorInterface", "AddRef", "ZVBErrorAddRefProcV2"));
    auto release = reinterpret_cast<belvin::ErrorReferenceProc>(
        lookup("ZVBErrorInterface", "Release", "ZVBErrorReleaseProc"));
    auto message = reinterpret_cast<belvin::ErrorMessageProc>(
        lookup("ZVBErrorInterface", "GetErrorMessage", "ZVBErrorGetMessageProc"));
    auto text = reinterpret_cast<belvin::GetCStringProc>(
        lookup("ZVBStringInterface", "GetCString", "ZVBGetCStringProc"));
    auto newAtom = reinterpret_cast<belvin::NewStringAtomProc>(
        lookup("ZVBStringInterface", "NewStringAtom", "ZVBNewStringAtomProc"));
    auto deleteAtom = reinterpret_cast<belvin::StringAtomProc>(
        lookup("ZVBStringInterface", "DeleteStringAtom", "ZVBDeleteStringAtomProc"));
    // A call through a null pointer would crash the run, so all seven are checked before the first
    // use.
    ASSERT_TRUE(core && addRef && release && message && text && newAtom && deleteAtom);

    const int32_t errors = belvin::ErrorReferencesForTesting();
    void* error = core(1);
    addRef(error);
    // One error object, two references: one from core and one from addRef.
    EXPECT_EQ(belvin::ErrorReferencesForTesting(), errors + 2);
    // Read while the error is still held. The atom is only lent, so it is not passed to
    // deleteAtom.
    EXPECT_EQ(std::string(text(message(error))), "core error 1");
    release(error);
    // Takes the error's count from 1 to 0 and frees it; neither it nor its message may be used
    // from here on.
    release(error);
    EXPECT_EQ(belvin::ErrorReferencesForTesting(), errors);

    const int32_t strings = belvin::StringReferencesForTesting();
    void* atom = newAtom("Invalid CZVBError");
    EXPECT_EQ(std::string(text(atom)), "Invalid CZVBError");
    EXPECT_EQ(belvin::StringReferencesForTesting(), strings + 1);
    deleteAtom(atom);
    EXPECT_EQ(belvin::StringReferencesForTesting(), strings);
}

TEST_F(BelvinTest, OneReentrantCriticalSection) {
    win32::CriticalSection* section = belvin::GetBelvinInitializerCriticalSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section, belvin::GetBelvinInitializerCriticalSection());
    section->Enter();
    // With TryEnter, a lock that refused its owner would fail this check instead of blocking the
    // test.
    EXPECT_TRUE(section->TryEnter()); // the owner enters again
    // One Leave per entry; the section lives as long as the process and would otherwise stay held.
    section->Leave();
    section->Leave();
}

} // namespace
