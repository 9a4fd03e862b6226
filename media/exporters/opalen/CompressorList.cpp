// The video compressor list of Opalen's settings page.
#include "media/exporters/opalen/CompressorList.h"
#include "media/exporters/opalen/OpalenExporter.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "outside/com/Automation.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/VideoCompressors.h"
#include "outside/win32/CodePages.h"

namespace opalen {

namespace {

// The system DV Video Encoder, which Rosvane drives and this list leaves out.
constexpr char kDvEncoderClsid[] = "{13AA3650-BB6F-11D0-AFB9-00AA00B67A42}";
// Enumerate compares these with the whole handler text, case included, so "M263" would not be
// skipped.
constexpr std::array<const char*, 4> kSkippedHandlers = {"m263", "i420", "m261", "kxwq"};

// The size test has to come first: std::equal takes its length from a and would read past the end
// of a shorter b. The casts keep bytes above 127 from reaching std::tolower as negative values,
// for which it is undefined.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A text of the bag in the ANSI code page: nothing when the bag lacks it, failure when it does not convert.
struct BagText {
    // The two flags separate three outcomes: a missing text makes Enumerate skip the device, an
    // unconvertible one makes it fail, and an empty text counts as present and converted.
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
        // WideCharToMultiByte returns 0 for failure and rejects a length of 0, so an empty string
        // is settled before the call.
        if (units == 0) {
            result.converted = true;
        } else {
            // Two bytes a unit is the most a double-byte code page needs. The length is passed
            // explicitly, so no terminator is converted and size counts text bytes only: "m263"
            // gets a 9-byte buffer, returns 4 and is cut to 4.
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

// The first pin of the direction.
dshow::Ref<dshow::IPin> FirstPin(dshow::IBaseFilter* filter, dshow::PinDirection direction) {
    dshow::Ref<dshow::IEnumPins> pins;
    if (com::Failed(filter->EnumPins(pins.Out())) || !pins) return {};
    dshow::IPin* pin = nullptr;
    // Each pin arrives with a reference. Attach takes it over without adding another, so a pin
    // passed over is released at the end of its turn.
    while (pins->Next(1, &pin, nullptr) == com::kSOk) {
        dshow::Ref<dshow::IPin> held;
        held.Attach(pin);
        dshow::PinDirection each = dshow::kPinInput;
        if (com::Succeeded(pin->QueryDirection(&each)) && each == direction) return held;
    }
    return {};
}

// The compression settings of the compressor's output pin; null when it has none.
dshow::Ref<dshow::IAMVideoCompression> CompressionOf(dshow::IBaseFilter* filter) {
    dshow::Ref<dshow::IAMVideoCompression> compression;
    if (filter == nullptr) return compression;
    const dshow::Ref<dshow::IPin> output = FirstPin(filter, dshow::kPinOutput);
    if (output) (void)dshow::QueryRef(output.Get(), dshow::kIidIAMVideoCompression, compression);
    return compression;
}

// The dialogs interface is asked of the filter itself, while the compression interface sits on the
// output pin. A null filter gives a null result, so callers need not check probe_ first.
dshow::Ref<dshow::IAMVfwCompressDialogs> DialogsOf(dshow::IBaseFilter* filter) {
    dshow::Ref<dshow::IAMVfwCompressDialogs> dialogs;
    if (filter != nullptr) (void)dshow::QueryRef(filter, dshow::kIidIAMVfwCompressDialogs, dialogs);
    return dialogs;
}

} // namespace

// Devices are matched by handler code, so only the first four characters count, in exact case. A
// text that does not convert passes over that device alone, whereas in Enumerate it fails the
// whole call.
dshow::Ref<dshow::IBaseFilter> FindCompressor(uint32_t code) {
    dshow::Ref<dshow::IBaseFilter> found;
    dshow::Ref<dshow::ICreateDevEnum> enumerator;
    dshow::Ref<dshow::IEnumMoniker> monikers;
    // An empty category answers with a success code other than kSOk and no enumerator, so the
    // results are compared with kSOk and not merely tested for failure.
    if (com::CoCreateInstance(dshow::kClsidSystemDeviceEnum, nullptr, 1, dshow::kIidICreateDevEnum,
                              enumerator.OutVoid()) != com::kSOk ||
        !enumerator ||
        enumerator->CreateClassEnumerator(dshow::kCategoryVideoCompressor, monikers.Out(), 0) != com::kSOk ||
        !monikers)
        return found;
    dshow::IMoniker* moniker = nullptr;
    uint32_t fetched = 0;
    while (!found && monikers->Next(1, &moniker, &fetched) == com::kSOk && fetched == 1) {
        dshow::Ref<dshow::IMoniker> held;
        held.Attach(moniker);
        dshow::Ref<dshow::IPropertyBag> bag;
        if (moniker->BindToStorage(nullptr, nullptr, dshow::kIidIPropertyBag, bag.OutVoid()) != com::kSOk ||
            !bag)
            continue;
        const BagText handler = ReadText(bag.Get(), u"FccHandler");
        // When binding fails, found stays null and the loop goes on to the next device with the
        // same code.
        if (handler.present && handler.converted && HandlerCode(handler.text) == code)
            (void)moniker->BindToObject(nullptr, nullptr, dshow::kIidIBaseFilter, found.OutVoid());
    }
    return found;
}

// The probe and its flags are cleared before the first early return, so after a false result
// nothing is reported as settable and the boxes do not open. On success the filter stays in probe_
// to serve the defaults, the boxes and CreateConfigured.
bool CompressorList::Probe(uint32_t code) {
    probe_.Reset();
    hasConfig_ = hasAbout_ = canQuality_ = canKeyFrame_ = false;
    inputFormats_ = 0;
    if (code == kCodecUncompressed) return false;
    probe_ = FindCompressor(code);
    if (!probe_) return false;
    const dshow::Ref<dshow::IPin> output = FirstPin(probe_.Get(), dshow::kPinOutput);
    const dshow::Ref<dshow::IPin> input = FirstPin(probe_.Get(), dshow::kPinInput);
    if (!output || !input) {
        probe_.Reset();
        return false;
    }
    if (const dshow::Ref<dshow::IAMVideoCompression> compression = CompressionOf(probe_.Get())) {
        int32_t capabilities = 0;
        if (com::Succeeded(compression->GetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                &capabilities))) {
            canQuality_ = (capabilities & dshow::kCompressionCanQuality) != 0;
            canKeyFrame_ = (capabilities & dshow::kCompressionCanKeyFrame) != 0;
        }
    }
    // The query codes only ask whether a box exists; they do not open it.
    if (const dshow::Ref<dshow::IAMVfwCompressDialogs> dialogs = DialogsOf(probe_.Get())) {
        hasConfig_ = dialogs->ShowDialog(dshow::kCompressDialogQueryConfig, 0) == com::kSOk;
        hasAbout_ = dialogs->ShowDialog(dshow::kCompressDialogQueryAbout, 0) == com::kSOk;
    }
    dshow::Ref<dshow::IEnumMediaTypes> types;
    if (com::Succeeded(input->EnumMediaTypes(types.Out())) && types) {
        dshow::MediaType* type = nullptr;
        while (types->Next(1, &type, nullptr) == com::kSOk) {
            // The bits add up over the types listed: a compressor that lists YUY2 and RGB24 ends
            // with 1 | 2 = 3, one that lists none of the three with 0.
            if (type->subtype == dshow::kSubtypeYUY2) inputFormats_ |= 1;
            if (type->subtype == dshow::kSubtypeRGB24 || type->subtype == dshow::kSubtypeRGB32)
                inputFormats_ |= 2;
            dshow::DeleteMediaType(type);
        }
    }
    return true;
}

// Without a probe or its compression interface the presets stay as the caller set them, which is
// why both callers initialise both values, even the one they discard.
void CompressorList::Defaults(double& quality, int32_t& keyFrameRate) {
    if (const dshow::Ref<dshow::IAMVideoCompression> compression = CompressionOf(probe_.Get()))
        (void)compression->GetInfo(nullptr, nullptr, nullptr, nullptr, &keyFrameRate, nullptr, &quality,
                                   nullptr);
}

double CompressorList::DefaultQuality() {
    double quality = 0.1;
    int32_t keyFrameRate = 1;
    Defaults(quality, keyFrameRate);
    return quality;
}

int32_t CompressorList::DefaultKeyFrameRate() {
    double quality = 0.1;
    int32_t keyFrameRate = 1;
    Defaults(quality, keyFrameRate);
    return keyFrameRate;
}

void CompressorList::ShowConfig(intptr_t parent) {
    if (const dshow::Ref<dshow::IAMVfwCompressDialogs> dialogs = DialogsOf(probe_.Get());
        dialogs && hasConfig_)
        (void)dialogs->ShowDialog(dshow::kCompressDialogConfig, parent);
}

void CompressorList::ShowAbout(intptr_t parent) {
    if (const dshow::Ref<dshow::IAMVfwCompressDialogs> dialogs = DialogsOf(probe_.Get());
        dialogs && hasAbout_)
        (void)dialogs->ShowDialog(dshow::kCompressDialogAbout, parent);
}

// Probe has to have run for the same code first: hasConfig_, canQuality_, canKeyFrame_ and the
// copied state describe the probe compressor, not the one made here.
dshow::Ref<dshow::IBaseFilter> CompressorList::CreateConfigured(uint32_t code, int32_t quality,
                                                                int32_t keyFrameRate) {
    dshow::Ref<dshow::IBaseFilter> made = FindCompressor(code);
    if (!made) return made;
    if (hasConfig_) {
        // Choices made in the probe compressor's configuration box carry over.
        const dshow::Ref<dshow::IAMVfwCompressDialogs> from = DialogsOf(probe_.Get());
        const dshow::Ref<dshow::IAMVfwCompressDialogs> to = DialogsOf(made.Get());
        int32_t size = 0;
        // GetState with a null buffer gives the size, and a second call fills the buffer. A size
        // of 0 or less, or above 1048576 bytes, is not copied, and the new compressor keeps its
        // own state.
        if (from && to && com::Succeeded(from->GetState(nullptr, &size)) && size > 0 && size <= 1 << 20) {
            std::vector<uint8_t> state(static_cast<size_t>(size));
            if (com::Succeeded(from->GetState(state.data(), &size))) (void)to->SetState(state.data(), size);
        }
    }
    const dshow::Ref<dshow::IAMVideoCompression> compression = CompressionOf(made.Get());
    // Set after the state is copied, so these values are applied last. Hundredths of a percent
    // become a fraction: 7500 / 10000.0 = 0.75.
    if (compression && canQuality_) (void)compression->put_Quality(quality / 10000.0);
    if (compression && canKeyFrame_) (void)compression->put_KeyFrameRate(keyFrameRate);
    return made;
}

// "DIB" is padded with a space and gives 0x44494220, the value of kCodecUncompressed; an empty
// handler gives 0x20202020. The cast to uint8_t keeps a character above 127 from being
// sign-extended over the bytes already shifted in.
uint32_t HandlerCode(const std::string& handler) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = code << 8 | static_cast<uint8_t>(i < handler.size() ? handler[i] : ' ');
    return code;
}

// An empty category gives true with no entries. On false the entries gathered before the failure
// remain, so the result has to be checked before the list is used.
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
                // One unconvertible text ends the enumeration through ok in the loop condition.
                // Nothing returns from inside the loop, because the raw moniker and enumerator
                // pointers still have to be released below.
                if ((name.present && !name.converted) || (handler.present && !handler.converted) ||
                    (clsid.present && !clsid.converted)) {
                    ok = false;
                } else if (name.present && handler.present && clsid.present &&
                           !SameText(clsid.text, kDvEncoderClsid) &&
                           std::none_of(kSkippedHandlers.begin(), kSkippedHandlers.end(),
                                        [&](const char* skipped) { return handler.text == skipped; }) &&
                           entries_.size() < kMostEntries) {
                    // A full list does not end the loop: later devices are still read, and an
                    // unconvertible text among them still makes the result false.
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
