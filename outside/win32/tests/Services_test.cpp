// Tests of the service-manager stand-in: services as registry keys, the errors of missing and
// doubled services and of bad handles, and failures on demand.
#include "outside/win32/Services.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/win32/LastError.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

namespace {

using namespace win32;

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(registry_.path().empty());
        manager_ = OpenSCManagerA(nullptr, nullptr, 0xC0000000);
        ASSERT_NE(manager_, nullptr);
    }
    void TearDown() override { CloseServiceHandle(manager_); }
    std::string Value(const char* name) {
        HKey key = nullptr;
        if (RegOpenKeyExA(kHKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\drv", 0, kKeyRead, &key) !=
            0)
            return "<no key>";
        char data[128];
        uint32_t size = sizeof data;
        const uint32_t status =
            RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(data), &size);
        RegCloseKey(key);
        return status == 0 ? std::string(data, size) : "<none>";
    }

    win32_test::RegistryFolder registry_;
    ScHandle manager_ = nullptr;
};

TEST_F(ServicesTest, CreateOpenChangeDelete) {
    EXPECT_EQ(OpenServiceA(manager_, "drv", 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);
    ScHandle made =
        CreateServiceA(manager_, "drv", "Driver", 0, kServiceKernelDriver, kServiceBootStart,
                       kServiceErrorNormal, "drv.sys", "grp", nullptr, "+G1\0S1\0", nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Value("Start"), std::string("\0\0\0\0", 4));
    EXPECT_EQ(Value("ImagePath"), std::string("drv.sys\0", 8));
    EXPECT_EQ(Value("DependOnGroup"), std::string("G1\0\0", 4));
    EXPECT_EQ(Value("DependOnService"), std::string("S1\0\0", 4));
    EXPECT_EQ(CreateServiceA(manager_, "DRV", nullptr, 0, 1, 3, 1, "x", nullptr, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), kErrorServiceExists);

    ScHandle opened = OpenServiceA(manager_, "Drv", 0);
    ASSERT_NE(opened, nullptr);
    // Unchanged numbers and null texts stay; an empty dependency list removes both values.
    EXPECT_EQ(ChangeServiceConfigA(opened, kServiceNoChange, kServiceDemandStart, kServiceNoChange, nullptr,
                                   "g2", nullptr, "\0", nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(Value("Type"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(Value("Start"), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(Value("Group"), std::string("g2\0", 3));
    EXPECT_EQ(Value("DisplayName"), std::string("Driver\0", 7));
    EXPECT_EQ(Value("DependOnGroup"), "<none>");

    SetServiceCallFailureForTesting("DeleteService", 1072);
    EXPECT_EQ(DeleteService(opened), 0);
    EXPECT_EQ(GetLastError(), 1072u);
    SetServiceCallFailureForTesting("DeleteService", 0);
    EXPECT_EQ(DeleteService(opened), 1);
    EXPECT_EQ(Value("Type"), "<no key>");
    EXPECT_EQ(DeleteService(made), 0);
    EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);
    EXPECT_EQ(
        ChangeServiceConfigA(made, 1, 3, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(GetLastError(), kErrorServiceDoesNotExist);

    EXPECT_EQ(CloseServiceHandle(opened), 1);
    EXPECT_EQ(CloseServiceHandle(made), 1);
    EXPECT_EQ(CloseServiceHandle(made), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // A service handle is no manager.
    EXPECT_EQ(OpenServiceA(nullptr, "drv", 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(OpenSCManagerA("\\\\other", nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

} // namespace
