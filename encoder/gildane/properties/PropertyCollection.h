// The settings tree root handed to the framework (a flat list of properties with a version text)
// and the codec's own list of the changes its rules made.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/encoder-framework/Properties.h"

namespace gildane {

class CPropertyCollection final : public Tondrel::IVPropertyCollection {
public:
    // Empty, without version; one reference to owner when given. Null when memory is short.
    static CPropertyCollection* Create(Tondrel::IVUnknown* owner);
    explicit CPropertyCollection(Tondrel::IVUnknown* owner);

    Tondrel::VResult QueryInterface(const Tondrel::_VGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    Tondrel::VResult GetCount(uint32_t* count) override;
    Tondrel::VResult GetAt(uint32_t index, Tondrel::IVProperty** property) override;
    Tondrel::VResult FindByKey(uint32_t key, Tondrel::IVProperty** property) override;
    Tondrel::VResult FindByLabel(const char16_t* label, Tondrel::IVProperty** property) override;
    Tondrel::VResult GetVersion(char16_t* buffer, uint32_t* length) override;
    void Destroy(uint32_t flags) override;
    Tondrel::VResult Add(Tondrel::IVProperty* property) override;
    Tondrel::VResult RemoveByKey(uint32_t key) override;
    Tondrel::VResult RemoveAt(uint32_t index) override;
    Tondrel::VResult InsertAt(uint32_t index, Tondrel::IVProperty* property) override;
    Tondrel::VResult NoOperation() override;
    Tondrel::VResult SetVersion(const char16_t* version) override;
    Tondrel::VResult FindByKeyAt(uint32_t key, Tondrel::IVProperty** property, uint32_t* position) override;

private:
    ~CPropertyCollection();
    template <typename T> friend void DestroyObject(T*, uint32_t);
    // Index of the first property with the key, or the count.
    uint32_t IndexOfKey(uint32_t key);

    Tondrel::IVUnknown* owner_;
    std::vector<Tondrel::IVProperty*, ServiceAllocator<Tondrel::IVProperty*>> properties_;
    char16_t* version_ = nullptr;
    int32_t references_ = 1;
    // Every operation takes it, the getters too, so that a list changed on another thread is
    // never read while it moves.
    std::recursive_mutex lock_;
};

// Changes recorded by the property-change rules: (position in the collection, tree property,
// changed copy, change kind). Used on one thread at a time; made and destroyed by its user.
class CPropertyChangeList {
public:
    // Null when memory is short; ends with Destroy.
    static CPropertyChangeList* Create();
    void Destroy();

    // One reference to each property given; kVErrNoMemory when memory is short.
    Tondrel::VResult Add(uint32_t position, Tondrel::IVProperty* tree, Tondrel::IVProperty* copy,
                         uint32_t kind);
    // Ascending position; entries of one position keep their order of adding.
    Tondrel::VResult Sort();
    uint32_t Count();
    // kVErrOutOfRange for an index not below the count; each out pointer may be null, properties
    // come with one new reference.
    Tondrel::VResult GetAt(uint32_t index, Tondrel::IVProperty** tree, Tondrel::IVProperty** copy,
                           uint32_t* kind);

    CPropertyChangeList() = default;

private:
    struct Entry {
        Tondrel::IVProperty* tree;
        Tondrel::IVProperty* copy;
        uint32_t kind;
        uint32_t position;
    };
    ~CPropertyChangeList();
    template <typename T> friend void DestroyObject(T*, uint32_t);

    std::vector<Entry, ServiceAllocator<Entry>> entries_;
    std::recursive_mutex lock_;
};

} // namespace gildane
