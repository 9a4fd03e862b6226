// The title environment: the process-wide root through which the plug-in entry and the engine's own
// code reach the framework's registries, the layout factory and renderer, the custom image manager,
// the deferred tasks, and the start-up and shut-down of the engine's services.
#pragma once

#include <atomic>
#include <cstdint>

#include "title/framework/DeferredTasks.h"
#include "title/framework/Enumerations.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/StructureManager.h"
#include "title/framework/Structures.h"

namespace Lumaret {

class FontManager;
class UIDialog;
class UIDisplay;
class UIAttachLayout;

// The host's image loaders, handed to the image cache as they are (its loader callbacks). A loader
// handle is the cache's identifier of the loader: null is none.
using CanLoadImageCallback = int32_t (*)(const char* name, void* user);
using ImageSizeCallback = int32_t (*)(const char* name, int32_t* width, int32_t* height, void* user);
using LoadImageCallback = int32_t (*)(const char* name, uint8_t* pixels, int32_t stride, int32_t value1,
                                      int32_t value2, int32_t width, int32_t height, void* user);

class CustomImageManager {
public:
    // The new loader's handle; null when a callback is missing or the loader cannot be added.
    virtual void* RegisterImageLoader(CanLoadImageCallback canLoad, ImageSizeCallback size,
                                      LoadImageCallback load, void* user) = 0;
    // 0 when the loader was registered (it is removed and destroyed), -1 otherwise.
    virtual int32_t UnregisterImageLoader(void* handle) = 0;
    // The cache drops its copies of the named image; the next request loads it again.
    virtual int32_t RefreshImage(const char* name) = 0;
    virtual ~CustomImageManager() = default;
};

// The layout factory and renderer (the layout engine's library makes them).
class LayoutFactory;
class LayoutRenderer;

// The process-wide registries. Pointers stay valid until the process ends; callers never release them.
class GlobalData {
public:
    virtual Lumaret::Structure* GetPreferences() = 0;
    virtual Lumaret::EnumerationManager* GetEnumerationManager() = 0;
    virtual Lumaret::StructureManager* GetStructureManager() = 0;
    // The process's font list; null where no library above the framework installed its services.
    virtual Lumaret::FontManager* GetFontManager() = 0;
    virtual Lumaret::CustomImageManager* GetCustomImageManager() = 0;
    virtual ~GlobalData() = default;
};

class DataManager {
public:
    virtual Lumaret::LayoutFactory* GetLayoutFactory() = 0;
    virtual Lumaret::LayoutRenderer* GetLayoutRenderer() = 0;
    virtual ~DataManager() = default;
};

// Property dialogs and displays over editing states; each comes back holding one reference that
// belongs to the caller, null when none can be made.
class UIManager {
public:
    virtual UIDialog* CreateDialog() = 0;
    virtual UIDialog* CreateAttachedDialog(UIAttachLayout* attach) = 0;
    virtual UIDisplay* CreateDisplay() = 0;
    virtual UIDisplay* CreateAttachedDisplay(UIAttachLayout* attach) = 0;
    virtual ~UIManager() = default;
};

class Global : public virtual GlobalData, public virtual DataManager, public virtual UIManager {
public:
    // Drops one start-up; the last one (or one at a count of 0) stops the services.
    virtual void Shutdown() = 0;
    // Counts one start-up; the first one starts the services.
    virtual void StartUp() = 0;
    // The pair runs later on the deferred-task worker "VexilTaskQ", in queue order.
    virtual void QueueDeferredTask(DeferredTask callback, void* argument) = 0;
    // Returns when every task queued before the call has run.
    virtual void FlushDeferredTasks() = 0;
};

namespace Implementation {

class Global;

// The steps of the environment's construction, start-up and shut-down, one operation each, in the
// order the environment runs them. The framework's own steps have their bodies here; the libraries
// above the framework (the title document library, the XML parser, the image cache, the render queue)
// install an implementation that adds theirs (SetEngineServices) before the environment is built.
class EngineServices {
public:
    // At construction, and again at a start-up after the libraries were terminated: the title document
    // library, then the XML parser platform.
    virtual void InitializeLibraries() {}
    // Start-up, in order.
    virtual void SetImageCacheSize(int32_t kilobytes) { (void)kilobytes; }
    virtual void RegisterDescriptors();
    // The property editors' registration; empty until they are built.
    virtual void RegisterEditors() {}
    virtual void BuildPreferences();
    virtual void CreateTaskManager();
    virtual void StartRenderWorker() {}
    virtual void CreateImageCache() {}
    // Shut-down, in order (the deferred tasks are flushed before and after the renders).
    virtual void FlushDeferredTasks(Lumaret::Global& environment);
    virtual void FlushRenders() {}
    virtual void StopWorkers();
    virtual void TerminateDocumentLibrary() {}
    virtual void DestroyImageCache() {}
    virtual void TerminateXml() {}
    // The process's font list and the environment's custom image manager; none here.
    virtual Lumaret::FontManager* Fonts() { return nullptr; }
    virtual Lumaret::CustomImageManager* CustomImages() { return nullptr; }
    // The layout factory and renderer; none here.
    virtual Lumaret::LayoutFactory* Factory() { return nullptr; }
    virtual Lumaret::LayoutRenderer* Renderer() { return nullptr; }
    // A property dialog over a new editing state, and one over the state that attach holds; none here.
    virtual Lumaret::UIDialog* NewDialog() { return nullptr; }
    virtual Lumaret::UIDialog* NewAttachedDialog(Lumaret::UIAttachLayout* attach) {
        (void)attach;
        return nullptr;
    }
    // The same for displays; none here.
    virtual Lumaret::UIDisplay* NewDisplay() { return nullptr; }
    virtual Lumaret::UIDisplay* NewAttachedDisplay(Lumaret::UIAttachLayout* attach) {
        (void)attach;
        return nullptr;
    }
    virtual ~EngineServices() = default;
};

// Installs the services that the environment's later steps run (null: the framework's alone); answers
// the ones replaced. The construction's steps are those installed before the first GetLumaretEnvironment.
EngineServices* SetEngineServices(EngineServices* services);

class Global : public virtual Lumaret::Global, public virtual MutexThreadSafe {
public:
    // Installs the environment as the framework's source of its registries, then initialises the
    // libraries through the installed services.
    Global();

    Lumaret::Structure* GetPreferences() override;
    Lumaret::EnumerationManager* GetEnumerationManager() override;
    Lumaret::StructureManager* GetStructureManager() override;
    Lumaret::FontManager* GetFontManager() override;
    Lumaret::CustomImageManager* GetCustomImageManager() override;
    // The installed services' (null without the layout engine's library).
    Lumaret::LayoutFactory* GetLayoutFactory() override;
    Lumaret::LayoutRenderer* GetLayoutRenderer() override;
    // The installed services' dialogs (null without the layout engine's library).
    UIDialog* CreateDialog() override;
    UIDialog* CreateAttachedDialog(UIAttachLayout* attach) override;
    // The installed services' displays (null without the layout engine's library).
    UIDisplay* CreateDisplay() override;
    UIDisplay* CreateAttachedDisplay(UIAttachLayout* attach) override;

    // Takes no lock; not concurrently with StartUp. Until a next StartUp no worker runs: flushes return
    // at once, and deferred tasks and renders queued meanwhile wait for that start-up (a second cycle
    // initialises the document library and the XML parser again and starts both workers again).
    void Shutdown() override;
    // Under the environment's write lock.
    void StartUp() override;
    void QueueDeferredTask(DeferredTask callback, void* argument) override;
    // At once when the deferred-task worker is not running, and on that worker itself (which would
    // wait for itself; reported as an internal error).
    void FlushDeferredTasks() override;

    int32_t StartCount() const { return startCount_.load(); }

    // The single managers, each built on first use and destroyed at process exit.
    static Lumaret::EnumerationManager* EnumerationManagerInstance();
    static Lumaret::StructureManager* StructureManagerInstance();

private:
    std::atomic<int32_t> startCount_{0};
    std::atomic<bool> tasksRunning_{false}; // the deferred-task worker was made and not yet stopped
    bool librariesLive_ = false;            // initialised and not terminated since
};

} // namespace Implementation

} // namespace Lumaret

// The environment, built on the first call in static storage (thread-safe); every call answers the
// same object. Visible, so that the deliverable can show it.
extern "C" __attribute__((visibility("default"))) Lumaret::Global* GetLumaretEnvironment();
