// The DVD engine's exception: a four-character error domain, a signed code, an optional message
// and context, with the raise functions used throughout the engine.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class TesmarMessage;

// A four-character code as a 32-bit integer, first character in the most significant byte:
// FourCharCode("OSer") == 0x4F536572.
constexpr uint32_t FourCharCode(const char (&code)[5]) noexcept {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Error domains of engine exceptions.
inline constexpr uint32_t kDomainOS = FourCharCode("OSer");     // platform and device codes
inline constexpr uint32_t kDomainKV = FourCharCode("KVer");     // general engine errors
inline constexpr uint32_t kDomainTesmar = FourCharCode("TMer"); // engine core, tree, formats
inline constexpr uint32_t kDomainDVD = FourCharCode("DVer");    // DVD authoring
inline constexpr uint32_t kDomainFile = FourCharCode("MFer");   // files and file systems
inline constexpr uint32_t kDomainHD = FourCharCode("HDer");     // hard disk (name only)
inline constexpr uint32_t kDomainEdit = FourCharCode("EDer");   // edits of the project model
// Message-file domains that are not exception domains: high-level texts and font definitions.
inline constexpr uint32_t kDomainHighLevel = FourCharCode("HLer");
inline constexpr uint32_t kDomainFont = FourCharCode("FoAt");

// Code of KVer for allocation failures and unexpected null objects.
inline constexpr int32_t kErrOutOfMemory = 1;
// Code of a user cancel raised by the engine's progress adapter.
inline constexpr int32_t kErrUserCancel = -19012;

// Display name of a domain (also what() of an exception without a message); "Unkown Error" for
// any domain not in the table. Never null.
const char* DomainName(uint32_t domain) noexcept;
// Short name written into user messages; "UnknownErr" for any domain not in the table.
const char* DomainShortName(uint32_t domain) noexcept;

// Value constructors write one "EXCEPTION: ..." line to the debug output and then ask for a stack
// dump (which does nothing unless stack crawl is on). Subclasses (FileError, pgc_error) keep the
// virtual operations below in this order and add their members after the final flag.
class KV_X : public std::exception {
public:
    // Domain 'OSer', code 0, no message and no debug line: for exceptions assembled by hand.
    KV_X() noexcept;
    KV_X(uint32_t domain, int32_t code);
    KV_X(uint32_t domain, int32_t code, const std::string& message);
    KV_X(uint32_t domain, int32_t code, const char* message);
    // Domain 'KVer', code 2.
    explicit KV_X(const char* message);
    // Domain and code of the record; the message is its default text.
    explicit KV_X(const TesmarMessage& record);
    KV_X(const TesmarMessage& record, const std::string& context);
    // Copies message, domain, code and final flag; the copy's context starts empty.
    KV_X(const KV_X& other);
    // Copies message, domain, code and final flag; the target's context is kept.
    KV_X& operator=(const KV_X& other);

    ~KV_X() override;
    // The message in the ANSI code page when one is set, else DomainName(domain).
    const char* what() const noexcept override;
    virtual uint32_t GetDomain() const;
    virtual void SetDomain(uint32_t domain);
    virtual int32_t GetError() const;
    virtual void SetError(int32_t code);
    virtual void SetContext(const std::string& context);
    virtual const std::string& GetContext() const;
    // Final: the message is the complete user text and is shown as it stands.
    virtual void SetFinal(bool final);
    virtual bool IsFinal() const;
    virtual void SetMessage(const std::u16string& message);
    // The text is taken in the ANSI code page.
    virtual void SetMessage(const std::string& message);
    // The new text comes first, then " : ", then the old message (when there is a non-empty one);
    // sets the final flag.
    virtual void AppendMessage(const std::u16string& message);
    virtual void AppendMessage(const std::string& message);

private:
    void RefreshNarrowMessage();

    std::unique_ptr<std::u16string> wideMessage_; // null until first set
    std::unique_ptr<std::string> narrowMessage_;  // wideMessage_ in the ANSI code page
    uint32_t domain_ = kDomainOS;
    int32_t code_ = 0;
    std::string context_;
    bool final_ = false;
};

[[noreturn]] void ThrowOSErr(int32_t code);
[[noreturn]] void ThrowOSErrMsg(int32_t code, const char* message);
[[noreturn]] void ThrowKVErr(int32_t code);
[[noreturn]] void ThrowKVErrMsg(int32_t code, const char* message);
[[noreturn]] void ThrowDVDErr(int32_t code);
[[noreturn]] void ThrowDVDErrMsg(int32_t code, const char* message);
[[noreturn]] void ThrowTesmarMessage(const TesmarMessage& record);
[[noreturn]] void ThrowTesmarMessageWithContext(const TesmarMessage& record, const std::string& context);
// Throws ('EDer', code, message) when code is not 0; returns normally for 0.
void ThrowIfEditError(int32_t code, const char* message);
