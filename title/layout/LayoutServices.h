// The steps of the environment's start-up and shut-down that belong to the libraries above the
// framework: the title document library, the XML parser platform, the image cache and the render queue.
#pragma once

#include "title/layout/CustomImageManager.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRenderer.h"

class LayoutServices : public Lumaret::Implementation::EngineServices {
public:
    // The one the layout engine installs.
    static LayoutServices& Instance();
    // Installs Instance() as the environment's services; answers true (for a static initialiser).
    static bool Install();

    void InitializeLibraries() override;
    void SetImageCacheSize(int32_t kilobytes) override;
    // The action categories' descriptors, once per process, and the tab editors behind the tab list.
    void RegisterEditors() override;
    void StartRenderWorker() override;
    void CreateImageCache() override;
    void FlushRenders() override;
    void TerminateDocumentLibrary() override;
    void DestroyImageCache() override;
    void TerminateXml() override;
    Lumaret::FontManager* Fonts() override;
    Lumaret::CustomImageManager* CustomImages() override { return &images_; }
    Lumaret::LayoutFactory* Factory() override { return &factory_; }
    Lumaret::LayoutRenderer* Renderer() override { return &renderer_; }
    // The dialog holds the new state; the services drop their reference to it. An attached dialog
    // shares the state of attach, which must hold one (a dialog or a display); null otherwise.
    Lumaret::UIDialog* NewDialog() override;
    Lumaret::UIDialog* NewAttachedDialog(Lumaret::UIAttachLayout* attach) override;
    // A display over a new editing state, or over the state of attach (see the dialogs).
    Lumaret::UIDisplay* NewDisplay() override;
    Lumaret::UIDisplay* NewAttachedDisplay(Lumaret::UIAttachLayout* attach) override;

private:
    TrivialCustomImageManager images_;
    Lumaret::Implementation::LayoutRecFactory factory_;
    Lumaret::Implementation::LayoutRecRenderer renderer_;
};
