// The title plug-in entry's eight C exports. Each turns every exception of the code below into its
// failure answer, so that none reaches the host.
#include "title/entry/Veskar.h"

#include "title/entry/EntryStartUp.h"
#include "title/entry/ExceptionBarrier.h"
#include "title/entry/TitleEnvelope.h"
#include "title/entry/TitleImplementation.h"

using CG::Guarded;

VESKAR_EXPORT uint8_t CG_ThreadVexilStartUp() {
    return Guarded<uint8_t>(0, [] { return CG::ThreadVexilStartUp(); });
}

VESKAR_EXPORT uint8_t CG_SetRequiredFunctions(CG::RequiredFunctions* functions) {
    return CG::SetRequiredFunctions(functions);
}

VESKAR_EXPORT int32_t CG_Startup() {
    return Guarded<int32_t>(1, [] { return CG::Startup(); });
}

VESKAR_EXPORT uint8_t CG_Shutdown() {
    return Guarded<uint8_t>(0, [] { return CG::Shutdown(); });
}

VESKAR_EXPORT int32_t CG_CreateEmptyTitle(CG::Title** title, int32_t kind, int32_t width, int32_t height,
                                          double aspect) {
    return Guarded<int32_t>(CG::kCreationFailed,
                            [&] { return CG::CreateEmptyTitle(title, kind, width, height, aspect); });
}

VESKAR_EXPORT int32_t CG_CreateTitleFromLayout(CG::Title** title, Lumaret::Layout* layout) {
    return Guarded<int32_t>(CG::kCreationFailed, [&] { return CG::WrapLayoutInTitle(title, layout); });
}

VESKAR_EXPORT int32_t CG_CreateLayoutFromHeaderlessXML(Lumaret::Layout** layout, int32_t count,
                                                       const char16_t* text) {
    return Guarded<int32_t>(CG::kFailure, [&] {
        return CG::CreateLayoutFromHeaderlessXml(layout, count, reinterpret_cast<const uint8_t*>(text));
    });
}

VESKAR_EXPORT int32_t CG_ReconstructTitle(CG::Title** title, CG::StoredTitleHandle* handle) {
    return Guarded<int32_t>(CG::kFailure, [&] { return CG::ReconstructTitle(title, handle); });
}
