// What the importer's tests share: an application object of their own and the machine's settings of
// the product key.
#pragma once

#include "video/panzoom/importer/app/FxApp.h"

#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace importer_test {

// The importer's application object without the kernel's or the entry's own texts.
class TestApp : public panzoom::CFxApp {
public:
    uint32_t GetFileTypeName(char*, uint32_t) override { return 0; }
    bool GetProductText(panzoom::CFxString&) override { return false; }
};

inline constexpr char kProductKey[] = "SOFTWARE\\Fenwright\\Vantrel Demo";

// Stores a string value under the machine's product key.
inline void SetMachineString(const char* name, const std::string& value) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kProductKey, &key), 0u);
    ASSERT_EQ(win32::RegSetValueExA(key, name, 0, win32::kRegSz,
                                    reinterpret_cast<const uint8_t*>(value.c_str()),
                                    static_cast<uint32_t>(value.size() + 1)),
              0u);
    win32::RegCloseKey(key);
}

} // namespace importer_test
