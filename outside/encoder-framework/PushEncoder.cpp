// Push encoder: codec objects made from the preset, passes over them, capability questions routed to
// the codec of their medium, and the writer that muxes after the last pass.
#include "outside/encoder-framework/PushEncoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "outside/encoder-framework/AudioCodec.h"
#include "outside/encoder-framework/CodecLoader.h"
#include "outside/encoder-framework/CodecSettings.h"
#include "outside/encoder-framework/DependencyRegistry.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/encoder-framework/Writer.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

namespace {

// Searches components in order and goes on to a later component of the same name when the first
// lacks the key, so the first match wins. The pointer leads into the preset itself and holds only
// until its components or properties change; null means that the component or the key is missing.
const PresetValue* FindPresetValue(const Preset& preset, const char* component, const char* key) {
    for (const PresetComponent& one : preset.components) {
        if (one.name != component) continue;
        for (const PresetProperty& property : one.properties) {
            if (property.key == key) return &property.value;
        }
    }
    return nullptr;
}

// Whether the preset's writer is the DVD writer, the one whose mode 7 still muxes.
// The channel mask of 5.1 sound in the channel-layout lists.
constexpr uint32_t kChannelMask51 = 63;

// Decides by the writer's "profile" text alone, compared exactly. A missing profile, or one stored
// as another type, counts as no DVD writer.
bool IsDvdWriter(const Preset& preset) {
    const PresetValue* profile = FindPresetValue(preset, "Writer", "profile");
    return profile != nullptr && profile->type == PresetType::kText && profile->text == kWriterProfileDvd;
}

// A Windows path with its file name's extension (if any) replaced by extension (with its dot).
std::u16string WithExtension(const std::string& windowsPath, const char* extension) {
    std::string path = windowsPath;
    const size_t name = path.find_last_of("\\/:");
    // A dot counts only after the last separator, so a dot in a folder name is not taken for an
    // extension. With ".m2v", "C:\out\film.mpg" becomes "C:\out\film.m2v", while "C:\my.dir\film"
    // has its last dot before the name and becomes "C:\my.dir\film.m2v".
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (name == std::string::npos || dot > name)) path.resize(dot);
    return win32::detail::AnsiToWide((path + extension).c_str());
}

// Whether the preset's writer hands the codecs' own files to the caller (the codec-files mode
// without a DVD profile, which writes a program stream of them itself).
bool HandsCodecFilesOver(const Preset& preset) {
    const PresetValue* mode = FindPresetValue(preset, "Writer", "250");
    return mode != nullptr && mode->type == PresetType::kInt32 && mode->integer == kWriterModeCodecFiles &&
           !IsDvdWriter(preset);
}

// The one audio rate of the disc the preset's writer makes: 44.1 kHz for a VCD or SVCD, 48 kHz for
// a DVD (its profile, or the writer mode by which an export asks for a DVD title's streams); 0 for
// any other output.
uint32_t DiscAudioRate(const Preset& preset) {
    // The VCD and SVCD profiles are tested before the mode, so such a preset answers 44100 even
    // when its writer mode is the codec-files one.
    const PresetValue* profile = FindPresetValue(preset, "Writer", "profile");
    if (profile != nullptr && profile->type == PresetType::kText &&
        (profile->text == "MPEG1-VCD" || profile->text == "MPEG2-SVCD"))
        return 44100;
    const PresetValue* mode = FindPresetValue(preset, "Writer", "250");
    if (IsDvdWriter(preset) ||
        (mode != nullptr && mode->type == PresetType::kInt32 && mode->integer == kWriterModeCodecFiles))
        return 48000;
    return 0;
}

// Whether a counted rate list (or the "any" answer) holds the rate.
bool OffersRate(const std::vector<uint8_t>& answer, uint32_t size, uint32_t rate) {
    // The answer is a 32-bit count followed by 32-bit rates. The words are copied out with memcpy
    // because the byte buffer promises no alignment for them.
    if (size < 4) return false;
    uint32_t count = 0;
    std::memcpy(&count, answer.data(), 4);
    if (count == kCapsAny) return true;
    // Entry i ends at byte 4 + 4 * (i + 1), and the loop stops at the count or the end of the
    // answer, whichever comes first. An answer of 12 bytes that counts 5 rates has just its two
    // real entries read. The size_t arithmetic keeps a huge count from wrapping the offset.
    for (uint32_t i = 0; i < count && 4 + 4 * (size_t(i) + 1) <= size; ++i) {
        uint32_t one = 0;
        std::memcpy(&one, answer.data() + 4 + 4 * size_t(i), 4);
        if (one == rate) return true;
    }
    return false;
}

// The largest capability answer taken from a codec; codecs answer a few dozen bytes.
constexpr uint32_t kLargestCapsAnswer = 4096;

} // namespace

CPushEncoder::CPushEncoder() = default;

CPushEncoder::~CPushEncoder() {
    // Has to come before DropCodecs: it asks the writer for its mode and the codecs for their file
    // names.
    DiscardUnfinished();
    // Codec objects go before the loader frees their modules.
    DropCodecs();
    // The loader was built with services_ and registry_, so it is destroyed before their
    // references are given back.
    loader_.reset();
    if (registry_ != nullptr) registry_->Release();
    if (services_ != nullptr) services_->Release();
}

// Records text and code together for GetErrorMessage and hands the code back, so that a caller can
// fail in one return statement.
VResult CPushEncoder::Fail(VResult code, std::string message) {
    error_ = std::move(message);
    errorCode_ = code;
    return code;
}

// reportsBefore is the ErrorReportCount taken just before the codec was called. It ties the text
// looked up in the services manager to that call, so an older report is not shown for this
// failure. The message passed in is the fallback when no such text is found.
VResult CPushEncoder::CodecFail(VResult code, uint32_t reportsBefore, std::string message) {
    std::u16string reported;
    if (ReportedErrorText(services_, reportsBefore, code, &reported))
        return Fail(code, win32::detail::Utf16ToUtf8(reported));
    return Fail(code, std::move(message));
}

void CPushEncoder::ClearError() {
    error_.clear();
    errorCode_ = kVOk;
}

VResult CPushEncoder::GetErrorMessage(VResult code, char16_t* buffer, uint32_t* length) const {
    // The stored text belongs to the last recorded failure. Any other code, and kVOk, gets an
    // empty text and not an explanation that does not fit it.
    const bool explained = code != kVOk && code == errorCode_;
    return CopyTextTwoCall(explained ? win32::detail::Utf8ToUtf16(error_) : std::u16string(), buffer, length);
}

void CPushEncoder::DiscardUnfinished() {
    // BeginWriting sets the flag and the end of the last pass clears it. Clearing it here as well
    // makes a second call do nothing, so callers may call this without checking the state first.
    if (!outputBegun_) return;
    outputBegun_ = false;
    // The codecs' own files of an output that a muxing writer never made are no one's: an export
    // that stops before its last pass ends leaves nothing beside the user's file.
    if (writer_ == nullptr || KeepsCodecFiles()) return;
    // The cast gives both list elements the one type that the braced list needs; audio_ is
    // declared as the concrete codec class.
    for (IVCodecInfo* codec : {video_, static_cast<IVCodecInfo*>(audio_)}) {
        if (codec == nullptr) continue;
        // The overload with an error code does not throw for a failed removal, and a file that was
        // not there is no failure either. This matters because the destructor comes through here.
        std::error_code ignored;
        std::filesystem::remove(HostPathOfFile(CodecOutputFile(codec)), ignored);
    }
}

// Returns the encoder to the state before any codec was made. The writer goes first because it
// holds both codecs. timelineGiven_ is cleared because the next video codec has not seen the
// timeline. A running pass is forgotten without EndPass, so callers run DiscardUnfinished first,
// while the writer and codecs can still answer.
void CPushEncoder::DropCodecs() {
    if (writer_ != nullptr) writer_->Release();
    if (video_ != nullptr) video_->Release();
    if (audio_ != nullptr) audio_->Release();
    writer_ = nullptr;
    video_ = nullptr;
    audio_ = nullptr;
    timelineGiven_ = false;
    pass_ = 0;
    videoInPass_ = audioInPass_ = false;
}

// May be called again on a live encoder: codecs and loader go before the old services manager,
// since they were made with it. The registry, the loaded preset and the timeline stay, and the
// codecs are made anew when next needed.
VResult CPushEncoder::Init(ServiceProvider provider) {
    DiscardUnfinished();
    DropCodecs();
    loader_.reset();
    if (services_ != nullptr) services_->Release();
    services_ = CreateServicesManager(provider);
    if (registry_ == nullptr) registry_ = CreateDependencyRegistry();
    return services_ != nullptr && registry_ != nullptr ? kVOk : Fail(kVErrNoMemory, "out of memory");
}

VResult CPushEncoder::LoadPreset(const char* windowsPath) {
    CFilePort port;
    if (const VResult result = port.Open(windowsPath, false); result != kVOk)
        return Fail(result, "the preset file cannot be opened");
    return LoadPreset(port);
}

VResult CPushEncoder::LoadPreset(CPort& port) {
    // Reads into a local, so a damaged file leaves the earlier preset, its codecs and its timeline
    // as they were.
    Preset read;
    if (const VResult result = ReadPreset(port, &read); result != kVOk)
        return Fail(result, "the preset file is damaged");
    // The DVD writer's mode is 7 unless the preset names another.
    if (IsDvdWriter(read) && FindPresetValue(read, "Writer", "250") == nullptr) {
        // IsDvdWriter has already found a "Writer" component, so the loop has one to extend.
        // Storing the mode in the preset itself lets DiscAudioRate and MakeWriter find it like a
        // mode that the file names.
        for (PresetComponent& component : read.components) {
            if (component.name == "Writer")
                component.properties.push_back({"250", IntegerPresetValue(kWriterModeCodecFiles)});
        }
    }
    // Runs while preset_ is still the old one, because KeepsCodecFiles reads it to decide whether
    // the unfinished files may be removed.
    DiscardUnfinished();
    DropCodecs();
    preset_ = std::move(read);
    presetLoaded_ = true;
    // Timeline objects belong to one preset: they are added after loading it, and loading another
    // drops them.
    timeline_.clear();
    ClearError();
    return kVOk;
}

VResult CPushEncoder::SetOutputDestination(const char16_t* windowsPath) {
    if (windowsPath == nullptr) return kVErrNullPointer;
    // The output is written through the code-page file calls: a path with a letter the code page lacks
    // could name no file there.
    std::string path;
    if (!win32::detail::WideToAnsiExact(windowsPath, path)) return kVErrOutOfRange;
    // Must precede the release of the writer below: without a writer the unfinished files of the
    // old destination would be left in place.
    DiscardUnfinished();
    output_ = std::move(path);
    // The writer names its output: a new one is made for the new name.
    if (writer_ != nullptr) writer_->Release();
    // The codecs are kept. They get paths derived from the new name when the next pass begins.
    writer_ = nullptr;
    return kVOk;
}

// Before a preset is loaded the component list is empty, so the answer is kVOk with false and not
// an error.
VResult CPushEncoder::IsMediaPresent(uint32_t mediaType, bool* present) const {
    if (present == nullptr) return kVErrNullPointer;
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    *present = false;
    const char* name = mediaType == kMediaVideo ? "Video" : "Audio";
    for (const PresetComponent& component : preset_.components) {
        if (component.name == name) *present = true;
    }
    return kVOk;
}

bool CPushEncoder::HasVideo() const {
    bool present = false;
    return IsMediaPresent(kMediaVideo, &present) == kVOk && present;
}

// Takes the first usable source: the codec's live setting, then the preset's "passes", then 1. If
// the preset says 2 but the codec's setting reads 1, the answer is 1. This may load the codec
// modules and make the video codec, which is why the method is not const.
uint32_t CPushEncoder::GetNumPassesVideo() {
    if (!HasVideo()) return 0;
    // The codec's own "Encoding Passes" when its settings have them: the codec encodes as many.
    if (IVPropertyCollection* settings = VideoSettings()) {
        uint32_t passes = 0;
        uint32_t size = sizeof passes;
        const VResult read = GetCodecSetting(*settings, kVideoPassesKey, nullptr, &passes, &size);
        settings->Release();
        // A setting of another size, or a value other than 1 or 2, is ignored and the preset
        // decides.
        if (read == kVOk && size == sizeof passes && (passes == 1 || passes == 2)) return passes;
    }
    const PresetValue* passes = FindPresetValue(preset_, "Video", "passes");
    // Only a stored integer 2 gives two passes; 3, or the text "2", gives one.
    return passes != nullptr && passes->type == PresetType::kInt32 && passes->integer == 2 ? 2 : 1;
}

uint32_t CPushEncoder::GetNumPassesAudio() const {
    bool present = false;
    return IsMediaPresent(kMediaAudio, &present) == kVOk && present ? 1 : 0;
}

// Video and audio share passes, so the larger count is the total and not the sum: two video passes
// and one audio pass make 2. With neither medium it is 0, and BeginWriting then refuses any pass
// number.
uint32_t CPushEncoder::TotalPasses() {
    return std::max(GetNumPassesVideo(), GetNumPassesAudio());
}

VResult CPushEncoder::RemoveMedia(uint32_t mediaType) {
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    // The codec of a running pass must stay until EndWriting has closed it.
    if (pass_ != 0) return Fail(kVErrOutOfRange, "a pass is running");
    const char* name = mediaType == kMediaVideo ? "Video" : "Audio";
    // Erases every component of that name, so IsMediaPresent and the pass counts answer as if the
    // preset never had the medium. Loading a preset again is what brings it back.
    std::erase_if(preset_.components, [name](const PresetComponent& one) { return one.name == name; });
    // The writer holds both codec objects: a new one is made without the removed medium.
    if (writer_ != nullptr) writer_->Release();
    writer_ = nullptr;
    if (mediaType == kMediaVideo && video_ != nullptr) video_->Release();
    if (mediaType == kMediaAudio && audio_ != nullptr) audio_->Release();
    if (mediaType == kMediaVideo) {
        video_ = nullptr;
        // The timeline went to the codec just released; a later one has to be given it again.
        timelineGiven_ = false;
    }
    if (mediaType == kMediaAudio) audio_ = nullptr;
    return kVOk;
}

// Stores a copy for GiveTimelineToCodec, which runs once for each video codec at its first pass.
// Objects must therefore be added before that pass begins.
VResult CPushEncoder::AddTimelineObject(const TonvelTimelineObject* object, TonvelTimeCode start) {
    if (object == nullptr) return kVErrNullPointer;
    // The caller states the size of its structure. Another size means another layout, whose fields
    // could not be read correctly.
    if (object->size != sizeof(TonvelTimelineObject)) return kVErrOutOfRange;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    // Copies the text, so the caller's strings may go after the call. A null text is kept as an
    // empty one, and GiveTimelineToCodec turns it back into null.
    const auto text = [](const char16_t* given) {
        return given != nullptr ? std::u16string(given) : std::u16string();
    };
    TimelineEntry entry;
    entry.start = start;
    entry.secondTime = object->secondTime;
    entry.kind = object->kind;
    entry.note = text(object->note);
    entry.firstText = text(object->firstText);
    entry.secondText = text(object->secondText);
    timeline_.push_back(std::move(entry));
    return kVOk;
}

// Makes the video codec if need be and answers its settings collection with one reference that the
// caller must release. Null means no preset, no video or a codec that gives no collection; callers
// then fall back to the preset's own values.
IVPropertyCollection* CPushEncoder::VideoSettings() {
    if (!presetLoaded_ || !HasVideo()) return nullptr;
    // Asking is no failure of the encoder: the text of the last one stays.
    const std::string error = error_;
    const VResult errorCode = errorCode_;
    const VResult made = MakeVideoCodec();
    error_ = error;
    errorCode_ = errorCode;
    if (made != kVOk) return nullptr;
    IVUnknown* root = nullptr;
    if (video_->GetSettingsRoot(&root) != kVOk || root == nullptr) return nullptr;
    void* settings = nullptr;
    const VResult asked = root->QueryInterface(kIID_IVPropertyCollection, &settings);
    // The collection has its own reference from QueryInterface, so the root can go at once,
    // whether the query succeeded or not.
    root->Release();
    return asked == kVOk ? static_cast<IVPropertyCollection*>(settings) : nullptr;
}

VResult CPushEncoder::GetProperty(uint32_t component, uint32_t id, uint32_t* type, void* value,
                                  uint32_t* size) {
    if (size == nullptr) return kVErrNullPointer;
    if (!presetLoaded_) {
        *size = 0;
        return Fail(kVErrNotFound, "no preset loaded");
    }
    // The codec's live settings come first, because they hold the preset's tree and the changes
    // made through SetProperty. The numbers stored in the preset answer when there is no
    // collection.
    if (component == kComponentVideoCodec) {
        if (IVPropertyCollection* settings = VideoSettings()) {
            const VResult result = GetCodecSetting(*settings, id, type, value, size);
            settings->Release();
            return result;
        }
    }
    return GetNumberedProperty(preset_, component, id, type, value, size);
}

VResult CPushEncoder::SetProperty(uint32_t component, uint32_t id, const void* value, uint32_t size,
                                  uint32_t flags) {
    if (flags != 0) return kVErrOutOfRange;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    // Settings stay fixed while a pass runs; a change has to wait for EndWriting.
    if (pass_ != 0) return Fail(kVErrOutOfRange, "a pass is running");
    // The value goes into the codec's settings and not into preset_, so it lasts as long as this
    // codec object. LoadPreset, Init and RemoveMedia for video drop the codec and the change with
    // it.
    if (component == kComponentVideoCodec) {
        if (IVPropertyCollection* settings = VideoSettings()) {
            const VResult result = SetCodecSetting(*settings, id, value, size);
            settings->Release();
            return result;
        }
    }
    if (const VResult result = SetNumberedProperty(preset_, component, id, value, size); result != kVOk)
        return result;
    // The writer was built from the "Writer" component's values, so it is released here and
    // MakeWriter builds the next one from the changed preset.
    if (component == 6 && writer_ != nullptr) {
        writer_->Release();
        writer_ = nullptr;
    }
    return kVOk;
}

// Hands out the encoder's own member without adding a reference, so the pointer is good for the
// encoder's lifetime. BeginWriting reads the values at each pass, so they have to be set before
// it.
CInputProps* CPushEncoder::GetInputProps(uint32_t mediaType) {
    if (mediaType == kMediaAudio) return &audioProps_;
    if (mediaType == kMediaVideo) return &videoProps_;
    return nullptr;
}

// The audio codec is a class of the framework and needs no loader; the preset's "codec" text
// chooses between its two format tags. An object already made is kept.
VResult CPushEncoder::MakeAudioCodec() {
    if (audio_ != nullptr) return kVOk;
    if (GetNumPassesAudio() == 0) return Fail(kVErrNotFound, "the preset has no audio");
    const PresetValue* code = FindPresetValue(preset_, "Audio", "codec");
    if (code == nullptr || code->type != PresetType::kText ||
        (code->text != kAudioCodecMpeg && code->text != kAudioCodecPcm))
        return Fail(kVErrNotFound, code != nullptr && code->type == PresetType::kText
                                       ? "unknown audio codec \"" + code->text + "\""
                                       : "unknown audio codec");
    const PresetValue* bitRate = FindPresetValue(preset_, "Audio", "bitrate");
    // The bit rate is passed as 0 when the preset has none or stores it as something other than an
    // integer.
    audio_ =
        new CAudioCodec(code->text == kAudioCodecMpeg ? kAudioTagMpeg : kAudioTagPcm,
                        bitRate != nullptr && bitRate->type == PresetType::kInt32 ? bitRate->integer : 0);
    return kVOk;
}

// Puts the preset's settings tree into a codec just made. A preset without a tree leaves the
// codec's own values and counts as success. On failure the caller releases the codec.
VResult CPushEncoder::LoadVideoTree(IVCodecInfo* codec) const {
    const bool hasTree =
        std::any_of(preset_.components.begin(), preset_.components.end(),
                    [](const PresetComponent& one) { return one.name == kPresetTreeComponent; });
    if (!hasTree) return kVOk;
    // The codec's rules run as each value arrives (its handlers are in our registry), so a value
    // meets the ranges and companions the values before it set, as in the framework's dialogs.
    IVUnknown* root = nullptr;
    // Success with a null object is turned into kVErrNotFound; passing kVOk on would make the
    // caller accept a codec whose settings were not loaded.
    if (const VResult got = codec->GetSettingsRoot(&root); got != kVOk || root == nullptr)
        return got != kVOk ? got : kVErrNotFound;
    void* settings = nullptr;
    VResult result = root->QueryInterface(kIID_IVPropertyCollection, &settings);
    root->Release();
    if (result != kVOk || settings == nullptr) return result != kVOk ? result : kVErrNotFound;
    // The listener has to be attached before the values are loaded, or the rules would not run as
    // they arrive.
    result = AttachDependencyListener(static_cast<IVPropertyCollection*>(settings), registry_);
    static_cast<IVPropertyCollection*>(settings)->Release();
    if (result != kVOk) return result;
    IVPresetReader* reader = CreatePresetReader(preset_);
    if (reader == nullptr) return kVErrNoMemory;
    result = codec->LoadPreset(reader);
    reader->Release();
    return result;
}

// Walks the loaded modules and takes the first video codec with the wanted tag. Each early exit
// gives back the references taken so far; on success the reference from QueryInterface becomes
// video_'s own.
VResult CPushEncoder::MakeVideoCodec() {
    if (video_ != nullptr) return kVOk;
    if (!HasVideo()) return Fail(kVErrNotFound, "the preset has no video");
    // 0 stays when the preset names no codec, and the first video codec found is then taken.
    uint32_t wanted = 0; // any video codec
    if (const PresetValue* code = FindPresetValue(preset_, "Video", "codec"); code != nullptr) {
        if (code->type != PresetType::kText || code->text.size() != 4)
            return Fail(kVErrNotFound, "the preset's video codec is not a four-character tag");
        wanted = PropertyCode(code->text[0], code->text[1], code->text[2], code->text[3]);
    }
    if (loader_ == nullptr) {
        auto loader = std::make_unique<CCodecLoader>(services_, registry_);
        if (const VResult result = loader->LoadAll(); result != kVOk)
            return Fail(result, "the host's codecs folder cannot be read");
        // Kept only after LoadAll has succeeded, so a folder that could not be read is tried again
        // at the next request.
        loader_ = std::move(loader);
    }
    for (const LoadedCodec& module : loader_->Codecs()) {
        uint32_t type = 0;
        uint32_t count = 0;
        if (module.iterator->GetMediaType(&type) != kVOk || type != kMediaVideo ||
            module.iterator->GetCodecCount(&count) != kVOk)
            continue;
        for (uint32_t index = 0; index < count; ++index) {
            IVUnknown* made = nullptr;
            if (module.iterator->CreateCodec(index, &made) != kVOk || made == nullptr) continue;
            void* info = nullptr;
            const VResult asked = made->QueryInterface(kIID_IVCodecInfo, &info);
            // The codec interface holds the object by its own reference, so this one is given back
            // before the result is checked.
            made->Release();
            if (asked != kVOk || info == nullptr) continue;
            auto* codec = static_cast<IVCodecInfo*>(info);
            uint32_t tag = 0;
            if (wanted == 0 || (codec->GetFourCC(&tag) == kVOk && tag == wanted)) {
                const uint32_t reports = ErrorReportCount(services_);
                // A matching codec that refuses the settings ends the search. Its error is
                // reported, and a later codec with the same tag is not tried.
                if (const VResult loaded = LoadVideoTree(codec); loaded != kVOk) {
                    codec->Release();
                    return CodecFail(loaded, reports, "the video codec refused the preset's video settings");
                }
                video_ = codec;
                return kVOk;
            }
            codec->Release();
        }
    }
    return Fail(kVErrNotFound, "no video codec of the codecs folder matches the preset");
}

// Makes the codecs before the writer, which takes both when it is built; a medium the preset lacks
// is passed as null. The writer is fixed to the output name, mode and codecs of that moment, so
// whatever changes one of these has to release it.
VResult CPushEncoder::MakeWriter() {
    if (writer_ != nullptr) return kVOk;
    if (GetNumPassesVideo() != 0) {
        // Counting the passes may already have tried to make the codec, but VideoSettings hides
        // that failure. Calling again returns it and records its text.
        if (const VResult result = MakeVideoCodec(); result != kVOk) return result;
    }
    if (GetNumPassesAudio() != 0) {
        if (const VResult result = MakeAudioCodec(); result != kVOk) return result;
    }
    const PresetValue* mode = FindPresetValue(preset_, "Writer", "250");
    WriterProfileInfo profile;
    if (const PresetValue* name = FindPresetValue(preset_, "Writer", "profile");
        name != nullptr && name->type == PresetType::kText)
        profile.name = win32::detail::Utf8ToUtf16(name->text);
    for (const auto& [key, field] :
         {std::pair{"width", &profile.width}, std::pair{"height", &profile.height}}) {
        const PresetValue* value = FindPresetValue(preset_, "Writer", key);
        // A size that is missing or no integer leaves the profile's field at its default.
        if (value != nullptr && value->type == PresetType::kInt32) *field = uint32_t(value->integer);
    }
    writer_ = new CMuxWriter(mode != nullptr && mode->type == PresetType::kInt32 ? mode->integer : 0,
                             win32::detail::AnsiToWide(output_.c_str()), video_, audio_, std::move(profile));
    return kVOk;
}

// The caller gets a reference of its own, which it must release; on failure the pointer is null.
// The failure text was already recorded by the method that tried to make the codec.
VResult CPushEncoder::AcquireCodec(uint32_t mediaType, IVCodecInfo** codec) {
    if (codec == nullptr) return kVErrNullPointer;
    *codec = nullptr;
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    const VResult result = mediaType == kMediaVideo ? MakeVideoCodec() : MakeAudioCodec();
    if (result != kVOk) return result;
    IVCodecInfo* held = mediaType == kMediaVideo ? video_ : static_cast<IVCodecInfo*>(audio_);
    held->AddRef();
    *codec = held;
    return kVOk;
}

// A caller may hold its writer longer than the encoder does: after a new destination or a removed
// medium the encoder builds another, and the old one takes no part in its later passes.
VResult CPushEncoder::AcquireWriter(IVWriter** writer) {
    if (writer == nullptr) return kVErrNullPointer;
    *writer = nullptr;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    if (const VResult result = MakeWriter(); result != kVOk) return result;
    writer_->AddRef();
    *writer = writer_;
    return kVOk;
}

// Replaces an earlier answer for the same code. It is used in place of the codec's and stays
// through Init and LoadPreset.
void CPushEncoder::ScriptInputCaps(uint32_t code, ScriptedCaps answer) {
    scriptedCaps_[code] = std::move(answer);
}

// Gathers the whole answer in a local buffer from the script or the codec, narrows it for some
// outputs, checks it, and only then copies it out. A code that VideoCodecCapability maps is a
// video question; any other goes to the audio codec under its own number.
VResult CPushEncoder::GetInputCaps(uint32_t code, void* buffer, uint32_t* size, void* preferred,
                                   uint32_t* count) {
    if (size == nullptr) return kVErrNullPointer;
    if (count != nullptr) *count = 0;
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    const std::optional<uint32_t> mapped = VideoCodecCapability(code);
    std::vector<uint8_t> answer;
    uint32_t needed = 0;
    uint8_t favourite[16] = {};
    uint32_t favouriteSize = 0;
    const auto scripted = scriptedCaps_.find(code);
    if (scripted != scriptedCaps_.end()) {
        bool present = false;
        (void)IsMediaPresent(mapped ? kMediaVideo : kMediaAudio, &present);
        // A scripted answer still needs its medium in the preset, as a real codec would.
        if (!present)
            return Fail(kVErrNotFound, mapped ? "the preset has no video" : "the preset has no audio");
        if (scripted->second.result != kVOk) return scripted->second.result;
        answer = scripted->second.answer;
        // Caps the size at 4097, one above the limit: an oversized answer still fails the check
        // below, and the conversion to 32 bits cannot cut it to a small number.
        needed = uint32_t(std::min<size_t>(answer.size(), kLargestCapsAnswer + 1));
        if (scripted->second.preferred) {
            std::memcpy(favourite, &*scripted->second.preferred, 4);
            favouriteSize = 4;
        }
    } else {
        IVCodecInfo* codec = nullptr;
        uint32_t codecCode = code;
        if (mapped) {
            if (const VResult result = MakeVideoCodec(); result != kVOk) return result;
            codec = video_;
            codecCode = *mapped;
        } else {
            if (const VResult result = MakeAudioCodec(); result != kVOk) return result;
            codec = audio_;
        }
        // The codec fills buffers of our own, sized by its first answer, so a caller's short buffer is
        // never written past.
        if (const VResult result =
                codec->GetInputCaps(codecCode, nullptr, nullptr, &needed, nullptr, nullptr);
            result != kVOk)
            return result;
        // A larger answer is not fetched; the limit check below refuses it.
        if (needed <= kLargestCapsAnswer) {
            // At least 4 bytes, so the codec gets a real buffer even when it said 0. A null buffer
            // would again mean a question about the size.
            answer.assign(std::max<uint32_t>(needed, 4), 0);
            uint32_t got = needed;
            if (const VResult result =
                    codec->GetInputCaps(codecCode, nullptr, answer.data(), &got, favourite, &favouriteSize);
                result != kVOk)
                return result;
            // Both answers must agree in size: 12 bytes announced and 8 delivered would pass on
            // stale zero bytes as list entries.
            if (got != needed || favouriteSize > sizeof favourite)
                return Fail(kVErrOutOfRange, "the codec changed its capability answer");
        }
    }
    if (needed > kLargestCapsAnswer)
        return Fail(kVErrOutOfRange, "the codec's capability answer is too large");
    // A disc takes its audio at one rate: the codec's list narrows to it when the codec offers it.
    if (code == kCapsSampleRates && scripted == scriptedCaps_.end()) {
        // For a DVD, a list of 32000, 44100 and 48000 becomes the 8 bytes of count 1 and 48000.
        // The "any" answer narrows the same way, while a list without the disc's rate is left
        // whole.
        if (const uint32_t disc = DiscAudioRate(preset_); disc != 0 && OffersRate(answer, needed, disc)) {
            answer = {1, 0, 0, 0, 0, 0, 0, 0};
            std::memcpy(answer.data() + 4, &disc, 4);
            needed = 8;
        }
    }
    // The codecs' own files kept for the caller go to a disc authoring engine whose sound files have
    // one or two channels: 5.1 leaves the list, and a wider timeline is mixed down to stereo.
    if (code == kCapsChannelLayouts && scripted == scriptedCaps_.end() && HandsCodecFilesOver(preset_) &&
        needed >= 4 && needed % 4 == 0) {
        std::vector<uint32_t> words(needed / 4);
        std::memcpy(words.data(), answer.data(), needed);
        // The count must fit the words present, or the loop would read past them; a list that
        // fails this is left for the check below to refuse. For the words 3, 1, 2, 63 the kept
        // list is 2, 1, 2 and needed falls from 16 to 12.
        if (words[0] != kCapsAny && words[0] < words.size()) {
            // The first word holds the place of the count, which is known only after filtering.
            std::vector<uint32_t> kept{0};
            for (size_t i = 1; i <= words[0]; ++i)
                if (words[i] != kChannelMask51) kept.push_back(words[i]);
            kept[0] = uint32_t(kept.size() - 1);
            needed = uint32_t(kept.size() * 4);
            answer.assign(needed, 0);
            std::memcpy(answer.data(), kept.data(), needed);
        }
    }
    // A frame size takes two words an entry, the other two lists one; the check needs this to
    // compare the count with the bytes present.
    const uint32_t entryWords = code == kCapsFrameSize ? 2 : 1;
    if ((code == kCapsFrameSize || code == kCapsChannelLayouts || code == kCapsSampleRates) &&
        CheckCapabilityList(answer.data(), needed, entryWords) != kVOk)
        return Fail(kVErrOutOfRange, "the codec's capability list holds fewer entries than it counts");
    if (buffer != nullptr) {
        // A short buffer gets the size it needs and nothing copied, so the caller can enlarge it
        // and ask again. This is part of the normal exchange and records no error text.
        if (*size < needed) {
            *size = needed;
            return kVErrOutOfRange;
        }
        if (needed != 0) std::memcpy(buffer, answer.data(), needed);
    }
    *size = needed;
    // Comes after the buffer check, so a call with a short buffer leaves preferred untouched. The
    // count is 1 only when a value was written, and otherwise stays at the 0 set at the start.
    if (favouriteSize == 4 && preferred != nullptr) {
        std::memcpy(preferred, favourite, 4);
        if (count != nullptr) *count = 1;
    }
    return kVOk;
}

// Needs a writer: callers test for one or run MakeWriter first. It asks the writer itself for the
// mode, whereas HandsCodecFilesOver reads the preset and works before a writer exists.
bool CPushEncoder::KeepsCodecFiles() const {
    int32_t mode = 0;
    (void)writer_->GetMode(&mode);
    return mode == kWriterModeCodecFiles && !IsDvdWriter(preset_);
}

// Passes the stored objects on in the order of adding. A codec without a marker list is no error,
// as the timeline is then simply not used.
VResult CPushEncoder::GiveTimelineToCodec() {
    IVUnknown* object = nullptr;
    if (video_->GetMarkerList(&object) != kVOk || object == nullptr) return kVOk; // a codec without one
    void* asked = nullptr;
    const VResult found = object->QueryInterface(kIID_IVMarkerList, &asked);
    object->Release();
    if (found != kVOk || asked == nullptr) return kVOk;
    auto* markers = static_cast<IVMarkerList*>(asked);
    VResult result = kVOk;
    for (const TimelineEntry& entry : timeline_) {
        // The record borrows the entry's strings, which stay in timeline_ for the length of the
        // call.
        TonvelTimelineObject record;
        record.kind = entry.kind;
        record.secondTime = entry.secondTime;
        record.note = entry.note.empty() ? nullptr : entry.note.c_str();
        if (!entry.firstText.empty()) {
            // This length is in characters with the terminator, the second text's in bytes with
            // the terminator and two more: "abc" gives 4 here and 2 * (3 + 1) + 2 = 10 there.
            record.firstTextLength = uint32_t(entry.firstText.size() + 1);
            record.firstText = entry.firstText.c_str();
        }
        if (!entry.secondText.empty()) {
            record.secondTextBytes = uint32_t(2 * (entry.secondText.size() + 1) + 2);
            record.secondText = entry.secondText.c_str();
        }
        // A kind the list does not take answers a status without the error bit: it is left out.
        const VResult added = markers->AddTimelineObject(&record, entry.start);
        if ((added & 0x80000000u) != 0) {
            result = added;
            break;
        }
    }
    markers->Release();
    return result;
}

// Sets path, input properties and timeline before BeginPass. On failure the caller clears the pass
// flags, so no pass counts as begun.
VResult CPushEncoder::BeginVideoPass(uint32_t pass) {
    if (const VResult result = video_->SetOutputPath(WithExtension(output_, ".m2v").c_str()); result != kVOk)
        return Fail(result, "the video codec refused its output file");
    IVInputProps* props = nullptr;
    if (const VResult result = video_->GetInputProps(kMediaVideo, 0, &props);
        result != kVOk || props == nullptr)
        return Fail(result != kVOk ? result : kVErrNotFound, "the video codec has no input properties");
    const CInputProps& in = videoProps_;
    // Each step runs only if those before it succeeded, so the first refusal is the one reported
    // and the properties are released at a single place.
    VResult result = props->SetVideoFrameSize(in.Width(), in.Height());
    if (result == kVOk) result = props->SetColorSpace(in.ColourSpace());
    if (result == kVOk) result = props->SetVideoFrameRate(in.FrameRate());
    if (result == kVOk) result = props->SetVideoInputType(in.VideoInputType());
    if (result == kVOk) result = props->SetVideoDuration(in.VideoDuration());
    if (result == kVOk) result = props->SetVideoTopFieldFirst(in.TopFieldFirst() ? 1 : 0);
    props->Release();
    if (result != kVOk) return Fail(result, "the video codec refused the video input");
    // The codec keeps its markers between passes; giving them again in the second pass would add
    // each one twice.
    if (!timelineGiven_) {
        if (const VResult given = GiveTimelineToCodec(); given != kVOk)
            return Fail(given, "the video codec refused a timeline object");
        timelineGiven_ = true;
    }
    const uint32_t reports = ErrorReportCount(services_);
    if (const VResult begun = video_->BeginPass(pass); begun != kVOk)
        return CodecFail(begun, reports, "the video codec could not begin the pass");
    return kVOk;
}

// Checks everything that can be refused cheaply, makes writer and codecs, then begins the pass in
// each codec that takes part. pass_ is set last, so a failure on the way leaves no pass running.
VResult CPushEncoder::BeginWriting(uint32_t pass) {
    if (!presetLoaded_) return Fail(kVErrNotFound, "no preset loaded");
    if (output_.empty()) return Fail(kVErrNotFound, "no output destination");
    if (pass_ != 0) return Fail(kVErrOutOfRange, "a pass is running");
    // Passes count from 1, and with neither medium the total is 0, which refuses them all.
    if (pass < 1 || pass > TotalPasses()) return Fail(kVErrOutOfRange, "no such pass");
    if (HostPathOfFile(win32::detail::AnsiToWide(output_.c_str())).empty())
        return Fail(kVErrNotFound, "the output folder does not exist");
    // Must run before KeepsCodecFiles, which asks the writer, and before the tests of video_ and
    // audio_ below, which it fills.
    if (const VResult result = MakeWriter(); result != kVOk) return result;
    const bool keepsCodecFiles = KeepsCodecFiles();
    uint32_t audioTag = 0;
    if (audio_ != nullptr) (void)audio_->GetFourCC(&audioTag);
    const std::u16string ownAudio = WithExtension(output_, audioTag == kAudioTagPcm ? ".pcm.wav" : ".mp2");
    // Muxing reads the codecs' files while it writes the output: they must differ.
    const auto isOutput = [this](const std::u16string& file) {
        // output_ holds code-page text, so the wide name is converted back before comparing. Case
        // is ignored as Windows does for file names: "FILM.M2V" and "film.m2v" are the same file.
        return win32::detail::EqualAsciiNoCase(win32::detail::WideToAnsi(file), output_);
    };
    // Applies when muxing only: an output named film.m2v would be the very file the video codec
    // writes. When the codec files are themselves the result, nothing reads them while the output
    // is written.
    if (!keepsCodecFiles && ((video_ != nullptr && isOutput(WithExtension(output_, ".m2v"))) ||
                             (audio_ != nullptr && isOutput(ownAudio))))
        return Fail(kVErrOutOfRange, "the output file would be a codec's own file");
    outputs_.clear();
    videoInPass_ = video_ != nullptr && pass <= GetNumPassesVideo();
    // With two video passes and one audio pass, both take part in pass 1 and only video in pass 2.
    audioInPass_ = audio_ != nullptr && pass <= GetNumPassesAudio();
    if (videoInPass_) {
        if (const VResult result = BeginVideoPass(pass); result != kVOk) {
            videoInPass_ = audioInPass_ = false;
            return result;
        }
    }
    if (audioInPass_) {
        // The input properties are given before the pass begins. The audio codec has a single
        // pass, so its number is 1.
        audio_->Configure(audioProps_);
        VResult result = audio_->SetOutputPath(ownAudio.c_str());
        if (result == kVOk) result = audio_->BeginPass(1);
        if (result != kVOk) {
            // Video has already begun this pass; it is ended here because EndWriting refuses while
            // pass_ is 0.
            if (videoInPass_) (void)video_->EndPass(nullptr);
            videoInPass_ = audioInPass_ = false;
            return Fail(result, audio_->LastError());
        }
    }
    pass_ = pass;
    // From here on DiscardUnfinished has files to remove, until the last pass ends.
    outputBegun_ = true;
    ClearError();
    return kVOk;
}

VResult CPushEncoder::WriteSample(uint32_t mediaType, uint32_t stream, const void* const* buffers,
                                  const uint32_t* sizes, const int32_t* strides, const TonvelTimeCode* time,
                                  uint32_t flags) {
    // Only the first plane is checked here, as the number of planes depends on the format. A null
    // time stands for a default time code.
    if (buffers == nullptr || buffers[0] == nullptr) return kVErrNullPointer;
    if (mediaType > kMediaVideo) return kVErrOutOfRange;
    if (pass_ == 0) return Fail(kVErrNotFound, "no pass begun");
    const TonvelTimeCode at = time != nullptr ? *time : TonvelTimeCode{};
    if (mediaType == kMediaVideo) {
        if (!videoInPass_) return Fail(kVErrOutOfRange, "no video in this pass");
        const uint32_t reports = ErrorReportCount(services_);
        const VResult result = video_->WriteSample(kMediaVideo, stream, buffers, sizes, strides, flags, at);
        // Any answer other than kVOk counts as a refusal, even a status without the error bit. The
        // pass stays open, and EndWriting still has to close it.
        return result == kVOk ? kVOk : CodecFail(result, reports, "the video codec refused a frame");
    }
    if (!audioInPass_) return Fail(kVErrOutOfRange, "no audio in this pass");
    // Audio needs the byte count of its buffer, while for video the sizes are passed to the codec
    // as given.
    if (sizes == nullptr) return kVErrNullPointer;
    const VResult result = audio_->WriteSample(kMediaAudio, stream, buffers, sizes, strides, flags, at);
    return result == kVOk ? kVOk : Fail(result, audio_->LastError());
}

// Ends the pass in both codecs and, after the last one, either lists the codecs' files as the
// result or muxes them into the output. The number must be that of the running pass.
VResult CPushEncoder::EndWriting(uint32_t pass) {
    if (pass_ == 0 || pass != pass_) return Fail(kVErrOutOfRange, "no such pass begun");
    VResult result = kVOk;
    std::string text;
    if (videoInPass_) {
        if (const VResult ended = video_->EndPass(nullptr); ended != kVOk) {
            result = ended;
            text = "the video codec could not end the pass";
        }
    }
    if (audioInPass_) {
        // Audio is ended even when video failed, so neither codec is left inside a pass; the first
        // failure is the one reported.
        if (const VResult ended = audio_->EndPass(nullptr); ended != kVOk && result == kVOk) {
            result = ended;
            text = audio_->LastError();
        }
    }
    // Cleared before the result is looked at, so a failed end does not block later passes.
    // outputBegun_ is still set then, and DiscardUnfinished can remove what was written.
    pass_ = 0;
    videoInPass_ = audioInPass_ = false;
    if (result != kVOk) return Fail(result, std::move(text));
    // After an earlier pass the codecs and their files stay for the next one.
    if (pass != TotalPasses()) return kVOk;
    outputBegun_ = false; // the output is finished, made or not: its files are the caller's now
    std::vector<std::string> own;
    for (IVCodecInfo* codec : {video_, static_cast<IVCodecInfo*>(audio_)}) {
        if (codec != nullptr) own.push_back(win32::detail::WideToAnsi(CodecOutputFile(codec)));
    }
    if (KeepsCodecFiles()) {
        outputs_ = own;
        return kVOk;
    }
    bool made = false;
    // An empty text means success. made tells separately whether an output file was written.
    const std::string error = writer_->Mux(audioProps_, &made);
    // The codecs' own files were the writer's input: they go whether it made the output or not (a
    // failed output is removed by the writer), so nothing is left beside the user's file.
    for (const std::string& file : own) {
        std::error_code ignored;
        std::filesystem::remove(HostPathOfFile(win32::detail::AnsiToWide(file.c_str())), ignored);
    }
    if (!error.empty()) {
        outputs_.clear();
        return Fail(kVErrEncoderLibrary, error);
    }
    outputs_.clear();
    // Success without a file leaves the list of outputs empty, so the caller is not pointed to a
    // file that does not exist.
    if (made) outputs_.push_back(output_);
    return kVOk;
}

} // namespace Tondrel
