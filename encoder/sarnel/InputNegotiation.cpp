// The encode job's side of input negotiation: the capability answers asked of the encoder, the
// video codec's settings read for the field order, frame size and pixel aspect, and the input
// properties given to the encoder.
#include "encoder/sarnel/EncodeJob.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "encoder/sarnel/HeldObject.h"
#include "encoder/sarnel/InputRules.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/shared/AudioSampleConverter.h"
#include "encoder/shared/OutputHints.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/WriterObjects.h"
#include "outside/host/HostRecords.h"

namespace sarnel {

namespace {

// Settings of the video codec (component 5) read here.
constexpr uint32_t kKeyWidth = 1;
constexpr uint32_t kKeyHeight = 2;
constexpr uint32_t kKeyAspect = 8;
constexpr uint32_t kKeyProgressive = 0x1A0;
constexpr uint32_t kKeyFieldOrder = 0x143;
constexpr uint32_t kKeyInterlaced = 0x75;
// Serves both as the bit looked for in the encoder's colour space answer and as the value given to
// SetColorSpace.
constexpr uint32_t kColourBgra = 0x80;

// A failed read and a value of another type are kept apart because SetFieldOrder treats them
// differently: the first sets the order to 0, the second leaves the record as it was.
enum class PropertyRead { kValue, kFailed, kOtherType };

// A 32-bit property of the video codec's settings (component 5) of the required data type.
PropertyRead ReadVideoProperty(Tondrel::CPushEncoder& encoder, uint32_t key, uint32_t type, uint32_t* value) {
    // Asks for type and size first, with no buffer. The value is fetched only when both fit its 32
    // bits, so a longer property cannot be written past the caller's variable.
    uint32_t got = 0, size = 0;
    if (encoder.GetProperty(5, key, &got, nullptr, &size) != Tondrel::kVOk) return PropertyRead::kFailed;
    if (got != type) return PropertyRead::kOtherType;
    if (size != sizeof *value) return PropertyRead::kFailed;
    return encoder.GetProperty(5, key, &got, value, &size) == Tondrel::kVOk ? PropertyRead::kValue
                                                                            : PropertyRead::kFailed;
}

bool NamedOneOf(const std::u16string& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* one : names) {
        if (name == one) return true;
    }
    return false;
}

// Formats whose pixel aspect AdaptVideoToCaps takes from the codec's settings. The MPEG-1 names
// are not among them.
bool IsMpeg2(const std::u16string& format) {
    return NamedOneOf(format, {u"MPEG2", u"MPEG2-DVD", u"MPEG2-SVCD"});
}

// One capability answer: its size asked first, then the answer into 32-bit words (an answer of a
// size that is no multiple of 4 ends in zero bytes). preferred receives the preferred value when
// the encoder gives one (then *hasPreferred is true).
struct CapsAnswer {
    Tondrel::VResult result = Tondrel::kVOk;
    std::vector<uint32_t> words;
    uint32_t preferred = 0;
    bool hasPreferred = false;
};
CapsAnswer AskCaps(Tondrel::CPushEncoder& encoder, uint32_t code) {
    CapsAnswer answer;
    uint32_t size = 0;
    answer.result = encoder.GetInputCaps(code, nullptr, &size, nullptr, nullptr);
    if (answer.result != Tondrel::kVOk) return answer;
    // Rounded up to whole words, so a 10-byte answer gets 3 words and the second call has room for
    // all of it. Filling with 0 settles the bytes the encoder does not write.
    answer.words.assign((size_t(size) + 3) / 4, 0);
    uint32_t count = 0;
    answer.result = encoder.GetInputCaps(code, answer.words.empty() ? nullptr : answer.words.data(), &size,
                                         &answer.preferred, &count);
    // The preferred value counts only if the second call succeeded and reported at least one,
    // otherwise preferred is just its initial 0.
    answer.hasPreferred = answer.result == Tondrel::kVOk && count > 0;
    return answer;
}

// A list answer (N, then N entries): nothing for "any" (the record stays), kVErrOutOfRange for a
// count beyond the answer.
Tondrel::VResult ListOf(const CapsAnswer& answer, std::vector<uint32_t>* entries, bool* any) {
    *any = !answer.words.empty() && answer.words[0] == kAnyValue;
    // entries is left untouched here, so an empty list alone does not tell "any" from a list of
    // none. Callers have to look at any.
    if (*any) return Tondrel::kVOk;
    std::optional<std::vector<uint32_t>> listed = ListEntries(answer.words.data(), answer.words.size());
    if (!listed) return Tondrel::kVErrOutOfRange;
    *entries = std::move(*listed);
    return Tondrel::kVOk;
}

// A value of the writer profile's first stream configuration (the video stream), read through the
// writer's profile, the stream's settings and the property's integer interface; false when any of
// them is missing or refuses.
bool ReadProfileSize(Tondrel::CPushEncoder& encoder, uint32_t key, uint32_t* value) {
    // Each holder releases its object on every return below. They go in reverse order, so an
    // object is released before the one it was obtained from.
    Held<Tondrel::IVWriter> writer;
    if (encoder.AcquireWriter(writer.Out()) != Tondrel::kVOk || !writer) return false;
    Held<Tondrel::IVUnknown> object;
    if (writer->GetProfile(object.Out()) != Tondrel::kVOk || !object) return false;
    Held<Tondrel::IVWriterProfile> profile;
    if (object->QueryInterface(Tondrel::kIID_IVWriterProfile, profile.OutVoid()) != Tondrel::kVOk || !profile)
        return false;
    Held<Tondrel::IVWriterStream> stream;
    // Index 0 is the first stream, which is taken as the video stream without asking for its type.
    if (profile->GetStream(0, stream.Out()) != Tondrel::kVOk || !stream) return false;
    Held<Tondrel::IVPropertyCollection> settings;
    if (stream->GetProperties(settings.Out()) != Tondrel::kVOk || !settings) return false;
    Held<Tondrel::IVProperty> property;
    if (settings->FindByKey(key, property.Out()) != Tondrel::kVOk || !property) return false;
    Held<Tondrel::IVIntegerProperty> integer;
    if (property->QueryInterface(Tondrel::kIID_IVIntegerProperty, integer.OutVoid()) != Tondrel::kVOk ||
        !integer)
        return false;
    return integer->GetValue(value) == Tondrel::kVOk;
}

// The encoder hands over rates as the bits of a float inside 32-bit words: 0x41C80000 is 25.0.
// Copying the bytes keeps the bits, where a cast would convert the number.
float FloatOf(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

// Fits the record's rate, size and pixel aspect to the encoder, changing it in place. A failure
// part way returns at once and leaves the changes already made.
Tondrel::VResult EncodeJob::AdaptVideoToCaps(uint8_t* record) {
    Tondrel::CPushEncoder& encoder = *encoder_;
    uint32_t size = 0;
    // Only the result matters here: an encoder that refuses this question ends the negotiation
    // before the record is touched.
    if (const Tondrel::VResult result =
            encoder.GetInputCaps(Tondrel::kCapsVideoInputs, nullptr, &size, nullptr, nullptr);
        result != Tondrel::kVOk)
        return result;

    uint32_t colours = 0, preferredColour = 0, count = 0;
    size = sizeof colours;
    if (const Tondrel::VResult result =
            encoder.GetInputCaps(Tondrel::kCapsColourSpaces, &colours, &size, &preferredColour, &count);
        result != Tondrel::kVOk)
        return result;
    // The answer is a set of bits. BGRA is required because it is the one pixel format the export
    // run asks the host to render.
    if ((colours & kColourBgra) == 0) return Tondrel::kVErrNotFound;

    const CapsAnswer rates = AskCaps(encoder, Tondrel::kCapsFrameRate);
    if (rates.result != Tondrel::kVOk) return rates.result;
    // A preferred rate is used by itself. Only without one are the lowest and highest rates passed
    // on for comparison.
    if (rates.hasPreferred) {
        const float preferred = FloatOf(rates.preferred);
        AdaptFrameRate(record, &preferred, 0, 0);
    } else {
        // Lowest and highest rate; an answer without them cannot be compared with.
        if (rates.words.size() < 2) return Tondrel::kVErrOutOfRange;
        AdaptFrameRate(record, nullptr, FloatOf(rates.words[0]), FloatOf(rates.words[1]));
    }

    const CapsAnswer sizes = AskCaps(encoder, Tondrel::kCapsFrameSize);
    if (sizes.result != Tondrel::kVOk) return sizes.result;
    if (sizes.hasPreferred) {
        // The framework's preferred value is one 32-bit word: the width; the height stays.
        const uint32_t preferred[2] = {sizes.preferred, host::OutputU32(record, working::kHeight)};
        AdaptFrameSize(record, preferred, {});
    } else {
        // N, then N pairs (width, height), or "any".
        if (sizes.words.empty()) return Tondrel::kVErrOutOfRange;
        // Held in 64 bits so that 1 + 2 * listed cannot wrap: a count of 0x80000000 doubled in 32
        // bits would be 0 and pass the check. Two listed sizes need 5 words.
        const uint64_t listed = sizes.words[0];
        // Tested before the length check, because kAnyValue taken as a count would be refused as
        // longer than the answer.
        if (listed != kAnyValue) {
            if (1 + 2 * listed > sizes.words.size()) return Tondrel::kVErrOutOfRange;
            AdaptFrameSize(
                record, nullptr,
                std::vector<uint32_t>(sizes.words.begin() + 1, sizes.words.begin() + 1 + 2 * listed));
        } else if (names_.format == u"Windows Media") {
            // Any size: the writer profile's video stream settings, each when it can be read.
            uint32_t value = 0;
            // Width and height are read independently, so when only one can be read the other
            // keeps the record's value.
            if (ReadProfileSize(encoder, kKeyWidth, &value))
                host::SetOutputU32(record, working::kWidth, value);
            if (ReadProfileSize(encoder, kKeyHeight, &value))
                host::SetOutputU32(record, working::kHeight, value);
        } else {
            // Any size: the video codec's own width and height settings, each when it can be read.
            uint32_t value = 0;
            if (ReadVideoProperty(encoder, kKeyWidth, Tondrel::kDataUInt32, &value) == PropertyRead::kValue)
                host::SetOutputU32(record, working::kWidth, value);
            if (ReadVideoProperty(encoder, kKeyHeight, Tondrel::kDataUInt32, &value) == PropertyRead::kValue)
                host::SetOutputU32(record, working::kHeight, value);
        }
    }

    // When the code cannot be read the record keeps its pixel aspect, and negotiation still
    // succeeds.
    if (IsMpeg2(names_.format)) {
        uint32_t code = 0;
        if (ReadVideoProperty(encoder, kKeyAspect, Tondrel::kDataEnum, &code) == PropertyRead::kValue)
            ApplyAspectCode(record, code);
    }
    return Tondrel::kVOk;
}

// Fits sample type, interleaving, channel layout, sample rate and chunk to the encoder, in that
// order and in place. Each refused question ends it with the encoder's result, except the one
// about interleaving.
Tondrel::VResult EncodeJob::AdaptAudioToCaps(uint8_t* record) {
    Tondrel::CPushEncoder& encoder = *encoder_;
    uint32_t flags = 0, preferred = 0, count = 0, size = sizeof flags;
    if (const Tondrel::VResult result =
            encoder.GetInputCaps(Tondrel::kCapsSampleSizes, &flags, &size, &preferred, &count);
        result != Tondrel::kVOk)
        return result;
    // A null pointer tells the rule that there is no preferred value, which a plain 0 could not
    // do.
    if (const Tondrel::VResult result = AdaptSampleType(record, count > 0 ? &preferred : nullptr, flags);
        result != Tondrel::kVOk)
        return result;

    // The variables are used again, and a count left from the sample sizes could pass the old
    // preferred value off as an interleaving.
    flags = preferred = count = 0;
    size = sizeof flags;
    // A refusal is accepted here and leaves the record's interleaving as it is.
    if (encoder.GetInputCaps(Tondrel::kCapsInterleaving, &flags, &size, &preferred, &count) == Tondrel::kVOk)
        AdaptInterleaving(record, count > 0 ? &preferred : nullptr, flags);

    const CapsAnswer layouts = AskCaps(encoder, Tondrel::kCapsChannelLayouts);
    if (layouts.result != Tondrel::kVOk) return layouts.result;
    std::vector<uint32_t> masks;
    bool any = false;
    if (const Tondrel::VResult result = ListOf(layouts, &masks, &any); result != Tondrel::kVOk) return result;
    // Only "any" without a preferred layout leaves the record alone. With "any" and a preferred
    // layout, masks is empty and the preferred value decides.
    if (!any || layouts.hasPreferred) {
        int32_t message = 0;
        const Tondrel::VResult result =
            AdaptChannelLayout(record, layouts.hasPreferred ? &layouts.preferred : nullptr, masks, &message);
        // The rule only names the message and this call shows it. The result is still returned
        // below, so negotiation stops. Without a compile record, sequence 0 is used.
        if (result == kMessageShown)
            ReportHostMessage(message, compile_ != nullptr ? compile_->sequenceId : 0);
        if (result != Tondrel::kVOk) return result;
    }

    const CapsAnswer rates = AskCaps(encoder, Tondrel::kCapsSampleRates);
    if (rates.result != Tondrel::kVOk) return rates.result;
    if (rates.hasPreferred) {
        AdaptSampleRate(record, &rates.preferred, {});
    } else {
        std::vector<uint32_t> listed;
        if (const Tondrel::VResult result = ListOf(rates, &listed, &any); result != Tondrel::kVOk)
            return result;
        // With "any" and no preferred rate, the record's sample rate stands.
        if (!any) AdaptSampleRate(record, nullptr, listed);
    }

    uint32_t chunk = 0;
    size = sizeof chunk;
    if (const Tondrel::VResult result =
            encoder.GetInputCaps(Tondrel::kCapsAudioChunk, &chunk, &size, nullptr, nullptr);
        result != Tondrel::kVOk)
        return result;
    AdaptChunk(record, chunk);
    return Tondrel::kVOk;
}

// Gives the encoder the input the record describes. A medium the encoder has but the record does
// not export is removed; the others are negotiated first if asked, since adapting changes the very
// fields read afterwards. Without negotiate the record is taken as it stands.
Tondrel::VResult EncodeJob::SetInputProperties(uint8_t* record, bool negotiate) {
    Tondrel::CPushEncoder& encoder = *encoder_;
    if (HasVideo()) {
        if (host::OutputU32(record, working::kExportVideo) == 0) {
            if (const Tondrel::VResult result = encoder.RemoveMedia(Tondrel::kMediaVideo);
                result != Tondrel::kVOk)
                return result;
        } else {
            if (negotiate) {
                if (const Tondrel::VResult result = AdaptVideoToCaps(record); result != Tondrel::kVOk)
                    return result;
            }
            Tondrel::CInputProps* props = encoder.GetInputProps(Tondrel::kMediaVideo);
            if (props == nullptr) return Tondrel::kVErrNotFound;
            props->SetColorSpace(kColourBgra);
            // The height is passed first and the width second, the reverse of the usual order.
            // Swapping them would still compile, as both are 32-bit numbers.
            props->SetVideoFrameSize(host::OutputU32(record, working::kHeight),
                                     host::OutputU32(record, working::kWidth));
            const uint32_t scale = host::OutputU32(record, working::kRateScale);
            // Divided as double and narrowed only at the end. A scale of 0 gives a rate of 0
            // instead of a division by zero.
            props->SetVideoFrameRate(
                scale != 0 ? float(double(host::OutputU32(record, working::kRateValue)) / scale) : 0.0f);
            (void)SetFieldOrder(record);
            // The order may just have been rewritten by SetFieldOrder, which writes only 0, 2 or
            // 3. A 1 therefore comes from the record as it was passed in, for a format or property
            // that left it alone, and is refused.
            switch (host::OutputU32(record, working::kFieldOrder)) {
            case 0:
                props->SetVideoInputType(0);
                break;
            case 1:
                return kFieldOrderNotAccepted;
            case 2:
                props->SetVideoTopFieldFirst(true);
                break;
            case 3:
                props->SetVideoTopFieldFirst(false);
                break;
            default:
                break;
            }
        }
    }
    if (!HasAudio()) return Tondrel::kVOk;
    if (host::OutputU32(record, working::kExportAudio) == 0) return encoder.RemoveMedia(Tondrel::kMediaAudio);
    if (negotiate) {
        if (const Tondrel::VResult result = AdaptAudioToCaps(record); result != Tondrel::kVOk) return result;
    }
    Tondrel::CInputProps* props = encoder.GetInputProps(Tondrel::kMediaAudio);
    if (props == nullptr) return Tondrel::kVErrNotFound;
    // Built only to work out bit depth and channel count from the record's layout and sample type;
    // no audio passes through it.
    const encoder_shared::AudioSampleConverter shape(int32_t(host::OutputU32(record, working::kLayout)),
                                                     int32_t(host::OutputU32(record, working::kSampleType)),
                                                     encoder_shared::RecordSampleRate(record));
    props->SetSampleSize(shape.BitDepth());
    // A layout that yields no channels is refused before a channel count or mask is set.
    if (shape.Channels() == 0) return Tondrel::kVErrNotFound;
    props->SetChannelCount(shape.Channels());
    props->SetChannelMask(ChannelMaskOf(host::OutputU32(record, working::kLayout)));
    const double rate = encoder_shared::RecordSampleRate(record);
    // Converting a double outside the range of uint32_t is undefined in C++, so such a rate
    // becomes 0. A NaN fails both comparisons and becomes 0 as well.
    props->SetAudioFrequency(rate >= 0 && rate < 4294967296.0 ? uint32_t(rate) : 0);
    // 0 and kAnyValue name no definite size, so they are not written back as one.
    if (const uint32_t chunk = props->GetAudioChunkSize(); chunk != 0 && chunk != kAnyValue)
        props->SetAudioChunkSize(chunk);
    return Tondrel::kVOk;
}

// Derives the record's field order from format and codec settings: 0 for progressive, 2 for top
// field first, 3 for bottom field first. A format not named below keeps the order it came with.
// The result is kVOk on every path, so the caller can ignore it.
Tondrel::VResult EncodeJob::SetFieldOrder(uint8_t* record) {
    const std::u16string& format = names_.format;
    // A read gives the order it implies, a failed read 0, a key of another type nothing.
    const auto apply = [record](PropertyRead read, uint32_t order) {
        if (read == PropertyRead::kValue) host::SetOutputU32(record, working::kFieldOrder, order);
        if (read == PropertyRead::kFailed) host::SetOutputU32(record, working::kFieldOrder, 0);
    };
    uint32_t value = 0;
    // These formats get 0 whatever the record held, and no codec setting is read.
    if (NamedOneOf(format, {u"MPEG1", u"MPEG1-VCD", u"RealMedia", u"QuickTime"})) {
        host::SetOutputU32(record, working::kFieldOrder, 0);
    } else if (NamedOneOf(format, {u"MPEG2", u"MPEG2-DVD", u"MPEG2-SVCD"})) {
        const PropertyRead progressive =
            ReadVideoProperty(*encoder_, kKeyProgressive, Tondrel::kDataEnum, &value);
        // The field order is looked up only after a successful read of something other than 1. A
        // value of 1 or a failed read gives 0, and a property of another type leaves the record
        // unchanged.
        if (progressive != PropertyRead::kValue || value == 1) {
            apply(progressive, 0);
        } else {
            const PropertyRead order =
                ReadVideoProperty(*encoder_, kKeyFieldOrder, Tondrel::kDataEnum, &value);
            // A read value of 1 becomes 2, top field first, and any other value becomes 3. If this
            // read fails, apply ignores the order passed and writes 0.
            apply(order, value == 1 ? 2 : 3);
        }
    } else if (format == u"Windows Media") {
        const PropertyRead interlaced =
            ReadVideoProperty(*encoder_, kKeyInterlaced, Tondrel::kDataInt32, &value);
        // No field order is read for this format: any non-zero value counts as interlaced and
        // gives 3, bottom field first.
        apply(interlaced, value != 0 ? 3 : 0);
    }
    return Tondrel::kVOk;
}

} // namespace sarnel
