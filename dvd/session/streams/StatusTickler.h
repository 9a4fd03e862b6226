// A status object that hands its message text and percentage to a tickler and turns the tickler's
// cancel flag into a CancelException.
#pragma once

#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/io/Status.h"

// Lets reports made through a TesmarStatus (the imager's, the project save's) reach a caller's
// progress callback. No parent and no linked status. The tickler's implementation is not owned and
// must outlive the adapter. Notify may run on a target's status thread as well as on the worker;
// the adapter adds no lock of its own.
class TesmarStatusTickler : public TesmarStatus {
public:
    explicit TesmarStatusTickler(const Tickler& tickler);
    ~TesmarStatusTickler() override;

    // Passes the message text, then the percentage as a fraction (37 -> 0.37), to the tickler. A
    // CancelException or KV_X from the callback (a user cancel) is dropped while deferred cancel is
    // on, so that it is raised where the worker calls CheckCancel; otherwise it leaves unchanged.
    void Notify() override;
    // Throws CancelException (no message) when the tickler is cancelled and deferred cancel is on;
    // otherwise returns.
    void CheckCancel() override;

    const Tickler& GetTickler() const noexcept { return tickler_; }

private:
    Tickler tickler_;
};
