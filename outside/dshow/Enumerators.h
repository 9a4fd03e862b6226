// Enumerators of the graph stand-in over snapshots: pins, filters (which fall out of step when the
// graph's filter list changes) and media types.
#pragma once

#include "outside/com/CountedObject.h"
#include "outside/dshow/Graph.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace dshow {

// Reference counting and lookup of an object with one interface: the enumerators and the stand-in's
// helper objects.
using com::CountedObject;

// Over a list of counted interfaces; Stamp (when set) answers the source's version, and a version
// other than the one at the last reset makes Next answer kVfwEEnumOutOfSync.
template <typename Interface, typename Item> class RefEnumerator : public CountedObject<Interface> {
public:
    using Snapshot = std::function<std::vector<Ref<Item>>()>;
    using Stamp = std::function<uint64_t()>;

    RefEnumerator(std::vector<Ref<Item>> items, const GUID& iid, Snapshot snapshot = {}, Stamp stamp = {})
        : items_(std::move(items)), iid_(iid), snapshot_(std::move(snapshot)), stamp_(std::move(stamp)),
          version_(stamp_ ? stamp_() : 0) {}

    HRESULT Next(uint32_t count, Item** out, uint32_t* fetched) override {
        if (!out) return com::kEPointer;
        if (stamp_ && stamp_() != version_) return kVfwEEnumOutOfSync;
        uint32_t given = 0;
        while (given < count && next_ < items_.size()) {
            out[given] = items_[next_++].Get();
            out[given]->AddRef();
            ++given;
        }
        if (fetched) *fetched = given;
        return given == count ? com::kSOk : com::kSFalse;
    }
    HRESULT Reset() override {
        if (snapshot_) items_ = snapshot_();
        if (stamp_) version_ = stamp_();
        next_ = 0;
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return iid_; }

private:
    std::vector<Ref<Item>> items_;
    GUID iid_;
    Snapshot snapshot_;
    Stamp stamp_;
    uint64_t version_;
    size_t next_ = 0;
};

class PinEnumerator : public RefEnumerator<IEnumPins, IPin> {
public:
    explicit PinEnumerator(std::vector<Ref<IPin>> pins) : RefEnumerator(std::move(pins), kIidIEnumPins) {}
};

// Owns the format blocks of its types; each Next hands out a fresh copy.
class MediaTypeEnumerator : public CountedObject<IEnumMediaTypes> {
public:
    explicit MediaTypeEnumerator(std::vector<MediaType> types) : types_(std::move(types)) {}
    ~MediaTypeEnumerator() override {
        for (MediaType& type : types_) FreeMediaType(type);
    }

    HRESULT Next(uint32_t count, MediaType** out, uint32_t* fetched) override {
        if (!out) return com::kEPointer;
        uint32_t given = 0;
        while (given < count && next_ < types_.size()) out[given++] = CreateMediaType(types_[next_++]);
        if (fetched) *fetched = given;
        return given == count ? com::kSOk : com::kSFalse;
    }
    HRESULT Reset() override {
        next_ = 0;
        return com::kSOk;
    }

protected:
    const GUID& InterfaceId() const override { return kIidIEnumMediaTypes; }

private:
    std::vector<MediaType> types_;
    size_t next_ = 0;
};

} // namespace dshow
