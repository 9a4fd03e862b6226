// Codec modules found by their property-list resource and entered through the entry it names.
#include "outside/encoder-framework/CodecLoader.h"

#include <algorithm>
#include <filesystem>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

namespace {

uint32_t PropertyLe32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The codecs folder of the Host Service, by the two-call rule; "" when there is none.
std::u16string CodecsFolder(IVServicesManager* services) {
    void* slot = nullptr;
    if (services == nullptr || services->GetService(kHostServiceName, 0, &slot) != kVOk || slot == nullptr)
        return {};
    const auto* host = static_cast<const HostService*>(slot);
    std::u16string text;
    uint32_t count = 0;
    if (host->codecsFolder != nullptr && host->codecsFolder(nullptr, &count) == kVOk && count > 1 &&
        count < 32768) {
        text.assign(count, u'\0');
        if (host->codecsFolder(text.data(), &count) != kVOk) text.clear();
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    services->ReleaseService(kHostServiceName, 0, &slot);
    return text;
}

} // namespace

CCodecLoader::CCodecLoader(IVServicesManager* services, IVUnknown* registry)
    : services_(services), registry_(registry) {
    if (services_ != nullptr) services_->AddRef();
    if (registry_ != nullptr) registry_->AddRef();
}

CCodecLoader::~CCodecLoader() {
    for (const LoadedCodec& codec : codecs_) {
        codec.iterator->Release();
        win32::FreeLibrary(codec.module);
    }
    if (registry_ != nullptr) registry_->Release();
    if (services_ != nullptr) services_->Release();
}

VResult CCodecLoader::LoadAll() {
    std::u16string folder = CodecsFolder(services_);
    if (folder.empty()) return kVErrNoCodecsFolder;
    const win32::detail::HostPath where = win32::detail::ResolvePath(folder);
    if (where.error != 0 || !where.IsDirectory()) return kVErrNotFound;
    if (folder.back() != u'\\') folder += u'\\';
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(where.path, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 &&
            win32::detail::EqualAsciiNoCase(std::string_view(name).substr(name.size() - 4), ".jyx") &&
            entry.is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The module is loaded by its code-page name: one with a letter the code page lacks cannot be.
        std::string path;
        if (!win32::detail::WideToAnsiExact(folder + win32::detail::Utf8ToUtf16(name), path)) {
            skipped_.push_back({name, "its name has a letter the code page lacks"});
            continue;
        }
        void* module = win32::LoadLibraryA(path.c_str());
        if (module == nullptr) {
            skipped_.push_back({name, "not a module"});
            continue;
        }
        const char* reason = nullptr;
        std::optional<std::vector<PluginProperty>> properties;
        if (const win32::HRSRC list =
                win32::FindResourceA(module, win32::MakeIntResourceA(kPropertyListId), kPropertyListType)) {
            properties = ParsePropertyList(static_cast<const uint8_t*>(win32::LoadResource(module, list)),
                                           win32::SizeofResource(module, list));
            if (!properties) reason = "property list cut short";
        } else {
            reason = "no property list";
        }
        const PluginProperty* kind = properties ? FindProperty(*properties, kPropertyKind) : nullptr;
        const PluginProperty* entryName = properties ? FindProperty(*properties, kPropertyEntry) : nullptr;
        CodecIteratorEntry entry = nullptr;
        if (reason == nullptr &&
            (kind == nullptr || kind->data.size() != 4 || PropertyLe32(kind->data.data()) != kKindCodec))
            reason = "not a codec";
        if (reason == nullptr) {
            const std::string symbol =
                entryName == nullptr
                    ? std::string()
                    : std::string(entryName->data.begin(),
                                  std::find(entryName->data.begin(), entryName->data.end(), 0));
            if (!symbol.empty())
                entry = reinterpret_cast<CodecIteratorEntry>(win32::GetProcAddress(module, symbol.c_str()));
            if (entry == nullptr) reason = "no entry";
        }
        IVCodecIterator* iterator = nullptr;
        if (reason == nullptr && (entry(&iterator, services_, registry_) != kVOk || iterator == nullptr))
            reason = "entry failed";
        if (reason != nullptr) {
            win32::FreeLibrary(module);
            skipped_.push_back({name, reason});
            continue;
        }
        LoadedCodec codec;
        codec.fileName = name;
        if (const PluginProperty* title = FindProperty(*properties, kPropertyName);
            title != nullptr && !title->data.empty())
            codec.name.assign(reinterpret_cast<const char*>(title->data.data()) + 1,
                              std::min<size_t>(title->data[0], title->data.size() - 1));
        codec.module = module;
        codec.iterator = iterator;
        codecs_.push_back(std::move(codec));
    }
    return kVOk;
}

} // namespace Tondrel
