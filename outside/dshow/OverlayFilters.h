// The engine maker's overlay renderer of the video graph stand-in: a video renderer that draws an
// image and a rectangle over the video, set through its private interface.
#pragma once

#include "outside/dshow/Graph.h"

#include <cstdint>

namespace dshow {

// What the overlay renderer was last given: the image (null when cleared), its two words and its
// colour entries, and the rectangle (left, top, right, bottom) with its colour entries.
struct OverlayShown {
    const void* image = nullptr;
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t imageColours[4] = {};
    int32_t rect[4] = {};
    uint32_t rectColours[4] = {};
};

// The overlay renderer's private interface. Inspect is the stand-in's own, for tests.
struct IOverlayRenderer : IUnknown {
    // reserved is 0; the image is the caller's and must stay alive while it is shown. The four
    // colour entries are copied during the call; null colours are refused (E_POINTER).
    virtual HRESULT SetImage(int32_t reserved, const void* image, uint32_t first, uint32_t second,
                             const uint32_t* colours) = 0;
    virtual HRESULT SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            const uint32_t* colours) = 0;
    virtual HRESULT ClearImage() = 0;
    virtual HRESULT Inspect(OverlayShown* shown) = 0;

protected:
    ~IOverlayRenderer() = default;
};

// clang-format off
inline constexpr GUID kIidIOverlayRenderer       {0xFE1BB1BD, 0xCFCB, 0x4639, {0xAC, 0x23, 0xEF, 0x18, 0xEE, 0x4A, 0xAF, 0x6A}};
inline constexpr GUID kClsidOverlayRenderer      {0xF3B9ED5F, 0x53E2, 0x4DCC, {0xAA, 0x53, 0x55, 0xDA, 0xE6, 0x33, 0x71, 0x51}};
// The private control interface that some outside filters expose: method 3 takes two words.
inline constexpr GUID kIidIPrivateControl        {0x244903E0, 0x8E43, 0x422F, {0xA5, 0x03, 0x06, 0xD2, 0x00, 0xC5, 0xCD, 0xF0}};
// clang-format on

struct IPrivateControl : IUnknown {
    virtual HRESULT Control(uint32_t first, uint32_t second) = 0;

protected:
    ~IPrivateControl() = default;
};

// Registers the overlay renderer (RegisterSystemClasses does).
void RegisterOverlayFilters();

} // namespace dshow
