// The engine's view of the process-wide registry of plug-in transcoders: start-up builds it and picks
// the transcoder by name, shut-down releases it. Registry codes other than 0 are raised as KV_X in the
// 'DVer' domain, except those of Initialize and Shutdown, which are returned.
#pragma once

#include <cstdint>
#include <string>

namespace TranscoderRegistry {

// Builds the registry (loads the plug-in folder); the registry's result code unchanged.
[[nodiscard]] int32_t Initialize();
// Releases the registry; 0 also when there was none.
[[nodiscard]] int32_t Shutdown();
// Number of registered transcoders.
int32_t GetCount();

// One registered transcoder, by its index.
class Entry {
public:
    explicit Entry(int32_t index) : index_(index) {}
    int32_t GetIndex() const { return index_; }
    std::string GetName() const;
    // Makes this transcoder the current one.
    void Select() const;

private:
    int32_t index_;
};

// The index of the first transcoder whose name equals `name` as a whole, case-sensitive byte string;
// GetCount when no transcoder has that name.
int32_t FindTranscoderByName(const std::string& name);
// Makes current the first of "ViveZudadevTranscoder", "LigosTranscoder", "TesmarTranscoder" that is
// registered; true when one was. Otherwise the registry's own current transcoder stays.
bool SelectPreferredTranscoder();

} // namespace TranscoderRegistry
