// The releases of listener lists: one reference given back, and its release queued on the deferred
// task manager so that it runs on the queue's thread and never inside a caller's lock.
#include "title/framework/ListenerLists.h"

#include "title/framework/DeferredTasks.h"

namespace Lumaret {

void ReleaseInterface(void* counted) {
    if (counted != nullptr) static_cast<Lumaret::ReferenceCount*>(counted)->Release();
}

namespace Implementation {

void QueueRelease(Lumaret::ReferenceCount* counted) {
    if (counted == nullptr) return;
    DeferredTaskManager* const tasks = GetDeferredTaskManager();
    if (tasks != nullptr)
        tasks->Queue(ReleaseInterface, counted);
    else
        counted->Release();
}

} // namespace Implementation

} // namespace Lumaret
