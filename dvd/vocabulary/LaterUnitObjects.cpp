// Constants, texts and recorder model lists built at load among the engine's later source units.
#include "dvd/vocabulary/LaterUnitObjects.h"

#include <string_view>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

namespace LaterUnitObjects {

const PixelSize MenuItemEmptySize(0, 0);
const PixelPoint MenuItemOrigin{0, 0};

const std::string kUnknownDriveName("UnknownDriveName");
const std::string kParameterStoreMaker("Tesmar");
const std::string kScratchName("dummy");

namespace {

const RecorderModelLists kRecorderModelLists = {
    {1, {"PIONEER", "S201"}},
    {2, {"HP", "CD-Writer"}},
    {3, {"HP", "DVD"}},
};

// The text of a fixed inquiry field: its bytes up to the first zero byte, without trailing blanks.
std::string_view FieldText(std::span<const uint8_t> field) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0) ++length;
    while (length > 0 && field[length - 1] == ' ') --length;
    return {reinterpret_cast<const char*>(field.data()), length};
}

} // namespace

const RecorderModelLists& GetRecorderModelLists() {
    return kRecorderModelLists;
}

bool IsRecorderInModelList(int32_t list, std::span<const uint8_t, 8> vendor,
                           std::span<const uint8_t, 16> product) {
    const std::string_view vendorId = FieldText(vendor);
    const std::string_view productId = FieldText(product);
    const auto [first, last] = kRecorderModelLists.equal_range(list);
    for (auto it = first; it != last; ++it) {
        const auto& [pairVendor, pairModel] = it->second;
        if (pairVendor.find(vendorId) != std::string::npos &&
            productId.find(pairModel) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace LaterUnitObjects
