// Services manager of the encoder framework over heap memory, with string tables read from
// language files of "identifier=text" lines.
#include "outside/encoder-framework/ServicesManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "outside/encoder-framework/UnknownImpl.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

// Builds six service tables inside one manager, fills them with default functions and then lets
// the provider overwrite slots. A lookup by name gives a pointer into the manager itself, so a
// table ends with its manager. Error reports go into one record under a lock, which the free
// functions at the end read back. String tables are separate counted objects and may outlive the
// manager that made them.
VResult CopyTextTwoCall(std::u16string_view text, char16_t* buffer, uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    // The count includes the terminator, so "mpg" needs 4, while an empty text needs 0 and not 1.
    const uint32_t needed = text.empty() ? 0 : uint32_t(text.size() + 1);
    if (buffer == nullptr) {
        *count = needed;
        return kVOk;
    }
    // The needed size is stored on this failure too, so the caller can enlarge its buffer and call
    // again.
    if (*count < needed) {
        *count = needed;
        return kVErrOutOfRange;
    }
    // An empty text leaves the buffer untouched, without even a terminator. On success *count
    // keeps the caller's capacity and does not become the text's length.
    if (needed != 0) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        buffer[text.size()] = u'\0';
    }
    return kVOk;
}

namespace {

// Counts only blocks from the default functions below; a provider that replaces the memory slots
// bypasses it.
std::atomic<uint32_t> g_liveAllocations{0};

void* FrameworkAllocate(uint32_t size, uint32_t /*flags*/) {
    // malloc(0) may answer null, which callers would take for a lack of memory, so an empty
    // request gets one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++g_liveAllocations;
    return block;
}

void FrameworkFree(void* block) {
    // Returning before the decrement keeps a null from lowering the count.
    if (block == nullptr) return;
    --g_liveAllocations;
    std::free(block);
}

VResult NoHostText(char16_t* buffer, uint32_t* count) {
    return CopyTextTwoCall({}, buffer, count);
}
VResult StoreNothing(const void*, uint32_t) {
    return kVOk;
}
VResult FetchNothing(void*, uint32_t* size) {
    if (size == nullptr) return kVErrNullPointer;
    return kVErrNotFound;
}
VResult EnglishLanguage(uint32_t* code, uint32_t* subCode) {
    if (code == nullptr || subCode == nullptr) return kVErrNullPointer;
    *code = 0;
    *subCode = 0;
    return kVOk;
}
// Ignores both pointers, so it can stand in every Hint and Advance Hint slot whatever values they
// take.
VResult NoProjectHint(void*, void*) {
    return kVErrNoProject;
}

// A string table over the defaults, with the texts of a language file put over them.
class StringTable final : public IVStringTable {
public:
    explicit StringTable(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    uint32_t Count() override { return uint32_t(texts_.size()); }
    const char* GetString(uint32_t id) override { return id < texts_.size() ? texts_[id].c_str() : ""; }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // The count is kept in a local because the member is gone once the object deletes itself.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    ~StringTable() = default;
    std::vector<std::string> texts_;
    // Starts at one, the reference that the creator receives.
    std::atomic<uint32_t> references_{1};
};

// Lines "identifier=text" replace the default of an identifier inside the array; other lines,
// and identifiers beyond the array, are ignored. A missing file leaves the defaults.
void ApplyLanguageFile(const char* windowsPath, std::vector<std::string>& texts) {
    if (windowsPath == nullptr || *windowsPath == '\0') return;
    const win32::detail::HostPath where = win32::detail::ResolvePath(win32::detail::AnsiToWide(windowsPath));
    if (where.error != 0 || !where.exists || where.IsDirectory()) return;
    std::ifstream file(where.path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // The file is read in binary mode, so a "\r\n" ending leaves the '\r' for this line to
        // drop.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        // At most nine digits may stand before the sign: 999999999 still fits 32 bits, so the
        // identifier cannot wrap round to a valid one.
        if (equals == 0 || equals == std::string::npos || equals > 9) continue;
        uint32_t id = 0;
        bool digits = true;
        for (size_t i = 0; i < equals; ++i) {
            if (line[i] < '0' || line[i] > '9') digits = false;
            id = id * 10 + uint32_t(line[i] - '0');
        }
        // Only the first sign splits the line: "12=a=b" makes string 12 "a=b", and "12=" makes it
        // empty. When an identifier is repeated, the later line wins.
        if (digits && id < texts.size()) texts[id] = line.substr(equals + 1);
    }
}

// Default arrays longer than this are taken to lack their end mark.
constexpr size_t kMaxDefaultStrings = 65536;

IVStringTable* CreateStringTable(const char* /*component*/, uint32_t /*resourceId*/,
                                 const char* const* defaults, const char* languageFile) {
    if (defaults == nullptr) return nullptr;
    std::vector<std::string> texts;
    for (size_t i = 0; defaults[i] != StringArrayEnd(); ++i) {
        // Exactly 65536 strings followed by the end mark pass; one string more gives null.
        if (i == kMaxDefaultStrings) return nullptr;
        // A null entry becomes an empty text, so the entries after it keep their identifiers.
        texts.emplace_back(defaults[i] != nullptr ? defaults[i] : "");
    }
    ApplyLanguageFile(languageFile, texts);
    return new (std::nothrow) StringTable(std::move(texts));
}

// Keeps the number of reports but only the last one's code and text. It is a member of the
// services manager, which ends it.
class ErrorManager final : public IVErrorManager {
public:
    VResult QueryInterface(const _VGUID& iid, void** out) override {
        if (out == nullptr) return kVErrNullPointer;
        *out = nullptr;
        if (!(iid == kIID_IVUnknown)) return kVNoInterface;
        *out = static_cast<IVUnknown*>(this);
        return kVOk;
    }
    // Owned by its manager: references do not end it.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint32_t ReportCount() override { return reports_; }
    VResult ReportError(VResult code, uint32_t, const char*, const char16_t* message) override {
        // Code, text and count change under one lock, so Last never pairs one report's code with
        // another's text.
        std::lock_guard<std::mutex> guard(lock_);
        lastCode_ = code;
        lastText_ = message != nullptr ? message : u"";
        ++reports_;
        return kVOk;
    }
    bool Last(uint32_t since, VResult code, std::u16string* text) {
        std::lock_guard<std::mutex> guard(lock_);
        // With since at 3, a fourth report makes the count 4 and its text can be given. If a fifth
        // with another code follows, the fourth is lost and the answer is false.
        if (reports_ == since || lastCode_ != code || lastText_.empty()) return false;
        *text = lastText_;
        return true;
    }

private:
    std::atomic<uint32_t> reports_{0};
    std::mutex lock_;
    VResult lastCode_ = kVOk;
    std::u16string lastText_;
};

class ServicesManager final : public VUnknownImpl<IVServicesManager, &kIID_IVServicesManager> {
public:
    // The defaults must be in place before the provider runs, since a slot it leaves alone keeps
    // what it held.
    explicit ServicesManager(ServiceProvider provider) {
        memory_ = {&FrameworkAllocate, &FrameworkFree, &FrameworkFree};
        strings_ = {&CreateStringTable};
        host_ = {nullptr,     &NoHostText, nullptr,       &NoHostText,   &NoHostText,
                 &NoHostText, &NoHostText, &StoreNothing, &FetchNothing, &EnglishLanguage};
        for (HintFunction& slot : hint_.slots) slot = &NoProjectHint;
        advance_.slots[0] = &NoProjectHint;
        if (provider == nullptr) return;
        // The provider's result is dropped: a failure for one service neither stops the others nor
        // undoes the defaults.
        for (const Entry& entry : Entries()) (void)provider(entry.name, 0, entry.table);
    }

    VResult GetService(const char* name, uint32_t /*zero*/, void** slot) override {
        if (name == nullptr || slot == nullptr) return kVErrNullPointer;
        *slot = nullptr;
        for (const Entry& entry : Entries()) {
            // Compared through the terminator, never past the caller's: a name that merely begins
            // like a service is none.
            if (std::strcmp(name, entry.name) == 0) {
                *slot = entry.table;
                return kVOk;
            }
        }
        return kVErrNotFound;
    }
    VResult ReleaseService(const char* name, uint32_t /*zero*/, void** slot) override {
        if (name == nullptr || slot == nullptr) return kVErrNullPointer;
        // Lookups add no reference, even for the Error Manager, so there is nothing to give back;
        // the name is not checked against the known ones.
        return kVOk;
    }
    ErrorManager& Errors() { return errors_; }

private:
    struct Entry {
        const char* name;
        void* table;
    };
    // The list is built anew on each call, but its pointers lead to the same members. The Error
    // Manager is cast to its interface first, because a void pointer loses the type.
    std::vector<Entry> Entries() {
        return {{kMemoryServiceName, &memory_},
                {kErrorManagerServiceName, static_cast<IVErrorManager*>(&errors_)},
                {kStringResourceServiceName, &strings_},
                {kHostServiceName, &host_},
                {kHintServiceName, &hint_},
                {kAdvanceHintServiceName, &advance_}};
    }

    MemoryService memory_{};
    ErrorManager errors_;
    StringResourceService strings_{};
    HostService host_{};
    HintService hint_{};
    AdvanceHintService advance_{};
};

} // namespace

IVServicesManager* CreateServicesManager(ServiceProvider provider) {
    return new (std::nothrow) ServicesManager(provider);
}

uint32_t ErrorReportCount(IVServicesManager* manager) {
    // The cast holds only for a manager from CreateServicesManager; another implementation of the
    // interface must not be passed.
    return manager != nullptr ? static_cast<ServicesManager*>(manager)->Errors().ReportCount() : 0;
}

bool ReportedErrorText(IVServicesManager* manager, uint32_t since, VResult code, std::u16string* text) {
    return manager != nullptr && text != nullptr &&
           static_cast<ServicesManager*>(manager)->Errors().Last(since, code, text);
}

uint32_t LiveFrameworkAllocations() {
    return g_liveAllocations.load();
}

} // namespace Tondrel
