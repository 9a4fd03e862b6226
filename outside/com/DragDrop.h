// OLE drag and drop of the COM stand-in: data objects, drop sources and targets, windows registered as
// drop targets, a drag loop that follows a script of pointer steps (there is no mouse), the shell's
// file drop (CF_HDROP) and task memory. Main thread only, like the windows it works on.
#pragma once

#include "outside/com/Com.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace com {

// Results of the drag calls.
inline constexpr HRESULT kDragDropSDrop = 0x00040100;
inline constexpr HRESULT kDragDropSCancel = 0x00040101;
inline constexpr HRESULT kDragDropSUseDefaultCursors = 0x00040102;
inline constexpr HRESULT kDragDropENotRegistered = int32_t(0x80040100);
inline constexpr HRESULT kDragDropEAlreadyRegistered = int32_t(0x80040101);
inline constexpr HRESULT kDragDropEInvalidHwnd = int32_t(0x80040102);
inline constexpr HRESULT kDvEFormatEtc = int32_t(0x80040064);

// Drop effects and the key state bits of the drag calls.
inline constexpr uint32_t kDropEffectNone = 0;
inline constexpr uint32_t kDropEffectCopy = 1;
inline constexpr uint32_t kDropEffectMove = 2;
inline constexpr uint32_t kMkLButton = 0x0001;
inline constexpr uint32_t kMkRButton = 0x0002;
inline constexpr uint32_t kMkShift = 0x0004;
inline constexpr uint32_t kMkControl = 0x0008;

// The shell's clipboard format of a file list, and the storage kinds of a medium.
inline constexpr uint16_t kCfHDrop = 15;
inline constexpr uint32_t kTymedHGlobal = 1;
inline constexpr uint32_t kDvAspectContent = 1;

// A screen point.
struct POINTL {
    int32_t x = 0;
    int32_t y = 0;
};

struct FORMATETC {
    uint16_t cfFormat = 0;
    void* ptd = nullptr;
    uint32_t dwAspect = kDvAspectContent;
    int32_t lindex = -1;
    uint32_t tymed = kTymedHGlobal;
};

// What GetData hands over: with kTymedHGlobal a global memory block that the receiver frees through
// ReleaseStgMedium (unless pUnkForRelease is set, which is then released instead).
struct STGMEDIUM {
    uint32_t tymed = 0;
    win32::HGlobal hGlobal = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};
void ReleaseStgMedium(STGMEDIUM* medium);

extern const GUID kIidIDataObject;
extern const GUID kIidIDropSource;
extern const GUID kIidIDropTarget;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, int32_t release) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t direction, IUnknown** enumerator) = 0;
    virtual HRESULT DAdvise(const FORMATETC* format, uint32_t flags, IUnknown* sink,
                            uint32_t* connection) = 0;
    virtual HRESULT DUnadvise(uint32_t connection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** enumerator) = 0;

protected:
    ~IDataObject() = default;
};

struct IDropSource : IUnknown {
    // kSOk to go on, kDragDropSDrop to drop, kDragDropSCancel to stop.
    virtual HRESULT QueryContinueDrag(int32_t escapePressed, uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t effect) = 0;

protected:
    ~IDropSource() = default;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, uint32_t keyState, POINTL point, uint32_t* effect) = 0;
    virtual HRESULT DragOver(uint32_t keyState, POINTL point, uint32_t* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, uint32_t keyState, POINTL point, uint32_t* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// Registers the window as a drop target (the target gets a reference until it is revoked or the
// registration forgotten): kDragDropEInvalidHwnd for a handle that is no window, kEInvalidArg for a
// null target, kDragDropEAlreadyRegistered for a window registered already. Revoke:
// kDragDropENotRegistered for a window that is not.
HRESULT RegisterDragDrop(win32::Hwnd window, IDropTarget* target);
HRESULT RevokeDragDrop(win32::Hwnd window);

// One step of a scripted drag: the pointer moves to a screen point with the key state, with Escape
// pressed or not.
struct DragStep {
    POINTL point;
    uint32_t keyState = kMkLButton;
    bool escape = false;
};
// The steps the next DoDragDrop follows (each call takes the script and leaves it empty), and a
// result that makes the next DoDragDrop fail before its first step (0: none). For tests.
void SetDragScriptForTesting(std::vector<DragStep> steps);
void FailNextDragForTesting(HRESULT result);

// The system's drag loop over the script, step by step: the source is asked whether to go on
// (QueryContinueDrag with the step's Escape and key state); then the registered target under the
// step's point (the window at the point or its nearest registered parent) is told: DragEnter when the
// pointer reaches it (DragLeave to the one it left), DragOver while it stays, and GiveFeedback goes to
// the source. A target that failed DragEnter is none (it gets no DragLeave or Drop) and is asked
// again at the next step. At a drop the target under the pointer gets Drop; at a cancel DragLeave. The effect
// is the last target's answer, kDropEffectNone without one. Answers kDragDropSDrop or kDragDropSCancel; a
// script that ends before either drops as a release there would. kEInvalidArg for a null data object, source
// or effect.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowedEffects, uint32_t* effect);
// The same loop for a drag from another program, with no source in this process: a step without
// buttons drops, a step with Escape cancels.
HRESULT RunExternalDragForTesting(IDataObject* data, uint32_t allowedEffects, uint32_t* effect);

// A data object as the shell offers for files dragged from a folder window: GetData and QueryGetData
// answer CF_HDROP in a global block (a 20-byte DROPFILES header with the list's offset, the drop
// point, a not-client flag and a wide flag 0, then each path and its NUL, and a closing NUL); every
// other format kDvEFormatEtc. One reference, the caller's.
IDataObject* CreateShellFileDropForTesting(const std::vector<std::string>& paths);
// The file count for index 0xFFFFFFFF; else the index-th path's length without a buffer, or the path
// copied (cut to size - 1 and terminated) and the characters copied; 0 for an index beyond the list.
uint32_t DragQueryFileA(win32::HGlobal drop, uint32_t index, char* buffer, uint32_t size);

// Task memory (CoTaskMemAlloc and friends over the process allocator). CoGetMalloc answers
// kEOutOfMemory and the allocations null while a test makes the task allocator unavailable.
struct IMalloc : IUnknown {
    virtual void* Alloc(size_t bytes) = 0;
    virtual void* Realloc(void* block, size_t bytes) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IMalloc() = default;
};
HRESULT CoGetMalloc(uint32_t context, IMalloc** allocator);
void* CoTaskMemAlloc(size_t bytes);
void* CoTaskMemRealloc(void* block, size_t bytes);
void CoTaskMemFree(void* block);
void SetTaskAllocatorUnavailableForTesting(bool unavailable);
// Blocks allocated and not freed, for tests of ownership.
size_t LiveTaskBlocksForTesting();
// Forgets every drop-target registration (releasing the targets) and the script.
void ResetDragDropForTesting();

} // namespace com
