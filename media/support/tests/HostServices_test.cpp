// Tests of the host services a media plug-in reaches: class data and suites through the test host's
// standard-parameters record, neutral answers without a record, and the host library's functions bound
// by name from the module the host enters, or missing when it enters none.
#include "media/support/HostServices.h"

#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/Marquel.h"
#include "outside/host/TestHost.h"

#include <gtest/gtest.h>

namespace media {
namespace {

constexpr uint32_t kKey = host::LowFirstCode('v', 'c', 'd', 'l');

TEST(HostServices, ClassDataAndSuitesThroughTheRecord) {
    host::ClearClassDataForTesting();
    host::TestHost testHost(host::TestHostConfig{});
    const HostServices services(testHost.Parms());
    int block = 0;
    EXPECT_EQ(services.GetClassData(kKey), nullptr);
    EXPECT_TRUE(services.SetClassData(kKey, &block));
    EXPECT_EQ(services.GetClassData(kKey), &block);
    EXPECT_EQ(host::GetClassData(kKey), &block); // one store: the host's
    EXPECT_NE(services.AcquireSuite(host::kRenderSuiteName), nullptr);
    EXPECT_EQ(services.AcquireSuite(host::kRenderSuiteName, 2), nullptr);
    EXPECT_EQ(services.AcquireSuite("Marquel Nothing Suite"), nullptr);
    intptr_t rate = 0;
    EXPECT_TRUE(services.SettingsQuery(host::kSettingSampleRate, &rate));
    EXPECT_EQ(rate, 48000);
    host::ClearClassDataForTesting();
}

TEST(HostServices, WithoutARecordEveryServiceIsNeutral) {
    const HostServices none(nullptr);
    EXPECT_EQ(none.GetClassData(kKey), nullptr);
    EXPECT_FALSE(none.SetClassData(kKey, nullptr));
    EXPECT_EQ(none.AcquireSuite(host::kRenderSuiteName), nullptr);
    intptr_t value = 0;
    EXPECT_FALSE(none.SettingsQuery(host::kSettingSampleRate, &value));
    const host::HostCallbackTable callbacks = {};
    const host::HostStandardParams bare = {1, &callbacks, nullptr};
    EXPECT_EQ(HostServices(&bare).GetClassData(kKey), nullptr);
}

TEST(HostLibrary, FunctionsAreBoundByNameFromTheHostsModule) {
    host::ClearHostLibraryRecords();
    ASSERT_TRUE(host::EnterHostLibrary());
    hostlib::ForgetForTesting();
    int window = 0;
    host::SetHostMainWindow(&window);
    EXPECT_EQ(hostlib::GetMainWnd(), &window);
    int block = 0;
    hostlib::SetClassData(kKey, reinterpret_cast<intptr_t>(&block));
    EXPECT_EQ(hostlib::GetClassData(kKey), reinterpret_cast<intptr_t>(&block));
    EXPECT_FALSE(hostlib::TraceEnabled("Delvar.Render", 1));
    host::EnableHostTraces("Delvar.Render", true);
    EXPECT_TRUE(hostlib::TraceEnabled("Delvar.Render", 1));
    hostlib::Trace("<msg:one>");
    EXPECT_EQ(host::HostTraces(), std::vector<std::string>{"<msg:one>"});
    host::SetHostAssertAnswer(4);
    EXPECT_EQ(hostlib::DisplayAssert("Debug Assert failed!", "text", 0), 4);
    host::SetHostMainWindow(nullptr);
    host::ClearClassDataForTesting();
    host::ClearHostLibraryRecords();

    // A host without the library: every call answers its neutral result.
    host::LeaveHostLibrary();
    hostlib::ForgetForTesting();
    EXPECT_EQ(hostlib::GetMainWnd(), nullptr);
    EXPECT_EQ(hostlib::GetClassData(kKey), 0);
    hostlib::SetClassData(kKey, 1);
    EXPECT_FALSE(hostlib::TraceEnabled("Delvar.Render", 1));
    hostlib::Trace("lost");
    EXPECT_EQ(hostlib::DisplayAssert("t", "x", -7), -7);
    EXPECT_TRUE(host::HostTraces().empty());
    hostlib::ForgetForTesting();
}

} // namespace
} // namespace media
