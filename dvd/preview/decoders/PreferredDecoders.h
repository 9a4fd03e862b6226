// The preferred MPEG decoders and splitter: the engine-wide settings read at start, the filters they
// put into a video graph before anything is connected, and the Ligos player's registry values
// adjusted while its video decoder is in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/tree/diagnostics/DebugLog.h"
#include "outside/dshow/Graph.h"

namespace win32 {
struct RegistryKey;
}

// Clears the engine-wide settings, then reads "PrefVideoDecoder", "PrefAudioDecoder", "PrefSplitter"
// and "PrefRequired" (any non-zero value is true) below root\subKey; a missing key or value keeps
// the zero default. Other registry failures are raised as 'OSer' errors with the registry's code.
void ReadPreferredDecoderSettings(win32::RegistryKey* root, const std::string& subKey);

namespace DirectShowUtils {

// The preferred filters added to one graph, with the names they were added under. Releases the
// filters when destroyed; they stay in the graph.
class PreferredDecoderSet {
public:
    PreferredDecoderSet() = default;
    virtual ~PreferredDecoderSet() = default;

    // Each with a reference of the caller's own; empty when none.
    dshow::Ref<dshow::IBaseFilter> GetVideoDecoder() const { return videoDecoder; }
    dshow::Ref<dshow::IBaseFilter> GetAudioDecoder() const { return audioDecoder; }
    dshow::Ref<dshow::IBaseFilter> GetSplitter() const { return splitter; }
    void SetAudioDecoder(dshow::IBaseFilter* filter) { audioDecoder = filter; }

    dshow::Ref<dshow::IBaseFilter> videoDecoder;
    dshow::Ref<dshow::IBaseFilter> audioDecoder;
    dshow::Ref<dshow::IBaseFilter> splitter;
    std::u16string videoDecoderName;
    std::u16string audioDecoderName;
    std::u16string splitterName;
};

// Adds the filters that settings prefer to the graph (video decoder, audio decoder, splitter, in
// that order) and records them in set (emptied first). A choice above ViveZudadev raises DVD error
// -59001 when its role comes; with required set, a filter that cannot be found, made or added
// raises -59002; the roles handled before keep their filters. Without required such a role is left
// to the graph builder. When the Ligos video decoder ends up in use, the Ligos player's registry
// values are prepared for the splitter in use.
void AddPreferredDecoders(dshow::Ref<dshow::IGraphBuilder> graph, PreferredDecoderSet& set,
                          const PreferredDecoderSettings& settings);
// With the engine-wide settings.
void AddPreferredDecodersFromSettings(dshow::Ref<dshow::IGraphBuilder> graph, PreferredDecoderSet& set);
// The settings a byte-stream (program-stream) source gets: the splitter Ligos becomes Microsoft
// and Automatic becomes Tesmar, the splitter that reads such streams best; the rest stay.
PreferredDecoderSettings ByteStreamDecoderSettings(const PreferredDecoderSettings& settings);

// One filter into one slot: a filter of that name already in the graph is used again; otherwise
// it is made (in-process, by class) and added under the name. True with the slot and its name
// set; false with the slot emptied (its name kept).
bool AddPreferredVideoDecoder(dshow::IGraphBuilder* graph, const dshow::GUID& clsid,
                              const std::u16string& name, PreferredDecoderSet& set);
bool AddPreferredAudioDecoder(dshow::IGraphBuilder* graph, const dshow::GUID& clsid,
                              const std::u16string& name, PreferredDecoderSet& set);
bool AddPreferredSplitter(dshow::IGraphBuilder* graph, const dshow::GUID& clsid, const std::u16string& name,
                          PreferredDecoderSet& set);

// 32-bit values of one registry key.
class CDecoderRegistry {
public:
    CDecoderRegistry(win32::RegistryKey* root, std::string subKey);
    virtual ~CDecoderRegistry() = default;

    // True and the value's first four bytes, whatever its type; false when key or value is
    // missing; other failures raise 'OSer' errors with the registry's code.
    bool ReadValue(const std::string& name, uint32_t& value) const;
    // Creates the key when missing and writes a REG_DWORD; failures raise 'OSer' errors.
    void WriteValue(const std::string& name, uint32_t value) const;

private:
    win32::RegistryKey* root_;
    std::string subKey_;
};

// The Ligos player's settings under HKEY_CURRENT_USER\Software\Ligos\LSX-MPEG Player: saved when the
// single instance is made, written back (those changed) when it is destroyed at engine unload.
class CLigosDecoderRegistry : public CDecoderRegistry {
public:
    CLigosDecoderRegistry();
    // Restores every changed value in the order "UseOverlayMixer", "MPEG2Only", "LIGOSSplitterOnly";
    // errors are swallowed.
    ~CLigosDecoderRegistry() override;

    // Built on first use; not guarded by a lock (graphs are built on one thread at a time).
    static CLigosDecoderRegistry& Instance();
    // Destroys the instance (engine unload); the next Instance builds a new one.
    static void DestroyInstance();

    // 0 to "UseOverlayMixer" and "MPEG2Only".
    void PrepareForLigosSplitter();
    // 0 to "UseOverlayMixer", "MPEG2Only" and "LIGOSSplitterOnly".
    void PrepareForOtherSplitter();

private:
    struct Saved {
        const char* name;
        uint32_t value = 0;
        bool changed = false;
    };
    void Clear(Saved& saved);

    Saved useOverlayMixer_{"UseOverlayMixer"};
    Saved mpeg2Only_{"MPEG2Only"};
    Saved splitterOnly_{"LIGOSSplitterOnly"};
};

} // namespace DirectShowUtils
