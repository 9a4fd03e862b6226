// Fakes of the Toolbox-emulation services for the frame's tests, and the birth fixture.
#include "FrameTestSupport.h"

#include "outside/win32/CodePages.h"

#include <cstring>

namespace frametest {
namespace {

FakeToolbox* g_fakes = nullptr;

uint32_t FakeModalOwner() {
    return 7;
}

uint32_t FakeModifiers() {
    return Fakes().modifiers;
}

int32_t FakeGetCurrentScrap(void** scrap) {
    *scrap = &Fakes();
    return 0;
}

int32_t FakePutScrapFlavor(void*, OSType type, uint32_t, int32_t size, const void* data) {
    if (type == 0x54455854)
        Fakes().scrap.emplace_back(static_cast<const char*>(data), static_cast<size_t>(size));
    return 0;
}

void FakeDebugStr(const uint8_t* text) {
    Fakes().debugger.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
}

int16_t FakeRandom() {
    return Fakes().random;
}

Handle FakeNewHandle(int32_t size) {
    return MEM_NewHandle(Fakes().heap, static_cast<uint32_t>(size));
}

int32_t FakeGetHandleSize(Handle handle) {
    return static_cast<int32_t>(MEM_GetHandleSize(Fakes().heap, handle));
}

void FakeDisposeHandle(Handle handle) {
    MEM_DisposeHandle(Fakes().heap, handle);
}

Handle FakeGetResource(OSType type, int16_t id) {
    auto found = Fakes().resources.find({type, id});
    if (found == Fakes().resources.end()) return nullptr;
    Handle handle = MEM_NewHandle(Fakes().heap, static_cast<uint32_t>(found->second.size()));
    if (!found->second.empty()) std::memcpy(*handle, found->second.data(), found->second.size());
    return handle;
}

void FakeDetachResource(Handle resource) {
    Fakes().detached.push_back(resource);
}

int16_t FakeCharByte(const char* text, int16_t offset) {
    return Fakes().multiByteText ? CodePageCharByte(text, offset) : 0;
}

int32_t FakeScriptVariable(int16_t selector) {
    return selector == 36 && Fakes().doubleByte ? 1 : 0;
}

OSErr FakeConvertError(uint32_t error) {
    return error == 0 ? -32000 : static_cast<OSErr>(-static_cast<int32_t>(error & 0x7FFF));
}

int32_t FakeProfileInt(const char* key, int32_t defaultValue) {
    auto found = Fakes().profile.find(key);
    return found != Fakes().profile.end() ? found->second : defaultValue;
}

void FakeScreenBounds(Rect* bounds) {
    *bounds = Rect{0, 0, 480, 640};
}

int16_t FakeScreenDepth() {
    return 32;
}

int16_t FakeMenuBar() {
    return 20;
}

void FakeSetGrowZone(elvast::GrowZoneProcedure procedure) {
    Fakes().growZone = procedure;
}

void FakeBeep(int16_t) {
    ++Fakes().beeps;
}

} // namespace

FakeToolbox& Fakes() {
    return *g_fakes;
}

int16_t CodePageCharByte(const char* text, int16_t offset) {
    const uint32_t page = win32::GetACP();
    int16_t at = 0;
    while (at < offset) {
        if (text[at] == '\0') return 0;
        const bool lead =
            win32::IsDBCSLeadByteEx(page, static_cast<uint8_t>(text[at])) && text[at + 1] != '\0';
        if (lead && at + 1 == offset) return 1;
        at = static_cast<int16_t>(at + (lead ? 2 : 1));
    }
    if (text[offset] != '\0' && text[offset + 1] != '\0' &&
        win32::IsDBCSLeadByteEx(page, static_cast<uint8_t>(text[offset])))
        return -1;
    return 0;
}

elvast::FrameServices FakeServices() {
    elvast::FrameServices services;
    services.getModalOwner = FakeModalOwner;
    services.getModifiersState = FakeModifiers;
    services.getCurrentScrap = FakeGetCurrentScrap;
    services.putScrapFlavor = FakePutScrapFlavor;
    services.debugStr = FakeDebugStr;
    services.random = FakeRandom;
    services.newHandle = FakeNewHandle;
    services.getHandleSize = FakeGetHandleSize;
    services.disposeHandle = FakeDisposeHandle;
    services.getResource = FakeGetResource;
    services.detachResource = FakeDetachResource;
    services.charByte = FakeCharByte;
    services.getScriptManagerVariable = FakeScriptVariable;
    services.convertError = FakeConvertError;
    services.getRequiredProfileInt = FakeProfileInt;
    services.getMainScreenBounds = FakeScreenBounds;
    services.getMainScreenDepth = FakeScreenDepth;
    services.getMBarHeight = FakeMenuBar;
    services.sysBeep = FakeBeep;
    services.setGrowZone = FakeSetGrowZone;
    return services;
}

void InstallFakes() {
    g_fakes = new FakeToolbox();
    g_fakes->heap = MEM_NewHeap();
    elvast::InstallFrameServices(FakeServices());
    elvast::SetAssertionSink([](const char* expression, const char*, int) {
        if (g_fakes != nullptr) g_fakes->assertions.emplace_back(expression);
    });
}

void RemoveFakes() {
    elvast::SetAssertionSink(nullptr);
    elvast::InstallFrameServices(elvast::FrameServices());
    if (g_fakes != nullptr) MEM_DisposeHeap(g_fakes->heap);
    delete g_fakes;
    g_fakes = nullptr;
}

std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
}

int32_t RecordReport(void*, int32_t code, int16_t severity, const char* text) {
    Reports().push_back(Report{code, severity, text});
    return 0;
}

void FrameTest::SetUp() {
    InstallFakes();
    win32::ResetMessageBoxes();
    Reports().clear();
    ASSERT_EQ(U_Birth("Frame test", 0), 0);
    born_ = true;
    ASSERT_EQ(U_SetLoggingCallback(RecordReport, nullptr), 0);
}

void FrameTest::TearDown() {
    if (born_) U_Death();
    MEM_SetMemUsageLimits(0, 0);
    RemoveFakes();
    win32::ResetMessageBoxes();
}

std::vector<std::string> FrameTest::AlertTexts() {
    std::vector<std::string> texts;
    for (const win32::MessageBoxCall& call : win32::MessageBoxCalls()) texts.push_back(call.text);
    return texts;
}

} // namespace frametest
