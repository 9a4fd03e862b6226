// Fakes of the Toolbox-emulation services for the frame's tests, and a fixture that births the library
// around each test with them installed and records its alert boxes.
#pragma once

#include "foundation/frame/Heaps.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Services.h"
#include "outside/win32-ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frametest {

// The fakes' state: what the emulation would hold, and what the frame asked of it.
struct FakeToolbox {
    MEM_Heap* heap = nullptr; // the emulation's own heap
    std::map<std::pair<OSType, int16_t>, std::string> resources;
    std::vector<Handle> detached;
    uint32_t modifiers = 0;
    std::vector<std::string> scrap;
    std::vector<std::string> debugger;
    int16_t random = 0;
    int beeps = 0;
    std::map<std::string, int32_t> profile;
    bool doubleByte = false;   // the Script Manager's double-byte answer
    bool multiByteText = true; // classify text by the code page (else every byte is single)
    std::vector<std::string> assertions;
    elvast::GrowZoneProcedure growZone = nullptr; // the procedure the frame installed
};

FakeToolbox& Fakes();
// The services table over the fakes (empty entries where a test wants a service absent).
elvast::FrameServices FakeServices();
// Installs the fakes (fresh state, a new emulation heap) and removes them again.
void InstallFakes();
void RemoveFakes();
// Text classification of the code page in force (win32::SetAnsiCodePage), as the emulation gives it.
int16_t CodePageCharByte(const char* text, int16_t offset);

// Everything the report callback received.
struct Report {
    int32_t code;
    int16_t severity;
    std::string text;
};
std::vector<Report>& Reports();
int32_t RecordReport(void* reference, int32_t code, int16_t severity, const char* text);

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of every alert box since the test began.
    static std::vector<std::string> AlertTexts();
    bool born_ = false;
};

} // namespace frametest
