// One run of the dependency rules over a settings tree, and the target property a rule rebuilds: the
// tree's property itself (mode 0) or a copy of it recorded in a change list (mode 2).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "outside/encoder-framework/Properties.h"

namespace gildane {

class CBooleanProperty;
class CEnumProperty;
class CIntegerProperty;
class CListProperty;
class CProperty;
class CPropertyChangeList;
class CRealProperty;

// Property states (the flags masked with 13) and change kinds the rules record.
inline constexpr uint32_t kStateHidden = 8, kStateShown = 9, kStateFixed = 13;
inline constexpr uint32_t kChangeValue = 1, kChangeShown = 2, kChangeHidden = 4;
// What a rule records for a property whose state is already right: nothing.
inline constexpr uint32_t kChangeNone = 0;

// Formats of the Video Type property.
inline constexpr uint32_t kFormatMpeg1 = 0, kFormatVcd = 1, kFormatMpeg2 = 2, kFormatSvcd = 3, kFormatDvd = 4;
inline bool Mpeg2Family(uint32_t format) {
    return format == kFormatMpeg2 || format == kFormatSvcd || format == kFormatDvd;
}

// The tree, the string table whose texts label rebuilt choices, the mode (0 or 2) and, in mode 2,
// the list that takes every copy. Used on the handler's thread only.
struct RuleRun {
    Tondrel::IVPropertyCollection* root;
    Tondrel::IVStringTable* strings;
    uint32_t mode;
    CPropertyChangeList* changes;
};

// An item of a rebuilt list: its value and the string identifier of its text.
struct RuleItem {
    uint32_t value;
    uint32_t text;
};

// The property of one key for the length of one rule. A key the tree lacks, or a copy that cannot be
// made, leaves the target empty and the rule does nothing to it.
class RuleTarget {
public:
    RuleTarget(const RuleRun& run, uint32_t key);
    ~RuleTarget();
    RuleTarget(const RuleTarget&) = delete;
    RuleTarget& operator=(const RuleTarget&) = delete;

    bool Found() const { return core_ != nullptr; }
    // The kinds; null when the target is of another kind.
    CListProperty* List() const { return list_; }
    CEnumProperty* Enum() const { return enum_; }
    CIntegerProperty* Integer() const { return integer_; }
    CRealProperty* Real() const { return real_; }
    CBooleanProperty* Boolean() const { return boolean_; }
    Tondrel::IVProperty* Tree() const { return tree_; }
    Tondrel::IVProperty* Work() const { return work_; }

    uint32_t State() const;
    // Writes the state into the flags (the bits outside 13 kept) when it differs.
    void SetState(uint32_t state);
    // The three state actions: kChangeShown or kChangeValue; kChangeValue; kChangeHidden, or
    // alreadyHidden when the state was 8.
    uint32_t Show();
    uint32_t ShowFixed();
    uint32_t Hide(uint32_t alreadyHidden);

    // Clears a list, adds the items with their texts and selects value without the listener (a
    // value the items lack leaves the selected index as it was).
    void Rebuild(std::initializer_list<RuleItem> items, uint32_t value);
    void Rebuild(const RuleItem* items, uint32_t count, uint32_t value);
    uint32_t ListCount() const;
    uint32_t SelectedValue() const;

    // In mode 2 adds the copy to the change list with the kind; kChangeNone adds nothing.
    void Record(uint32_t kind);

private:
    const RuleRun& run_;
    Tondrel::IVProperty* tree_ = nullptr;
    Tondrel::IVProperty* work_ = nullptr;
    uint32_t position_ = 0;
    CProperty* core_ = nullptr;
    CListProperty* list_ = nullptr;
    CEnumProperty* enum_ = nullptr;
    CIntegerProperty* integer_ = nullptr;
    CRealProperty* real_ = nullptr;
    CBooleanProperty* boolean_ = nullptr;
};

} // namespace gildane
