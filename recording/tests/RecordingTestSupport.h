// Shared set-up of the recording module's tests: a private registry, a fresh activation layer with
// the module's classes entered into its class table, an empty simulator.
#pragma once

#include "recording/CdxInterfaces.h"
#include "recording/Frame.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace recording_test {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-recording-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("CORVANE_WIN32_REGISTRY", folder_.c_str(), 1);
        com::ResetForTesting();
        qorvel::Reset();
        qorvel::ResetLibraryTrace();
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        if (Registered()) recording::RegisterClasses();
    }
    void TearDown() override {
        EXPECT_EQ(recording::LiveObjectCount(), 0);
        qorvel::Reset();
        com::ResetForTesting();
        unsetenv("CORVANE_WIN32_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Whether SetUp enters the module's classes (tests of registration start without).
    virtual bool Registered() const { return true; }

    // A new object of a module class through the activation layer; fails the test when it cannot.
    template <class Interface> Interface* Make(const com::GUID& clsid, const com::GUID& iid) {
        void* raw = nullptr;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &raw), com::kSOk);
        return static_cast<Interface*>(raw);
    }

    std::filesystem::path folder_;
};

// The text of a BSTR (ASCII), freed.
inline std::string TakeText(com::BSTR text) {
    std::string result;
    for (uint32_t i = 0; i < com::SysStringLen(text); ++i) result.push_back(char(text[i]));
    com::SysFreeString(text);
    return result;
}

inline com::BSTR Text(const char* ascii) {
    std::u16string wide;
    for (const char* at = ascii; *at != 0; ++at) wide.push_back(char16_t(uint8_t(*at)));
    return com::SysAllocStringLen(wide.data(), uint32_t(wide.size()));
}

inline com::VARIANT I4(int32_t value) {
    com::VARIANT v;
    v.vt = com::kVtI4;
    v.lVal = value;
    return v;
}

inline com::VARIANT Bool(int16_t value) {
    com::VARIANT v;
    v.vt = com::kVtBool;
    v.boolVal = com::VARIANT_BOOL(value);
    return v;
}

// Invokes a method with arguments given first to last; answers the result.
inline com::HRESULT Call(com::IDispatch* object, int32_t dispid,
                         std::initializer_list<com::VARIANT> arguments, com::VARIANT* result,
                         uint16_t flags = com::kDispatchMethod) {
    com::VARIANT reversed[8];
    const size_t count = arguments.size();
    size_t at = count;
    for (const com::VARIANT& argument : arguments) reversed[--at] = argument;
    com::DISPPARAMS params{reversed, nullptr, uint32_t(count), 0};
    return object->Invoke(dispid, com::kIidNull, com::kLocaleUserDefault, flags, &params, result, nullptr,
                          nullptr);
}

} // namespace recording_test
