// The cache template: boxes that own the factories of the tickets asked for, the Data handed out and
// not yet returned, the accounting of what the factories hold, and the calls of the replacement
// policy that destroys idle factories over budget.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "outside/win32/Clock.h"
#include "title/imagecache/Cache.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace imagecache {

// One cached request. Created and destroyed only by the cache, read and changed only under its
// lock held for writing. Ticks are 32-bit milliseconds that wrap.
template <typename Factory, typename Ticket> struct Factory_Box {
    std::unique_ptr<Factory> factory; // null while swapped out
    int32_t refCount = 0;             // Data handed out and not yet returned
    int32_t cost = 0;                 // bytes at the last accounting; 0 when swapped out
    int32_t hits = 0;
    int32_t misses = 0;
    Ticket ticket{};
    uint32_t lastAccess = 0;
    int32_t swappedIn = 0;
    int32_t swappedOut = 0;
    uint32_t productionTime = 0;
    bool stale = false;     // went invalid while referenced: discarded at its swap-out after the last return
    bool producing = false; // only while SwapIn runs
    bool flushed = false;   // never found by a lookup again
};

// Events of Account, and of the policy's time stamp (which also hears kEventReturnSwapOut).
inline constexpr int32_t kEventReturned = 0;
inline constexpr int32_t kEventHandedOut = 1;
inline constexpr int32_t kEventProduced = 2;
inline constexpr int32_t kEventDestroyed = 3;
inline constexpr int32_t kEventProductionFailed = 4;
inline constexpr int32_t kEventDestructionRefused = 5;
inline constexpr int32_t kEventReturnSwapOut = 6;

// Answers of a ForEachBox visitor.
inline constexpr int32_t kVisitContinue = 0;
inline constexpr int32_t kVisitStop = 1;
inline constexpr int32_t kVisitRemove = 2;
inline constexpr int32_t kVisitRemoveAndStop = 3;

// The six properties of a cache, in bytes; readable and writable by the cache and its policy.
struct CacheProperties {
    int32_t flexCacheSize = 0;      // budget for unreferenced factories
    int32_t flexCacheContents = 0;  // cost of produced factories without outstanding Data
    int32_t totalCacheSize = 0;     // the size the user set
    int32_t totalCacheContents = 0; // cost of every produced factory
    void* craData = nullptr;        // the replacement worker's record; null without one
    bool panic = false;             // flexCacheSize ≤ 0
};

// What the replacement policy and the public operations use. Every operation runs with the lock
// held for writing by the calling thread.
template <typename Ticket, typename Data, typename Factory>
class CachePrivateInterface : public CacheT<Ticket, Data> {
public:
    using Box = Factory_Box<Factory, Ticket>;
    using Visitor = int32_t (*)(Box* box, void* context);

    virtual void Account(Box* box, int32_t event) = 0;
    virtual bool SwapIn(Box* box, const Ticket& ticket) = 0;
    // False when the factory is busy; a stale box is discarded (with its entry) when asked.
    virtual bool SwapOut(Box* box, bool discardIfStale) = 0;
    virtual void CheckSize() = 0;
    virtual Box* FindBox(const Ticket& ticket) = 0;
    virtual bool RemoveBox(const Ticket& ticket, Box* box) = 0;
    virtual Box* TakeOutstanding(const Data& data) = 0;
    virtual void AddOutstanding(Box* box, const Data& data) = 0;
    // Walks the boxes in ticket order; true when the walk was complete.
    virtual bool ForEachBox(Visitor visitor, void* context) = 0;
    virtual int32_t BoxCount() = 0;
    virtual ReaderWriterLock& GetLock() = 0;
    virtual CacheProperties& Properties() = 0;
};

struct EmptyExtraData {};

// What the parameters must offer:
// - Ticket: copyable, ordered by operator< (equal tickets describe the same picture), with
//   StepCount() and FirstStep(); the step's `header` is the MetaFactory.
// - MetaFactory: Complete() (all four of its words are set) and Create(step copy) → new Factory or
//   null; the cache owns what Create answers.
// - Data: copyable and value-initialisable; its first field `handle` (an integer or pointer, 0: no
//   picture; a layer handle `layer` for images) identifies it, compared as an unsigned pointer-sized value.
// - Factory: Extract(Data*, Ticket, CacheT*), IsBusy(), Owns(Data), TakeBack(Data, CacheT*),
//   IsValid(), Cost() in bytes; destroyed by the cache.
// - CRA: default-constructible; Start(cache) → worker record (null: no worker) kept in craData;
//   Wake(cache); Stop(cache), which ends the worker and frees its record; Touch(cache, box, event),
//   the time stamp, which sets lastAccess for events 0, 1 and 6.
template <typename Ticket, typename Data, typename Factory, typename MetaFactory, typename CRA,
          typename ExtraData = EmptyExtraData>
class CacheImplementation final : public CachePrivateInterface<Ticket, Data, Factory>, public ExtraData {
public:
    using Box = Factory_Box<Factory, Ticket>;
    using Base = CachePrivateInterface<Ticket, Data, Factory>;
    using typename Base::Visitor;
    using FlushPredicate = typename CacheT<Ticket, Data>::FlushPredicate;

    explicit CacheImplementation(int32_t bytes) {
        properties_.totalCacheSize = bytes;
        properties_.flexCacheSize = bytes;
        properties_.craData = policy_.Start(*this);
    }

    // Stops the worker, then swaps every factory out and removes every box (a busy factory goes with
    // its box).
    ~CacheImplementation() override {
        policy_.Stop(*this);
        properties_.craData = nullptr;
        WriterSection section(lock_);
        while (!boxes_.empty()) {
            const auto first = boxes_.begin();
            Box* box = first->second.get();
            if (box && box->factory) {
                if (!SwapOut(box, true)) Discard(first);
            } else {
                Discard(first);
            }
        }
        outstanding_.clear();
    }

    CacheImplementation(const CacheImplementation&) = delete;
    CacheImplementation& operator=(const CacheImplementation&) = delete;

    bool Get(Ticket ticket, Data* out) override {
        if (!out) return false;
        WriterSection section(lock_);
        Box* box = FindBox(ticket);
        if (!box) return false;
        Data data{};
        const uint32_t t0 = win32::timeGetTime();
        if (box->factory) box->factory->Extract(&data, ticket, this);
        box->productionTime += win32::timeGetTime() - t0;
        if (HandleOf(data) == 0) return false;
        AddOutstanding(box, data);
        Account(box, kEventHandedOut);
        policy_.Touch(*this, box, kEventHandedOut);
        CheckSize();
        *out = data;
        return true;
    }

    bool Return(Data data) override {
        WriterSection section(lock_);
        Box* box = TakeOutstanding(data);
        if (!box) return false;
        const bool ok = box->factory->Owns(data) && box->factory->TakeBack(data, this);
        if (ok) {
            Account(box, kEventReturned);
            if (box->refCount == 0 && (properties_.panic || box->stale || box->flushed)) {
                policy_.Touch(*this, box, kEventReturnSwapOut);
                SwapOut(box, true);
            } else {
                policy_.Touch(*this, box, kEventReturned);
            }
        }
        CheckSize();
        return ok;
    }

    bool Invalidate(Ticket ticket) override {
        WriterSection section(lock_);
        bool marked = false;
        const auto range = boxes_.equal_range(ticket);
        for (auto it = range.first; it != range.second; ++it) {
            Box* box = it->second.get();
            if (!box) continue;
            marked = marked || !box->flushed;
            box->flushed = true;
        }
        return marked;
    }

    bool Flush(const FlushPredicate& predicate) override {
        WriterSection section(lock_);
        for (auto& [ticket, box] : boxes_)
            if (box && !box->flushed) box->flushed = predicate(ticket);
        return true;
    }

    bool FlushAll() override { return Flush(FlushPredicate()); }

    int32_t SetSize(int32_t bytes) override {
        WriterSection section(lock_);
        properties_.totalCacheSize = bytes;
        properties_.flexCacheSize = bytes;
        return properties_.totalCacheSize;
    }

    int32_t GetSize() override {
        WriterSection section(lock_);
        return properties_.totalCacheSize;
    }

    void Account(Box* box, int32_t event) override {
        if (!box) return;
        CacheProperties& p = properties_;
        const int32_t newCost = box->factory ? box->factory->Cost() : 0;
        const int32_t oldCost = box->cost;
        const int32_t delta = Sub(newCost, oldCost);
        p.totalCacheContents = Add(p.totalCacheContents, delta);
        box->cost = newCost;
        switch (event) {
        case kEventReturned:
            --box->refCount;
            if (box->refCount > 0) {
                p.flexCacheSize = Sub(p.flexCacheSize, delta);
            } else {
                box->refCount = 0;
                if (box->factory && box->factory->IsValid()) box->stale = false;
                p.flexCacheContents = Add(p.flexCacheContents, newCost);
                p.flexCacheSize = Add(p.flexCacheSize, oldCost);
            }
            break;
        case kEventHandedOut:
            if (++box->refCount == 1) {
                p.flexCacheContents = Sub(p.flexCacheContents, oldCost);
                p.flexCacheSize = Sub(p.flexCacheSize, newCost);
            } else {
                p.flexCacheSize = Sub(p.flexCacheSize, delta);
            }
            break;
        case kEventProduced:
            p.flexCacheContents = Add(p.flexCacheContents, newCost);
            break;
        case kEventDestroyed:
            p.flexCacheContents = Sub(p.flexCacheContents, oldCost);
            break;
        default:
            break;
        }
        p.panic = p.flexCacheSize <= 0;
    }

    bool SwapIn(Box* box, const Ticket& ticket) override {
        const uint32_t t0 = win32::timeGetTime();
        box->producing = true;
        Factory* made = nullptr;
        if (ticket.StepCount() > 0) {
            const auto step = ticket.FirstStep();
            if (step.header.Complete()) made = step.header.Create(step);
        }
        box->producing = false;
        const uint32_t elapsed = win32::timeGetTime() - t0;
        box->productionTime = box->productionTime == 0 ? elapsed : (box->productionTime + elapsed) / 2;
        if (!made) {
            Account(box, kEventProductionFailed);
            policy_.Touch(*this, box, kEventProductionFailed);
            return false;
        }
        box->factory.reset(made);
        Account(box, kEventProduced);
        ++box->swappedIn;
        policy_.Touch(*this, box, kEventProduced);
        box->ticket = ticket;
        return true;
    }

    bool SwapOut(Box* box, bool discardIfStale) override {
        if (box->factory && box->factory->IsBusy()) {
            Account(box, kEventDestructionRefused);
            policy_.Touch(*this, box, kEventDestructionRefused);
            return false;
        }
        box->factory.reset();
        Account(box, kEventDestroyed);
        ++box->swappedOut;
        policy_.Touch(*this, box, kEventDestroyed);
        if (box->stale && discardIfStale) RemoveBox(box->ticket, box);
        return true;
    }

    void CheckSize() override {
        properties_.panic = properties_.flexCacheSize <= 0;
        if (properties_.flexCacheContents > properties_.flexCacheSize) policy_.Wake(*this);
        properties_.panic = properties_.flexCacheSize <= 0;
    }

    Box* FindBox(const Ticket& ticket) override {
        Box model;
        bool haveModel = false;
        auto remember = [&](const Box& box) {
            if (model.lastAccess < box.lastAccess) {
                CopyStatistics(model, box);
                haveModel = true;
            }
        };
        for (auto it = boxes_.lower_bound(ticket); it != boxes_.upper_bound(ticket);) {
            Box* box = it->second.get();
            if (!box) {
                it = Discard(it);
                continue;
            }
            if (box->flushed) {
                ++it;
                continue;
            }
            if (box->producing) {
                remember(*box);
                ++it;
                continue;
            }
            if (box->factory) {
                if (box->factory->IsValid()) {
                    ++box->hits;
                    return box;
                }
                if (box->refCount != 0) {
                    remember(*box);
                    box->stale = true;
                    ++it;
                    continue;
                }
                box->stale = false;
                if (!SwapOut(box, false)) {
                    // Busy: it stays tracked here and is tried again later; a new box serves now.
                    remember(*box);
                    ++it;
                    continue;
                }
                if (!SwapIn(box, ticket)) return nullptr;
                ++box->misses;
                return box;
            }
            if (box->stale) {
                it = Discard(it);
                continue;
            }
            if (!SwapIn(box, ticket)) return nullptr;
            ++box->misses;
            return box;
        }
        auto made = std::make_unique<Box>();
        if (haveModel) CopyStatistics(*made, model);
        if (!SwapIn(made.get(), ticket)) return nullptr;
        ++made->misses;
        Box* box = made.get();
        boxes_.emplace(ticket, std::move(made));
        return box;
    }

    bool RemoveBox(const Ticket& ticket, Box* box) override {
        const auto range = boxes_.equal_range(ticket);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.get() == box) {
                Discard(it);
                return true;
            }
        }
        return false;
    }

    Box* TakeOutstanding(const Data& data) override {
        const auto range = outstanding_.equal_range(HandleOf(data));
        for (auto it = range.first; it != range.second; ++it) {
            Box* box = it->second;
            if (box && box->refCount > 0 && !box->producing && box->factory) {
                outstanding_.erase(it);
                return box;
            }
        }
        return nullptr;
    }

    void AddOutstanding(Box* box, const Data& data) override {
        if (box && box->factory) outstanding_.emplace(HandleOf(data), box);
    }

    bool ForEachBox(Visitor visitor, void* context) override {
        for (auto it = boxes_.begin(); it != boxes_.end();) {
            const int32_t answer = visitor(it->second.get(), context);
            if (answer == kVisitRemove || answer == kVisitRemoveAndStop) {
                it = Discard(it);
            } else {
                ++it;
            }
            if (answer == kVisitStop || answer == kVisitRemoveAndStop) return false;
        }
        return true;
    }

    // Appends a plain-text report of every box, then a summary, to the zero-terminated `buffer`,
    // at most *room characters in all (*room is read once and left as it was). False, without the
    // summary, when a box's piece did not fit; true once every box was reported, whether or not the
    // summary still fitted. Changes nothing in the cache; holds its lock while it reads.
    bool GetStatistics(char* buffer, int* room) {
        if (buffer == nullptr || room == nullptr) return false;
        WriterSection section(lock_);
        Report report{buffer, *room};
        if (!ForEachBox(&ReportBox, &report)) return false;
        char summary[1024];
        const long asked = report.hits + report.misses;
        std::snprintf(
            summary, sizeof summary,
            "Hit Count: %ld\nMiss Count: %ld\nHit Ratio: %lf\nRef Count: %ld\n Total Currently Cached: "
            "%ld\n Total FBs: %ld\n",
            report.hits, report.misses, asked != 0 ? double(report.hits) / double(asked) : 0.0,
            report.references, report.cached, report.boxes);
        report.Append(summary);
        return true;
    }

    int32_t BoxCount() override { return int32_t(boxes_.size()); }
    ReaderWriterLock& GetLock() override { return lock_; }
    CacheProperties& Properties() override { return properties_; }
    CRA& Policy() { return policy_; }

private:
    using BoxMap = std::multimap<Ticket, std::unique_ptr<Box>>;

    static uintptr_t HandleOf(const Data& data) {
        if constexpr (requires { data.layer; }) {
            return reinterpret_cast<uintptr_t>(data.layer);
        } else if constexpr (std::is_pointer_v<decltype(data.handle)>) {
            return reinterpret_cast<uintptr_t>(data.handle);
        } else {
            return uintptr_t(data.handle);
        }
    }

    // 32-bit sums that wrap instead of overflowing.
    static int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
    static int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

    // The running state of GetStatistics: room left and the five totals.
    struct Report {
        char* buffer;
        long remaining;
        long hits = 0;
        long misses = 0;
        long references = 0;
        long cached = 0;
        long boxes = 0;
        // Appends the piece when it fits whole.
        bool Append(const char* piece) {
            const long length = long(std::strlen(piece));
            if (remaining < length) return false;
            // After the text already in the buffer, with its terminator.
            std::memcpy(buffer + std::strlen(buffer), piece, size_t(length) + 1);
            remaining -= length;
            return true;
        }
        bool AppendNumber(long value) {
            char text[32];
            std::snprintf(text, sizeof text, "%ld", value);
            return Append(text);
        }
    };

    static int32_t ReportBox(Box* box, void* context) {
        Report& r = *static_cast<Report*>(context);
        if (box == nullptr) return kVisitContinue;
        // The second piece is a scratch buffer that nothing has written into: it appends nothing.
        const char scratch[1] = "";
        char ratio[64];
        const int32_t asked = box->hits + box->misses;
        std::snprintf(ratio, sizeof ratio, "%f", asked != 0 ? double(box->hits) / double(asked) : 0.0);
        const bool done =
            r.Append("Factory_Box:") && r.Append(scratch) && r.Append("\n Cost in Memory: ") &&
            r.AppendNumber(box->cost) && r.Append("\n Reference Count: ") && r.AppendNumber(box->refCount) &&
            (r.references += box->refCount, r.Append("\n Hit Count: ")) && r.AppendNumber(box->hits) &&
            (r.hits += box->hits, r.Append("\n Miss Count: ")) && r.AppendNumber(box->misses) &&
            (r.misses += box->misses, r.Append("\n Hit Ratio: ")) && r.Append(ratio) &&
            r.Append("\n Num Times Swapped In: ") && r.AppendNumber(box->swappedIn) &&
            r.Append("\n Num Times Swapped Out: ") && r.AppendNumber(box->swappedOut) &&
            (box->factory ? (r.Append("\n Is currently cached.") && (++r.cached, true))
                          : r.Append("\n Is not currently cached.")) &&
            (++r.boxes, r.Append("\n"));
        return done ? kVisitContinue : kVisitStop;
    }

    // What a new box takes over from the most recently accessed stale or producing box.
    static void CopyStatistics(Box& to, const Box& from) {
        to.hits = from.hits;
        to.misses = from.misses;
        to.ticket = from.ticket;
        to.lastAccess = from.lastAccess;
        to.swappedIn = from.swappedIn;
        to.swappedOut = from.swappedOut;
        to.productionTime = from.productionTime;
    }

    // Removes the entry with its box; Data still outstanding on the box are forgotten with it, so
    // that no entry of `outstanding_` names a box that is gone.
    typename BoxMap::iterator Discard(typename BoxMap::iterator entry) {
        Box* box = entry->second.get();
        if (box && box->refCount > 0) {
            for (auto it = outstanding_.begin(); it != outstanding_.end();)
                it = it->second == box ? outstanding_.erase(it) : std::next(it);
        }
        return boxes_.erase(entry);
    }

    CacheProperties properties_;
    BoxMap boxes_;
    std::multimap<uintptr_t, Box*> outstanding_;
    ReaderWriterLock lock_;
    CRA policy_;
};

} // namespace imagecache
