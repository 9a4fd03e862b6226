// Nethrin string objects: an owned copy of the text, an atomic reference count and the live count.
#include "outside/nethrin/Nethrin.h"

#include <atomic>
#include <cstring>
#include <new>

namespace nethrin {

namespace {

// Makes string objects that own a private copy of their text and keeps a process-wide count of
// those alive. The four creation calls go through Make and differ in the shared flag they pass. A
// new object holds no reference, so its maker calls AddRef before the first Release; the
// destructor that Release triggers lowers the count again.
std::atomic<int64_t> g_liveStrings{0};

// The one concrete form; the kind is a flag.
class StringObject final : public NethrinString {
public:
    StringObject(const char* text, bool shared) : NethrinString(text, shared) {}
};

// Null becomes an empty text because the constructor runs strlen on it, and bad_alloc becomes null
// so that it does not escape through the C creation calls.
NethrinString* Make(const char* text, bool shared) {
    try {
        return new StringObject(text != nullptr ? text : "", shared);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

NethrinString::NethrinString(const char* text, bool shared) : shared_(shared) {
    const size_t length = std::strlen(text);
    // Allocate before counting: if this throws, the destructor does not run, so the live count
    // must still be untouched.
    text_ = new char[length + 1];
    std::memcpy(text_, text, length + 1);
    ++g_liveStrings;
}

NethrinString::~NethrinString() {
    delete[] text_;
    --g_liveStrings;
}

const char* NethrinString::Text() const {
    return text_;
}

int32_t NethrinString::IsUsable() const {
    return text_[0] != 0 ? 1 : 0;
}

bool NethrinString::Equals(const NethrinString& other) const {
    return std::strcmp(text_, other.Text()) == 0;
}

bool NethrinString::Less(const NethrinString& other) const {
    return std::strcmp(text_, other.Text()) < 0;
}

void NethrinString::AddRef() {
    std::atomic_ref<int32_t>(references_).fetch_add(1);
}

void NethrinString::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference.
    if (std::atomic_ref<int32_t>(references_).fetch_sub(1) <= 1) delete this;
}

bool NethrinString::IsSharedKind() const {
    return shared_;
}

int64_t LiveStrings() {
    return g_liveStrings.load();
}

} // namespace nethrin

nethrin::NethrinString* NethrinPlainString(const char* text) {
    return nethrin::Make(text, false);
}

nethrin::NethrinString* NethrinPlainStringOf(const char* text) {
    return nethrin::Make(text, false);
}

nethrin::NethrinString* NethrinSharedString(const char* text) {
    return nethrin::Make(text, true);
}

nethrin::NethrinString* NethrinSharedStringOf(const char* text) {
    return nethrin::Make(text, true);
}
