/*
 * Turns the host's numbered calls into work on the player. PlayDispatch is the outer guard that
 * stops exceptions; Dispatch serves the calls that need no existing instance and passes the others
 * to InstanceSelector. Creation writes a Delvar pointer through the third argument, and the host
 * hands that same pointer back as the third argument of later calls until the dispose selector
 * ends it. The fourth argument is a record address, an index or a plain number, depending on the
 * selector. Records that are read or written by byte offset go through the little-endian helpers,
 * so neither alignment nor struct padding matters there.
 */
#include "media/player/PlayEntry.h"

#include "base/ByteOrder.h"
#include "host/gorvel/Gorvel.h"
#include "media/player/HostSupport.h"
#include "media/player/PlayerInstance.h"
#include "media/player/PlayerSettings.h"
#include "media/player/RenderSegments.h"
#include "media/support/HostServices.h"
#include "outside/host/HostRecords.h"
#include "outside/host/PlayRecords.h"

#include <new>

namespace delvar {

namespace {

// Clears the library-wide suite acquirer before the host library is loaded, so an acquirer set
// earlier is not carried into this start. Nothing here checks for failure: the answer is success
// unless a step throws, which PlayDispatch turns into 9.
int32_t Startup() {
    StartUpRegistry();
    SetSuiteAcquirer(nullptr);
    media::hostlib::LoadHostLibrary();
    ExportedGorvel_Initialize();
    return kPlayOk;
}

// The host's DV formats: type, subtype, class and the four values the host reads with them.
int32_t IndexedFormat(uint8_t* record, intptr_t index) {
    // The host enumerates by counting up from 0 until it gets kPlayNoMoreFormats: indexes 0 and 1
    // fill the record, 2 answers 4 and leaves the record untouched.
    if (index != 0 && index != 1) return kPlayNoMoreFormats;
    // Seven 32-bit values are written at offsets 0 to 24, so the caller's record must hold
    // kFormatRecordBytes (28). Only the first four differ between the two formats.
    const bool avi = index == 0;
    byteorder::PutLE32(record, avi ? kFileTypeAvi : kFileTypeMovie);
    byteorder::PutLE32(record + 4, avi ? kHostSubtypeDvsd : kSubtypeDvc);
    byteorder::PutLE32(record + 8, avi ? kClassPlayer : 0);
    byteorder::PutLE32(record + 12, avi ? 4 : 0);
    byteorder::PutLE32(record + 16, 1);
    byteorder::PutLE32(record + 20, 258176);
    byteorder::PutLE32(record + 24, 700);
    return kPlayOk;
}

// Checks a first-form setup record against the host's own properties; property 28 must carry the
// same class that format 0 reports at offset 8.
bool FormatAccepted(const host::HostStandardParams* parms, const uint8_t* setup) {
    if (uint32_t(HostProperty(parms, 28)) != kClassPlayer) return false;
    const int64_t numerator = int32_t(byteorder::GetLE32(setup + kSetupRateNumerator));
    const int64_t denominator = int32_t(byteorder::GetLE32(setup + kSetupRateDenominator));
    // Compares the two rates by cross-multiplication, so equal rates in different terms match
    // without rounding: a setup of 25/1 against property 12 = 50 and property 11 = 2 gives 1 * 50
    // == 25 * 2. The 64-bit operands keep the product of two 32-bit values from overflowing.
    if (denominator * int64_t(int32_t(HostProperty(parms, 12))) !=
        numerator * int64_t(int32_t(HostProperty(parms, 11))))
        return false;
    const uint32_t type = byteorder::GetLE32(setup + kSetupFileType);
    const uint32_t subtype = byteorder::GetLE32(setup + kSetupSubtype);
    // File type and subtype are accepted only as pairs, so an AVI type with a 'dvc ' subtype is
    // refused. 'dvcp' is accepted here although IndexedFormat lists only 'dvc ' for the movie
    // type.
    return (type == kFileTypeAvi && subtype == kHostSubtypeDvsd) ||
           (type == kFileTypeMovie && (subtype == kSubtypeDvc || subtype == kSubtypeDvcPro));
}

// Creates an instance from one of two record layouts. The 328-byte form carries rate, format and
// aspect; the 48-byte form starts with the rate at offsets 0, 4 and 8 and takes its aspect from
// the host's properties.
int32_t NewInstance(int32_t selector, const host::HostStandardParams* parms, Delvar** cell,
                    const uint8_t* setup) {
    if (cell == nullptr || setup == nullptr) return kPlayNotNow;
    Delvar* instance = nullptr;
    try {
        // Any exception from the allocation or the constructor ends here as a null instance, so it
        // is answered with kPlaySuiteFailed rather than the 9 that PlayDispatch would give.
        instance = new Delvar();
    } catch (...) {
        instance = nullptr;
    }
    *cell = instance;
    // The cell has been written by now, so it is null after a failed creation but holds the
    // instance when a later step refuses the setup. In that case the instance still exists and is
    // released through the dispose selector.
    if (instance == nullptr) return kPlaySuiteFailed;
    const bool first = selector == PlaySel_NewInstance;
    TimelineFormat& timeline = instance->Timeline();
    instance->Playback().instanceId =
        int32_t(byteorder::GetLE32(setup + (first ? kSetupInstanceId : kSetup2InstanceId)));
    timeline.rateNumerator = int32_t(byteorder::GetLE32(setup + (first ? kSetupRateNumerator : 0)));
    timeline.rateDenominator = int32_t(byteorder::GetLE32(setup + (first ? kSetupRateDenominator : 4)));
    instance->RateThird() = int32_t(byteorder::GetLE32(setup + (first ? kSetupRateThird : 8)));
    // Only the first form is checked, because the second form's branch reads no file type or
    // subtype. The check comes before the settings are loaded, so a refused instance has its id
    // and rate but no settings.
    if (first && !FormatAccepted(parms, setup)) return kPlayBadSetup;
    const uint32_t block = byteorder::GetLE32(setup + (first ? kSetupSettingsBlock : kSetup2SettingsBlock));
    int32_t size = 0;
    // A block value of 0 means no stored settings: LoadSettings then gets a null pointer with size
    // 0. Otherwise HostBlockBytes supplies both the bytes and their size.
    const uint8_t* bytes = block != 0 ? HostBlockBytes(parms, block, &size) : nullptr;
    LoadSettings(&instance->StoredSettings(), bytes, block != 0 ? size : 0);
    const int32_t numerator =
        first ? int32_t(byteorder::GetLE32(setup + kSetupAspectNumerator)) : int32_t(HostProperty(parms, 21));
    const int32_t denominator = first ? int32_t(byteorder::GetLE32(setup + kSetupAspectDenominator))
                                      : int32_t(HostProperty(parms, 22));
    // The aspect is kept twice, in the timeline and in the playback state, and both copies must
    // agree. SetUp runs last, when id, rate, settings and aspect are all in place.
    timeline.aspectNumerator = instance->Playback().aspectNumerator = numerator;
    timeline.aspectDenominator = instance->Playback().aspectDenominator = denominator;
    return instance->SetUp(parms);
}

// Reinterprets the fourth argument without any check, so callers test it for zero first and the
// selector alone decides the type.
template <class Record> Record* As(intptr_t fourth) {
    return reinterpret_cast<Record*>(fourth);
}

// The selectors of an instance; a missing record answers 9 without a call.
int32_t InstanceSelector(int32_t selector, const host::HostStandardParams* parms, Delvar& instance,
                         intptr_t fourth) {
    const bool record = fourth != 0;
    switch (selector) {
    case PlaySel_GetFrameSizes: {
        if (!record) return kPlayNotNow;
        uint8_t* sizes = As<uint8_t>(fourth);
        const bool ntsc = instance.Playback().ntsc;
        // Two groups of width, height and a pair of values: for NTSC 720, 480, 2, 1, 360, 240,
        // otherwise with heights 576 and 288. They fill the 24 bytes of kFrameSizeRecordBytes.
        const uint32_t values[6] = {720, ntsc ? 480u : 576u, 2, 1, 360, ntsc ? 240u : 288u};
        for (size_t i = 0; i < 6; ++i) byteorder::PutLE32(sizes + 4 * i, values[i]);
        return kPlayOk;
    }
    case PlaySel_SetDisplayWindow:
        if (!record) return kPlayNotNow;
        return instance.SetDisplayWindow(win32::Hwnd(As<PlayWindowRec>(fourth)->window),
                                         As<PlayWindowRec>(fourth)->width, As<PlayWindowRec>(fourth)->height);
    case PlaySel_Redraw:
        return instance.Redraw();
    case PlaySel_Stop:
        return instance.PlaySel_Stop();
    case PlaySel_Idle:
        return instance.PlaySel_Idle();
    case PlaySel_DisposeInstance:
        // Ends the instance behind the reference, so nothing may use it after this call; the
        // answer is a constant for that reason.
        Delvar::DisposeInstance(&instance);
        return kPlayOk;
    case PlaySel_AddRenderSegment:
        if (!record) return kPlayNotNow;
        return AddRenderSegment(instance.Segments(), *As<const host::PlaySegmentRec>(fourth),
                                instance.Timeline());
    case PlaySel_GetRenderSegment:
        if (!record) return kPlayNotNow;
        return GetRenderSegment(instance.Segments(), *As<host::PlaySegmentQueryRec>(fourth));
    case PlaySel_ApplySettings:
        // Here the fourth argument is the value itself, as it is for the display mode and desktop
        // selectors. Zero is therefore passed on and not treated as a missing record.
        return instance.ApplySettings(parms, uint32_t(fourth));
    case PlaySel_ShowStill:
        return record ? instance.PlaySel_ShowStill(*As<const host::PlayStillRec>(fourth)) : kPlayNotNow;
    case PlaySel_SetDisplayMode:
        return instance.SetDisplayMode(int32_t(fourth));
    case PlaySel_SetRate:
        return record ? instance.PlaySel_SetRate(*As<const float>(fourth)) : kPlayNotNow;
    case PlaySel_Preroll:
        return record ? instance.PlaySel_Preroll(*As<const host::PlayPrerollRec>(fourth)) : kPlayNotNow;
    case PlaySel_SetPosition:
        // Positions are passed by address because they are 64-bit, while intptr_t holds only 32
        // bits on a 32-bit platform.
        return record ? instance.PlaySel_SetPosition(*As<const int64_t>(fourth)) : kPlayNotNow;
    case PlaySel_GetPosition:
        return record ? instance.PlaySel_GetPosition(*As<host::PlayPositionRec>(fourth)) : kPlayNotNow;
    case PlaySel_StepPosition:
        return record ? instance.PlaySel_Step(*As<const int64_t>(fourth)) : kPlayNotNow;
    case PlaySel_Play:
        return record ? instance.PlaySel_Play(*As<const host::PlayStartRec>(fourth)) : kPlayNotNow;
    case PlaySel_SetDisplayAdjustments:
        // The cast yields a reference to a whole array, so the host's record must hold all six
        // 32-bit values; the source rectangle likewise needs four floats.
        return record ? instance.SetDisplayAdjustments(*As<const uint32_t[6]>(fourth)) : kPlayNotNow;
    case PlaySel_SetActive:
        return record ? instance.SetActive(*As<const PlaySetActiveRec>(fourth)) : kPlayNotNow;
    case PlaySel_PlayFrameAudio:
        return instance.PlaySel_PlayFrameAudio();
    case PlaySel_StopAudio:
        return instance.PlaySel_StopAudio();
    case PlaySel_SetSourceRect:
        return record ? instance.SetSourceRect(*As<const float[4]>(fourth)) : kPlayNotNow;
    case PlaySel_SetDesktopEnabled:
        return instance.SetDesktopEnabled(int32_t(fourth));
    case PlaySel_GetDisplayFormat:
        return record ? instance.GetDisplayFormat(*As<uint8_t[kDisplayFormatBytes]>(fourth)) : kPlayNotNow;
    case PlaySel_Answer19:
        return kPlayAnswer19;
    default:
        return kPlayNotNow;
    }
}

// Sorts calls by what the third argument means: a cell to fill for creation, a record for the
// format query, unused for start-up, shut-down and the settings dialog, and an instance for the
// selectors in the table.
int32_t Dispatch(int32_t selector, const host::HostStandardParams* parms, void* third, intptr_t fourth) {
    switch (selector) {
    case PlaySel_Startup:
        return Startup();
    case PlaySel_Shutdown:
        ExportedGorvel_Terminate();
        return kPlayOk;
    case PlaySel_NewInstance:
    case PlaySel_NewInstance2:
        return NewInstance(selector, parms, static_cast<Delvar**>(third), As<const uint8_t>(fourth));
    case PlaySel_GetIndexedFormat:
        // The fourth argument is the index here, so 0 is a valid request and only the record in
        // the third argument is tested.
        return third != nullptr ? IndexedFormat(static_cast<uint8_t*>(third), fourth) : kPlayNotNow;
    case PlaySel_SettingsDialog:
        return fourth != 0 ? RunSettingsDialog(parms, As<PlaySettingsRec>(fourth)) : kPlayNotNow;
    default:
        break;
    }
    // A selector handled in InstanceSelector must also be listed here; otherwise it is answered
    // with 9 and its case is never reached.
    static constexpr int32_t kInstanceSelectors[] = {PlaySel_GetFrameSizes,
                                                     PlaySel_SetDisplayWindow,
                                                     PlaySel_Redraw,
                                                     PlaySel_Stop,
                                                     PlaySel_Idle,
                                                     PlaySel_DisposeInstance,
                                                     PlaySel_AddRenderSegment,
                                                     PlaySel_GetRenderSegment,
                                                     PlaySel_ApplySettings,
                                                     PlaySel_ShowStill,
                                                     PlaySel_SetDisplayMode,
                                                     PlaySel_SetRate,
                                                     PlaySel_Preroll,
                                                     PlaySel_SetPosition,
                                                     PlaySel_GetPosition,
                                                     PlaySel_StepPosition,
                                                     PlaySel_Play,
                                                     PlaySel_SetDisplayAdjustments,
                                                     PlaySel_SetActive,
                                                     PlaySel_PlayFrameAudio,
                                                     PlaySel_StopAudio,
                                                     PlaySel_SetSourceRect,
                                                     PlaySel_SetDesktopEnabled,
                                                     PlaySel_GetDisplayFormat,
                                                     PlaySel_Answer19};
    bool known = false;
    for (const int32_t s : kInstanceSelectors) known = known || s == selector;
    // The null test comes before the third argument is dereferenced, so even PlaySel_Answer19,
    // which uses no instance data, needs an instance.
    if (!known || third == nullptr) return kPlayNotNow;
    return InstanceSelector(selector, parms, *static_cast<Delvar*>(third), fourth);
}

} // namespace

int32_t PlayDispatch(int32_t selector, const host::HostStandardParams* parms, void* third,
                     intptr_t fourth) noexcept {
    // The function is noexcept, so an exception passing this point would end the process through
    // std::terminate; the catch-all must stay around the whole dispatch.
    try {
        return Dispatch(selector, parms, third, fourth);
    } catch (...) {
        return kPlayNotNow;
    }
}

} // namespace delvar
