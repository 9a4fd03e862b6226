// Helpers of the tests of the module's layout and image classes: objects made by free helpers, and
// BSTR texts freed with their holder.
#pragma once

#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"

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

// Every test starts with the module's classes in the class table and no object alive.
using DiscClasses = recording_test::ModuleTest;
using recording_test::TakeText;

} // namespace recording::testing
