// The QuickTime importer's pixel aspect.
#include "media/importers/shared/QtPixelRatio.h"

#include "outside/host/HostRecords.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

// The maker's text at the start of '@MQM' of movies whose 'pasp' terms are swapped.
constexpr char kSwappedMaker[] = "Created with Corvane Marquel 6.0";

constexpr int32_t kDvWide = 2;
constexpr int32_t kDvNarrow = 0;

// Every other type, 'dvc ' and 'dvpn' included, counts as 525-line; an unknown type is not
// reported.
bool Is625Lines(uint32_t compression) {
    return compression == host::FourCC('d', 'v', 'c', 'p') || compression == host::FourCC('d', 'v', 'p', 'p');
}

} // namespace

std::optional<QtPixelAspect> AspectFromPasp(int32_t horizontal, int32_t vertical,
                                            const std::string& makerData) {
    if (horizontal <= 0 || vertical <= 0) return std::nullopt;
    // The maker's text with its terminating zero.
    if (makerData.size() >= sizeof kSwappedMaker &&
        std::memcmp(makerData.data(), kSwappedMaker, sizeof kSwappedMaker) == 0)
        std::swap(horizontal, vertical);
    // Tested after the swap, so a swapped 11:10 also becomes 648:720, while 11:10 without the
    // maker's text passes through unchanged.
    if (horizontal == 10 && vertical == 11) return QtPixelAspect{648, 720};
    return QtPixelAspect{horizontal, vertical};
}

std::optional<QtPixelAspect> AspectFromDvModes(const std::vector<int32_t>& modes, uint32_t compression) {
    const auto read = int64_t(modes.size());
    const auto holds = [&](int32_t mode) {
        const int64_t count = std::count(modes.begin(), modes.end(), mode);
        // With 10 modes read, 9 must agree. The first condition matters for none or one: there
        // read - 1 is below 1, and a mode that never occurs would otherwise hold.
        return count >= 1 && count >= read - 1;
    };
    const bool pal = Is625Lines(compression);
    // Wide goes first because two modes such as {2, 0} satisfy both rules; that pair gives 16:9.
    if (holds(kDvWide)) return QtPixelAspect{pal ? 1024 : 864, 720};
    if (holds(kDvNarrow)) return QtPixelAspect{pal ? 768 : 648, 720};
    return std::nullopt;
}

} // namespace media
