// Helpers of the tests of the module's layout and image classes: objects made through the class
// table, and BSTR texts.
#pragma once

#include "recording/DiscInterfaces.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Simulator.h"

#include <gtest/gtest.h>

#include <string>

namespace recording::testing {

inline constexpr com::VARIANT_BOOL kTrue = com::kVariantTrue;
inline constexpr com::VARIANT_BOOL kFalse = com::kVariantFalse;
inline constexpr com::VARIANT_BOOL kOne = com::VARIANT_BOOL(1); // not VARIANT_TRUE: false

// Makes an object of a class of the module by its class id; null (and a test failure) when it fails.
template <class Interface> Interface* Make(const com::GUID& clsid, const com::GUID& iid) {
    void* raw = nullptr;
    EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &raw), com::kSOk);
    return static_cast<Interface*>(raw);
}

// A BSTR made from ASCII text and freed with the holder.
class Text {
public:
    explicit Text(const std::string& ascii) {
        std::u16string wide(ascii.begin(), ascii.end());
        bstr_ = com::SysAllocString(wide.c_str());
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { com::SysFreeString(bstr_); }
    com::BSTR get() const { return bstr_; }

private:
    com::BSTR bstr_;
};

// The ASCII text of a BSTR, which is freed.
inline std::string Take(com::BSTR text) {
    std::string ascii;
    for (uint32_t i = 0; i < com::SysStringLen(text); ++i) ascii += char(text[i]);
    com::SysFreeString(text);
    return ascii;
}

// Every test starts with the module's classes in the class table and no object alive.
class DiscClasses : public ::testing::Test {
protected:
    void SetUp() override {
        com::ResetForTesting();
        qorvel::Reset();
        RegisterClasses();
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
    }
    void TearDown() override {
        EXPECT_EQ(LiveObjectCount(), 0);
        qorvel::Reset();
        com::ResetForTesting();
    }
};

} // namespace recording::testing
