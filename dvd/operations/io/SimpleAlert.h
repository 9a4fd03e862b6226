// Simple alerts: the engine's modal message boxes that put a question or notice in front of the user.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TesmarMessage;

// Kinds of alert (caption and icon).
inline constexpr int16_t kAlertKindAlert = 1; // "Alert", exclamation
inline constexpr int16_t kAlertKindError = 2; // "Error", stop
// Any other kind is a note ("Note", information).

// Button-set codes; any other code shows OK alone.
inline constexpr int16_t kAlertButtonsOk = 8060;
inline constexpr int16_t kAlertButtonsOkCancel = 8061;
inline constexpr int16_t kAlertButtonsOkCancelList = 8063;
inline constexpr int16_t kAlertButtonsYesNo = 8064;
inline constexpr int16_t kAlertButtonsRetryCancel = 8065;

// Results of Show: the user accepted (OK, Yes, Retry, Ignore) or declined (Cancel, Abort, No).
inline constexpr int16_t kAlertAccepted = 1;
inline constexpr int16_t kAlertDeclined = 2;
// A question answerer's result when nobody can answer.
inline constexpr int16_t kAlertUnanswered = 0;

// Who answers the questions TesmarSimpleAlert::ConfirmOrRaise asks on this thread in place of a
// message box: the caller of the operation that runs there (the C interface installs one for every
// export with a progress adapter, so that a question reaches the program that called the engine,
// which has no user in front of a box). Answers kAlertAccepted, kAlertDeclined or kAlertUnanswered.
using QuestionAnswerer = std::function<int16_t(const std::string& question)>;

// Installs an answerer for the calling thread while it lives; the one it replaced comes back after.
class QuestionAnswererScope {
public:
    explicit QuestionAnswererScope(QuestionAnswerer answerer);
    ~QuestionAnswererScope();
    QuestionAnswererScope(const QuestionAnswererScope&) = delete;
    QuestionAnswererScope& operator=(const QuestionAnswererScope&) = delete;

private:
    friend class TesmarSimpleAlert;
    QuestionAnswerer answerer_;
    QuestionAnswererScope* outer_;
};

// The portable part: message texts. Callers create an alert on the stack, ask one question and
// drop it.
class BaseTesmarSimpleAlert {
public:
    BaseTesmarSimpleAlert() = default;
    BaseTesmarSimpleAlert(const BaseTesmarSimpleAlert&) = delete;
    BaseTesmarSimpleAlert& operator=(const BaseTesmarSimpleAlert&) = delete;

    virtual ~BaseTesmarSimpleAlert();
    // The system's information beep.
    virtual void Beep() = 0;
    // A new alert of the same kind, owned by the caller.
    virtual BaseTesmarSimpleAlert* Clone() const = 0;
    // Returns once no box of this alert is open; may be called from another thread.
    virtual void WaitWhileShowing() = 0;
    // Message code 0: the default text unchanged, without a code part whatever `code` is. Else the
    // text of that message code in the 'DVer' domain (the default text when the message files have
    // none), one space, and the code part of FormatMessage.
    virtual std::string FormatCodedText(int32_t messageCode, const std::string& defaultText, int32_t code,
                                        uint32_t domain);
    // The text of each record in list order, each followed by one space, then the code part of
    // FormatMessage. Null records are passed over.
    virtual std::string FormatMessageList(const std::vector<const TesmarMessage*>& records, int32_t code,
                                          uint32_t domain);
    // The record's text from the message files (its default text when they have none) and one
    // space; a non-zero code adds the error's own texts (or the unknown-error text), one space,
    // and the domain and code in parentheses.
    virtual std::string FormatMessage(const TesmarMessage& record, int32_t code, uint32_t domain);
    // Shows a modal box (kind, button-set code above) and answers kAlertAccepted or
    // kAlertDeclined. The error code and domain are accepted and not used.
    virtual int16_t Show(const std::string& text, int16_t kind, int16_t buttons, int32_t code,
                         uint32_t domain) = 0;
};

// The Windows part: the showing flag, the beep, the wait.
class WinTesmarSimpleAlert : public BaseTesmarSimpleAlert {
public:
    WinTesmarSimpleAlert() = default;
    ~WinTesmarSimpleAlert() override;
    void Beep() override;
    // Yields the processor until the showing flag is clear.
    void WaitWhileShowing() override;

protected:
    // Set by the thread showing a box for as long as it is open.
    std::atomic<bool> showing_{false};
};

// The alert the engine creates.
class TesmarSimpleAlert : public WinTesmarSimpleAlert {
public:
    TesmarSimpleAlert() = default;
    ~TesmarSimpleAlert() override;
    TesmarSimpleAlert* Clone() const override;
    // Owner: the foreground window. Blocks the calling thread until the box is answered. An
    // answer that no button gives (0: the box could not be shown) counts as declined.
    int16_t Show(const std::string& text, int16_t kind, int16_t buttons, int32_t code,
                 uint32_t domain) override;

    // Asks OK/Cancel with the record's text; true on OK. A null record throws ThrowKVErr 1.
    bool Confirm(const TesmarMessage* message, int16_t kind, int32_t code, uint32_t domain);
    // Asks OK/Cancel with the record's text (FormatMessage without a code part) of the thread's
    // question answerer when one is installed, else of the user in a box of kind 0; true on OK,
    // false on Cancel. When the answerer has nobody to answer, nothing was agreed: raises KV_X with
    // the record's domain and code and its text, saying that the question went unanswered.
    bool ConfirmOrRaise(const TesmarMessage& question);
    // The same with a text of the caller's (a box of `kind`); `question` gives domain and code.
    bool ConfirmTextOrRaise(const std::string& text, int16_t kind, const TesmarMessage& question);
    // Asks Yes/No with the record's text; true on Yes. A null record throws ThrowKVErr 1.
    bool AskYesNo(const TesmarMessage* message, int16_t kind, int32_t code, uint32_t domain);
    // Asks Retry/Cancel with the text; true on Retry.
    bool ConfirmText(const std::string& text, int16_t kind);
    // Shows the text with OK alone and answers Show's result.
    int16_t Notify(const std::string& text, int16_t kind);
    // Ask OK/Cancel over the list's texts (FormatMessageList); true on OK. The first shows the
    // list's button set (8063), the second the plain one (8061); both are OK and Cancel.
    bool ConfirmMessages(const std::vector<const TesmarMessage*>& records, int16_t kind, int32_t code,
                         uint32_t domain);
    bool ConfirmMessageList(const std::vector<const TesmarMessage*>& records, int16_t kind, int32_t code,
                            uint32_t domain);
};
