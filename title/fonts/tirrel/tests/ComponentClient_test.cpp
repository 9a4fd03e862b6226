// Tests of the component-binding client over the initialiser stand-in: what it looks up and in which
// order, where a missing procedure stops it, re-binding after unregistrations, the error holders, the
// stream terminators, and binding through catalogs.
#include "title/fonts/tirrel/ComponentClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "outside/belvin/Belvin.h"
#include "title/fonts/tirrel/FontEngine.h"

namespace {

struct Pair {
    std::string method, type;
};

// The tables as the client binds them, each in its own order (the client looks them up last first).
const std::vector<Pair> kContainerRows = {
    {"NewFullContainer", "ZVBNewFullContainerV3Proc"},
    {"NewContainer", "ZVBNewContainerV2Proc"},
    {"CloneContainer", "ZVBCloneContainerProc"},
    {"AddRef", "ZVBAddRefContainerV2Proc"},
    {"Release", "ZVBReleaseContainerProc"},
    {"DecrementWithoutDelete", "ZVBDecrementWithoutDeleteProc"},
    {"DeleteUnownedContainer", "ZVBDeleteUnownedContainerProc"},
    {"RegisterInterface", "ZVBRegisterInterfaceV2Proc"},
    {"RegisterInstance", "ZVBRegisterInstanceV2Proc"},
    {"GetMethod", "ZVBGetMethodV3Proc"},
    {"GetParentMethod", "ZVBGetParentMethodV2Proc"},
    {"GetInstance", "ZVBGetInstanceProc"},
    {"NGetInstance", "ZVBNGetInstanceProc"},
    {"GetSignature", "ZVBGetSignatureProc"},
    {"DebugGetRefCountAddr", "ZVBGetRefCountAddrProc"},
    {"GetOffsetToPrimaryInstance", "ZVBGetOffsetToPrimaryInstProc"},
};
const std::vector<Pair> kErrorRows = {
    {"NewError", "ZVBNewErrorProc"},
    {"GetCoreError", "ZVBGetCoreErrorProc"},
    {"AddRef", "ZVBErrorAddRefProcV2"},
    {"Release", "ZVBErrorReleaseProc"},
    {"GetErrorMessage", "ZVBErrorGetMessageProc"},
    {"GetComponent", "ZVBErrorGetComponentProc"},
    {"GetID", "ZVBErrorGetIDProc"},
    {"GetErrorInfo", "ZVBGetErrorInfoProc"},
};
const std::vector<Pair> kStringRows = {
    {"NewStringAtom", "ZVBNewStringAtomProc"},
    {"DeleteStringAtom", "ZVBDeleteStringAtomProc"},
    {"GetCString", "ZVBGetCStringProc"},
    {"AddRef", "ZVBAddRefStringAtomProc"},
};
const std::vector<Pair> kMemoryRows = {
    {"Alloc", "ZVBMemAllocProc"},
    {"Realloc", "ZVBMemReallocProc"},
    {"Free", "ZVBMemFreeProc"},
    {"GetBlockSize", "ZVBMemGetBlockSizeProc"},
};

std::vector<std::string> ExpectedBinding() {
    std::vector<std::string> rows;
    for (const char* core : {"ZVBRegisterProcAddress", "ZVBReportError", "ZVBUnregisterInterface",
                             "ZVBGetUnregisterCountAddr", "ZVBIsMultiThreaded"})
        rows.push_back(std::string("ZVB ") + core + " " + core);
    auto table = [&rows](const char* name, const std::vector<Pair>& pairs) {
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            rows.push_back(std::string(name) + " " + it->method + " " + it->type);
    };
    table("ZVBContainerInterface", kContainerRows);
    table("ZVBErrorInterface", kErrorRows);
    table("ZVBStringInterface", kStringRows);
    table("ZVBMemoryInterface", kMemoryRows);
    return rows;
}

std::vector<std::string> Lookups() {
    std::vector<std::string> rows;
    for (const belvin::Lookup& lookup : belvin::LookupsForTesting())
        rows.push_back(lookup.component + " " + lookup.procedure + " " + lookup.type);
    return rows;
}

class ComponentClientTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        tirrel::ZVBUnbindClient();
        belvin::ResetForTesting();
    }
    // Unbound, with every table out of date and an empty look-up log.
    void Fresh() {
        tirrel::ZVBUnbindClient();
        belvin::ResetForTesting();
        belvin::RaiseUnregisterCountForTesting();
    }
    belvin::LookupProc Lookup() {
        belvin::LookupProc lookup = belvin::InitBelvinComponents();
        belvin::TerminateBelvinComponents();
        return lookup;
    }
};

TEST_F(ComponentClientTest, BindsCoreProceduresAndTablesInOrder) {
    ASSERT_TRUE(tirrel::ZVBBindClient(Lookup()));
    EXPECT_TRUE(tirrel::ZVBClientBound());
    EXPECT_EQ(Lookups(), ExpectedBinding());
    // Bound already: nothing more is looked up.
    belvin::ResetForTesting();
    EXPECT_TRUE(tirrel::ZVBBindClient(Lookup()));
    EXPECT_TRUE(Lookups().empty());
    EXPECT_FALSE(tirrel::ZVBBindClient(nullptr) && !tirrel::ZVBClientBound());
}

TEST_F(ComponentClientTest, AMissingProcedureFailsAtItsStep) {
    struct Row {
        const char* component;
        const char* procedure;
        const char* type;
    };
    const Row rows[] = {
        {"ZVB", "ZVBRegisterProcAddress", "ZVBRegisterProcAddress"},
        {"ZVB", "ZVBIsMultiThreaded", "ZVBIsMultiThreaded"},
        {"ZVBContainerInterface", "GetOffsetToPrimaryInstance", "ZVBGetOffsetToPrimaryInstProc"},
        {"ZVBContainerInterface", "NewFullContainer", "ZVBNewFullContainerV3Proc"},
        {"ZVBErrorInterface", "GetCoreError", "ZVBGetCoreErrorProc"},
        {"ZVBStringInterface", "NewStringAtom", "ZVBNewStringAtomProc"},
        {"ZVBMemoryInterface", "Alloc", "ZVBMemAllocProc"},
    };
    const std::vector<std::string> all = ExpectedBinding();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.procedure);
        Fresh();
        belvin::DropProcedureForTesting(row.component, row.procedure);
        const int32_t errors = belvin::ErrorReferencesForTesting();
        EXPECT_FALSE(tirrel::ZVBBindClient(Lookup()));
        EXPECT_FALSE(tirrel::ZVBClientBound());
        EXPECT_EQ(belvin::ErrorReferencesForTesting(), errors) << "a failed binding keeps no core error";
        // The look-ups stop at the missing one.
        const std::string missing = std::string(row.component) + " " + row.procedure + " " + row.type;
        const auto at = std::find(all.begin(), all.end(), missing);
        ASSERT_NE(at, all.end());
        EXPECT_EQ(Lookups(), std::vector<std::string>(all.begin(), at + 1));
    }
    EXPECT_FALSE(tirrel::ZVBBindClient(nullptr));
}

TEST_F(ComponentClientTest, TablesBindAgainWhenInterfacesAreUnregistered) {
    ASSERT_TRUE(tirrel::ZVBBindClient(Lookup()));
    belvin::ResetForTesting();
    EXPECT_TRUE(tirrel::ZVBBindInterface(tirrel::ZVBInterface::Error));
    EXPECT_TRUE(Lookups().empty()); // current
    belvin::RaiseUnregisterCountForTesting();
    EXPECT_TRUE(tirrel::ZVBBindInterface(tirrel::ZVBInterface::Error));
    EXPECT_EQ(Lookups().size(), kErrorRows.size());
    EXPECT_EQ(Lookups().front(), "ZVBErrorInterface GetErrorInfo ZVBGetErrorInfoProc");
    belvin::ResetForTesting();
    // Copying an error holder uses the error table and so brings it up to date first.
    belvin::RaiseUnregisterCountForTesting();
    { ZVB_NT::CZVBError copy(tirrel::ZVBCoreError(0)); }
    EXPECT_EQ(Lookups().size(), kErrorRows.size());
    // The cache table is bound only when asked: the lazy list is empty.
    belvin::ResetForTesting();
    EXPECT_TRUE(tirrel::ZVBBindInterface(tirrel::ZVBInterface::Cache));
    EXPECT_EQ(Lookups().size(), 15u);
}

TEST_F(ComponentClientTest, ErrorHoldersCountReferences) {
    // A binding that failed part way (an earlier test) may have left its holders filled.
    const int32_t before = belvin::ErrorReferencesForTesting() - (tirrel::ZVBCoreError(0).get() ? 1 : 0) -
                           (tirrel::ZVBCoreError(1).get() ? 1 : 0);
    ASSERT_TRUE(tirrel::ZVBBindClient(Lookup()));
    EXPECT_EQ(belvin::ErrorReferencesForTesting(), before + 2);
    EXPECT_STREQ(tirrel::ZVBCoreError(0).what(), "core error 0");
    EXPECT_STREQ(tirrel::ZVBCoreError(1).what(), "core error 1");
    {
        ZVB_NT::CZVBError copy(tirrel::ZVBCoreError(1));
        EXPECT_EQ(belvin::ErrorReferencesForTesting(), before + 3);
        ZVB_NT::CZVBError other;
        other = copy; // exchanges: the copy's reference moves, the empty one is released
        EXPECT_EQ(belvin::ErrorReferencesForTesting(), before + 4);
        EXPECT_EQ(other.get(), tirrel::ZVBCoreError(1).get());
    }
    EXPECT_EQ(belvin::ErrorReferencesForTesting(), before + 2);
    const int32_t strings = belvin::StringReferencesForTesting();
    EXPECT_STREQ(ZVB_NT::CZVBError().what(), "Invalid CZVBError");
    EXPECT_EQ(belvin::StringReferencesForTesting(), strings); // the atoms it made are deleted
    tirrel::ZVBUnbindClient();
    EXPECT_EQ(belvin::ErrorReferencesForTesting(), before);
    EXPECT_EQ(tirrel::ZVBCoreError(0).get(), nullptr);
}

int g_streamsDestroyed = 0;

class CountedStream : public ZVB_NT::CZVBStream {
public:
    using CZVBStream::CZVBStream;
    ~CountedStream() override { ++g_streamsDestroyed; }
};

TEST_F(ComponentClientTest, ReleaseTerminatesEveryStreamKind) {
    int terminators = 0;
    for (auto* object = ZVB_NT::TerminatorList().first(); object != nullptr; object = object->next())
        ++terminators;
    EXPECT_EQ(terminators, 3);
    EXPECT_TRUE(ZVB_NT::LazyList().empty());

    ASSERT_TRUE(tirrel::ZVBBindClient(Lookup()));
    g_streamsDestroyed = 0;
    new CountedStream(ZVB_NT::SimpleStreams());
    new CountedStream(ZVB_NT::RewindableStreams());
    new CountedStream(ZVB_NT::PositionableStreams());
    new CountedStream(ZVB_NT::PositionableStreams());
    tirrel::ZVBUnbindClient();
    EXPECT_EQ(g_streamsDestroyed, 4);
    EXPECT_TRUE(ZVB_NT::SimpleStreams().empty());
    EXPECT_TRUE(ZVB_NT::PositionableStreams().empty());

    // Forgetting empties a list and destroys nothing.
    CountedStream kept(ZVB_NT::SimpleStreams());
    ZVB_NT::TerminatorList().first()->Forget();
    EXPECT_TRUE(ZVB_NT::SimpleStreams().empty());
    EXPECT_EQ(g_streamsDestroyed, 4);
}

TEST_F(ComponentClientTest, CatalogsShareOneBinding) {
    const int32_t starts = belvin::StartsForTesting();
    tirrel::FontCatalog* first = tirrel::FECreateEngine(0, 0);
    EXPECT_TRUE(tirrel::ZVBClientBound());
    EXPECT_EQ(Lookups(), ExpectedBinding());
    belvin::ResetForTesting();
    tirrel::FontCatalog* second = tirrel::FECreateEngine(0, 0);
    EXPECT_TRUE(Lookups().empty()); // found bound
    EXPECT_EQ(belvin::StartsForTesting(), starts + 2);
    tirrel::FEDestroyEngine(first); // the first destroyed releases the client
    EXPECT_FALSE(tirrel::ZVBClientBound());
    tirrel::FEDestroyEngine(second);
    EXPECT_EQ(belvin::StartsForTesting(), starts);
}

TEST_F(ComponentClientTest, CatalogWorksWithoutLookup) {
    belvin::SetNoLookupForTesting(true);
    tirrel::FontCatalog* catalog = tirrel::FECreateEngine(0, 0);
    ASSERT_NE(catalog, nullptr);
    EXPECT_FALSE(tirrel::ZVBClientBound());
    EXPECT_EQ(tirrel::FEGetFontCount(catalog, 1), 0);
    EXPECT_EQ(tirrel::FERebuildFontList(catalog, 0), 1);
    tirrel::FEDestroyEngine(catalog);

    // A binding that fails part way leaves the catalog working too.
    belvin::SetNoLookupForTesting(false);
    belvin::DropProcedureForTesting("ZVBMemoryInterface", "Free");
    catalog = tirrel::FECreateEngine(0, 0);
    ASSERT_NE(catalog, nullptr);
    EXPECT_FALSE(tirrel::ZVBClientBound());
    EXPECT_EQ(tirrel::FERebuildFontList(catalog, 0), 1);
    tirrel::FEDestroyEngine(catalog);
}

} // namespace
