// The engine exception, its error-domain names and the raise functions.
#include "dvd/tree/diagnostics/KV_X.h"

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32/CodePages.h"

namespace {

// Every name is a string literal in constant storage, so the pointers handed out by DomainName,
// DomainShortName and a message-less what() stay valid for the whole run.
struct DomainRow {
    uint32_t domain;
    const char* name;      // display name, also what() without a message
    const char* shortName; // written into user messages
};

// One row per exception domain the engine knows; "Unkown Error" is the system's own spelling.
constexpr DomainRow kDomains[] = {
    {kDomainOS, "OS err", "OSErr"},
    {kDomainKV, "K.V. err", "KVErr"},
    {kDomainTesmar, "Tesmar err", "TesmarErr"},
    {kDomainDVD, "DVD err", "DVDErr"},
    {kDomainFile, "File err", "FileErr"},
    {kDomainHD, "HD err", "UnknownErr"},
    {kDomainEdit, "Unkown Error", "UnknownErr"},
};
// Its domain value is never compared; FindDomain returns this row only after no row of kDomains
// matched.
constexpr DomainRow kUnknownDomain = {0, "Unkown Error", "UnknownErr"};

// Always yields a row, so callers need no null check. kDomainHighLevel has no row, for example,
// and gets "Unkown Error" and "UnknownErr".
const DomainRow& FindDomain(uint32_t domain) {
    for (const DomainRow& row : kDomains) {
        if (row.domain == domain) return row;
    }
    return kUnknownDomain;
}

// Building a std::string from a null pointer is undefined, so the constructors pass C strings
// through here first.
const char* OrEmpty(const char* text) {
    return text == nullptr ? "" : text;
}

// The message in the ANSI code page. The engine's narrowing refuses any text holding a unit
// above 0xFF, which would leave the exception without its text whenever the message came from
// ANSI bytes such as 0x80 (euro), 0x92 (right quote) or 0x96 (en dash); such a message is
// converted by the code page directly instead, characters it lacks becoming '?'.
std::string ToAnsiMessage(const std::u16string& message) {
    std::string narrow = WideToNarrow(message);
    // An empty result for a non-empty message is the sign that WideToNarrow refused it. A message
    // starting with a zero unit is empty as a C string, so there is nothing to convert.
    if (!narrow.empty() || message.empty() || message.front() == 0) return narrow;
    // Counts up to the first zero unit; whatever follows an embedded zero is dropped on this path.
    const auto units = static_cast<int32_t>(WideLength(message.c_str()));
    // The first call only measures. For a euro sign followed by "5" under code page 1252, units is
    // 2 and size is 2 (bytes 0x80 0x35).
    const int32_t size = win32::WideCharToMultiByte(win32::kCodePageAnsi, message.c_str(), units, nullptr, 0);
    if (size <= 0) return narrow;
    narrow.resize(static_cast<std::size_t>(size));
    if (win32::WideCharToMultiByte(win32::kCodePageAnsi, message.c_str(), units, narrow.data(), size) !=
        size) {
        narrow.clear();
    }
    return narrow;
}

} // namespace

const char* DomainName(uint32_t domain) noexcept {
    return FindDomain(domain).name;
}

const char* DomainShortName(uint32_t domain) noexcept {
    return FindDomain(domain).shortName;
}

KV_X::KV_X() noexcept = default;

KV_X::KV_X(uint32_t domain, int32_t code) : domain_(domain), code_(code) {
    DebugPrintf("EXCEPTION: %s %d\n", DomainName(domain_), code_);
    DumpStack();
}

KV_X::KV_X(uint32_t domain, int32_t code, const std::string& message) : domain_(domain), code_(code) {
    KV_X::SetMessage(message);
    DebugPrintf("EXCEPTION: %s %s %d\n", KV_X::what(), DomainName(domain_), code_);
    DumpStack();
}

// Delegates to the std::string form, so the debug line and the stack dump still happen once.
KV_X::KV_X(uint32_t domain, int32_t code, const char* message)
    : KV_X(domain, code, std::string(OrEmpty(message))) {}

KV_X::KV_X(const char* message) : domain_(kDomainKV), code_(2) {
    // The message must be set before the debug line, because what() would otherwise give the
    // domain name.
    KV_X::SetMessage(std::string(OrEmpty(message)));
    DebugPrintf("EXCEPTION: %s\n", KV_X::what());
    DumpStack();
}

KV_X::KV_X(const TesmarMessage& record) : domain_(record.GetDomain()), code_(record.GetCode()) {
    KV_X::SetMessage(std::string(OrEmpty(record.GetDefaultText())));
    DebugPrintf("EXCEPTION: %s\n", KV_X::what());
    DumpStack();
}

KV_X::KV_X(const TesmarMessage& record, const std::string& context)
    : domain_(record.GetDomain()), code_(record.GetCode()), context_(context) {
    KV_X::SetMessage(std::string(OrEmpty(record.GetDefaultText())));
    DebugPrintf("EXCEPTION: %s\n", KV_X::what());
    DumpStack();
}

// Writes no debug line and no dump, so copying an exception does not report it twice. The narrow
// text is rebuilt from the wide one; without a message both pointers stay null and what() keeps
// following the domain.
KV_X::KV_X(const KV_X& other)
    : std::exception(other), domain_(other.domain_), code_(other.code_), final_(other.final_) {
    if (other.wideMessage_) KV_X::SetMessage(*other.wideMessage_);
}

KV_X& KV_X::operator=(const KV_X& other) {
    if (this == &other) return *this;
    std::exception::operator=(other);
    domain_ = other.domain_;
    code_ = other.code_;
    if (other.wideMessage_) {
        // The qualified call bypasses overrides in subclasses, so assignment changes just the base
        // part.
        KV_X::SetMessage(*other.wideMessage_);
    } else {
        // Both texts go together: a leftover narrow text would keep what() showing the old
        // message.
        wideMessage_.reset();
        narrowMessage_.reset();
    }
    final_ = other.final_;
    return *this;
}

KV_X::~KV_X() = default;

// The test is for a message having been set, not for its being non-empty: a message set to empty
// text gives "", not the domain name. The pointer holds only until the message is next changed or
// the exception is destroyed.
const char* KV_X::what() const noexcept {
    return narrowMessage_ ? narrowMessage_->c_str() : DomainName(domain_);
}

uint32_t KV_X::GetDomain() const {
    return domain_;
}
// Without a message this also changes what(), which looks the name up at each call.
void KV_X::SetDomain(uint32_t domain) {
    domain_ = domain;
}
int32_t KV_X::GetError() const {
    return code_;
}
void KV_X::SetError(int32_t code) {
    code_ = code;
}
void KV_X::SetContext(const std::string& context) {
    context_ = context;
}
const std::string& KV_X::GetContext() const {
    return context_;
}
void KV_X::SetFinal(bool final) {
    final_ = final;
}
bool KV_X::IsFinal() const {
    return final_;
}

void KV_X::SetMessage(const std::u16string& message) {
    if (!wideMessage_) wideMessage_ = std::make_unique<std::u16string>();
    *wideMessage_ = message;
    RefreshNarrowMessage();
}

// The inner call is virtual, so a subclass overriding the wide form also receives narrow texts;
// during construction of KV_X it reaches the base version.
void KV_X::SetMessage(const std::string& message) {
    SetMessage(NarrowToWide(message));
}

// Appending "Cannot write" to "Disk full" gives "Cannot write : Disk full", so the outermost
// caller's text ends up in front.
void KV_X::AppendMessage(const std::u16string& message) {
    if (wideMessage_ && !wideMessage_->empty()) {
        *wideMessage_ = message + u" : " + *wideMessage_;
    } else {
        if (!wideMessage_) wideMessage_ = std::make_unique<std::u16string>();
        *wideMessage_ = message;
    }
    RefreshNarrowMessage();
    SetFinal(true);
}

void KV_X::AppendMessage(const std::string& message) {
    AppendMessage(NarrowToWide(message));
}

// Requires wideMessage_ to be set. Each change of the wide text must be followed by this call,
// since what() reads only the narrow copy.
void KV_X::RefreshNarrowMessage() {
    if (!narrowMessage_) narrowMessage_ = std::make_unique<std::string>();
    *narrowMessage_ = ToAnsiMessage(*wideMessage_);
}

// No message is set, so what() of the thrown exception is "OS err".
void ThrowOSErr(int32_t code) {
    throw KV_X(kDomainOS, code);
}
void ThrowOSErrMsg(int32_t code, const char* message) {
    throw KV_X(kDomainOS, code, message);
}
void ThrowKVErr(int32_t code) {
    throw KV_X(kDomainKV, code);
}
void ThrowKVErrMsg(int32_t code, const char* message) {
    throw KV_X(kDomainKV, code, message);
}
void ThrowDVDErr(int32_t code) {
    throw KV_X(kDomainDVD, code);
}
void ThrowDVDErrMsg(int32_t code, const char* message) {
    throw KV_X(kDomainDVD, code, message);
}
void ThrowTesmarMessage(const TesmarMessage& record) {
    throw KV_X(record);
}
void ThrowTesmarMessageWithContext(const TesmarMessage& record, const std::string& context) {
    throw KV_X(record, context);
}
void ThrowIfEditError(int32_t code, const char* message) {
    if (code != 0) throw KV_X(kDomainEdit, code, message);
}
