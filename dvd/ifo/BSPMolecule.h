// The record base: one table of rows per record class drives binding, copying, clearing, lay-out and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <vector>

#include "dvd/ifo/BitEngine.h"

class BSPMolecule;

// ---- Record descriptions ----------------------------------------------------------------------------
// A record class lists its layout as rows, in byte order:
//   field     a BSPAtom member of `width` bits (1-64), with its cleared value and how it is copied;
//   reserved  `width` bits no field covers: they stay 0 because the storage is zeroed when bound;
//   embedded  a sub-record member bound inside this record's bytes, on a byte boundary;
//   array     a std::vector member of a fixed number of sub-records bound one after another inside this
//             record's bytes (the fixed tables of a highlight record, the arrays of a PGC_GI);
//   owned     a sub-record member with its own storage (a table of an information file): bound with a null
//             cursor after the fixed part, in row order with the lists, then copied, cleared, laid out and
//             written after the fixed part like a one-entry list;
//   list      a std::vector member of entries that follow the record's fixed part on a stream; each entry
//             lives in its own storage. Its length at Bind comes from a count source.
// The field, reserved, embedded and array rows together cover the record's fixed part exactly (the size
// of its own storage); Bind throws std::logic_error naming the record when they do not.
//
// A cell address table, for example (8-byte information with a count and an end address, 12-byte pieces):
//   class VTS_C_ADTI : public BSPMolecule { BSP_RECORD(VTS_C_ADTI, 8) BSPAtom vobs, end; };
//   class VTS_C_ADT : public BSPMolecule {
//       BSP_RECORD(VTS_C_ADT, 8)
//       VTS_C_ADTI info;
//       std::vector<VTS_CPI> pieces;
//   };
//   const BSPLayout VTS_C_ADTI::kLayout{"VTS_C_ADTI", {
//       BSPFieldRow<&VTS_C_ADTI::vobs>(16), BSPReservedRow(16), BSPFieldRow<&VTS_C_ADTI::end>(32)}};
//   const BSPLayout VTS_C_ADT::kLayout{"VTS_C_ADT", {
//       BSPEmbeddedRow<&VTS_C_ADT::info>(),
//       BSPListRow<&VTS_C_ADT::pieces>(
//           BSPCountIn<&VTS_C_ADT::info, &VTS_C_ADTI::end>(BSPCountRule::End12))}};
// A list record without bytes of its own counts with BSPCountInParent; anything the rows cannot say (start
// addresses, padding, a cleared value set by the enclosing record) goes into the record's BSPHooks.

// How a field is copied by CopyFrom: as a plain value or through the BCD accessors.
enum class BSPCodec : uint8_t { Plain, BCD, BCD6 };

// How a list's length is derived from its count field at Bind (and stored into it by Layout).
enum class BSPCountRule : uint8_t {
    Fixed,   // the count source's fixed number; no field
    Value,   // the field's value; Layout stores the list length
    End12,   // TableCountFromEnd12 of an end address; Layout stores TableEndFromCount12(length)
    End4,    // TableCountFromEnd4 of an end address; Layout stores TableEndFromCount4(length)
    Present, // 1 when the field is not 0, else 0 (an optional table); Layout stores nothing
    Computed // the count source's functions derive the length from several fields and store it back
};

// Finds a count field from the record that holds the list (through itself, an embedded record or its
// parent); null when it cannot be reached (no parent), which counts as 0 and is not stored into.
using BSPFieldFinder = BSPAtom* (*)(BSPMolecule& record);

struct BSPCount {
    BSPCountRule rule = BSPCountRule::Fixed;
    uint32_t fixed = 0;
    BSPFieldFinder field = nullptr;
    bool storedByLayout = true; // false: the builders fill the field, Layout leaves it alone
    uint32_t (*compute)(BSPMolecule& record) = nullptr;            // Computed: the length at Bind
    void (*store)(BSPMolecule& record, uint32_t length) = nullptr; // Computed: what Layout stores
};

// The operations of one std::vector member, without its entry type.
struct BSPVectorOps {
    std::size_t (*length)(const BSPMolecule& record) = nullptr;
    void (*resize)(BSPMolecule& record, std::size_t n) = nullptr;
    BSPMolecule& (*entry)(BSPMolecule& record, std::size_t i) = nullptr;
    uint32_t (*entrySize)() = nullptr; // the fixed part of one entry, in bytes
};

enum class BSPRowKind : uint8_t { Field, Reserved, Embedded, Array, List, Owned };

struct BSPRow {
    BSPRowKind kind = BSPRowKind::Reserved;
    BSPCodec codec = BSPCodec::Plain;
    uint16_t width = 0;      // field and reserved rows, bits
    uint64_t clearValue = 0; // field rows: the value Clear stores
    BSPAtom& (*atom)(BSPMolecule& record) = nullptr;
    BSPMolecule& (*embedded)(BSPMolecule& record) = nullptr;
    BSPVectorOps vector; // array and list rows
    BSPCount count;      // array rows: the fixed count; list rows: the count source
};

// What a record class does beyond its rows. Layout, Size and Write hooks replace the row-driven step
// (they may call LayoutRows, SizeRows and WriteRows); the Clear hook runs after the rows were cleared.
struct BSPHooks {
    uint32_t (*layout)(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) = nullptr;
    uint32_t (*size)(const BSPMolecule& record, uint32_t offset) = nullptr;
    void (*write)(const BSPMolecule& record, std::ostream& stream) = nullptr;
    void (*clear)(BSPMolecule& record) = nullptr;
};

// The description of one record class: its name (for errors), its rows and its hooks. Define it as a
// constant, e.g. `const BSPLayout C_POSI::kLayout{"C_POSI", {row, row, ...}};`.
struct BSPLayout {
    const char* name;
    std::initializer_list<BSPRow> rows;
    BSPHooks hooks = {};
};

// ---- The record base --------------------------------------------------------------------------------
// Every record class derives from BSPMolecule and declares BSP_RECORD(Class, fixed bytes) in its body. A
// record is unbound after construction (field access throws the engine's range error); Bind attaches its
// fields to its own zeroed storage (null cursor) or to an outside byte area, which must hold at least the
// fixed part and outlive the binding (bytes read from a file are bound with their length, which Bind checks).
// The record owns its storage, embedded records and lists; the parent pointer and the fields own nothing. No
// locks, no shared state.
class BSPMolecule {
public:
    virtual ~BSPMolecule();

    // Binds the fixed part: at *cursor, advancing it past the fixed part, or in own storage when cursor or
    // *cursor is null (zeroing it unless the record already lives there). Binding again to the place the
    // record is bound to only sets the parent. Then sizes every list from its count source and binds each
    // entry in its own storage with this record as parent. This form trusts an outside area to hold the
    // fixed part and the entries its counts announce (a sub-record inside bytes already checked).
    void Bind(uint8_t** cursor, BSPMolecule* parent) { Bind(cursor, parent, kUnlimited); }
    // The same onto an outside area of `held` bytes from *cursor (bytes read from a file): throws
    // std::range_error naming the record, and leaves the cursor alone, when the area is shorter than the
    // fixed part, or when a list counted by a field of the record (a count, an end address, a computed
    // length) announces more entries than the bytes after the fixed part could hold at their fixed sizes.
    // Entries are still never read. The record is then bound to the area with empty lists. With a null
    // cursor `held` plays no part.
    void Bind(uint8_t** cursor, BSPMolecule* parent, std::size_t held);
    // Copies field values, embedded records and lists (resized to the other's lengths) from a bound record
    // of the same class. Throws std::range_error when either record is unbound, std::invalid_argument for
    // a record of another class.
    void CopyFrom(const BSPMolecule& other);
    // Every field := its cleared value; embedded records and entries cleared; list lengths unchanged.
    void Clear();
    // Sets the parent, stores the derived counts and returns offset + total size (fixed part and entries).
    uint32_t Layout(uint32_t offset, BSPMolecule* parent);
    // The value Layout would return, changing nothing.
    uint32_t Size(uint32_t offset) const;
    // Optionally lays the record out as a root (Layout(0, this)), then writes its fixed part and the entries
    // of its lists in order. Throws std::range_error "BSPWriteBytes:  Buffer not set" when unbound.
    void Write(std::ostream& stream, bool layOutFirst);

    // The row-driven steps, for hooks that add to them.
    uint32_t LayoutRows(uint32_t offset, BSPMolecule* parent);
    uint32_t SizeRows(uint32_t offset) const;
    void WriteRows(std::ostream& stream) const;

    BSPMolecule* Parent() const noexcept { return parent_; }
    uint8_t* Data() const noexcept { return data_; }
    bool IsBound() const noexcept { return bound_; }
    uint32_t FixedSize() const noexcept { return ownSize_; }
    const BSPLayout& Description() const noexcept { return *layout_; }
    // The bytes of the outside area from Data() on that the record was bound onto with a length;
    // kUnlimited in own storage or when bound without one.
    std::size_t Held() const noexcept { return held_; }

    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

protected:
    BSPMolecule(const BSPLayout& layout, uint8_t* ownStorage, uint32_t ownSize) noexcept
        : layout_(&layout), own_(ownStorage), ownSize_(ownSize) {}
    BSPMolecule(const BSPMolecule&) = delete;
    BSPMolecule& operator=(const BSPMolecule&) = delete;

    // Copy construction: a bound source is copied into own storage; an unbound one leaves this unbound.
    void CopyConstructFrom(const BSPMolecule& source);
    // Assignment: as copy construction; from itself or from an unbound source nothing changes.
    void AssignFrom(const BSPMolecule& source);

private:
    uint32_t CountOf(const BSPRow& row);

    const BSPLayout* layout_;
    uint8_t* own_;
    uint32_t ownSize_;
    BSPMolecule* parent_ = nullptr;
    uint8_t* data_ = nullptr;
    std::size_t held_ = kUnlimited;
    bool bound_ = false;
};

// Inside the body of record class X with a fixed part of N bytes: default construction (unbound), copy
// construction and assignment by the record protocol, the description X::kLayout (defined in X's source)
// and the inline own storage. Leaves the access at public.
#define BSP_RECORD(X, N)                                                                                     \
public:                                                                                                      \
    X() noexcept : BSPMolecule(kLayout, own_, N) {}                                                          \
    X(const X& source) : X() {                                                                               \
        CopyConstructFrom(source);                                                                           \
    }                                                                                                        \
    X& operator=(const X& source) {                                                                          \
        AssignFrom(source);                                                                                  \
        return *this;                                                                                        \
    }                                                                                                        \
    ~X() override = default;                                                                                 \
    static const BSPLayout kLayout;                                                                          \
                                                                                                             \
private:                                                                                                     \
    uint8_t own_[(N) > 0 ? (N) : 1] = {};                                                                    \
                                                                                                             \
public:

// ---- Row builders -----------------------------------------------------------------------------------
// Members are named by member pointers; a path (&A::b, &B::c, ...) reaches a member of an embedded record.
namespace bsp_detail {
template <class T> struct Member;
template <class C, class M> struct Member<M C::*> {
    using Owner = C;
    using Type = M;
};

template <auto First, auto... Rest> auto& Resolve(typename Member<decltype(First)>::Owner& record) {
    if constexpr (sizeof...(Rest) == 0) {
        return record.*First;
    } else {
        return Resolve<Rest...>(record.*First);
    }
}

template <auto First, auto... Rest> typename Member<decltype(First)>::Owner& Start(BSPMolecule& record) {
    return static_cast<typename Member<decltype(First)>::Owner&>(record);
}

template <auto... Path> BSPAtom& AtomAt(BSPMolecule& record) {
    return Resolve<Path...>(Start<Path...>(record));
}

template <auto... Path> BSPMolecule& RecordAt(BSPMolecule& record) {
    return Resolve<Path...>(Start<Path...>(record));
}

template <auto... Path> BSPAtom* FieldInSelf(BSPMolecule& record) {
    return &AtomAt<Path...>(record);
}

template <auto First, auto... Rest> BSPAtom* FieldInParent(BSPMolecule& record) {
    auto* parent = dynamic_cast<typename Member<decltype(First)>::Owner*>(record.Parent());
    return parent != nullptr ? &Resolve<First, Rest...>(*parent) : nullptr;
}

template <auto Vector> struct VectorOf {
    using Owner = typename Member<decltype(Vector)>::Owner;
    static std::size_t Length(const BSPMolecule& record) {
        return (static_cast<const Owner&>(record).*Vector).size();
    }
    static void Resize(BSPMolecule& record, std::size_t n) {
        (static_cast<Owner&>(record).*Vector).resize(n);
    }
    static BSPMolecule& Entry(BSPMolecule& record, std::size_t i) {
        return (static_cast<Owner&>(record).*Vector)[i];
    }
    static uint32_t EntrySize() {
        static const uint32_t size = typename Member<decltype(Vector)>::Type::value_type{}.FixedSize();
        return size;
    }
    static constexpr BSPVectorOps kOps{&Length, &Resize, &Entry, &EntrySize};
};
} // namespace bsp_detail

// A field of `width` bits, e.g. BSPFieldRow<&C_POSI::vobId>(16).
template <auto... Path>
constexpr BSPRow BSPFieldRow(uint16_t width, uint64_t clearValue = 0, BSPCodec codec = BSPCodec::Plain) {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.codec = codec;
    row.width = width;
    row.clearValue = clearValue;
    row.atom = &bsp_detail::AtomAt<Path...>;
    return row;
}

constexpr BSPRow BSPReservedRow(uint16_t width) {
    BSPRow row;
    row.kind = BSPRowKind::Reserved;
    row.width = width;
    return row;
}

template <auto Member> constexpr BSPRow BSPEmbeddedRow() {
    BSPRow row;
    row.kind = BSPRowKind::Embedded;
    row.embedded = &bsp_detail::RecordAt<Member>;
    return row;
}

template <auto Member> constexpr BSPRow BSPOwnedRow() {
    BSPRow row;
    row.kind = BSPRowKind::Owned;
    row.embedded = &bsp_detail::RecordAt<Member>;
    return row;
}

template <auto Vector> constexpr BSPRow BSPArrayRow(uint32_t count) {
    BSPRow row;
    row.kind = BSPRowKind::Array;
    row.vector = bsp_detail::VectorOf<Vector>::kOps;
    row.count.fixed = count;
    return row;
}

template <auto Vector> constexpr BSPRow BSPListRow(BSPCount count) {
    BSPRow row;
    row.kind = BSPRowKind::List;
    row.vector = bsp_detail::VectorOf<Vector>::kOps;
    row.count = count;
    return row;
}

// Count sources of list rows.
constexpr BSPCount BSPFixedCount(uint32_t n) {
    return BSPCount{BSPCountRule::Fixed, n, nullptr, false};
}

// A field of the record itself, or of one of its embedded records: BSPCountIn<&T::info, &TI::count>().
template <auto... Path>
constexpr BSPCount BSPCountIn(BSPCountRule rule = BSPCountRule::Value, bool storedByLayout = true) {
    return BSPCount{rule, 0, &bsp_detail::FieldInSelf<Path...>, storedByLayout};
}

// A length derived from several fields (a text unit's bytes from its end address and pointer count).
constexpr BSPCount BSPComputedCount(uint32_t (*compute)(BSPMolecule&),
                                    void (*store)(BSPMolecule&, uint32_t)) {
    BSPCount count;
    count.rule = BSPCountRule::Computed;
    count.compute = compute;
    count.store = store;
    return count;
}

// A field of the parent, whose class is the owner of the path's first member (a list record without bytes
// of its own); 0 entries when the record has no parent of that class.
template <auto... Path>
constexpr BSPCount BSPCountInParent(BSPCountRule rule = BSPCountRule::Value, bool storedByLayout = true) {
    return BSPCount{rule, 0, &bsp_detail::FieldInParent<Path...>, storedByLayout};
}
