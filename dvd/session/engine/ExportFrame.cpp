// The C interface's exception handlers, in the order the protocol checks them.
#include "dvd/session/engine/ExportFrame.h"

#include <exception>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "outside/win32/files/FileErrors.h"

namespace DR_UTILITIES {

namespace {

// 27 MHz ticks in one second.
constexpr double kFrameTicksPerSecond = 27000000.0;

std::string PGCContextText(const PGCInfo& info) {
    std::ostringstream text;
    text << "PGC Info:  name = " << info.name << ", ref = " << info.reference
         << ", time = " << double(info.time) / kFrameTicksPerSecond;
    return text.str();
}

// The finder's text of an engine exception, with the reason in words where no message file gives
// one: the file-system layer's text of its own codes, the system's text of a Windows error code. The
// words take the place of a bare domain name ("File err"), or follow the exception's own text (a
// path), before the domain and code.
std::string WithReason(CErrorMessageFinder& finder, const KV_X& error) {
    std::string text = finder.GetExceptionMessage(error);
    const int32_t code = error.GetError();
    const uint32_t domain = error.GetDomain();
    if (error.IsFinal() || !finder.GetMessageOr(code, domain, "").empty()) return text;
    std::string reason;
    if (code < 0) {
        reason = FsErrorName(code);
        if (reason == FsErrorName(1)) reason.clear(); // the layer has no words for it
    } else if (code > 0 && (domain == kDomainTesmar || domain == kDomainOS)) {
        char system[512] = {};
        win32::FormatMessageA(win32::kFormatMessageFromSystem | win32::kFormatMessageIgnoreInserts, nullptr,
                              uint32_t(code), 0, system, sizeof system, nullptr);
        reason = system;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
            reason.pop_back();
    }
    const std::string tail = " (" + std::string(DomainShortName(domain)) + ", " + std::to_string(code) + ")";
    const std::size_t at = text.rfind(tail);
    if (reason.empty() || at == std::string::npos) return text;
    const std::string bare = DomainName(domain);
    if (at >= bare.size() && text.compare(at - bare.size(), bare.size(), bare) == 0)
        text.replace(at - bare.size(), bare.size(), reason);
    else
        text.insert(at, ": " + reason);
    return text;
}

// Builds the text and code of the exception being handled; false for the user cancel.
bool DescribeCaught(std::string& text, int32_t& code) {
    CWinErrorMessageFinder finder;
    code = -1;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        text = finder.GetMessage(-10, kDomainHighLevel);
    } catch (const std::logic_error& error) {
        text = finder.GetMessage(-15, kDomainHighLevel) + " " + error.what();
    } catch (const pgc_error& error) {
        code = error.GetError();
        text = finder.GetExceptionMessage(error) + PGCContextText(error.Info());
    } catch (const FileError& error) {
        code = error.GetError();
        text = WithReason(finder, error);
        if (!error.GetPath().empty()) text += " File: " + error.GetPath();
        if (error.GetPosition() != 0) text += " Position:" + std::to_string(error.GetPosition());
    } catch (const KV_X& error) {
        code = error.GetError();
        if (code == kUserCancelCode) return false;
        text = WithReason(finder, error);
    } catch (const com::_com_error& error) {
        // Checked before the standard exceptions: our COM error type derives from std::exception,
        // the platform's does not, and a COM failure keeps its own text.
        text = finder.GetCOMErrorMessage(error.Error());
    } catch (const std::exception& error) {
        text = finder.GetStdExceptionMessage(error);
    } catch (...) {
        text = finder.GetDefaultMessage();
    }
    return true;
}

} // namespace

namespace {
// The innermost frame running on this thread; null outside every frame.
thread_local HoldScope* tInnermostFrame = nullptr;
} // namespace

FrameHold::~FrameHold() = default;

HoldScope::HoldScope() noexcept : outer_(tInnermostFrame) {
    tInnermostFrame = this;
}

HoldScope::~HoldScope() {
    while (!holds_.empty()) holds_.pop_back();
    tInnermostFrame = outer_;
}

void KeepUntilFrameEnds(std::unique_ptr<FrameHold> hold) {
    if (tInnermostFrame != nullptr) tInnermostFrame->holds_.push_back(std::move(hold));
}

void ReportCaughtException() noexcept {
    std::string text;
    int32_t code = -1;
    try {
        if (!DescribeCaught(text, code)) return;
    } catch (...) {
        text.clear(); // the text could not be built (memory): the code alone is stored
    }
    try {
        LastError().Set(text, code);
    } catch (...) {
        LastError().SetCodeOnly(code);
    }
}

} // namespace DR_UTILITIES
