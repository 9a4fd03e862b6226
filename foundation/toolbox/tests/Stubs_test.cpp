// Tests of the stub table (every row's export, fixed result and report), Gestalt and the low-memory
// accessors.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Cursors.h"
#include "foundation/toolbox/DialogManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/MenuManager.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Printing.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/Stubs.h"
#include "foundation/toolbox/TextUtilities.h"
#include "foundation/toolbox/ToolUtilities.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <string>
#include <vector>

using elvast::toolbox::StubResult;
using elvast::toolbox::StubType;

// The reporting stubs have no declaration in the library's headers: the rows declare them here.
#define ELVAST_STUB(name, module, result, reports) STUB_TEST_DECLARE_##reports(name, result)
#define STUB_TEST_DECLARE_Reports(name, result) ELVAST_C StubType<StubResult::result> name();
#define STUB_TEST_DECLARE_Silent(name, result)
#include "foundation/toolbox/Stubs.def"
#undef STUB_TEST_DECLARE_Silent
#undef STUB_TEST_DECLARE_Reports
#undef ELVAST_STUB

// The shared bodies of the silent stubs.
extern "C" void elvast_stub_None();
extern "C" int16_t elvast_stub_Zero16();
extern "C" void* elvast_stub_ZeroOrNull();
extern "C" Boolean elvast_stub_False();
extern "C" Boolean elvast_stub_True();

namespace {

struct StubRow {
    const char* name;
    const char* module; // null: silent
    StubResult result;
    void* address;
};

const StubRow kStubRows[] = {
#define ELVAST_STUB(name, module, result, reports)                                                           \
    {#name, module, StubResult::result, reinterpret_cast<void*>(&name)},
#include "foundation/toolbox/Stubs.def"
#undef ELVAST_STUB
};

struct Report {
    std::string module, call, note;
};
std::vector<Report> g_reports;

void Observe(const char* module, const char* call, const char* note) {
    g_reports.push_back(
        {module != nullptr ? module : "", call != nullptr ? call : "", note != nullptr ? note : ""});
}

// Calls the row's function without arguments (every stub ignores them) and answers its result as a
// number; -99 for no result.
int64_t CallRow(const StubRow& row) {
    switch (row.result) {
    case StubResult::None:
        reinterpret_cast<void (*)()>(row.address)();
        return -99;
    case StubResult::Zero16:
    case StubResult::Unimplemented:
        return reinterpret_cast<int16_t (*)()>(row.address)();
    case StubResult::ZeroOrNull:
        return int64_t(reinterpret_cast<intptr_t>(reinterpret_cast<void* (*)()>(row.address)()));
    case StubResult::False:
    case StubResult::True:
        return reinterpret_cast<Boolean (*)()>(row.address)();
    }
    return -100;
}

int64_t Expected(StubResult result) {
    switch (result) {
    case StubResult::None:
        return -99;
    case StubResult::Unimplemented:
        return -4;
    case StubResult::True:
        return 1;
    default:
        return 0;
    }
}

void* SharedBody(StubResult result) {
    switch (result) {
    case StubResult::None:
        return reinterpret_cast<void*>(&elvast_stub_None);
    case StubResult::Zero16:
        return reinterpret_cast<void*>(&elvast_stub_Zero16);
    case StubResult::ZeroOrNull:
        return reinterpret_cast<void*>(&elvast_stub_ZeroOrNull);
    case StubResult::False:
        return reinterpret_cast<void*>(&elvast_stub_False);
    case StubResult::True:
        return reinterpret_cast<void*>(&elvast_stub_True);
    default:
        return nullptr;
    }
}

class StubsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        elvast::toolbox::SetStubObserver(Observe);
    }
    void TearDown() override { elvast::toolbox::SetStubObserver(nullptr); }
};

TEST_F(StubsTest, EveryRowAnswersItsFixedResultAndReportsOnlyWhenItShould) {
    std::map<std::string, int> seen;
    for (const StubRow& row : kStubRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(++seen[row.name], 1) << "listed twice";
        g_reports.clear();
        EXPECT_EQ(CallRow(row), Expected(row.result));
        if (row.module == nullptr) {
            EXPECT_TRUE(g_reports.empty());
            // Silent names are the one body of their result.
            EXPECT_EQ(row.address, SharedBody(row.result));
        } else {
            ASSERT_EQ(g_reports.size(), 1u);
            EXPECT_EQ(g_reports[0].module, row.module);
            EXPECT_EQ(g_reports[0].call, row.name);
            EXPECT_EQ(g_reports[0].note, "");
        }
    }
    EXPECT_EQ(seen.size(), 153u);
}

TEST_F(StubsTest, EveryRowIsExportedAndSilentNamesShareTheirBodyThere) {
    void* library = dlopen(ELVAST_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::map<StubResult, void*> bodies;
    for (const StubRow& row : kStubRows) {
        void* exported = dlsym(library, row.name);
        EXPECT_NE(exported, nullptr) << row.name;
        if (row.module != nullptr || exported == nullptr) continue;
        auto [body, first] = bodies.emplace(row.result, exported);
        EXPECT_EQ(exported, body->second) << row.name;
    }
    EXPECT_EQ(bodies.size(), 5u);
    EXPECT_EQ(dlclose(library), 0);
}

TEST_F(StubsTest, BalloonsAndSoundAnswerAsTheToolboxStubsDo) {
    EXPECT_EQ(HMIsBalloon(), 0);
    EXPECT_EQ(HMGetBalloons(), 0);
    EXPECT_EQ(HMShowBalloon(), -4);
    for (auto sound : {&SndNewChannel, &SndDoCommand, &SndDoImmediate, &SndDisposeChannel})
        EXPECT_EQ(sound(), -4);
    ASSERT_EQ(g_reports.size(), 7u);
    EXPECT_EQ(g_reports[3].module, "Movies");
    EXPECT_EQ(g_reports[3].call, "SndNewChannel");
    EXPECT_EQ(g_reports[6].call, "SndDisposeChannel");
}

TEST_F(StubsTest, StubErrorReachesTheObserverAndOtherHooksDoNothing) {
    StubError("ToolUtils", "GetPattern");
    PartialStubError("Files", "PBCatSearchSync");
    vSetStubBracket(3);
    vDeleteStubErrors();
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].module, "ToolUtils");
    EXPECT_EQ(g_reports[0].call, "GetPattern");
}

TEST(GestaltTest, EverySelectorAnswersZeroAndTheFirstCallIsNoted) {
    std::vector<std::string> texts;
    win32::SetDebugOutputSink([&](const std::string& text) { texts.push_back(text); });
    for (OSType selector : {OSType(0x73797376), OSType(0x71642020), OSType(0)}) { // 'sysv', 'qd  '
        int32_t response = 12345;
        EXPECT_EQ(Gestalt(selector, &response), 0);
        EXPECT_EQ(response, 0);
    }
    EXPECT_EQ(Gestalt(1, nullptr), 0);
    win32::SetDebugOutputSink({});
    // No other test of this program calls Gestalt: this is the process's first call.
    EXPECT_EQ(texts, std::vector<std::string>{"NA Gestalt(), GestaltEqu\r\n"});
}

class LowMemTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        saved_ = hResInst;
    }
    void TearDown() override {
        EMUL_ShutdownResources();
        hResInst = saved_;
        if (module_ != nullptr) win32::FreeLibrary(module_);
        ToolboxTest::TearDown();
    }
    win32::HInstance saved_ = nullptr;
    win32::HMODULE module_ = nullptr;
};

TEST_F(LowMemTest, ApplicationFileIsLookedUpUntilFoundThenRemembered) {
    hResInst = nullptr;
    ASSERT_EQ(InitResources(), 0);
    EXPECT_EQ(LMGetCurApRefNum(), 0); // no open file has that module: asked again next time
    module_ = win32::LoadLibraryA(TEST_RESOURCE_MODULE);
    ASSERT_NE(module_, nullptr);
    hResInst = module_;
    EMUL_ShutdownResources();
    ASSERT_EQ(InitResources(), 0); // file 1000 is the module of hResInst
    EXPECT_EQ(LMGetCurApRefNum(), 1000);
    EMUL_ShutdownResources();
    hResInst = nullptr;
    EXPECT_EQ(LMGetCurApRefNum(), 1000); // remembered
    LMSetCurDirStore(77);
    LMSetSFSaveDisk(-2);
    EXPECT_EQ(LMGetSysFontFam(), 0);
}

} // namespace
