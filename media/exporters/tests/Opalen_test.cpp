// Tests of the deliverable Opalen as the second interface's host loads and drives it: its one export,
// its entry's texts and its check of the output description.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "media/exporters/zpi/ZpiRecords.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Modules.h"

namespace {

using namespace zpi;
using ZpiExecuteFunction = int32_t (*)(uintptr_t handle, uint32_t command, uintptr_t a, void* b);

TEST(OpalenDeliverable, ExportsZpiExecuteAlone) {
    std::string command = "nm -D --defined-only '";
    command.append(PLUGIN_OPALEN).append("'");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3 &&
            (std::string(kind) == "T" || std::string(kind) == "W" || std::string(kind) == "i"))
            functions.insert(name);
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    EXPECT_EQ(functions, std::set<std::string>{"ZPIExecute"});
}

class OpalenTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = win32::LoadLibraryA(PLUGIN_OPALEN);
        ASSERT_NE(library_, nullptr);
        execute_ = reinterpret_cast<ZpiExecuteFunction>(win32::GetProcAddress(library_, "ZPIExecute"));
        ASSERT_NE(execute_, nullptr);
    }
    static void TearDownTestSuite() { win32::FreeLibrary(library_); }
    void SetUp() override { win32::ResetMessageBoxes(); }
    void TearDown() override { win32::ResetMessageBoxes(); }

    static inline win32::HMODULE library_ = nullptr;
    static inline ZpiExecuteFunction execute_ = nullptr;
};

TEST_F(OpalenTest, TheModuleAndItsEntryAsTheHostAsks) {
    ZPIModuleInfo info;
    info.size = sizeof info;
    ASSERT_EQ(execute_(0, ZPICmd_GetModuleInfo, 0, &info), kZpiOk);
    EXPECT_EQ(info.word1, 2);
    EXPECT_EQ(info.word2, 2);
    EXPECT_EQ(info.value, 1u);
    EXPECT_EQ(info.moduleValue, 0u);
    ZPIHostServices services{sizeof(ZPIHostServices), 0, 0, nullptr, nullptr};
    EXPECT_EQ(execute_(0, ZPICmd_Initialize, 0, &services), kZpiOk);
    char name[64], kind[64], description[64];
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(execute_(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Microsoft AVI");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Microsoft Direct Show Exporter.");
    EXPECT_EQ(execute_(2, ZPICmd_GetEntryInfo, 0, nullptr), kZpiNoEntry);
    EXPECT_EQ(execute_(1, ZPICmd_EntryHook, 0, nullptr), kZpiOk);
    EXPECT_EQ(execute_(0, ZPICmd_Terminate, 0, nullptr), kZpiOk);
}

TEST_F(OpalenTest, DescriptionsItCannotWriteAreRefusedAndLeaveTheOutputUnset) {
    uintptr_t object = 0;
    ASSERT_EQ(execute_(1, ZPICmd_CreateExporter, 0, &object), kZpiOk);
    ASSERT_GT(object, kZpiLastEntryHandle);
    struct Row {
        int32_t width, height, scale, duration;
    };
    // A time scale or duration of 0 would divide by zero; 100,000 × 100,000 pixels pass 32 bits.
    const Row refused[] = {
        {720, 480, 0, 1001}, {720, 480, 30000, 0}, {0, 480, 30000, 1001}, {100000, 100000, 25, 1}};
    ZPIOutputRecord record;
    record.size = sizeof record;
    record.desc.frameCount = 10;
    for (const Row& row : refused) {
        record.desc.width = row.width;
        record.desc.height = row.height;
        record.desc.timeScale = row.scale;
        record.desc.frameDuration = row.duration;
        EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiUnsupported)
            << row.width << " " << row.scale;
    }
    ASSERT_EQ(win32::MessageBoxCalls().size(), 4u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "The configured frame size is not supported for this exporter!");
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconStop);
    // Nothing was taken: a good description is accepted once.
    record.desc.width = 720;
    record.desc.height = 480;
    record.desc.timeScale = 30000;
    record.desc.frameDuration = 1001;
    EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiOk);
    EXPECT_EQ(execute_(object, ZPICmd_SetOutput, 0, &record), kZpiWrongState);
    ZPISettingsRequest settings{sizeof(ZPISettingsRequest), 0, 0};
    EXPECT_EQ(execute_(object, ZPICmd_ShowSettings, 1, &settings), kZpiNotHandled);
    EXPECT_EQ(execute_(object, ZPICmd_Release, 0, nullptr), kZpiOk);
}

} // namespace
