// The C interface's exception handlers, in the order the protocol checks them.
#include "dvd/session/engine/ExportFrame.h"

#include <exception>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"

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
        text = finder.GetExceptionMessage(error);
        if (!error.GetPath().empty()) text += " File: " + error.GetPath();
        if (error.GetPosition() != 0) text += " Position:" + std::to_string(error.GetPosition());
    } catch (const KV_X& error) {
        code = error.GetError();
        if (code == kUserCancelCode) return false;
        text = finder.GetExceptionMessage(error);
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
