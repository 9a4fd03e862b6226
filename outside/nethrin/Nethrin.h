// Stand-in for the title engine's outside string library Nethrin: reference-counted string objects
// of two kinds (shared and plain), made by the library's creation calls and held by their users.
#pragma once

#include <cstdint>

namespace nethrin {

// A string object. It starts with no reference: its maker takes the first with AddRef, and the
// last Release frees it. References may be taken and dropped from any thread; the text never
// changes. The comments give each operation's slot in the library's own table.
class NethrinString {
public:
    NethrinString(const NethrinString&) = delete;
    NethrinString& operator=(const NethrinString&) = delete;

    // Slot 2: the zero-terminated text.
    virtual const char* Text() const;
    // Slot 6: non-zero when the text is a usable name (not empty).
    virtual int32_t IsUsable() const;
    // Slot 10: the same text.
    virtual bool Equals(const NethrinString& other) const;
    // Slot 11: orders before `other` (byte order of the texts, whatever the kinds).
    virtual bool Less(const NethrinString& other) const;
    // Slot 15.
    virtual void AddRef();
    // Slot 16: frees the object when this was the last reference.
    virtual void Release();
    // Slot 17: true for the shared kind, false for the plain kind.
    virtual bool IsSharedKind() const;

protected:
    NethrinString(const char* text, bool shared);
    virtual ~NethrinString();

private:
    char* text_;
    bool shared_;
    int32_t references_ = 0;
};

// String objects now alive in the process (tests check that every reference was dropped).
int64_t LiveStrings();

} // namespace nethrin

extern "C" {
// Ordinals 102 and 103: a plain string of the text (null counts as empty); null when memory runs
// out.
nethrin::NethrinString* NethrinPlainString(const char* text);
nethrin::NethrinString* NethrinPlainStringOf(const char* text);
// Ordinals 202 and 203: the same of the shared kind.
nethrin::NethrinString* NethrinSharedString(const char* text);
nethrin::NethrinString* NethrinSharedStringOf(const char* text);
}
