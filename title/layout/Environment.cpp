// The title environment: its registries, start-up and shut-down.
#include "title/layout/Environment.h"

#include "title/framework/EditorPreferences.h"
#include "title/framework/FrameworkStructures.h"
#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {

// Each step and each forwarded getter looks this pointer up afresh through ChosenServices, so a
// replacement takes effect from the next lookup, even between two steps of one start-up or
// shut-down. Null selects the framework's own services.
std::atomic<EngineServices*> installedServices{nullptr};

EngineServices& FrameworkServices() {
    static EngineServices services;
    return services;
}

EngineServices& ChosenServices() {
    EngineServices* const services = installedServices.load();
    return services != nullptr ? *services : FrameworkServices();
}

} // namespace

EngineServices* SetEngineServices(EngineServices* services) {
    // Only the pointer is stored and nothing here deletes it, so the installed object must outlive
    // its installation. The answered predecessor lets a caller put it back later.
    return installedServices.exchange(services);
}

void EngineServices::RegisterDescriptors() {
    RegisterFrameworkStructures();
}

void EngineServices::BuildPreferences() {
    GetPreferencesBall(); // built here, before any other thread uses the preferences
}

void EngineServices::CreateTaskManager() {
    StartDeferredTaskWorker(); // makes the manager, or starts its worker again in a later cycle
}

void EngineServices::FlushDeferredTasks(Lumaret::Global& environment) {
    // Goes through the environment rather than straight to the queue, so that its check for a
    // running worker applies here too.
    environment.FlushDeferredTasks();
}

void EngineServices::StopWorkers() {
    ThreadRegistry::StopAll();
}

Global::Global() {
    // Both sources are set before the libraries are initialised, so an initialiser can already
    // reach the registries. They are functions, so neither manager is built until it is first
    // asked for.
    SetEnumerationManagerSource(&Global::EnumerationManagerInstance);
    SetStructureManagerSource(&Global::StructureManagerInstance);
    ChosenServices().InitializeLibraries();
    librariesLive_ = true;
}

Lumaret::EnumerationManager* Global::EnumerationManagerInstance() {
    static EnumerationManagerImpl manager;
    return &manager;
}

Lumaret::StructureManager* Global::StructureManagerInstance() {
    static StructureManager manager;
    return &manager;
}

Lumaret::Structure* Global::GetPreferences() {
    return GetPreferencesBall();
}

Lumaret::EnumerationManager* Global::GetEnumerationManager() {
    return EnumerationManagerInstance();
}

Lumaret::StructureManager* Global::GetStructureManager() {
    return StructureManagerInstance();
}

Lumaret::FontManager* Global::GetFontManager() {
    return ChosenServices().Fonts();
}

Lumaret::CustomImageManager* Global::GetCustomImageManager() {
    return ChosenServices().CustomImages();
}

Lumaret::UIDialog* Global::CreateDialog() {
    return ChosenServices().NewDialog();
}

Lumaret::UIDialog* Global::CreateAttachedDialog(Lumaret::UIAttachLayout* attach) {
    return ChosenServices().NewAttachedDialog(attach);
}

Lumaret::UIDisplay* Global::CreateDisplay() {
    return ChosenServices().NewDisplay();
}

Lumaret::UIDisplay* Global::CreateAttachedDisplay(Lumaret::UIAttachLayout* attach) {
    return ChosenServices().NewAttachedDisplay(attach);
}

Lumaret::LayoutFactory* Global::GetLayoutFactory() {
    return ChosenServices().Factory();
}

Lumaret::LayoutRenderer* Global::GetLayoutRenderer() {
    return ChosenServices().Renderer();
}

void Global::StartUp() {
    WriteLock lock(this);
    if (startCount_.load() == 0) {
        // False only after a full shut-down: the constructor has already initialised the libraries
        // for the first start-up.
        if (!librariesLive_) {
            ChosenServices().InitializeLibraries();
            librariesLive_ = true;
        }
        ChosenServices().SetImageCacheSize(10000);
        ChosenServices().RegisterDescriptors();
        ChosenServices().RegisterEditors();
        ChosenServices().BuildPreferences();
        ChosenServices().CreateTaskManager();
        // No flush waits on a worker that could not start.
        tasksRunning_.store(morlane::SysWaitForObject(ThreadRegistry::GetShutdownEvent(), 0) !=
                            morlane::kSysWaitSignalled);
        ChosenServices().StartRenderWorker();
        ChosenServices().CreateImageCache();
    }
    // Raised last, so StartCount still answers 0 while the first start-up runs its steps.
    startCount_.fetch_add(1);
}

void Global::Shutdown() {
    // fetch_sub answers the old count: from 2 it leaves 1 and returns, from 1 it reaches 0 and
    // goes on, and from 0 it reaches -1 and goes on as well.
    if (startCount_.fetch_sub(1) - 1 > 0) return;
    ChosenServices().FlushDeferredTasks(*this);
    ChosenServices().FlushRenders();
    // Runs the tasks queued while the renders drained. It has to come before the flag is cleared,
    // because a flush returns at once after that.
    ChosenServices().FlushDeferredTasks(*this);
    tasksRunning_.store(false);
    ChosenServices().StopWorkers();
    ChosenServices().TerminateDocumentLibrary();
    ChosenServices().DestroyImageCache();
    ChosenServices().TerminateXml();
    librariesLive_ = false;
    // Brings a count of -1 back to 0; otherwise the next StartUp would find a nonzero count and
    // skip its steps.
    startCount_.store(0);
}

void Global::QueueDeferredTask(DeferredTask callback, void* argument) {
    GetDeferredTaskManager()->Queue(callback, argument);
}

void Global::FlushDeferredTasks() {
    if (!tasksRunning_.load()) return;
    FlushDeferredTaskQueue();
}

} // namespace Lumaret::Implementation

extern "C" Lumaret::Global* GetLumaretEnvironment() {
    // Construction only initialises the libraries and leaves the count at 0; the workers start
    // with a separate StartUp call.
    static Lumaret::Implementation::Global environment;
    return &environment;
}
