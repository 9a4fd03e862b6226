// The identifier sets of a layout (16-bit object ids, 32-bit chain and group ids): a sorted vector
// of ids in use and a moving hint from which new ids are handed out. Id 0 is never handed out, nor the
// top value of either width.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace restrel {

template <typename Id> class IdentifierSet {
public:
    // The id after v: v + 1 below the top value, else 1.
    static Id Next(Id v) {
        return Id(v + 1) < std::numeric_limits<Id>::max() && Id(v + 1) != 0 ? Id(v + 1) : Id(1);
    }

    // The first free id from the hint upward, wrapping to 1 once the top is reached; 0, changing
    // nothing, when every id is in use. The hint moves past the id handed out.
    Id NextFreeId() {
        // With every id from 1 below the top value in use there is nothing to walk: a layout whose
        // file names more objects than it may hold drops each one past them at once.
        size_t used = ids_.size();
        if (!ids_.empty() && ids_.front() == 0) --used;
        if (!ids_.empty() && ids_.back() == std::numeric_limits<Id>::max()) --used;
        if (used >= size_t(std::numeric_limits<Id>::max()) - 1) return 0;
        Id c = hint_;
        auto at = std::lower_bound(ids_.begin(), ids_.end(), c);
        if (at == ids_.end() || *at != c) {
            ids_.insert(at, c);
            hint_ = Next(c);
            return c;
        }
        bool wrapped = false;
        while (at != ids_.end() && *at == c) {
            const Id n = Next(c);
            if (n < c) wrapped = true;
            c = n;
            ++at;
            if (wrapped) break;
        }
        if (!wrapped) {
            ids_.insert(at, c);
            hint_ = Next(c);
            return c;
        }
        // The walk passed the top: search the ids below the hint from 1 upward.
        c = 1;
        for (at = ids_.begin(); at != ids_.end() && c < hint_; ++at) {
            if (*at > c) break;
            if (*at == c) c = Next(c);
        }
        if (c >= hint_) return 0;
        ids_.insert(at, c);
        hint_ = Next(c);
        return c;
    }
    // Inserts id when absent; whether it inserted.
    bool Reserve(Id id) {
        auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (at != ids_.end() && *at == id) return false;
        ids_.insert(at, id);
        return true;
    }
    // Removes id; the hint moves back to it when it lies below. False when id was not in the set.
    bool Release(Id id) {
        auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (at == ids_.end() || *at != id) return false;
        ids_.erase(at);
        if (id < hint_) hint_ = id;
        return true;
    }
    bool Contains(Id id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }
    void Reset() {
        ids_.clear();
        hint_ = 1;
    }

    const std::vector<Id>& Ids() const { return ids_; }
    Id Hint() const { return hint_; }
    // For tests and for the older-format import, which reserves ids as it reads them.
    void Assign(std::vector<Id> ids, Id hint) {
        ids_ = std::move(ids);
        hint_ = hint;
    }
    bool operator==(const IdentifierSet&) const = default;

private:
    std::vector<Id> ids_;
    Id hint_ = 1;
};

using ObjectIdSet = IdentifierSet<uint16_t>;
using ChainIdSet = IdentifierSet<uint32_t>;

} // namespace restrel
