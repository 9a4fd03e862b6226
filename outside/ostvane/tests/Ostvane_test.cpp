// Tests of the picture stretcher module, loaded by name as its callers load it: stretches of 32-bit
// pictures through the scaler, refused depths and arguments, and handles counted until disposed.
#include "outside/ostvane/Ostvane.h"

#include "outside/tembrel/Tembrel.h"
#include "outside/win32/Modules.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostvane {
namespace {

// Loads the module by name, binds its exports and takes one handle through its whole life: made,
// stretched with, refused on bad arguments and disposed. The module's own counters and the
// scaler's call record show what really happened behind the calls. The counts are compared with
// exact numbers, so they rely on the module starting from zero when it is loaded here.
TEST(Ostvane, StretchesThirtyTwoBitPicturesThroughTheScaler) {
    void* module = win32::LoadLibraryA(PLUGIN_OSTVANE2);
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<CreateStretcherFunction>(win32::GetProcAddress(module, "CreateStretcher"));
    auto stretch =
        reinterpret_cast<StretcherStretchFunction>(win32::GetProcAddress(module, "StretcherStretch"));
    auto dispose =
        reinterpret_cast<DisposeStretcherFunction>(win32::GetProcAddress(module, "DisposeStretcher"));
    auto counts =
        reinterpret_cast<StretcherCountsFunction>(win32::GetProcAddress(module, "OstvaneStretcherCounts"));
    ASSERT_TRUE(create != nullptr && stretch != nullptr && dispose != nullptr && counts != nullptr);
    void* handle = nullptr;
    ASSERT_EQ(create(&handle), kSOk);
    int32_t live = 0;
    int32_t stretches = 0;
    counts(&live, &stretches);
    EXPECT_EQ(live, 1);
    // One colour scales to itself.
    std::vector<uint32_t> source(4 * 4, 0xFF203040u);
    std::vector<uint32_t> destination(8 * 6, 0);
    tembrel::RecordCalls(true);
    ASSERT_EQ(stretch(handle, destination.data(), 8, 6, 32, source.data(), 4, 4, 32), kSOk);
    // The destination has 8 x 6 = 48 pixels, so index 47 is the last one; it started as 0 and
    // changes only if the scaler filled the picture to its end.
    EXPECT_EQ(destination[47], 0xFF203040u);
    ASSERT_EQ(tembrel::RecordedCalls().size(), 1u);
    EXPECT_EQ(tembrel::RecordedCalls()[0].destinationWidth, 8);
    tembrel::RecordCalls(false);
    // Each of these calls spoils one argument: the destination depth, its width, then the handle.
    EXPECT_EQ(stretch(handle, destination.data(), 8, 6, 24, source.data(), 4, 4, 32), kEInvalidArg);
    EXPECT_EQ(stretch(handle, destination.data(), 0, 6, 32, source.data(), 4, 4, 32), kEInvalidArg);
    EXPECT_EQ(stretch(nullptr, destination.data(), 8, 6, 32, source.data(), 4, 4, 32), kEInvalidArg);
    EXPECT_EQ(create(nullptr), kEPointer);
    dispose(handle);
    // Disposing null must do nothing; if it were counted, the live count below would be -1.
    dispose(nullptr);
    counts(&live, &stretches);
    EXPECT_EQ(live, 0);
    // The three refused stretches returned before the counter, so only the good one is counted.
    EXPECT_EQ(stretches, 1);
    win32::FreeLibrary(module);
}

} // namespace
} // namespace ostvane
