// The options dialog's callbacks, the format configurations and the job's run of the dialog.
#include "encoder/sarnel/OptionsDialog.h"

#include <algorithm>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/HeldObject.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SarnelServices.h"
#include "encoder/shared/PresetsFolder.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Properties.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/WriterObjects.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

using Tondrel::VResult;

// Runs the encoder options dialog for a job and steers what it lists for the chosen output format.
// EncodeJob::RunOptionsDialog builds the dialog from the job's names, lets the user choose, then
// carries the resulting preset through a memory block into the encoder. During the run the dialog
// holds the current format and preset names, and a configuration object made by MakeFormatConfig
// reads them back to mark list entries. Changing the format replaces that object. The disc formats
// also filter codec properties by the key tables below, which apply only to codecs with these
// tags.
constexpr uint32_t kTagMpegVideo = 0x4D435664; // "MCVd"
constexpr uint32_t kTagMpegAudio = 0x4D434175; // "MCAu"
constexpr uint32_t kTagPcmAudio = 0x50434D41;  // "PCMA"
constexpr uint32_t kCategoriesMpeg = 0x3E;
// Differs from the MPEG value only in bit 0x02, which is clear for DVD.
constexpr uint32_t kCategoriesDvd = 0x3C;

constexpr uint32_t kVcdVideo[] = {200, 5, 32, 8, 3, 31, 27, 30, 411, 410, 408};
constexpr uint32_t kVcdAudio[] = {202, 201, 25, 50, 200};
constexpr uint32_t kSvcdVideo[] = {200, 5,   32,  8,   3,   31,  27,  30,  10,  9,
                                   11,  315, 316, 411, 410, 408, 416, 323, 325, 409};
constexpr uint32_t kDvdVideo[] = {200, 32, 5, 8, 3, 27, 409, 323, 31, 30, 11, 10, 9, 411, 410};
constexpr uint32_t kDvdAudio[] = {202, 25, 50, 200};
// Used when no codec settled the question. Key 250 is in none of the tables above, so an MPEG
// video codec that has it gets it hidden, while without a writer it is shown.
constexpr uint32_t kFallbackKeys[] = {200, 250};

bool Listed(std::span<const uint32_t> keys, uint32_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Formats named here lose the 0x400 elements and share one configuration class.
bool IsWindowsOrRealMedia(const std::u16string& format) {
    return format == u"Windows Media" || format == u"RealMedia";
}

// The default preset of a format that has one; empty for the others.
std::u16string DefaultPreset(const std::u16string& format) {
    if (format == u"Windows Media") return kDefaultWindowsMediaPreset;
    if (format == u"RealMedia") return kDefaultRealMediaPreset;
    return {};
}

// Whether the codec of the writer's stream of the medium (1 video, 0 audio) has the key, with the
// codec's tag in *tag. Every object taken is released.
bool CodecHasKey(Tondrel::IVWriter& writer, uint32_t media, uint32_t key, uint32_t* tag) {
    // Walks from writer to profile, stream, codec and settings, and gives up with false at the
    // first step that fails or yields no object.
    Held<Tondrel::IVUnknown> object;
    if (writer.GetProfile(object.Out()) != Tondrel::kVOk || !object) return false;
    Held<Tondrel::IVWriterProfile> profile;
    if (object->QueryInterface(Tondrel::kIID_IVWriterProfile, profile.OutVoid()) != Tondrel::kVOk || !profile)
        return false;
    Held<Tondrel::IVWriterStream> stream;
    if (profile->GetStreamOfMedia(media, stream.Out()) != Tondrel::kVOk || !stream) return false;
    Held<Tondrel::IVCodecInfo> codec;
    if (stream->GetCodec(codec.Out()) != Tondrel::kVOk || !codec) return false;
    // An unreadable tag does not end the search. It becomes 0, which equals none of the known
    // tags, so the caller then shows the key. A true result therefore means *tag was written for
    // this codec.
    if (codec->GetFourCC(tag) != Tondrel::kVOk) *tag = 0;
    Held<Tondrel::IVUnknown> root;
    if (codec->GetSettingsRoot(root.Out()) != Tondrel::kVOk || !root) return false;
    Held<Tondrel::IVPropertyCollection> settings;
    if (root->QueryInterface(Tondrel::kIID_IVPropertyCollection, settings.OutVoid()) != Tondrel::kVOk ||
        !settings)
        return false;
    Held<Tondrel::IVProperty> property;
    return settings->FindByKey(key, property.Out()) == Tondrel::kVOk && property;
}

// The interface of component 4 that the Windows Media configuration notifies for key 115: slot 4
// takes no arguments.
class IVWindowsMediaKeyNotice : public Tondrel::IVUnknown {
public:
    // Must stay the first virtual method after those of IVUnknown, since its position is what the
    // component is called by.
    virtual VResult KeyListed() = 0;

protected:
    // Not virtual, so it adds no slot to the table, and protected, so nobody can delete through
    // this interface; the object's lifetime goes by its reference count.
    ~IVWindowsMediaKeyNotice() = default;
};

} // namespace

CSarnelEncOptionsDialog::CSarnelEncOptionsDialog(uint32_t owner, std::u16string format, std::u16string preset,
                                                 bool enable)
    : CEncOptionsDialog(owner, 0), format_(std::move(format)), preset_(std::move(preset)), enable_(enable) {}

CSarnelEncOptionsDialog::~CSarnelEncOptionsDialog() = default;

// Installs the first configuration before setting the presets folder. The result returned is that
// of the folder call.
VResult CSarnelEncOptionsDialog::OnSetupDialog() {
    userFolder_ = win32::detail::AnsiToWide(encoder_shared::UserPresetsFolder(Module().baseFolder).c_str());
    // For a name outside the table the visibility of these elements is left untouched here, unlike
    // in OnFormatChanged, which sets it for any format.
    if (IsKnownFormat(format_)) SetVisibleElements(kElementsFormatDependent, !IsWindowsOrRealMedia(format_));
    (void)SetConfigManager(MakeFormatConfig(format_, this).release(), true);
    const VResult result = SetPresetsFolderPath(userFolder_.c_str());
    SetEnabledElements(kElementsSwitched, enable_);
    // Only an empty name is filled in, so a preset brought by the job wins. For the MPEG formats
    // it stays empty, and the configuration picks the first system preset when the presets are
    // listed.
    if (preset_.empty()) preset_ = DefaultPreset(format_);
    return result;
}

bool CSarnelEncOptionsDialog::OnFormatChanged(uint32_t /*number*/, const char16_t* name) {
    const std::u16string format = name != nullptr ? name : u"";
    // Choosing the current format again must not rebuild anything, or the preset name would be
    // reset to the default.
    if (format == format_) return true;
    uint32_t length = 0;
    std::u16string folder;
    // The first call asks for the length, the second fills the buffer. The folder is read before
    // the swap so that the new configuration can start with the same one; if it cannot be read, it
    // is handed over empty.
    if (GetPresetsFolderPath(nullptr, &length) == Tondrel::kVOk && length > 0) {
        folder.assign(length, u'\0');
        if (GetPresetsFolderPath(folder.data(), &length) == Tondrel::kVOk)
            folder.resize(folder.find(u'\0'));
        else
            folder.clear();
    }
    std::unique_ptr<Tondrel::CConfigManager> config = MakeFormatConfig(format, this);
    SetVisibleElements(kElementsFormatDependent, !IsWindowsOrRealMedia(format));
    (void)config->SetPresetsFolderPath(folder.c_str());
    // The unique_ptr keeps ownership until the dialog has accepted the object. On failure it
    // destroys the new configuration, and format_ and preset_ keep their old values.
    if (SetConfigManager(config.get(), true) != Tondrel::kVOk) return false;
    (void)config.release(); // the dialog owns it now
    // The old preset belongs to the old format, so it is replaced too: a change to RealMedia gives
    // "RM9 NTSC download 256", a change to MPEG2 gives an empty name.
    format_ = format;
    preset_ = DefaultPreset(format);
    return true;
}

// A null name keeps the remembered preset; the answer is true in either case.
bool CSarnelEncOptionsDialog::OnPresetChosen(uint32_t /*number*/, const char16_t* name) {
    if (name != nullptr && preset_ != name) preset_ = name;
    return true;
}

// A preset just saved becomes the remembered one, so RunOptionsDialog hands its name back to the
// job.
bool CSarnelEncOptionsDialog::OnPresetSaved(uint32_t /*number*/, uint32_t /*second*/, const char16_t* name) {
    if (name != nullptr && preset_ != name) preset_ = name;
    return true;
}

template <class Base> CSarnelConfig<Base>::CSarnelConfig(CSarnelEncOptionsDialog* dialog) : dialog_(dialog) {}

template <class Base>
VResult CSarnelConfig<Base>::OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                                      bool* selected) {
    // Named directly instead of through Base, so with the DVD base an override of that class would
    // not run.
    const VResult result = Tondrel::CConfigManager::OnListNextEncodingFormat(index, name, leaveOut, selected);
    // Replaces the selection made by the call above, once it has succeeded, with a comparison
    // against the dialog's format.
    if (result == Tondrel::kVOk && selected != nullptr && dialog_ != nullptr)
        *selected = dialog_->FormatName() == *name;
    return result;
}

template <class Base>
VResult CSarnelConfig<Base>::OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name,
                                                bool* leaveOut, bool* selected) {
    // Base fills in the name first; the code below then overrides its leave-out and selection
    // answers.
    const VResult result = Base::OnListNextPresetEx(index, systemList, name, leaveOut, selected);
    if (result != Tondrel::kVOk || dialog_ == nullptr || name == nullptr) return result;
    if (leaveOut != nullptr) *leaveOut = false;
    // Once a name is known, exactly the entries equal to it are selected. With no name, entries
    // other than system entry 0 keep the selection Base gave them.
    if (!dialog_->PresetName().empty()) {
        *selected = dialog_->PresetName() == *name;
    } else if (index == 0 && systemList) {
        // Storing the name makes later entries take the comparison branch above, so they are
        // selected only if they carry the same name.
        dialog_->SetPresetName(*name);
        *selected = true;
    }
    return result;
}

template <class Base>
CKeyedConfig<Base>::CKeyedConfig(CSarnelEncOptionsDialog* dialog, const PropertyKeyTables& tables)
    : CSarnelConfig<Base>(dialog), tables_(tables) {}

template <class Base>
VResult CKeyedConfig<Base>::OnListNextProperty(uint32_t key, void* /*property*/, bool* hide) {
    if (hide == nullptr) return Tondrel::kVErrNullPointer;
    Held<Tondrel::IVWriter> writer;
    if (this->dialog_ != nullptr && this->dialog_->AcquireWriter(writer.Out()) == Tondrel::kVOk && writer) {
        uint32_t tag = 0;
        // Video is asked first and settles any key it has, even one the audio codec has as well.
        // With an "MCVd" codec, key 9 is hidden for VCD but shown for SVCD, whose table lists it.
        if (CodecHasKey(*writer.Get(), Tondrel::kMediaVideo, key, &tag)) {
            *hide = tag == kTagMpegVideo && !Listed(tables_.video, key);
            return Tondrel::kVOk;
        }
        // A tag left over from the video attempt does no harm, because a true result here means it
        // was overwritten with the audio codec's.
        if (CodecHasKey(*writer.Get(), Tondrel::kMediaAudio, key, &tag)) {
            *hide = (tag == kTagMpegAudio || tag == kTagPcmAudio) && !Listed(tables_.audio, key);
            return Tondrel::kVOk;
        }
    }
    *hide = !Listed(kFallbackKeys, key);
    return Tondrel::kVOk;
}

// The template members are defined in this source file, so other sources can link only against the
// bases instantiated here. A configuration on a new base needs its own line.
template class CSarnelConfig<Tondrel::CConfigManager>;
template class CSarnelConfig<Tondrel::CDVDLegalConfigManager>;
template class CKeyedConfig<Tondrel::CConfigManager>;
template class CKeyedConfig<Tondrel::CDVDLegalConfigManager>;

// A local static is built on the first call, so it is ready whenever a constructor asks for it.
// The spans point at the constant arrays above, which live as long as the program.
const PropertyKeyTables& VcdKeys() {
    static const PropertyKeyTables tables{kVcdVideo, kVcdAudio};
    return tables;
}
const PropertyKeyTables& SvcdKeys() {
    // SVCD has its own video keys but shares the audio keys of VCD.
    static const PropertyKeyTables tables{kSvcdVideo, kVcdAudio};
    return tables;
}
const PropertyKeyTables& DvdKeys() {
    static const PropertyKeyTables tables{kDvdVideo, kDvdAudio};
    return tables;
}

CMPEGConfigManager::CMPEGConfigManager(CSarnelEncOptionsDialog* dialog) : CSarnelConfig(dialog) {
    SetActiveCategories(kCategoriesMpeg);
}
CMqVCDConfigManager::CMqVCDConfigManager(CSarnelEncOptionsDialog* dialog) : CKeyedConfig(dialog, VcdKeys()) {
    SetActiveCategories(kCategoriesMpeg);
}
CMqSVCDConfigManager::CMqSVCDConfigManager(CSarnelEncOptionsDialog* dialog)
    : CKeyedConfig(dialog, SvcdKeys()) {
    SetActiveCategories(kCategoriesMpeg);
}
CMqDVDConfigManager::CMqDVDConfigManager(CSarnelEncOptionsDialog* dialog) : CKeyedConfig(dialog, DvdKeys()) {
    SetActiveCategories(kCategoriesDvd);
}

// Answers without asking the DVD base class, so whatever that class would leave out stays in the
// list.
VResult CMqDVDConfigManager::OnListNextCodec(uint32_t /*mediaType*/, uint32_t /*index*/, bool* leaveOut) {
    if (leaveOut == nullptr) return Tondrel::kVErrNullPointer;
    *leaveOut = false;
    return Tondrel::kVOk;
}

CMqWMVConfigManager::CMqWMVConfigManager(CSarnelEncOptionsDialog* dialog) : CSarnelConfig(dialog) {}

VResult CMqWMVConfigManager::OnListNextProperty(uint32_t key, void* /*property*/, bool* hide) {
    if (hide == nullptr) return Tondrel::kVErrNullPointer;
    // The notice is optional: the key is hidden whether or not the component offers the interface,
    // and the result of KeyListed does not matter.
    if (key == kWindowsMediaHiddenKey && dialog_ != nullptr) {
        Held<IVWindowsMediaKeyNotice> notice;
        if (dialog_->AcquireComponentInterface(kWindowsMediaComponent, kIID_WindowsMediaKey115,
                                               notice.OutVoid()) == Tondrel::kVOk &&
            notice)
            (void)notice->KeyListed();
    }
    *hide = key == kWindowsMediaHiddenKey;
    return Tondrel::kVOk;
}

CMqGeneralConfigManager::CMqGeneralConfigManager(CSarnelEncOptionsDialog* dialog) : CSarnelConfig(dialog) {}

// Keep these names in step with MakeFormatConfig. A format added only there would get its
// configuration, but OnSetupDialog would not set its element visibility.
bool IsKnownFormat(const std::u16string& format) {
    return format == u"MPEG1" || format == u"MPEG2" || format == u"MPEG1-VCD" || format == u"MPEG2-SVCD" ||
           format == u"MPEG2-DVD" || IsWindowsOrRealMedia(format);
}

// The caller owns the result, which keeps a plain pointer to the dialog, so the dialog must
// outlive it. Names are compared exactly, including case.
std::unique_ptr<Tondrel::CConfigManager> MakeFormatConfig(const std::u16string& format,
                                                          CSarnelEncOptionsDialog* dialog) {
    if (format == u"MPEG1" || format == u"MPEG2") return std::make_unique<CMPEGConfigManager>(dialog);
    if (format == u"MPEG1-VCD") return std::make_unique<CMqVCDConfigManager>(dialog);
    if (format == u"MPEG2-SVCD") return std::make_unique<CMqSVCDConfigManager>(dialog);
    if (format == u"MPEG2-DVD") return std::make_unique<CMqDVDConfigManager>(dialog);
    if (IsWindowsOrRealMedia(format)) return std::make_unique<CMqWMVConfigManager>(dialog);
    return std::make_unique<CMqGeneralConfigManager>(dialog);
}

// An empty result stands for any failure as well as for a writer with no extension.
std::u16string EncodeJob::ReadFileExtension() const {
    Held<Tondrel::IVWriter> writer;
    if (encoder_->AcquireWriter(writer.Out()) != Tondrel::kVOk || !writer) return {};
    uint32_t length = 0;
    if (writer->GetFileExtension(0, nullptr, &length) != Tondrel::kVOk || length == 0) return {};
    std::u16string text(length, u'\0');
    if (writer->GetFileExtension(0, text.data(), &length) != Tondrel::kVOk) return {};
    // Cuts at the terminator. If there is none, find returns the largest size value and min keeps
    // the whole text.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

// Returns 0 when the new options are in force and 1 otherwise. The job's names and extension
// change only after the encoder has loaded the preset.
int32_t EncodeJob::RunOptionsDialog(uint32_t owner, bool enable) {
    CSarnelEncOptionsDialog dialog(owner, names_.format, names_.preset, enable);
    if (const VResult result = dialog.Init(ProvideService); result != Tondrel::kVOk) {
        ReportError(result, false);
        return 1;
    }
    // Leaving the dialog with a non-zero result reports no error and keeps the job's settings.
    if (dialog.DoDialog(0, nullptr, 0) != 0) return 1;
    uint32_t size = 0;
    if (const VResult result = dialog.GetCurrentPresetSize(&size); result != Tondrel::kVOk) {
        // Without a size there is no preset to keep, so the stored bytes are dropped; the later
        // failures leave them as they were.
        presetBytes_.clear();
        ReportError(result, false);
        return 1;
    }
    std::vector<uint8_t> block(size);
    {
        // The inner scope ends the stream, and then its port, before the block is read through the
        // second port.
        Tondrel::CStaticRamFilePort port(block.data(), size, 0);
        Tondrel::CWriteStream stream(port, Tondrel::ByteOrder::kLittle);
        if (const VResult result = dialog.SaveCurrentPresetData(stream); result != Tondrel::kVOk) {
            ReportError(result, false);
            return 1;
        }
    }
    Tondrel::CStaticRamFilePort port(block.data(), size, size);
    if (const VResult result = encoder_->LoadPreset(port); result != Tondrel::kVOk) {
        ReportError(result, false);
        return 1;
    }
    // Committed only now, so that the stored bytes match what the encoder has just loaded.
    presetBytes_ = std::move(block);
    names_.format = dialog.FormatName();
    names_.preset = dialog.PresetName();
    // Must follow LoadPreset, because the extension is asked of the encoder's writer and not of
    // the dialog's.
    extension_ = ReadFileExtension();
    return 0;
}

} // namespace sarnel
