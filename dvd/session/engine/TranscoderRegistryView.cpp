// The engine's view of the transcoder registry over its code-returning access functions.
#include "dvd/session/engine/TranscoderRegistryView.h"

#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TranscoderRegistry {

namespace {

// The transcoder names start-up looks for, most wanted first.
constexpr const char* kPreferredTranscoders[] = {"ViveZudadevTranscoder", "LigosTranscoder",
                                                 "TesmarTranscoder"};

void ThrowIfRegistryError(int32_t code) {
    if (code != 0) ThrowDVDErr(code);
}

} // namespace

int32_t Initialize() {
    return CreateTranscoderRegistry();
}

int32_t Shutdown() {
    return DestroyTranscoderRegistry();
}

int32_t GetCount() {
    int32_t count = 0;
    ThrowIfRegistryError(GetTranscoderCount(&count));
    return count;
}

std::string Entry::GetName() const {
    std::string name;
    ThrowIfRegistryError(GetTranscoderName(index_, &name));
    return name;
}

void Entry::Select() const {
    ThrowIfRegistryError(SelectTranscoder(index_));
}

// The count is read once and tested before each name is asked for, so an index past the end never
// reaches the registry. With three transcoders and no match the result is 3, which callers must
// compare with GetCount before they build an Entry from it.
int32_t FindTranscoderByName(const std::string& name) {
    const int32_t count = GetCount();
    int32_t index = 0;
    while (index < count && Entry(index).GetName() != name) ++index;
    return index;
}

// The order of the preference list wins over the order of registration: with the third name at
// index 0 and the second at index 1, the first name yields 2 (the count) and is passed over, then
// index 1 is selected.
bool SelectPreferredTranscoder() {
    for (const char* name : kPreferredTranscoders) {
        const int32_t index = FindTranscoderByName(name);
        if (index < GetCount()) {
            Entry(index).Select();
            return true;
        }
    }
    return false;
}

} // namespace TranscoderRegistry
