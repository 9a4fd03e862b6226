// Test helper of the image cache library: a small instantiation's parameters, with a fake factory
// whose cost, busy and valid answers the tests set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/imagecache/CacheImplementation.h"

namespace imagecache_testing {

using imagecache::CacheT;

// What a test sets on one factory, and what it sees of it after the factory is gone.
struct Knobs {
    int32_t cost = 100;
    bool busy = false;
    bool valid = true;
    bool extracts = true;
    bool owns = true;
    bool alive = true;
    uintptr_t handle = 0;                      // the handle its Data carry
    const struct TestTicket* nested = nullptr; // asked of the owner inside Extract
    bool nestedOk = false;
};

struct TestData {
    void* handle = nullptr;
    int32_t picture = 0;
};

struct TestFactory;
struct TestStep;

struct TestMeta {
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*describe)() = nullptr;
    TestFactory* (*create)(TestStep step) = nullptr;
    bool Complete() const { return open && close && describe && create; }
    TestFactory* Create(const TestStep& step) const;
};

struct TestStep {
    TestMeta header;
    int32_t picture = 0;
};

struct TestTicket {
    int32_t key = 0;
    std::vector<TestStep> steps;
    bool operator<(const TestTicket& other) const { return key < other.key; }
    size_t StepCount() const { return steps.size(); }
    TestStep FirstStep() const { return steps.front(); }
};

inline TestFactory* TestMeta::Create(const TestStep& step) const {
    return create(step);
}

using TestCacheT = CacheT<TestTicket, TestData>;

inline std::vector<std::shared_ptr<Knobs>> g_factories; // every factory made, in order
inline bool g_failCreation = false;

// The handles of factory n: above 32 bits, so that only the whole pointer tells them apart.
inline uintptr_t HandleFor(size_t n) {
    return (uintptr_t{0xA5} << 40) + n * 16 + 16;
}

struct TestFactory {
    explicit TestFactory(std::shared_ptr<Knobs> k) : knobs(std::move(k)) {}
    virtual ~TestFactory() { knobs->alive = false; }
    virtual void Extract(TestData* out, TestTicket, TestCacheT* owner) {
        if (knobs->nested) {
            TestData inner;
            knobs->nestedOk = owner->Get(*knobs->nested, &inner) && owner->Return(inner);
        }
        if (!knobs->extracts) return;
        out->handle = reinterpret_cast<void*>(knobs->handle);
        out->picture = 1;
    }
    virtual bool IsBusy() { return knobs->busy; }
    virtual bool Owns(TestData data) {
        return knobs->owns && reinterpret_cast<uintptr_t>(data.handle) == knobs->handle;
    }
    virtual bool TakeBack(TestData, TestCacheT*) { return true; }
    virtual bool IsValid() { return knobs->valid; }
    virtual int32_t Cost() { return knobs->cost; }
    std::shared_ptr<Knobs> knobs;
};

inline void Nothing() {}

inline TestFactory* MakeFactory(TestStep) {
    if (g_failCreation) return nullptr;
    auto knobs = std::make_shared<Knobs>();
    knobs->handle = HandleFor(g_factories.size());
    g_factories.push_back(knobs);
    return new TestFactory(knobs);
}

inline TestTicket Ticket(int32_t key) {
    TestTicket ticket;
    ticket.key = key;
    TestStep step;
    step.header = {&Nothing, &Nothing, &Nothing, &MakeFactory};
    step.picture = key;
    ticket.steps.push_back(step);
    return ticket;
}

// Every box of the cache in ticket order, read under its lock.
template <typename Cache> std::vector<typename Cache::Box*> AllBoxes(Cache& cache) {
    using Box = typename Cache::Box;
    std::vector<Box*> boxes;
    imagecache::WriterSection section(cache.GetLock());
    cache.ForEachBox(
        [](Box* box, void* context) {
            static_cast<std::vector<Box*>*>(context)->push_back(box);
            return imagecache::kVisitContinue;
        },
        &boxes);
    return boxes;
}

} // namespace imagecache_testing
