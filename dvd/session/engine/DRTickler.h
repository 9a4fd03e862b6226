// The progress adapter the C interface's operations hand down: a caller's progress callback behind a
// Tickler, reported per phase, with the user cancel raised as an engine error; and the engine's
// process-wide status text.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/operations/streams/Tickler.h"

// The text of the phase a long operation is in, as the status-message export reads it. Any thread
// may set or read it (the worker's and the imager's status thread both do).
void SetEngineStatusText(const std::string& text);
std::string GetEngineStatusText();

// Made on the stack by an operation behind an export from the export's callback and user value;
// its Tickler part (full range of its own implementation) is passed down. Per phase the callback
// sees 0.0, strictly rising fractions and 1.0. A null callback tracks phases and never cancels.
//
// Progress and SetStatusText are serialised by a lock, so a status thread may report while the
// worker does; the callback is then called on whichever thread reported, one call at a time.
//
// While it lives, the questions the engine asks on the thread that made it (replacing a volume
// folder's VIDEO_TS, a target that is a file; TesmarSimpleAlert::ConfirmOrRaise) go to the caller
// instead of a message box: the question becomes a phase of its own (its text the status text, a
// report of 0.0), and the callback's answer to that report answers it: 0 goes on (OK), non-zero is
// the caller's cancel. Without a callback nobody can answer, and the question fails the operation.
class DR_Tickler : public Tickler {
public:
    // The caller's progress function of the C interface (DR_ProgressCallback): the fraction done and
    // the caller's value; a non-zero low byte of the answer cancels.
    using ProgressCallback = int32_t (*)(float fraction, uintptr_t userValue);

    DR_Tickler(ProgressCallback callback, uintptr_t userValue);
    DR_Tickler(const DR_Tickler&) = delete;
    DR_Tickler& operator=(const DR_Tickler&) = delete;
    // Reports 1.0 so that an open phase ends complete. A cancel answered to that last report is
    // dropped: there is no operation left to stop, and an exception must not leave a destructor.
    ~DR_Tickler() override;

    // Values above 1.0 count as 1.0; there is no lower clamp. Only a rise within an open phase
    // reaches the callback (NaN never does); exactly 1.0 closes the phase. When the callback
    // cancels, raises KV_X ('DVer', -19012, "Operation cancelled by user"); the callback is never
    // called again.
    void Progress(double fraction) { impl_.Progress(fraction); }
    // A different text ends the open phase with 1.0, starts a new one (sets the engine status
    // text) and, when not empty, reports 0.0. The same text again does nothing.
    void SetStatusText(const std::string& text) { impl_.SetStatusText(text); }
    // Reports the last value received again.
    void Refresh() { impl_.Refresh(); }

    double GetCurrent() const;
    std::string GetPhaseText() const;

private:
    class Impl : public TickleImplBase {
    public:
        Impl(ProgressCallback callback, uintptr_t userValue) : callback_(callback), userValue_(userValue) {}
        void Refresh() override;
        void Progress(double value) override;
        void SetStatusText(const std::string& text) override;

        // The lock is recursive: a new phase reports the old one's end under it.
        mutable std::recursive_mutex lock_;
        ProgressCallback callback_;
        uintptr_t userValue_;
        double lastReported_ = -1.0;
        double current_ = 0.0;
        std::string statusText_;
    };
    Impl impl_;
    // Put in place after impl_ is made; gone before it is.
    QuestionAnswererScope questions_;
};
