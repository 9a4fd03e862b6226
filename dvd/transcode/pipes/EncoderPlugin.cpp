// Transcoder plug-in libraries and the registry that loads the plug-in folder.
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"

#include <cstring>
#include <exception>
#include <memory>

#include "dvd/files/SupportFiles.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Modules.h"

namespace {

// Wraps transcoder libraries behind a single dispatcher function and keeps the ones that start
// properly in one process-wide registry. A request goes from the free functions at the end through
// gTranscoderRegistry to an EncoderPlugin, which sends a selector to its dispatcher.
// CreateTranscoderRegistry has to run first: until then the count, name and select functions
// answer 1 and GetCurrentTranscoder answers null. Plug-in code reports failure by exception;
// RegistryGuarded turns that into a return code, but FindTranscoder lets it through. Plug-in
// pointers handed out stay owned by the registry and dangle once it is destroyed or created anew.
constexpr int32_t kPluginLoadFailed = -102;
constexpr int32_t kPluginFolderError = 3;
constexpr int32_t kFolderBatch = 64;

} // namespace

EncoderPlugin::EncoderPlugin(const FileSpec& library) : file(library) {}

EncoderPlugin::~EncoderPlugin() {
    // Covers the paths where Close threw or was not called; after a completed Close the module is
    // null and nothing is freed twice.
    if (module != nullptr) (void)win32::FreeLibrary(module);
}

void EncoderPlugin::Call(int32_t unit, uint32_t selector, intptr_t arg1, intptr_t arg2) {
    const int32_t rc = dispatcher(unit, selector, arg1, arg2);
    if (rc != 0) ThrowDVDErr(rc);
}

bool EncoderPlugin::Open() {
    const std::string path = file.GetPath();
    module = win32::LoadLibraryA(path.c_str());
    if (module == nullptr) ThrowDVDErrMsg(kPluginLoadFailed, path.c_str());
    dispatcher = reinterpret_cast<PluginDispatcher>(win32::GetProcAddress(module, kPluginDispatcherName));
    if (dispatcher == nullptr) return false;
    // The handshake goes first, so a library that refuses it is not sent 'INIT'.
    if (dispatcher(0, PluginSel::kSERB, 0, kPluginHandshake) != 0) return false;
    return dispatcher(0, PluginSel::kINIT, 0, 0) == 0;
}

void EncoderPlugin::Close() {
    // 'TERM' must precede FreeLibrary because the dispatcher's code lives in the library. If it
    // throws, both pointers keep their values and the destructor still frees the module.
    if (dispatcher != nullptr) Call(0, PluginSel::kTERM, 0, 0);
    // With both pointers null, a second Close does nothing.
    dispatcher = nullptr;
    if (module != nullptr) {
        (void)win32::FreeLibrary(module);
        module = nullptr;
    }
}

void EncoderPlugin::GetVersion(PluginVersionInfo& version) {
    Call(0, PluginSel::kGVER, 0, reinterpret_cast<intptr_t>(&version));
}

bool EncoderPlugin::IsVersionAccepted() {
    PluginVersionInfo version;
    GetVersion(version);
    return version.words[4] == 0;
}

int32_t EncoderPlugin::GetUnitStatus(int32_t unit) {
    // The answer code is ignored rather than thrown, so one refusing plug-in doesn't end
    // CollectUsable's scan. A plug-in that writes no status leaves -1, which counts as not usable.
    int32_t status = -1;
    (void)dispatcher(unit, PluginSel::kUSTS, 0, reinterpret_cast<intptr_t>(&status));
    return status;
}

std::string EncoderPlugin::GetName() {
    // The rest of the array is zero-filled, so a plug-in that writes nothing yields the name
    // "Plugin".
    char buffer[kPluginNameBytes] = "Plugin";
    Call(0, PluginSel::kGNAM, 0, reinterpret_cast<intptr_t>(buffer));
    // A plug-in that fills the whole buffer gets its text cut at the buffer's end.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

bool EncoderPlugin::AttachFilter(TesmarPipes::PluginEncoderFilter& filter) {
    filter.Bind(dispatcher);
    return filter.OpenCheck();
}

PluginLoader::~PluginLoader() {
    UnloadAll();
}

void PluginLoader::AddPlugin(EncoderPlugin* plugin) {
    plugins.push_back(plugin);
}

void PluginLoader::UnloadAll() {
    for (EncoderPlugin* plugin : plugins) {
        // The try sits inside the loop so that one plug-in's failure doesn't keep the others from
        // being closed and deleted.
        try {
            plugin->Close();
        } catch (const std::exception&) {
            // A plug-in refusing 'TERM' at shut-down is unloaded by its destructor all the same.
        }
        delete plugin;
    }
    plugins.clear();
    // It pointed at one of the plug-ins just deleted.
    current = nullptr;
}

std::vector<EncoderPlugin*> PluginLoader::CollectUsable(const std::vector<int32_t>& units) {
    // Only the first unit is tested for 0: {0, 5} returns every plug-in unasked, while {5, 0}
    // queries both units.
    if (units.empty() || units.front() == 0) return plugins;
    std::vector<EncoderPlugin*> usable;
    for (EncoderPlugin* plugin : plugins) {
        bool all = true;
        // Once a unit fails, the && skips the remaining queries for that plug-in.
        for (int32_t unit : units) all = all && plugin->GetUnitStatus(unit) == 0;
        if (all) usable.push_back(plugin);
    }
    return usable;
}

void PluginLoader::LoadFolder() {
    FileSpec folder;
    GetAppRelativeSpec("TranscoderPlugins", folder);
    if (!folder.IsSet() || !folder.Exists())
        ThrowDVDErrMsg(kPluginFolderError, "Unable to find TranscoderPlugins folder");
    if (!folder.IsFolder()) ThrowDVDErrMsg(kPluginFolderError, "TranscoderPlugins is not a folder");
    std::vector<FileSpec> entries;
    int32_t cursor = 0;
    for (;;) {
        // Goes in as the batch size and is read back below as the number of entries delivered, so
        // it must be reset on each round.
        int32_t count = kFolderBatch;
        folder.GetEntries(entries, cursor, count);
        for (int32_t i = 0; i < count && i < int32_t(entries.size()); ++i) {
            // Declared outside the try so that the handler can still close a plug-in whose Open or
            // version query threw.
            std::unique_ptr<EncoderPlugin> plugin;
            // Alias resolution is inside too, so a broken entry costs only itself and not the rest
            // of the folder.
            try {
                const FileSpec entry =
                    entries[size_t(i)].IsAlias() ? entries[size_t(i)].ResolveAlias() : entries[size_t(i)];
                if (!entry.IsSet() || !entry.Exists() || !entry.IsFile() || entry.GetExtension() != "dll")
                    continue;
                plugin = std::make_unique<EncoderPlugin>(entry);
                if (plugin->Open() && plugin->IsVersionAccepted()) {
                    // Ownership passes to the registry here; the continue keeps the accepted
                    // plug-in from reaching the Close below.
                    AddPlugin(plugin.release());
                    continue;
                }
                // Reached when Open or the version check answered false. If 'TERM' is refused, the
                // exception lands in the handler below, which tries Close once more before the
                // destructor unloads.
                plugin->Close();
            } catch (const std::exception& error) {
                LogLine((std::string("Transcoder plug-in skipped: ") + error.what()).c_str());
                if (plugin) {
                    try {
                        plugin->Close();
                    } catch (const std::exception&) {
                        // The destructor unloads the library.
                    }
                }
            }
        }
        // A short batch marks the end: 130 entries arrive as 64, 64 and 2, while exactly 64 take a
        // second, empty round.
        if (count < kFolderBatch) break;
    }
}

namespace {

// Being a static object, a registry still present at normal process exit is unloaded by its
// destructor.
std::unique_ptr<PluginLoader> gTranscoderRegistry;
constexpr int32_t kNoUsablePlugin = -104;
constexpr int32_t kBadPluginIndex = -108;
constexpr int32_t kRegistryUnexpected = -101;

// Runs the body and turns its exceptions into codes.
template <class Body> int32_t RegistryGuarded(Body&& body) {
    try {
        return body();
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (...) {
        return kRegistryUnexpected;
    }
}

} // namespace

int32_t CreateTranscoderRegistry() {
    return RegistryGuarded([] {
        // Drops the old registry before the new one loads, so the old plug-ins get 'TERM' before
        // the folder's libraries are opened again.
        gTranscoderRegistry.reset();
        gTranscoderRegistry = std::make_unique<PluginLoader>();
        gTranscoderRegistry->LoadFolder();
        const std::vector<EncoderPlugin*> usable = gTranscoderRegistry->CollectUsable({1});
        // The registry stays in place with current null, so the loaded plug-ins can still be
        // counted, named and selected.
        if (usable.empty()) return kNoUsablePlugin;
        gTranscoderRegistry->current = usable.front();
        return 0;
    });
}

int32_t DestroyTranscoderRegistry() {
    return RegistryGuarded([] {
        gTranscoderRegistry.reset();
        return 0;
    });
}

int32_t GetTranscoderCount(int32_t* count) {
    return RegistryGuarded([&] {
        // The caller's count is left untouched in this case.
        if (!gTranscoderRegistry) return 1;
        *count = int32_t(gTranscoderRegistry->plugins.size());
        return 0;
    });
}

int32_t GetTranscoderName(int32_t index, std::string* name) {
    return RegistryGuarded([&] {
        if (!gTranscoderRegistry) return 1;
        if (index < 0 || size_t(index) >= gTranscoderRegistry->plugins.size()) return kBadPluginIndex;
        *name = gTranscoderRegistry->plugins[size_t(index)]->GetName();
        return 0;
    });
}

int32_t SelectTranscoder(int32_t index) {
    return RegistryGuarded([&] {
        if (!gTranscoderRegistry) return 1;
        if (index < 0 || size_t(index) >= gTranscoderRegistry->plugins.size()) return kBadPluginIndex;
        // Any loaded plug-in can be chosen; its unit status isn't asked here.
        gTranscoderRegistry->current = gTranscoderRegistry->plugins[size_t(index)];
        return 0;
    });
}

EncoderPlugin* GetCurrentTranscoder() {
    return gTranscoderRegistry ? gTranscoderRegistry->current : nullptr;
}

EncoderPlugin* FindTranscoder(int32_t index) {
    if (!gTranscoderRegistry) ThrowKVErr(1);
    // The index counts within the usable plug-ins, not the full list. With A and B loaded and only
    // B usable, index 0 gives B here but A in SelectTranscoder.
    const std::vector<EncoderPlugin*> usable = gTranscoderRegistry->CollectUsable({1});
    if (index < 0 || size_t(index) >= usable.size()) ThrowDVDErr(kBadPluginIndex);
    return usable[size_t(index)];
}
