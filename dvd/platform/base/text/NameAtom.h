// Interned, reference-counted names: the name of every tree node and key definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// One record per distinct non-empty text, owned by the process-wide name table.
struct InternedName;

// A handle on an interned name; the null handle is the empty name. Two handles name the same
// text exactly when they hold the same record, so equality is a pointer comparison (case
// sensitive: "Name" and "name" are different records). Copying retains the record, assigning
// releases the old record and retains the new one, destroying releases it.
// Handles may be made, copied and destroyed on any thread; the table is guarded by a mutex and
// the counts are atomic.
class NameAtom {
public:
    NameAtom() noexcept = default;
    NameAtom(const NameAtom& other) noexcept;
    NameAtom(NameAtom&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
    NameAtom& operator=(const NameAtom& other) noexcept;
    NameAtom& operator=(NameAtom&& other) noexcept;
    ~NameAtom();

    bool IsNull() const noexcept { return record_ == nullptr; }
    explicit operator bool() const noexcept { return record_ != nullptr; }

    // The name's text; a shared empty text for the null handle. Valid while this handle lives.
    const std::string& Text() const noexcept;

    // Number of handles on the record (0 for the null handle); for diagnostics and tests.
    int32_t UseCount() const noexcept;

    // Identity of the record, for hashing handles; null for the empty name.
    const InternedName* Record() const noexcept { return record_; }

    friend bool operator==(const NameAtom& a, const NameAtom& b) noexcept { return a.record_ == b.record_; }

private:
    friend NameAtom InternName(std::string_view text);
    // The same for a C text; a null pointer counts as the empty text.
    NameAtom InternName(const char* text);
    friend void ReleaseName(NameAtom& atom) noexcept;
    // Takes over one count already raised on the record.
    explicit NameAtom(InternedName* adopted) noexcept : record_(adopted) {}

    InternedName* record_ = nullptr;
};

// The handle of a text, creating its record when absent; null for the empty text. The text is
// taken up to its end as given (an embedded zero byte is part of the name).
NameAtom InternName(std::string_view text);
// The same for a C text; a null pointer counts as the empty text.
NameAtom InternName(const char* text);

// A copy of the handle (the record's count raised by one; nothing for null).
NameAtom RetainName(const NameAtom& atom) noexcept;

// Lowers the count of the handle's record and makes the handle null. At zero the record leaves
// the table, and the table itself is freed when it becomes empty. Nothing for null.
void ReleaseName(NameAtom& atom) noexcept;

// The name's text; a shared empty text for the null handle.
const std::string& GetNameString(const NameAtom& atom) noexcept;

// Writes the name's text and nothing else.
std::ostream& WriteNameAtom(std::ostream& out, const NameAtom& atom);

// Name-table introspection for diagnostics and tests: whether the table exists (it exists only
// while some record does), how many records it holds and how many buckets it has (0 when absent).
bool NameTableExists() noexcept;
std::size_t NameTableSize() noexcept;
std::size_t NameTableBucketCount() noexcept;

// Hash of a handle by record identity, for unordered containers keyed by name.
struct NameAtomHash {
    std::size_t operator()(const NameAtom& atom) const noexcept {
        return reinterpret_cast<std::uintptr_t>(atom.Record()) >> 4;
    }
};
