// Preset questions through the process-wide preset parser (properties) or a temporary push encoder
// (codec objects). Every load rewinds the stream before and after.
#include "encoder/korvel/PresetQueries.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encoder/korvel/EncoderServices.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {

namespace {

using Tondrel::VResult;

// Owns the encoders behind the video codec objects that PresetCodecInfo hands out. It grows with
// each such object and shrinks only in DropPresetCodecEncoders.
std::vector<std::unique_ptr<Tondrel::CPushEncoder>> g_codecEncoders;

// Loads the stream into the process-wide parser; null when there is none or the load fails.
Tondrel::CPresetParser* LoadedParser(Tondrel::CPort& stream) {
    // The parser is shared by the queries here, so a caller reads its properties before anything
    // else loads a preset into it.
    Tondrel::CPresetParser* parser = EnsurePresetParser();
    if (parser == nullptr) return nullptr;
    (void)stream.Seek(0);
    const VResult loaded = parser->LoadPreset(stream);
    (void)stream.Seek(0);
    return loaded == Tondrel::kVOk ? parser : nullptr;
}

// A numbered property as a number by its data type; false when it is missing or of another kind.
bool ReadNumber(const Tondrel::CPresetParser& parser, uint32_t component, uint32_t id, double* value) {
    uint32_t type = 0;
    uint32_t size = 0;
    // The null buffer asks for the type and size alone; a size of 0 counts as a missing property.
    if (parser.GetProperty(component, id, &type, nullptr, &size) != Tondrel::kVOk || size == 0) return false;
    std::vector<uint8_t> bytes(size_t(size) + 2, 0);
    if (parser.GetProperty(component, id, &type, bytes.data(), &size) != Tondrel::kVOk) return false;
    switch (type) {
    case Tondrel::kDataUInt32:
    case Tondrel::kDataUnsigned:
    case Tondrel::kDataEnum:
    case Tondrel::kDataInt32: {
        // The size is checked as the second GetProperty call left it, so a short value is refused
        // rather than padded with zeros.
        if (size < 4) return false;
        // The bytes are copied out rather than cast in place, which avoids alignment and aliasing
        // trouble. The type then decides the sign: FF FF FF FF is -1 as kDataInt32 and 4294967295
        // as the other three.
        uint32_t raw = 0;
        std::memcpy(&raw, bytes.data(), 4);
        *value = type == Tondrel::kDataInt32 ? double(int32_t(raw)) : double(raw);
        return true;
    }
    case Tondrel::kDataFloat: {
        if (size < 4) return false;
        float raw = 0;
        std::memcpy(&raw, bytes.data(), 4);
        *value = raw;
        return true;
    }
    case Tondrel::kDataDouble:
        if (size < 8) return false;
        std::memcpy(value, bytes.data(), 8);
        return true;
    default:
        return false;
    }
}

// A temporary encoder loaded with the stream, and its codec of the media type (null when none).
Tondrel::IVCodecInfo* CodecOfPreset(Tondrel::CPushEncoder& encoder, Tondrel::CPort& stream,
                                    uint32_t mediaType) {
    if (encoder.Init(ProvideService) != Tondrel::kVOk) return nullptr;
    (void)stream.Seek(0);
    const VResult loaded = encoder.LoadPreset(stream);
    (void)stream.Seek(0);
    if (loaded != Tondrel::kVOk) return nullptr;
    // The codec comes from the caller's encoder, so the caller decides how long that encoder lives
    // after this returns.
    Tondrel::IVCodecInfo* codec = nullptr;
    if (encoder.AcquireCodec(mediaType, &codec) != Tondrel::kVOk) return nullptr;
    return codec;
}

} // namespace

bool PresetLacksVideoOrAudio(Tondrel::CPort& stream) {
    try {
        Tondrel::CPresetParser* parser = LoadedParser(stream);
        if (parser == nullptr) return false;
        bool present = false;
        if (parser->IsMediaPresent(Tondrel::kMediaVideo, &present) != Tondrel::kVOk) return false;
        // One flag serves both questions. Without video it stays false and audio is not asked;
        // with video it is overwritten by the audio answer. Video alone thus ends as false and the
        // function answers true.
        if (present && parser->IsMediaPresent(Tondrel::kMediaAudio, &present) != Tondrel::kVOk) return false;
        return !present;
    } catch (...) {
        return false;
    }
}

void PresetBitrates(Tondrel::CPort& stream, double* audio, double* video) {
    // Both rates start at their defaults, so a property that cannot be read, or an exception
    // halfway, leaves a usable number.
    double audioRate = kDefaultAudioRate;
    double videoRate = kDefaultVideoRate;
    try {
        if (Tondrel::CPresetParser* parser = LoadedParser(stream)) {
            double value = 0;
            // The property is divided by 1024 to reach the unit of the result: 448 becomes 0.4375.
            // The video rate below is taken as it stands.
            if (ReadNumber(*parser, 4, 25, &value)) audioRate = value / 1024;
            // PresetCodecInfo loads the stream into an encoder of its own, not through
            // LoadedParser, and the parser is read again after it.
            if (Tondrel::IVCodecInfo* codec = PresetCodecInfo(stream, Tondrel::kMediaAudio)) {
                uint32_t tag = 0;
                if (codec->GetFourCC(&tag) == Tondrel::kVOk &&
                    (tag == kTagMpegAudio || tag == kTagPcmAudio)) {
                    uint32_t type = 0;
                    // For these two audio formats, property 32 of component 5 equal to 0 puts the
                    // default back over the rate read above. Starting at 1 keeps an unwritten
                    // value from passing as 0.
                    uint32_t standard = 1;
                    uint32_t size = 4;
                    if (parser->GetProperty(5, 32, &type, &standard, &size) == Tondrel::kVOk && standard == 0)
                        audioRate = kDefaultAudioRate;
                }
                codec->Release();
            }
            double encoding = 0;
            if (ReadNumber(*parser, 5, 31, &encoding)) {
                // Encoding 0 is the variable case, whose rate is property 10; any other encoding
                // uses property 30. Without property 31 neither is read and the default stays.
                if (ReadNumber(*parser, 5, encoding == 0 ? 10 : 30, &value)) videoRate = value;
            }
        }
    } catch (...) {
        // What was read so far stands.
    }
    if (audio != nullptr) *audio = audioRate;
    if (video != nullptr) *video = videoRate;
}

bool PresetIsVariableBitrate(Tondrel::CPort& stream) {
    try {
        Tondrel::CPresetParser* parser = LoadedParser(stream);
        double encoding = 0;
        // The read must succeed before the comparison, since the variable starts at 0 and a
        // missing property would otherwise look like variable bit rate.
        return parser != nullptr && ReadNumber(*parser, 5, 31, &encoding) && encoding == 0;
    } catch (...) {
        return false;
    }
}

int32_t PresetFieldOrder(Tondrel::CPort& stream) {
    try {
        Tondrel::CPresetParser* parser = LoadedParser(stream);
        if (parser == nullptr) return 2;
        uint32_t type = 0;
        uint32_t size = 0;
        (void)parser->GetProperty(5, 323, &type, nullptr, &size);
        // The call's result is ignored because the size tells enough: still 0 means the property
        // is absent. One that is present but unreadable as a number falls through to 2.
        if (size == 0) return 0;
        double order = 0;
        return ReadNumber(*parser, 5, 323, &order) && order == 1 ? 1 : 2;
    } catch (...) {
        return 2;
    }
}

void PresetName(Tondrel::CPort& stream, char16_t* buffer) {
    if (buffer == nullptr) return;
    try {
        Tondrel::CPresetParser* parser = LoadedParser(stream);
        buffer[0] = 0;
        if (parser == nullptr) return;
        std::u16string name = win32::detail::Utf8ToUtf16(parser->Instance(4));
        // The limit counts UTF-16 units. With the terminator up to 257 units are copied, so the
        // caller's buffer needs room for that many.
        if (name.size() > 256) name.resize(256);
        std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    } catch (...) {
        buffer[0] = 0;
    }
}

void PresetCodecName(Tondrel::CPort& stream, uint32_t mediaType, char16_t* buffer) {
    if (buffer == nullptr) return;
    buffer[0] = 0;
    try {
        // Declared outside the codec's scope so that the codec is released before the encoder is
        // destroyed.
        Tondrel::CPushEncoder encoder;
        if (Tondrel::IVCodecInfo* codec = CodecOfPreset(encoder, stream, mediaType)) {
            // The first GetName call asks for the length alone. A name longer than 260 is not
            // fetched and the buffer stays empty; the last unit is zeroed regardless, so the text
            // always ends inside the buffer.
            uint32_t length = 260;
            if (codec->GetName(nullptr, &length) == Tondrel::kVOk && length <= 260)
                (void)codec->GetName(buffer, &length);
            buffer[259] = 0;
            codec->Release();
        }
    } catch (...) {
        buffer[0] = 0;
    }
}

Tondrel::IVCodecInfo* PresetCodecInfo(Tondrel::CPort& stream, uint32_t mediaType) {
    try {
        // Unless moved into the list below, the encoder is destroyed on return, and an audio codec
        // then lives on by the caller's reference.
        auto encoder = std::make_unique<Tondrel::CPushEncoder>();
        Tondrel::IVCodecInfo* codec = CodecOfPreset(*encoder, stream, mediaType);
        // A video codec's code lives in a module its encoder frees: the encoder is kept until the
        // session's end, when every holder of the object has released it.
        if (codec != nullptr && mediaType == Tondrel::kMediaVideo)
            g_codecEncoders.push_back(std::move(encoder));
        return codec;
    } catch (...) {
        return nullptr;
    }
}

void DropPresetCodecEncoders() {
    g_codecEncoders.clear();
}

} // namespace korvel
