// The interface through which the image writer asks for the bytes of each file of the image.
#pragma once

#include <cstdint>

#include "dvd/platform/base/streams/CountedPtr.h"

class rt_stream;

namespace Image {

class DirEntry;

class StreamLocator {
public:
    StreamLocator() = default;
    StreamLocator(const StreamLocator&) = delete;
    StreamLocator& operator=(const StreamLocator&) = delete;
    virtual ~StreamLocator(); // 0

    // 1: `out` receives a counted reference to the stream holding the file entry's data, or is left
    // empty when the locator has none. `value` and `flag` are the image writer's and pass unchanged.
    virtual void GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) = 0;
};

} // namespace Image
