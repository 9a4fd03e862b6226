// The file-sink interface of the video graph stand-in: the file a writing filter writes into.
#pragma once

#include "outside/dshow/Graph.h"

namespace dshow {

struct IFileSinkFilter : IUnknown {
    // The file (a Windows path) and, optionally, the type of what is written into it.
    virtual HRESULT SetFileName(const char16_t* name, const MediaType* type) = 0;
    // *name: a copy in task memory (CoTaskMemFree), or null when none is set; the type is filled
    // when given.
    virtual HRESULT GetCurFile(char16_t** name, MediaType* type) = 0;

protected:
    ~IFileSinkFilter() = default;
};

inline constexpr GUID kIidIFileSinkFilter{
    0xA2104830, 0x7C70, 0x11CF, {0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};

} // namespace dshow
