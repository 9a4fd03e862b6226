// Vendor, product and revision fields of INQUIRY data.
#include "dvd/schemas/InquiryText.h"

namespace {

constexpr size_t kVendorFirst = 8;
constexpr size_t kProductFirst = 16;
constexpr size_t kVersionFirst = 32;

// The field's text without its trailing spaces.
std::string InquiryFieldText(std::span<const uint8_t> field) {
    std::string text(reinterpret_cast<const char*>(field.data()), field.size());
    const size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

} // namespace

std::span<const uint8_t, 8> InquiryVendorField(const uint8_t* inquiry) {
    return std::span<const uint8_t, 8>(inquiry + kVendorFirst, 8);
}

std::span<const uint8_t, 16> InquiryProductField(const uint8_t* inquiry) {
    return std::span<const uint8_t, 16>(inquiry + kProductFirst, 16);
}

std::span<const uint8_t, 4> InquiryVersionField(const uint8_t* inquiry) {
    return std::span<const uint8_t, 4>(inquiry + kVersionFirst, 4);
}

std::string GetVendorText(const uint8_t* inquiry) {
    return inquiry == nullptr ? std::string() : InquiryFieldText(InquiryVendorField(inquiry));
}

std::string GetProductText(const uint8_t* inquiry) {
    return inquiry == nullptr ? std::string() : InquiryFieldText(InquiryProductField(inquiry));
}

std::string GetVersionText(const uint8_t* inquiry) {
    return inquiry == nullptr ? std::string() : InquiryFieldText(InquiryVersionField(inquiry));
}
