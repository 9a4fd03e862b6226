// The video compressor list of Opalen's settings page.
#include "media/exporters/opalen/CompressorList.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "outside/com/Automation.h"
#include "outside/dshow/Devices.h"
#include "outside/win32/CodePages.h"

namespace opalen {

namespace {

// The system DV Video Encoder, which Rosvane drives and this list leaves out.
constexpr char kDvEncoderClsid[] = "{13AA3650-BB6F-11D0-AFB9-00AA00B67A42}";
constexpr std::array<const char*, 4> kSkippedHandlers = {"m263", "i420", "m261", "kxwq"};

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A text of the bag in the ANSI code page: nothing when the bag lacks it, failure when it does not convert.
struct BagText {
    bool present = false;
    bool converted = false;
    std::string text;
};

BagText ReadText(dshow::IPropertyBag* bag, const char16_t* name) {
    BagText result;
    com::VARIANT value;
    com::VariantInit(&value);
    value.vt = com::kVtBstr;
    if (bag->Read(name, &value, nullptr) == com::kSOk && value.vt == com::kVtBstr) {
        result.present = true;
        const auto units = static_cast<int32_t>(com::SysStringLen(value.bstrVal));
        if (units == 0) {
            result.converted = true;
        } else {
            std::string narrow(static_cast<size_t>(units) * 2 + 1, '\0');
            const int32_t size =
                win32::WideCharToMultiByte(win32::kCodePageAnsi, value.bstrVal, units, narrow.data(),
                                           static_cast<int32_t>(narrow.size()));
            if (size > 0) {
                narrow.resize(static_cast<size_t>(size));
                result.text = std::move(narrow);
                result.converted = true;
            }
        }
    }
    com::VariantClear(&value);
    return result;
}

} // namespace

uint32_t HandlerCode(const std::string& handler) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = code << 8 | static_cast<uint8_t>(i < handler.size() ? handler[i] : ' ');
    return code;
}

bool CompressorList::Enumerate() {
    entries_.clear();
    dshow::ICreateDevEnum* enumerator = nullptr;
    if (com::CoCreateInstance(dshow::kClsidSystemDeviceEnum, nullptr, 1, dshow::kIidICreateDevEnum,
                              reinterpret_cast<void**>(&enumerator)) != com::kSOk ||
        enumerator == nullptr)
        return false;
    bool ok = true;
    dshow::IEnumMoniker* monikers = nullptr;
    if (enumerator->CreateClassEnumerator(dshow::kCategoryVideoCompressor, &monikers, 0) == com::kSOk &&
        monikers != nullptr) {
        dshow::IMoniker* moniker = nullptr;
        uint32_t fetched = 0;
        while (ok && monikers->Next(1, &moniker, &fetched) == com::kSOk && fetched == 1) {
            dshow::IPropertyBag* bag = nullptr;
            if (moniker->BindToStorage(nullptr, nullptr, dshow::kIidIPropertyBag,
                                       reinterpret_cast<void**>(&bag)) == com::kSOk &&
                bag != nullptr) {
                const BagText name = ReadText(bag, u"FriendlyName");
                const BagText handler = ReadText(bag, u"FccHandler");
                const BagText clsid = ReadText(bag, u"CLSID");
                bag->Release();
                if ((name.present && !name.converted) || (handler.present && !handler.converted) ||
                    (clsid.present && !clsid.converted)) {
                    ok = false;
                } else if (name.present && handler.present && clsid.present &&
                           !SameText(clsid.text, kDvEncoderClsid) &&
                           std::none_of(kSkippedHandlers.begin(), kSkippedHandlers.end(),
                                        [&](const char* skipped) { return handler.text == skipped; }) &&
                           entries_.size() < kMostEntries) {
                    entries_.push_back({name.text.substr(0, 260), HandlerCode(handler.text)});
                }
            }
            moniker->Release();
        }
        monikers->Release();
    }
    enumerator->Release();
    return ok;
}

} // namespace opalen
