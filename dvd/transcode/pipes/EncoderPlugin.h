// Transcoder plug-ins: one loaded plug-in library with its dispatcher, and the registry that loads
// every plug-in of the "TranscoderPlugins" folder beside the host program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "outside/transcoder-plugin/PluginAbi.h"

namespace TesmarPipes {
class PluginEncoderFilter;
}

// One plug-in library. Used on one thread at a time; the engine never calls one plug-in from two
// threads at once.
class EncoderPlugin {
public:
    explicit EncoderPlugin(const FileSpec& library);
    EncoderPlugin(const EncoderPlugin&) = delete;
    EncoderPlugin& operator=(const EncoderPlugin&) = delete;
    // Unloads a library still loaded, without 'TERM' (Close sends it).
    virtual ~EncoderPlugin();

    // Loads the library (DVD error -102 with the path when it cannot), finds the dispatcher and
    // sends 'SERB' with the engine's handshake and 'INIT'. False when the dispatcher is missing or
    // either answer is not 0.
    bool Open();
    // 'TERM' when the dispatcher is known (a non-zero answer is thrown as a DVD error and the library
    // stays loaded), then unloads the library.
    void Close();
    // 'GVER' into the record; a non-zero answer is thrown.
    void GetVersion(PluginVersionInfo& version);
    // Word 4 of the version record is 0.
    bool IsVersionAccepted();
    // 'USTS' for the unit: 0 available, anything else not usable (the out-value preset -1).
    int32_t GetUnitStatus(int32_t unit);
    // 'GNAM': the text up to the first zero byte of a buffer preset to "Plugin".
    std::string GetName();
    // Binds the dispatcher to the filter and runs the filter's open check.
    bool AttachFilter(TesmarPipes::PluginEncoderFilter& filter);

    PluginDispatcher dispatcher = nullptr;
    FileSpec file;
    void* module = nullptr;

private:
    // The dispatcher's answer; a non-zero one is thrown as a DVD error.
    void Call(int32_t unit, uint32_t selector, intptr_t arg1, intptr_t arg2);
};

// The registry: owns its plug-in records and their libraries.
class PluginLoader {
public:
    PluginLoader() = default;
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;
    // UnloadAll.
    ~PluginLoader();

    // Loads every library of the "TranscoderPlugins" folder beside the host program, in the order the
    // folder lists them: entries are followed when they are aliases, then only files whose extension
    // is exactly "dll" are tried; a library that fails to load, lacks the dispatcher, refuses the
    // handshake or 'INIT', reports a refused version, or throws on the way is closed and skipped.
    // A host program path that cannot be read throws 'MFer'; a missing folder DVD error 3 "Unable to
    // find TranscoderPlugins folder", a folder that is a file DVD error 3 "TranscoderPlugins is not a
    // folder".
    void LoadFolder();
    // Appends a plug-in the registry then owns.
    void AddPlugin(EncoderPlugin* plugin);
    // Closes (errors of 'TERM' are ignored) and deletes every plug-in.
    void UnloadAll();
    // The plug-ins whose 'USTS' answer is 0 for every unit of the list; all plug-ins when the first
    // unit is 0 (or the list is empty).
    std::vector<EncoderPlugin*> CollectUsable(const std::vector<int32_t>& units);

    std::vector<EncoderPlugin*> plugins;
    EncoderPlugin* current = nullptr;
};
