// The process-wide table of interned names: a chained hash table created with its first record
// and freed with its last, guarded by one mutex; record counts are atomic.
#include "dvd/platform/base/text/NameAtom.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

struct InternedName {
    InternedName(std::string_view name, std::size_t hashValue) : text(name), hash(hashValue) {}
    const std::string text;
    const std::size_t hash;
    // Number of handles. It falls to 0 and rises from 0 only under the table mutex; other changes
    // happen lock-free while the caller holds a handle.
    std::atomic<int32_t> count{0};
    InternedName* next = nullptr; // bucket chain, guarded by the table mutex
};

namespace {

// Bucket counts: a request takes the first prime not below it.
constexpr std::size_t kBucketPrimes[] = {
    53ul,        97ul,        193ul,       389ul,       769ul,        1543ul,       3079ul,
    6151ul,      12289ul,     24593ul,     49157ul,     98317ul,      196613ul,     393241ul,
    786433ul,    1572869ul,   3145739ul,   6291469ul,   12582917ul,   25165843ul,   50331653ul,
    100663319ul, 201326611ul, 402653189ul, 805306457ul, 1610612741ul, 3221225473ul, 4294967291ul,
};
constexpr std::size_t kInitialBucketRequest = 10007;

std::size_t BucketCountFor(std::size_t request) {
    const auto* found = std::lower_bound(std::begin(kBucketPrimes), std::end(kBucketPrimes), request);
    return found == std::end(kBucketPrimes) ? kBucketPrimes[std::size(kBucketPrimes) - 1] : *found;
}

// FNV-1a over the text's bytes.
std::size_t HashText(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

class NameTable {
public:
    NameTable() : buckets_(BucketCountFor(kInitialBucketRequest), nullptr) {}
    ~NameTable() {
        for (InternedName* head : buckets_) {
            while (head != nullptr) {
                InternedName* next = head->next;
                delete head;
                head = next;
            }
        }
    }
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The record of the text, created when absent (at the front of its chain, count 0).
    InternedName* FindOrInsert(std::string_view text) {
        Reserve(size_ + 1);
        const std::size_t hash = HashText(text);
        InternedName*& head = buckets_[hash % buckets_.size()];
        for (InternedName* record = head; record != nullptr; record = record->next) {
            if (record->hash == hash && record->text == text) return record;
        }
        auto record = std::make_unique<InternedName>(text, hash);
        record->next = head;
        head = record.release();
        ++size_;
        return head;
    }

    void Remove(InternedName* record) {
        InternedName** link = &buckets_[record->hash % buckets_.size()];
        while (*link != nullptr && *link != record) link = &(*link)->next;
        if (*link == nullptr) return;
        *link = record->next;
        delete record;
        --size_;
    }

    std::size_t size() const { return size_; }
    std::size_t bucket_count() const { return buckets_.size(); }

private:
    void Reserve(std::size_t elements) {
        if (elements <= buckets_.size()) return;
        std::vector<InternedName*> rehashed(BucketCountFor(elements), nullptr);
        for (InternedName* head : buckets_) {
            while (head != nullptr) {
                InternedName* next = head->next;
                InternedName*& slot = rehashed[head->hash % rehashed.size()];
                head->next = slot;
                slot = head;
                head = next;
            }
        }
        buckets_.swap(rehashed);
    }

    std::vector<InternedName*> buckets_;
    std::size_t size_ = 0;
};

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}
NameTable* gTable = nullptr; // guarded by TableMutex(); exists only while it holds records

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

void Retain(InternedName* record) noexcept {
    if (record != nullptr) record->count.fetch_add(1, std::memory_order_relaxed);
}

void Release(InternedName* record) noexcept {
    if (record == nullptr) return;
    // Fast path: not the last handle, so the count cannot reach 0 here.
    int32_t count = record->count.load(std::memory_order_relaxed);
    while (count > 1) {
        if (record->count.compare_exchange_weak(count, count - 1, std::memory_order_release,
                                                std::memory_order_relaxed)) {
            return;
        }
    }
    // Possibly the last handle: decide under the mutex, where a concurrent InternName of the same
    // text cannot revive the record between the decrement and the removal.
    std::lock_guard<std::mutex> lock(TableMutex());
    if (record->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    gTable->Remove(record);
    if (gTable->size() == 0) {
        delete gTable;
        gTable = nullptr;
    }
}

} // namespace

NameAtom::NameAtom(const NameAtom& other) noexcept : record_(other.record_) {
    Retain(record_);
}

NameAtom& NameAtom::operator=(const NameAtom& other) noexcept {
    if (record_ != other.record_) {
        Retain(other.record_);
        Release(record_);
        record_ = other.record_;
    }
    return *this;
}

NameAtom& NameAtom::operator=(NameAtom&& other) noexcept {
    if (this != &other) {
        InternedName* old = record_;
        record_ = other.record_;
        other.record_ = nullptr;
        Release(old);
    }
    return *this;
}

NameAtom::~NameAtom() {
    Release(record_);
}

const std::string& NameAtom::Text() const noexcept {
    return record_ == nullptr ? EmptyText() : record_->text;
}

int32_t NameAtom::UseCount() const noexcept {
    return record_ == nullptr ? 0 : record_->count.load(std::memory_order_relaxed);
}

NameAtom InternName(std::string_view text) {
    if (text.empty()) return NameAtom();
    std::lock_guard<std::mutex> lock(TableMutex());
    if (gTable == nullptr) gTable = new NameTable();
    InternedName* record = gTable->FindOrInsert(text);
    record->count.fetch_add(1, std::memory_order_relaxed);
    return NameAtom(record);
}

NameAtom InternName(const char* text) {
    return text == nullptr ? NameAtom() : InternName(std::string_view(text));
}

NameAtom RetainName(const NameAtom& atom) noexcept {
    return NameAtom(atom);
}

void ReleaseName(NameAtom& atom) noexcept {
    InternedName* record = atom.record_;
    atom.record_ = nullptr;
    Release(record);
}

const std::string& GetNameString(const NameAtom& atom) noexcept {
    return atom.Text();
}

std::ostream& WriteNameAtom(std::ostream& out, const NameAtom& atom) {
    return out << atom.Text();
}

bool NameTableExists() noexcept {
    std::lock_guard<std::mutex> lock(TableMutex());
    return gTable != nullptr;
}

std::size_t NameTableSize() noexcept {
    std::lock_guard<std::mutex> lock(TableMutex());
    return gTable == nullptr ? 0 : gTable->size();
}

std::size_t NameTableBucketCount() noexcept {
    std::lock_guard<std::mutex> lock(TableMutex());
    return gTable == nullptr ? 0 : gTable->bucket_count();
}
