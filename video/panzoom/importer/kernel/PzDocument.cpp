// The model's notifications: listener registration with the current document, dispatch from the last
// listener to the first, and the batch collected while notifications are suspended.
#include "video/panzoom/importer/kernel/PzDocument.h"

#include <atomic>

namespace panzoom {

namespace {

std::atomic<CPzDocument*> g_currentDocument{nullptr};

// The collected slot of a message, or -1 for a message the batch does not carry.
int CollectedSlot(uint32_t message) {
    if (message == kPzChanged) {
        return 0;
    }
    if (message >= kPzViewChanged0 && message <= kPzViewChanged0 + 3) {
        return 1 + static_cast<int>(message - kPzViewChanged0);
    }
    return -1;
}

} // namespace

CPzListener::CPzListener() {
    if (CPzDocument* document = CPzDocument::Current()) {
        document->AddListener(this);
    }
}

CPzListener::~CPzListener() {
    if (CPzDocument* document = CPzDocument::Current()) {
        document->RemoveListener(this);
    }
}

int32_t CPzListener::OnNotify(uint32_t, uint32_t) {
    return 1;
}

CPzDocument::CPzDocument() {
    g_currentDocument = this;
}

CPzDocument::~CPzDocument() {
    CPzDocument* self = this;
    g_currentDocument.compare_exchange_strong(self, nullptr);
}

CPzDocument* CPzDocument::Current() {
    return g_currentDocument.load();
}

int32_t CPzDocument::OnNotify(uint32_t, uint32_t) {
    return 1;
}

void CPzDocument::AddListener(CPzListener* listener) {
    listeners.Append(listener);
}

void CPzDocument::RemoveListener(CPzListener* listener) {
    for (uint32_t n = listeners.Length(); n > 0; --n) {
        if (listeners[n - 1] == listener) {
            listeners.RemoveAt(n - 1, 1);
            return;
        }
    }
}

void CPzDocument::Notify(uint32_t message, uint32_t argument) {
    if (suspended) {
        if (!collecting) {
            return;
        }
        if (message == kPzDocumentChanged) {
            collectedChange = true;
        } else if (const int slot = CollectedSlot(message); slot >= 0) {
            collected[slot] |= argument;
        }
        return;
    }
    OnNotify(message, argument);
    // A listener may leave the list while it is told: the index is checked on every step.
    for (uint32_t n = listeners.Length(); n > 0; --n) {
        if (n - 1 < listeners.Length()) {
            listeners[n - 1]->OnNotify(message, argument);
        }
    }
}

void CPzDocument::Flush() {
    if (collectedChange) {
        Notify(kPzDocumentChanged, 0);
    }
    const uint32_t messages[kPzCollectedSlots] = {kPzChanged, kPzViewChanged0, kPzViewChanged0 + 1,
                                                  kPzViewChanged0 + 2, kPzViewChanged0 + 3};
    for (int slot = 0; slot < kPzCollectedSlots; ++slot) {
        if (collected[slot] != 0) {
            Notify(messages[slot], collected[slot]);
        }
    }
}

} // namespace panzoom
