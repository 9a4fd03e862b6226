// Vendor and product texts of INQUIRY data.
#include "dvd/schemas/InquiryText.h"

namespace {

// The field [first, first + width) of the record without its trailing spaces.
std::string FieldText(const uint8_t* inquiry, size_t first, size_t width) {
    if (inquiry == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(inquiry) + first, width);
    const size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

} // namespace

std::string GetVendorText(const uint8_t* inquiry) {
    return FieldText(inquiry, 8, 8);
}

std::string GetProductText(const uint8_t* inquiry) {
    return FieldText(inquiry, 16, 16);
}
