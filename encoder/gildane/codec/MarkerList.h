// The codec's marker list: its own copies of the framework's timeline markers with their
// positions, and their positions as frame numbers at the input frame rate for the chapter table.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/encoder-framework/CodecMarkers.h"

namespace gildane {

class CMarkerList final : public Tondrel::IVMarkerList {
public:
    // One reference to services (may be null); count 1. Null when memory is short.
    static CMarkerList* Create(Tondrel::IVServicesManager* services);
    explicit CMarkerList(Tondrel::IVServicesManager* services);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Null: kVErrNullPointer; kind bit 2: kVNotSupported, nothing added; kVErrNoMemory when a copy
    // cannot be had. The record keeps its own copies of the name and, for kind bits 0 and 1, of
    // the datum (its size then 2 x (length + 1)); every other field is kept as given.
    Tondrel::VResult AddTimelineObject(const Tondrel::TonvelTimelineObject* marker,
                                       Tondrel::TonvelTimeCode position) override;
    Tondrel::VResult GetMarkerCount(uint32_t* count) override;
    // Later markers move up; kVErrOutOfRange for an index at or past the count.
    Tondrel::VResult RemoveMarker(uint32_t index) override;
    // Size: sizeof(TonvelTimelineObject), 2 x (length + 1) for a name, the datum size field and 2.
    // A size that does not fit in 32 bits (a datum size near 4 GB given by the caller) answers
    // kVErrNotFound and stores nothing.
    Tondrel::VResult GetMarker(uint32_t index, void* buffer, uint32_t* size,
                               Tondrel::TonvelTimeCode* position) override;
    // Kinds 1 and 256: 1; 2, 4, 8 and 16: 0; another kind: kVErrNotFound.
    Tondrel::VResult IsKindSupported(uint32_t kind, uint32_t spare, uint8_t* supported,
                                     uint32_t spare2) override;
    void Destroy(uint32_t flags) override;

    // The codec's own. The rate the positions convert at, frames per second (0: no conversion).
    void SetFrameRate(double rate);
    // The record and its position; a position not in frames becomes form 3, rounded to the
    // nearest frame, when the rate is above 0; a kind-8 duration becomes form 0 (milliseconds).
    // Both pointers needed (kVErrNullPointer); kVErrOutOfRange past the count; a duration in
    // form 3 answers kVErrNotFound with the outputs filled. The copy's texts point into the list.
    Tondrel::VResult GetMarkerInFrames(uint32_t index, Tondrel::TonvelTimelineObject* marker,
                                       Tondrel::TonvelTimeCode* position);

private:
    struct Record {
        Tondrel::TonvelTimelineObject marker;
        Tondrel::TonvelTimeCode position;
        char16_t* name = nullptr;
        char16_t* datum = nullptr;
    };
    ~CMarkerList();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    static void FreeTexts(Record& record);

    Tondrel::IVServicesManager* services_;
    int32_t references_ = 1;
    std::vector<Record, ServiceAllocator<Record>> markers_;
    double frameRate_ = 0.0;
    std::recursive_mutex lock_;
    uint32_t lockDepth_ = 0;
};

// A time code as a frame number at rate frames per second, as the marker list rounds (0.5 added,
// then truncated); form 3 is taken as is.
uint32_t MarkerFrame(const Tondrel::TonvelTimeCode& time, double rate);

} // namespace gildane
