// The layout engine's start-up and shut-down steps.
#include "title/layout/LayoutServices.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "title/document/Restrel.h"
#include "title/editing/LayoutActions.h"
#include "title/editing/editors/TabEditor.h"
#include "title/framework/document/FontList.h"
#include "title/imagecache/Lathen.h"
#include "title/layout/LayoutRecDialog.h"
#include "title/layout/LayoutRecDisplay.h"
#include "title/layout/RenderQueue.h"

// Forwards the environment's start-up and shut-down steps to the libraries that do the work, and
// creates the dialogs and displays of editing states. Install hands the one instance to the
// environment, which then calls the steps through the EngineServices interface. The instance is
// built on the first call, so Install may run from another source file's static initialiser.
// InitializeLibraries is paired with TerminateDocumentLibrary and TerminateXml, CreateImageCache
// with DestroyImageCache.
LayoutServices& LayoutServices::Instance() {
    static LayoutServices services;
    return services;
}

bool LayoutServices::Install() {
    Lumaret::Implementation::SetEngineServices(&Instance());
    return true;
}

void LayoutServices::InitializeLibraries() {
    // Outside the try block: only a failure of the XML parser is swallowed.
    LDInitialize();
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (...) {
        // The parser's own failure: layout XML then cannot be read, which its readers report.
    }
}

void LayoutServices::SetImageCacheSize(int32_t kilobytes) {
    IMSetCacheSize(kilobytes);
}

void LayoutServices::RegisterEditors() {
    // A refused registration leaves that category without a descriptor; start-up goes on.
    static_cast<void>(Lumaret::Implementation::RegisterActionDescriptors());
    Lumaret::Implementation::InstallTabEditorFactory();
}

void LayoutServices::StartRenderWorker() {
    RenderQueue::StartWorker();
}

void LayoutServices::CreateImageCache() {
    IMComeback();
}

void LayoutServices::FlushRenders() {
    RenderQueue::Flush();
}

void LayoutServices::TerminateDocumentLibrary() {
    LDTerminate();
}

void LayoutServices::DestroyImageCache() {
    IMGoAway();
}

// Xerces counts its Initialize calls, so this must balance the one in InitializeLibraries. No
// parser object may outlive it.
void LayoutServices::TerminateXml() {
    xercesc::XMLPlatformUtils::Terminate();
}

Lumaret::FontManager* LayoutServices::Fonts() {
    return Lumaret::Implementation::GetFontManager();
}

Lumaret::UIDialog* LayoutServices::NewDialog() {
    Lumaret::Implementation::LayoutRecState* const state = Lumaret::Implementation::CreateLayoutRecState();
    if (state == nullptr) return nullptr;
    Lumaret::UIDialog* const dialog = Lumaret::Implementation::CreateLayoutRecDialog(state);
    // Gives up the creator's reference. It runs for a null dialog too, so a failed creation does
    // not keep the state alive.
    static_cast<Lumaret::ReferenceCount*>(state)->Release();
    return dialog;
}

Lumaret::UIDialog* LayoutServices::NewAttachedDialog(Lumaret::UIAttachLayout* attach) {
    // A null attach also gives a null holder, so it needs no test of its own.
    auto* const holder = dynamic_cast<Lumaret::Implementation::HasLayoutRecState*>(attach);
    if (holder == nullptr) return nullptr;
    return Lumaret::Implementation::CreateLayoutRecDialog(holder->GetLayoutRecState());
}

Lumaret::UIDisplay* LayoutServices::NewDisplay() {
    return Lumaret::Implementation::CreateLayoutRecDisplay();
}

Lumaret::UIDisplay* LayoutServices::NewAttachedDisplay(Lumaret::UIAttachLayout* attach) {
    return Lumaret::Implementation::CreateAttachedLayoutRecDisplay(attach);
}
