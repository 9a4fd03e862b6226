// Simple alerts over the platform's message box.
#include "dvd/operations/io/SimpleAlert.h"

#include <thread>
#include <utility>

#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"

namespace {

// The code part of a message: every message text of (domain, code) joined, or the unknown-error
// text, one space, then the domain and code in parentheses.
void AppendCodePart(std::string& text, int32_t code, uint32_t domain) {
    CErrorMessageFinder finder;
    text += finder.GetMessage(code, domain);
    text += ' ';
    CErrorMessageFinder::AppendDomainAndCode(text, code, domain);
}

struct KindLook {
    const char* caption;
    uint32_t icon;
};

// Kind 0, which ConfirmOrRaise passes, falls to the default and shows as a note.
KindLook LookOfKind(int16_t kind) {
    switch (kind) {
    case kAlertKindAlert:
        return {"Alert", win32::kMbIconExclamation};
    case kAlertKindError:
        return {"Error", win32::kMbIconStop};
    default:
        return {"Note", win32::kMbIconInformation};
    }
}

uint32_t ButtonsOfSet(int16_t buttons) {
    switch (buttons) {
    // The two codes stay distinct for the callers but give the same pair of buttons.
    case kAlertButtonsOkCancel:
    case kAlertButtonsOkCancelList:
        return win32::kMbOkCancel;
    case kAlertButtonsYesNo:
        return win32::kMbYesNo;
    case kAlertButtonsRetryCancel:
        return win32::kMbRetryCancel;
    default:
        return win32::kMbOk;
    }
}

// Refusals are listed and everything else counts as accepted, so the single button of an OK box
// gives kAlertAccepted. Yes (6) becomes 1, No (7) becomes 2.
int16_t ResultOfAnswer(int32_t answer) {
    switch (answer) {
    case 0: // no box was shown: nothing was accepted
    case win32::kIdCancel:
    case win32::kIdAbort:
    case win32::kIdNo:
        return kAlertDeclined;
    default:
        return kAlertAccepted;
    }
}

// The answerer installed on this thread; null when none is.
thread_local QuestionAnswererScope* tQuestionAnswerer = nullptr;

} // namespace

// ---- QuestionAnswererScope

QuestionAnswererScope::QuestionAnswererScope(QuestionAnswerer answerer)
    : answerer_(std::move(answerer)), outer_(tQuestionAnswerer) {
    // The thread keeps the address of this object, not a copy of the function, so the scope must
    // stay where it was built. The initialiser list has already saved the previous pointer in
    // outer_.
    tQuestionAnswerer = this;
}

QuestionAnswererScope::~QuestionAnswererScope() {
    // Scopes must end in reverse order and on the thread that created them, because the pointer is
    // per thread. With A and then B installed, ending B brings back A, and ending A brings back
    // null.
    tQuestionAnswerer = outer_;
}

// ---- BaseTesmarSimpleAlert

BaseTesmarSimpleAlert::~BaseTesmarSimpleAlert() = default;

std::string BaseTesmarSimpleAlert::FormatCodedText(int32_t messageCode, const std::string& defaultText,
                                                   int32_t code, uint32_t domain) {
    if (messageCode == 0) return defaultText;
    std::string text = CErrorMessageFinder().FindMessage(messageCode, kDomainDVD, defaultText);
    // The space is added even when no code part follows, so a text built here with code 0 ends in
    // a space. FormatMessage and FormatMessageList behave alike.
    text += ' ';
    if (code != 0) AppendCodePart(text, code, domain);
    return text;
}

std::string BaseTesmarSimpleAlert::FormatMessageList(const std::vector<const TesmarMessage*>& records,
                                                     int32_t code, uint32_t domain) {
    CErrorMessageFinder finder;
    std::string text;
    for (const TesmarMessage* record : records) {
        // Skipped before the space is added, so a null record leaves no gap. Records "A", null,
        // "B" with code 0 give "A B ".
        if (record == nullptr) continue;
        text += finder.GetMessage(*record);
        text += ' ';
    }
    if (code != 0) AppendCodePart(text, code, domain);
    return text;
}

std::string BaseTesmarSimpleAlert::FormatMessage(const TesmarMessage& record, int32_t code, uint32_t domain) {
    std::string text = CErrorMessageFinder().GetMessage(record);
    text += ' ';
    if (code != 0) AppendCodePart(text, code, domain);
    return text;
}

// ---- WinTesmarSimpleAlert

WinTesmarSimpleAlert::~WinTesmarSimpleAlert() = default;

void WinTesmarSimpleAlert::Beep() {
    // MessageBeep queues the sound and returns without waiting for it to finish.
    win32::MessageBeep(win32::kMbIconInformation);
}

// Polls the flag that Show holds up, and returns at once when no box is open.
void WinTesmarSimpleAlert::WaitWhileShowing() {
    while (showing_.load()) std::this_thread::yield();
}

// ---- TesmarSimpleAlert

TesmarSimpleAlert::~TesmarSimpleAlert() = default;

// The showing flag is not carried over: the clone starts with no box open.
TesmarSimpleAlert* TesmarSimpleAlert::Clone() const {
    return new TesmarSimpleAlert();
}

int16_t TesmarSimpleAlert::Show(const std::string& text, int16_t kind, int16_t buttons, int32_t, uint32_t) {
    // The destructor lowers the flag on every way out of Show. Were it left up, WaitWhileShowing
    // would never return.
    struct ShowingScope {
        std::atomic<bool>& flag;
        explicit ShowingScope(std::atomic<bool>& f) : flag(f) { flag.store(true); }
        ~ShowingScope() { flag.store(false); }
    } scope(showing_);
    const KindLook look = LookOfKind(kind);
    // Button set and icon occupy separate bit groups of the style, so they combine with an or:
    // OK/Cancel (0x01) with the stop icon (0x10) gives 0x11.
    const int32_t answer = win32::MessageBoxA(win32::GetForegroundWindow(), text.c_str(), look.caption,
                                              ButtonsOfSet(buttons) | look.icon);
    return ResultOfAnswer(answer);
}

bool TesmarSimpleAlert::Confirm(const TesmarMessage* message, int16_t kind, int32_t code, uint32_t domain) {
    // Checked here because the record is dereferenced on the next line.
    if (message == nullptr) ThrowKVErr(kErrOutOfMemory);
    const std::string text = FormatMessage(*message, code, domain);
    return Show(text, kind, kAlertButtonsOkCancel, code, domain) == kAlertAccepted;
}

bool TesmarSimpleAlert::ConfirmOrRaise(const TesmarMessage& question) {
    return ConfirmTextOrRaise(FormatMessage(question, 0, 0), 0, question);
}

bool TesmarSimpleAlert::ConfirmTextOrRaise(const std::string& text, int16_t kind,
                                           const TesmarMessage& question) {
    // A scope holding an empty function counts as no answerer; calling an empty std::function
    // would throw std::bad_function_call.
    if (tQuestionAnswerer == nullptr || !tQuestionAnswerer->answerer_)
        return Show(text, kind, kAlertButtonsOkCancel, 0, 0) == kAlertAccepted;
    // Only the innermost scope is asked. If it leaves the question unanswered, the outer ones are
    // not tried.
    const int16_t answer = tQuestionAnswerer->answerer_(text);
    if (answer == kAlertUnanswered) {
        // The formatted text ends in a space and the addition below starts with one, so the tail
        // is trimmed to avoid a double space.
        std::string said = text;
        while (!said.empty() && (said.back() == ' ' || said.back() == '\n')) said.pop_back();
        throw KV_X(question.GetDomain(), question.GetCode(),
                   said + " (nobody answered the question: nothing was changed)");
    }
    // Any other value the answerer returns counts as a refusal.
    return answer == kAlertAccepted;
}

bool TesmarSimpleAlert::AskYesNo(const TesmarMessage* message, int16_t kind, int32_t code, uint32_t domain) {
    if (message == nullptr) ThrowKVErr(kErrOutOfMemory);
    const std::string text = FormatMessage(*message, code, domain);
    // A Yes/No box cannot be dismissed with Escape, so a shown box comes back with one of its two
    // buttons.
    return Show(text, kind, kAlertButtonsYesNo, code, domain) == kAlertAccepted;
}

int16_t TesmarSimpleAlert::Notify(const std::string& text, int16_t kind) {
    return Show(text, kind, kAlertButtonsOk, 0, 0);
}

bool TesmarSimpleAlert::ConfirmMessages(const std::vector<const TesmarMessage*>& records, int16_t kind,
                                        int32_t code, uint32_t domain) {
    const std::string text = FormatMessageList(records, code, domain);
    return Show(text, kind, kAlertButtonsOkCancelList, code, domain) == kAlertAccepted;
}

bool TesmarSimpleAlert::ConfirmMessageList(const std::vector<const TesmarMessage*>& records, int16_t kind,
                                           int32_t code, uint32_t domain) {
    const std::string text = FormatMessageList(records, code, domain);
    return Show(text, kind, kAlertButtonsOkCancel, code, domain) == kAlertAccepted;
}

bool TesmarSimpleAlert::ConfirmText(const std::string& text, int16_t kind) {
    // Retry is among the answers ResultOfAnswer takes as accepted, so this is true for Retry and
    // false for Cancel.
    return Show(text, kind, kAlertButtonsRetryCancel, 0, 0) == kAlertAccepted;
}
