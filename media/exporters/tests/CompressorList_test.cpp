// Tests of Opalen's compressor list over the system's video compressor category.
#include "media/exporters/opalen/CompressorList.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/com/Com.h"
#include "outside/dshow/Devices.h"

namespace {

using opalen::CompressorList;

// A compressor device: its name, and its bag's handler and class id (none when empty).
void AddCompressor(const std::string& name, const std::string& handler,
                   const std::string& clsid = "{00000000-1111-2222-3333-444444444444}", bool hasName = true) {
    dshow::DeviceEntry entry;
    entry.hasName = hasName;
    entry.friendlyName = name;
    entry.makeFilter = [] { return nullptr; };
    dshow::DeviceValues values;
    if (!handler.empty()) values.emplace_back("FccHandler", handler);
    if (!clsid.empty()) values.emplace_back("CLSID", clsid);
    dshow::AddDevice(dshow::kCategoryVideoCompressor, std::move(entry), std::move(values));
}

class CompressorListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(com::CoInitialize(nullptr), 0);
        dshow::ClearDevices();
    }
    void TearDown() override {
        dshow::ClearDevices();
        com::CoUninitialize();
    }
};

TEST_F(CompressorListTest, LeavesOutTheDvEncoderAndTheHandlersItCannotUse) {
    AddCompressor("Motion JPEG", "mjpg");
    AddCompressor("DV Video Encoder", "dvsd", "{13aa3650-bb6f-11d0-afb9-00aa00b67a42}");
    for (const char* handler : {"m263", "i420", "m261", "kxwq"})
        AddCompressor(std::string("Codec ") + handler, handler);
    AddCompressor("No handler", "");
    AddCompressor("No class", "abcd", "");
    AddCompressor("", "wxyz", "{00000000-1111-2222-3333-444444444444}", false);
    AddCompressor("Short", "yv");

    CompressorList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].name, "Motion JPEG");
    EXPECT_EQ(list.Entries()[0].code, 0x6D6A7067u); // 'mjpg'
    EXPECT_EQ(list.Entries()[1].name, "Short");
    EXPECT_EQ(list.Entries()[1].code, 0x79762020u); // 'yv  '
}

TEST_F(CompressorListTest, HoldsTheFirst260) {
    for (int i = 0; i < 265; ++i) AddCompressor("Codec " + std::to_string(i), "c" + std::to_string(i));
    CompressorList list;
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.Entries().size(), CompressorList::kMostEntries);
    EXPECT_EQ(list.Entries().back().name, "Codec 259");
    // An empty category gives an empty list.
    dshow::ClearDevices();
    ASSERT_TRUE(list.Enumerate());
    EXPECT_TRUE(list.Entries().empty());
}

} // namespace
