// The codec object the iterator makes for the framework: one MPEG video encoder of five formats,
// with its settings tree root, input properties, encoder settings record, output paths, re-encode
// range and user data, presets and settings files, encoding passes and input capabilities.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "encoder/gildane/codec/CodecContext.h"
#include "encoder/gildane/codec/EncoderSettings.h"
#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/vivezudadev/EncoderLibrary.h"

namespace Tondrel {
class IVDependencyRegistry;
}

namespace gildane {

class CPropertyCollection;
class CInputProperties;
class CMarkerList;
class CFrameFormat;
struct EncodingPass;

// Initialisation without a services manager.
inline constexpr Tondrel::VResult kVNoServices = 0x40040003;

// Capability bit that lets the framework set the output paths.
inline constexpr uint32_t kCapabilityOutputPath = 0x40000;
// Capability flags after initialisation.
inline constexpr uint32_t kInitialCapabilities = 0x003C4000;

class CCodecObject final : public Tondrel::IVCodecInfo {
public:
    // One reference to services and to registry when given; the object's own count is 1.
    CCodecObject(Tondrel::IVServicesManager* services, Tondrel::IVUnknown* registry);

    // Every operation that reads or changes the codec's state runs under its re-entrant lock.
    // Text getters take (buffer or null, length): the length with the terminator is stored, the
    // text copied only into a buffer; a null length is refused unless a slot says otherwise.
    // IVCodecInfo and IVUnknown: the object; IVCodecExtras: a new tear-off object.
    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetFormatCount(uint32_t* count) override;
    // Index above 4: kVErrOutOfRange.
    Tondrel::VResult GetFormatName(uint32_t index, char16_t* buffer, uint32_t* length) override;
    // Selects the item of the Video Type property (key 406) and shows it fixed (flags 13). -1
    // looks up key 202, which the tree lacks: the lookup's failure, nothing changed.
    Tondrel::VResult SelectFormat(int32_t index) override;
    // Length stored without the terminator.
    Tondrel::VResult GetName(char16_t* buffer, uint32_t* length) override;
    // Length and text stored only when a buffer is given.
    Tondrel::VResult GetDescription(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult GetFourCC(uint32_t* tag) override;
    Tondrel::VResult ConfigureDialog(void* window) override;
    // Media type 1, index 0 only (else kVErrOutOfRange).
    Tondrel::VResult GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) override;
    Tondrel::VResult GetInputProps(uint32_t mediaType, uint32_t index,
                                   Tondrel::IVInputProps** props) override;
    // The root with one new reference; kVErrNullPointer for a null pointer.
    Tondrel::VResult GetSettingsRoot(Tondrel::IVUnknown** root) override;
    Tondrel::VResult BeginPass(uint32_t pass) override;
    Tondrel::VResult EndPass(void* spare) override;
    Tondrel::VResult WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data,
                                 const uint32_t* sizes, const int32_t* pitch, uint32_t flags,
                                 Tondrel::TonvelTimeCode time) override;
    Tondrel::VResult Reserved16(void*, void*, void*, void*, void*) override;
    Tondrel::VResult Reserved17() override;
    Tondrel::VResult Reserved18(void*) override;
    Tondrel::VResult Reserved19(void*, void*) override;
    Tondrel::VResult Reserved20(void*, void*) override;
    // Null: kVErrNullPointer; without kCapabilityOutputPath: kVNotSupported, the old path kept.
    Tondrel::VResult SetOutputPath(const char16_t* path) override;
    // A null length answers 1.
    Tondrel::VResult GetOutputPath(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult GetMarkerList(Tondrel::IVUnknown** markers) override;
    Tondrel::VResult GetFrameFormat(Tondrel::IVUnknown** format) override;
    Tondrel::VResult LoadPreset(Tondrel::IVUnknown* reader) override;
    Tondrel::VResult GetInputCaps(uint32_t code, void* spare, void* buffer, uint32_t* size, void* preferred,
                                  uint32_t* preferredSize) override;
    void Destroy(uint32_t flags) override;
    // Called once by the iterator, before the object is shared: the string table of the host's
    // language (from the codecs folder's language file), name and description, input properties,
    // settings tree root with version "1.2", the handlers' context, two passes from pass 1 at NTSC,
    // the encoder library's DVD settings with the codec's adjustments (when "mpgvout.dll" loads)
    // and the initial capabilities; then the settings tree of that record, whose status it
    // answers. kVNoServices without services, kVErrNoCodecsFolder when the host names none,
    // kVErrNoMemory when an object or a property cannot be made; what was made is freed with the
    // object.
    Tondrel::VResult Initialise() override;
    // Null clears it; no capability check.
    Tondrel::VResult SetIndexPath(const char16_t* path) override;
    Tondrel::VResult GetIndexPath(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult SetAlternateOutputPath(const char16_t* path) override;
    Tondrel::VResult GetAlternateOutputPath(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult GetDvdCompliance(uint8_t* compliant) override;
    // Both in form 3 and the second's frame 0, else kVRangeNotAccepted.
    Tondrel::VResult SetReencodeRange(Tondrel::TonvelTimeCode first, Tondrel::TonvelTimeCode second,
                                      void* spare, uint8_t option) override;
    Tondrel::VResult ClearReencodeRange() override;
    // A copy of the bytes with its size and flags; kVErrNoMemory when memory is short.
    Tondrel::VResult AddUserData(const void* buffer, uint32_t size, uint32_t flags) override;
    Tondrel::VResult RemoveUserData(uint32_t index) override;
    Tondrel::VResult GetUserDataCount(uint32_t* count) override;
    Tondrel::VResult GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) override;
    // "ini", the length stored without the terminator.
    Tondrel::VResult GetSettingsFileExtension(char16_t* buffer, uint32_t* length) override;
    Tondrel::VResult LoadSettingsFile(const char16_t* path) override;

    // The codec's own: the settings record as last filled, and its capability flags.
    const vivezudadev::SettingsRecord& Settings() const { return record_; }
    void SetCapabilities(uint32_t flags);
    uint32_t Capabilities();

private:
    struct UserData {
        void* bytes;
        uint32_t size;
        uint32_t flags;
    };
    ~CCodecObject();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    Tondrel::VResult ReplacePath(char16_t** field, const char16_t* path, bool checked);
    // Steps of initialisation: the language file's path from the Host Service, the string table,
    // and the codec's texts from it.
    Tondrel::VResult LanguagePath(std::string* path);
    Tondrel::VResult MakeTexts(const std::string& languagePath);
    // The dependency registry with one new reference, or null when the framework gave none.
    Tondrel::IVDependencyRegistry* Registry();
    // Replaces the codec's handler registrations with one per trigger key of the settings tree.
    Tondrel::VResult RegisterHandlers();
    // The settings-file import past its lock and module: read, check, new root, rebuilt tree.
    Tondrel::VResult ImportSettingsFile(void* dialogLibrary, const char16_t* path);
    // Steps of the encoding passes: string 332 formatted with code, reported with
    // kVErrEncoderLibrary and answered; the streams, chapter table and statistics of a begin pass,
    // the encoder instance and the preview picture of a frame; the end of a pass (its statistics
    // too after the last pass, or when the codec goes).
    Tondrel::VResult FailPass(uint32_t code);
    Tondrel::VResult OpenPassStreams(const std::string& output);
    Tondrel::VResult OpenStatistics(const std::string& output);
    Tondrel::VResult MakeChapterTable();
    Tondrel::VResult StartEncoder();
    void AutomaticChapter(uint32_t flags);
    void ClosePass(bool endStatistics);

    Tondrel::IVServicesManager* services_;
    Tondrel::IVUnknown* registry_;
    int32_t references_ = 1;
    CPropertyCollection* root_ = nullptr;
    CInputProperties* inputProps_ = nullptr;
    const Tondrel::StringResourceService* stringService_ = nullptr;
    Tondrel::IVStringTable* strings_ = nullptr;
    char16_t* name_ = nullptr;
    char16_t* description_ = nullptr;
    CodecContext* context_ = nullptr;
    CMarkerList* markers_ = nullptr;
    CFrameFormat* frameFormat_ = nullptr;
    void* library_ = nullptr;
    EncoderCalls calls_;
    vivezudadev::SettingsRecord record_;
    uint32_t passes_ = 0;
    uint32_t currentPass_ = 0;
    uint32_t pal_ = 0;
    uint32_t capabilities_ = 0;
    bool reencode_ = false;
    uint8_t reencodeOption_ = 0;
    Tondrel::TonvelTimeCode reencodeFirst_;
    Tondrel::TonvelTimeCode reencodeSecond_;
    char16_t* outputPath_ = nullptr;
    char16_t* alternatePath_ = nullptr;
    char16_t* indexPath_ = nullptr;
    std::vector<UserData, ServiceAllocator<UserData>> userData_;
    // Handles of the property-change handlers registered with the dependency registry.
    std::vector<uint32_t> handles_;
    EncodingPass* pass_ = nullptr;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

} // namespace gildane
