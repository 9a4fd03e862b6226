// A status object that hands its message text and percentage to a tickler.
#include "dvd/session/streams/StatusTickler.h"

#include <string>

#include "dvd/platform/base/system/CancelException.h"
#include "dvd/tree/diagnostics/KV_X.h"

TesmarStatusTickler::TesmarStatusTickler(const Tickler& tickler)
    : TesmarStatus(nullptr, nullptr), tickler_(tickler) {}

TesmarStatusTickler::~TesmarStatusTickler() = default;

void TesmarStatusTickler::Notify() {
    try {
        // The text goes first; if it throws, the percentage of this report is not sent.
        tickler_.SetStatusText(GetMessageText());
        tickler_.Tickle(double(GetPercent()) * 0.01);
    } catch (const CancelException&) {
        if (!IsDeferredCancel()) throw;
    } catch (const KV_X&) {
        if (!IsDeferredCancel()) throw;
    }
}

void TesmarStatusTickler::CheckCancel() {
    // Notify keeps no record of an exception it drops, so the cancel must be read back from the
    // tickler's flag here.
    if (tickler_.IsCancelled() && IsDeferredCancel()) throw CancelException(nullptr);
}
