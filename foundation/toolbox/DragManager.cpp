// The Drag Manager over OLE drag and drop: the drag object (also the data object of its own loop),
// the drop source of TrackDrag, the drop receiver of each window with handlers, outline drawing, and
// the items built from files dropped by other programs.
#include "foundation/toolbox/DragManager.h"

#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/RegionDrawing.h"
#include "foundation/toolbox/WindowManager.h"
#include "foundation/toolbox/WindowRecords.h"

#include "outside/com/CountedObject.h"
#include "outside/com/DragDrop.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The private interface through which a drop receiver finds a drag of this process.
const com::GUID kIidLocalDrag = com::GuidFromString("{CA48E571-F17C-11D1-86FF-00A0C9246DF3}");

// Also the answer for failures that have no code of their own, in RegistrationError and in
// TrackDrag.
constexpr OSErr kDragParamErr = -50;
constexpr OSErr kDragMemFullErr = -108;
// In XOR mode painting the same shape twice restores the pixels, which is how an outline is
// removed without saving what lay beneath it.
constexpr int16_t kPatXorMode = 10;
// One less than the path buffer of kMaxPath characters, which leaves room for the terminating
// zero.
constexpr size_t kLongestDroppedPath = 259;
constexpr OSType kFolderType = 0x666F6C64;    // 'fold'
constexpr OSType kEggPlayerType = 0x45676750; // 'EggP'

// Copies share the data pointer and no destructor frees it: the memory belongs to the drag that
// holds the flavour, and ~DragObject releases it.
struct Flavor {
    FlavorType type = 0;
    // Stays 0 when the flavour was added without data, whatever size the caller named;
    // GetFlavorData then answers kCantGetFlavorErr.
    Size size = 0;
    void* data = nullptr; // task memory, null when there is none
    FlavorFlags flags = 0;
};

// Reference numbers are unique within a drag, because AddDragItemFlavor looks for an existing item
// before it adds one.
struct Item {
    DragItemRef reference = 0;
    std::vector<Flavor> flavors;
};

// Turns screen pixels into client coordinates of hWndMain. Point stores the vertical part first,
// so a client position of x 120, y 45 becomes v 45, h 120.
Point DragPointOfScreen(int32_t x, int32_t y) {
    win32::Point point{x, y};
    win32::ScreenToClient(hWndMain, &point);
    return Point{int16_t(point.y), int16_t(point.x)};
}

bool SamePoint(Point a, Point b) {
    return a.h == b.h && a.v == b.v;
}

} // namespace

// The object behind a DragRef, freed when its last reference goes. NewDrag makes local ones, which
// TrackDrag hands to OLE as the data object; DragOfDroppedFiles makes the others, which live only
// inside a drop receiver and draw no outline.
struct DragObject final : com::CountedObject<com::IDataObject> {
    explicit DragObject(bool local) : local(local) {}

    // The private interface answers the drag itself.
    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (object == nullptr || iid != kIidLocalDrag) return CountedObject::QueryInterface(iid, object);
        *object = this;
        // This reference belongs to the asker. In a drop receiver it is the one that Forget
        // releases.
        AddRef();
        return com::kSOk;
    }
    // Flavours never travel through OLE formats: every data-object operation is refused.
    com::HRESULT GetData(const com::FORMATETC*, com::STGMEDIUM*) override { return com::kENotImpl; }
    com::HRESULT GetDataHere(const com::FORMATETC*, com::STGMEDIUM*) override { return com::kENotImpl; }
    // A target in another program that asks for a format is refused here, so the items can be
    // reached only inside this process, through kIidLocalDrag.
    com::HRESULT QueryGetData(const com::FORMATETC*) override { return com::kENotImpl; }
    com::HRESULT GetCanonicalFormatEtc(const com::FORMATETC*, com::FORMATETC*) override {
        return com::kENotImpl;
    }
    com::HRESULT SetData(const com::FORMATETC*, com::STGMEDIUM*, int32_t) override { return com::kENotImpl; }
    com::HRESULT EnumFormatEtc(uint32_t, com::IUnknown**) override { return com::kENotImpl; }
    com::HRESULT DAdvise(const com::FORMATETC*, uint32_t, com::IUnknown*, uint32_t*) override {
        return com::kENotImpl;
    }
    com::HRESULT DUnadvise(uint32_t) override { return com::kENotImpl; }
    com::HRESULT EnumDAdvise(com::IUnknown**) override { return com::kENotImpl; }

    // The pointer reaches into the items vector and is good only until the next item is added,
    // which may move the storage.
    Item* FindItem(DragItemRef reference) {
        for (Item& item : items)
            if (item.reference == reference) return &item;
        return nullptr;
    }

    // The window under the cursor when NewDrag ran; it stays 0 for dropped files. Receivers
    // compare it with their own window to set the sender-window attributes.
    win32::Hwnd sourceWindow = 0;
    std::vector<Item> items;
    DragDrawingProcPtr drawingProc = nullptr;
    void* drawingRefCon = nullptr;
    Point origin{0, 0};
    // The mouse position that dragRegion currently corresponds to; OutlineMove shifts the region
    // by the distance from here.
    Point lastDrawn{0, 0};
    // In client coordinates of hWndMain, renewed by the receiver on each enter, move, leave and
    // drop that it passes on to a handler.
    Point mouse{0, 0};
    Point pinnedMouse{0, 0};
    uint32_t keyState = 0;
    // Shifted in place as the outline follows the mouse, so the caller's region ends up moved. It
    // is not disposed here.
    RgnHandle dragRegion = nullptr;    // the caller's region given to TrackDrag
    RgnHandle outlineRegion = nullptr; // ours, while an outline is drawn
    DragAttributes attributes = 0;
    bool local;

private:
    const com::GUID& InterfaceId() const override { return com::kIidIDataObject; }
    // Runs on the last Release. CoTaskMemFree accepts null, so flavours without data need no test.
    ~DragObject() override {
        for (Item& item : items)
            for (Flavor& flavor : item.flavors) com::CoTaskMemFree(flavor.data);
        if (outlineRegion != nullptr) DisposeRgn(outlineRegion);
    }
};

namespace {

// Another program's data object does not know the private interface, so the query fails and the
// answer is null. The cast back matches the plain DragObject pointer that QueryInterface stored;
// storing a base pointer there would break it.
DragObject* LocalDragOf(com::IDataObject* data) {
    void* found = nullptr;
    if (data == nullptr || com::Failed(data->QueryInterface(kIidLocalDrag, &found))) return nullptr;
    return static_cast<DragObject*>(found); // with the reference the query added
}

// Calls the drag's drawing procedure on the Window Manager port with the gray pattern in XOR mode; the
// pen state and the current port are given back afterwards.
class OutlinePen {
public:
    // The current port is saved before the switch and the pen state read after it, so pen_ holds
    // the Window Manager port's pen, not the caller's.
    OutlinePen() {
        GetPort(&saved_);
        GrafPtr manager = nullptr;
        GetCWMgrPort(&manager);
        _SetPort(manager);
        GetPenState(&pen_);
        PenPat(&qd.gray);
        PenMode(kPatXorMode);
    }
    ~OutlinePen() {
        // The pen goes back first, while the Window Manager port is still current; in the other
        // order its state would land in the caller's port.
        SetPenState(&pen_);
        _SetPort(saved_);
    }
    OutlinePen(const OutlinePen&) = delete;
    OutlinePen& operator=(const OutlinePen&) = delete;

private:
    GrafPtr saved_ = nullptr;
    PenState pen_{};
};

// The show origin is the mouse; the hide origin where the outline was last drawn.
OSErr Draw(DragObject& d, int16_t message, RgnHandle show, RgnHandle hide, Point hideOrigin) {
    // Lives until the drawing procedure has returned, so the port and pen are given back whatever
    // it answers. Callers check Outlined first, since drawingProc is called without a test.
    OutlinePen pen;
    return d.drawingProc(message, show, d.mouse, hide, hideOrigin, d.drawingRefCon, &d);
}

OSErr Draw(DragObject& d, int16_t message, RgnHandle show, RgnHandle hide) {
    return Draw(d, message, show, hide, d.lastDrawn);
}

// The condition for every outline message: a drag of this process with a drawing procedure, a
// caller's region and an outline region. RefreshDrag paints without it.
bool Outlined(const DragObject& d) {
    return d.local && d.drawingProc != nullptr && d.outlineRegion != nullptr && d.dragRegion != nullptr;
}

void OutlineBegin(DragObject& d) {
    if (!Outlined(d)) return;
    d.lastDrawn = d.mouse;
    // A non-zero answer to either message ends the start early. outlineRegion then stays as it
    // was, so later hide messages do not name a shape that was never accepted.
    if (Draw(d, kDragRegionBegin, nullptr, nullptr) != 0) return;
    if (Draw(d, kDragRegionDraw, d.dragRegion, nullptr) != 0) return;
    MacCopyRgn(d.dragRegion, d.outlineRegion);
}

void OutlineMove(DragObject& d) {
    if (!Outlined(d)) return;
    // An unmoved mouse sends the idle message and leaves both regions alone.
    if (SamePoint(d.mouse, d.lastDrawn)) {
        Draw(d, kDragRegionIdle, nullptr, nullptr);
        return;
    }
    const Point previous = d.lastDrawn;
    // From a last position of h 100, v 50 to a mouse at h 108, v 47 the region moves by 8 across
    // and -3 down.
    MacOffsetRgn(d.dragRegion, int16_t(d.mouse.h - previous.h), int16_t(d.mouse.v - previous.v));
    d.lastDrawn = d.mouse;
    // lastDrawn already holds the new position, so the old one is passed as the hide origin. When
    // the procedure refuses, outlineRegion keeps the last shape it accepted.
    if (Draw(d, kDragRegionDraw, d.dragRegion, d.outlineRegion, previous) != 0) return;
    MacCopyRgn(d.dragRegion, d.outlineRegion);
}

void OutlineErase(DragObject& d) {
    if (!Outlined(d)) return;
    // With an empty outline region the next draw message has no old shape to hide, which fits the
    // XOR paint below that takes the shape off the screen.
    SetEmptyRgn(d.outlineRegion);
    OutlinePen pen;
    MacPaintRgn(d.dragRegion);
}

// The last step: hide and end messages, then the outline region goes (also for drags that drew
// nothing) and the positions start again from zero.
void OutlineEnd(DragObject& d) {
    // After an accepted drop the receiver has already ended the outline, so the second call, from
    // TrackDrag, stops here.
    if (d.outlineRegion == nullptr) return;
    // The end message is sent only when the hide message was answered with 0.
    if (Outlined(d) && Draw(d, kDragRegionHide, nullptr, d.outlineRegion) == 0)
        Draw(d, kDragRegionEnd, nullptr, nullptr);
    DisposeRgn(d.outlineRegion);
    d.outlineRegion = nullptr;
    d.origin = d.lastDrawn = d.mouse = d.pinnedMouse = Point{0, 0};
}

class DropSource final : public com::CountedObject<com::IDropSource> {
public:
    com::HRESULT QueryContinueDrag(int32_t escapePressed, uint32_t keyState) override {
        // Tested before Escape, so letting go of the buttons drops even if Escape is down at the
        // same moment. The drag goes on while either the left or the right button is held.
        if ((keyState & (com::kMkLButton | com::kMkRButton)) == 0) return com::kDragDropSDrop;
        if (escapePressed != 0) return com::kDragDropSCancel;
        return com::kSOk;
    }
    com::HRESULT GiveFeedback(uint32_t) override { return com::kDragDropSUseDefaultCursors; }

private:
    const com::GUID& InterfaceId() const override { return com::kIidIDropSource; }
};

// Anything not named here, such as an invalid window, becomes kDragParamErr.
OSErr RegistrationError(com::HRESULT result) {
    if (com::Succeeded(result)) return 0;
    if (result == com::kDragDropEAlreadyRegistered) return kDuplicateHandlerErr;
    if (result == com::kDragDropENotRegistered) return kHandlerNotFoundErr;
    if (result == com::kEOutOfMemory) return kDragMemFullErr;
    return kDragParamErr;
}

// 'EggP' for a file whose bytes 0 to 3 are "RIFX" and 8 to 11 "Egg!"; 0 for others. False when the
// file cannot be read.
bool SignatureType(const char* path, OSType* type) {
    *type = 0;
    const win32::Handle file = win32::CreateFileA(path, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                                  win32::kOpenExisting, 0, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    uint8_t head[12] = {};
    uint32_t read = 0;
    const bool done = win32::ReadFile(file, head, sizeof head, &read, nullptr);
    win32::CloseHandle(file);
    if (!done) return false;
    // Reading a short file succeeds with fewer bytes. A 5-byte file gives read = 5, so the type
    // stays 0 and the answer is still true.
    if (read == sizeof head && std::memcmp(head, "RIFX", 4) == 0 && std::memcmp(head + 8, "Egg!", 4) == 0)
        *type = kEggPlayerType;
    return true;
}

// The 'hfs ' flavour of one dropped path (followed in place when it names a shell link); false on
// any failure. The location is the File Manager's own (the path's volume number, its parent
// directory id, its name); a name longer than the record holds is refused rather than cut (a cut
// name would be another file's), and so is a path ending in a backslash (it names no file).
bool DroppedFileFlavor(char (&path)[win32::kMaxPath], uint8_t (&flavor)[kHFSFlavorSize]) {
    const size_t length = std::strlen(path);
    // The order matters: the empty test protects path[length - 1], and ResolveLink comes last
    // because it may rewrite path. After it, length no longer describes the path.
    if (length == 0 || length > kLongestDroppedPath || path[length - 1] == '\\' || ResolveLink(path) != 0)
        return false;
    FSSpec spec{};
    if (PathNameToFSSpec(path, &spec) != 0 || spec.name[0] == 0) return false;
    const uint32_t attributes = win32::GetFileAttributesA(path);
    OSType type = 0;
    if (attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0)
        type = kFolderType;
    else
        type = elvast::toolbox::FileTypeOfName(path);
    // The file is opened only when its name gives no type. A readable file without the signature
    // is still accepted, with type 0; one that cannot be read is refused.
    if (type == 0 && !SignatureType(path, &type)) return false;
    // Clears the bytes that neither copy below covers, so no leftover stack contents travel in the
    // flavour.
    std::memset(flavor, 0, sizeof flavor);
    std::memcpy(flavor, &type, sizeof type);
    std::memcpy(flavor + kHFSFlavorSpecOffset, &spec, sizeof spec);
    return true;
}
// Guards the copy of spec above: a larger FSSpec would run past the flavour buffer.
static_assert(kHFSFlavorSpecOffset + sizeof(FSSpec) <= kHFSFlavorSize);

// A non-local drag of the data object's file list, one item per file; null on any failure.
DragObject* DragOfDroppedFiles(com::IDataObject* data) {
    com::FORMATETC format;
    format.cfFormat = com::kCfHDrop;
    com::STGMEDIUM medium;
    if (data == nullptr || com::Failed(data->GetData(&format, &medium))) return nullptr;
    auto* drag = new (std::nothrow) DragObject(false);
    bool built = drag != nullptr;
    // The index 0xFFFFFFFF asks for the number of files. A list of none gives a drag without
    // items, not null.
    const uint32_t count = built ? com::DragQueryFileA(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0) : 0;
    for (uint32_t n = 0; built && n < count; ++n) {
        // Without a buffer the call answers the length, not counting the terminating zero, so a
        // path too long for the buffer is refused before it could be cut.
        const uint32_t length = com::DragQueryFileA(medium.hGlobal, n, nullptr, 0);
        if (length > kLongestDroppedPath) {
            built = false;
            break;
        }
        char path[win32::kMaxPath] = {};
        com::DragQueryFileA(medium.hGlobal, n, path, sizeof path);
        uint8_t flavor[kHFSFlavorSize];
        // Item references count from 1: the file at index 0 becomes item 1.
        built = DroppedFileFlavor(path, flavor) &&
                AddDragItemFlavor(drag, n + 1, kFlavorTypeHFS, flavor, Size(sizeof flavor), 0) == 0;
    }
    // Reached on every path once GetData has succeeded, including a failed allocation and the
    // early break, so the medium is released exactly once.
    com::ReleaseStgMedium(&medium);
    // One file that cannot be described discards the whole drag, the items already added included.
    if (!built && drag != nullptr) {
        drag->Release();
        drag = nullptr;
    }
    return drag;
}

// The handlers run with the window as the current port.
class WindowPortScope {
public:
    // The window must not be null. EnsureReceiver sees to that by refusing a null window before it
    // makes a receiver.
    explicit WindowPortScope(WindowPtr window) {
        GetPort(&saved_);
        _SetPort(&window->port);
    }
    ~WindowPortScope() { _SetPort(saved_); }
    WindowPortScope(const WindowPortScope&) = delete;
    WindowPortScope& operator=(const WindowPortScope&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

// OLE calls this for one window, which keeps it in dropReceiver. DragEnter obtains drag_, DragOver
// and Drop use it, and DragLeave or Drop lets it go. The tracking and receive handlers are
// independent, so either may be null while the other works.
class DropReceiver final : public com::CountedObject<com::IDropTarget> {
public:
    explicit DropReceiver(WindowPtr window) : window_(window) {}

    com::HRESULT DragEnter(com::IDataObject* data, uint32_t keyState, com::POINTL point,
                           uint32_t* effect) override {
        if (effect != nullptr) *effect = com::kDropEffectCopy;
        Forget();
        // A drag of this process is tried first, as its items and attributes are then used
        // directly; otherwise the data object's file list is turned into a drag.
        drag_ = LocalDragOf(data);
        if (drag_ == nullptr) drag_ = DragOfDroppedFiles(data);
        if (drag_ == nullptr) return com::kEUnexpected;
        Update(keyState, point);
        // A window with only a receive handler accepts the enter silently and keeps drag_ for the
        // drop.
        if (tracking_ == nullptr) return com::kSOk;
        if (drag_->sourceWindow == Hwnd())
            drag_->attributes = (drag_->attributes & ~kDragHasLeftSenderWindow) |
                                kDragInsideSenderApplication | kDragInsideSenderWindow;
        else
            drag_->attributes |= kDragInsideSenderApplication;
        // The second message is not sent when the first is refused.
        if (Track(kDragTrackingEnterHandler) != 0 || Track(kDragTrackingEnterWindow) != 0) {
            // No leave follows a refused enter: the drag is let go here.
            Forget();
            return com::kEUnexpected;
        }
        return com::kSOk;
    }

    com::HRESULT DragOver(uint32_t keyState, com::POINTL point, uint32_t* effect) override {
        if (effect != nullptr) *effect = com::kDropEffectCopy;
        if (tracking_ == nullptr || drag_ == nullptr) return com::kSOk;
        Update(keyState, point);
        // A refusal leaves drag_ in place, since more moves, a leave or a drop can still follow;
        // only the outline stays where it was.
        if (Track(kDragTrackingInWindow) != 0) return com::kEUnexpected;
        OutlineMove(*drag_);
        return com::kSOk;
    }

    com::HRESULT DragLeave() override {
        // Must come before Forget, because the leave messages and the outline still need drag_.
        const bool answered = Leave();
        Forget();
        return answered ? com::kSOk : com::kEUnexpected;
    }

    // The data object passed here is not used: the drag found by DragEnter is still held. OLE
    // sends no leave after a drop, so the release at the end happens here.
    com::HRESULT Drop(com::IDataObject*, uint32_t keyState, com::POINTL point, uint32_t* effect) override {
        if (effect != nullptr) *effect = com::kDropEffectCopy;
        com::HRESULT result = com::kSOk;
        if (receive_ != nullptr && drag_ != nullptr) {
            Update(keyState, point);
            OSErr answer = 0;
            {
                // The scope closes before the outline is touched, so the window's port is current
                // only while the handler runs.
                WindowPortScope scope(window_);
                answer = receive_(window_, receiveRefCon_, drag_);
            }
            if (answer == 0) {
                // Brings the outline to the drop point, then OutlineEnd hides it and disposes its
                // region.
                OutlineMove(*drag_);
                OutlineEnd(*drag_);
            } else {
                // A refused drop is treated as leaving the window: the tracking handler gets its
                // leave messages and the outline is erased.
                Leave();
                result = com::kEUnexpected;
            }
        }
        Forget();
        return result;
    }

    // True once both handlers are gone, the state in which RevokeWhenEmpty takes the window out of
    // drag and drop.
    bool Empty() const { return tracking_ == nullptr && receive_ == nullptr; }

    DragTrackingHandler tracking_ = nullptr;
    void* trackingRefCon_ = nullptr;
    DragReceiveHandler receive_ = nullptr;
    void* receiveRefCon_ = nullptr;

private:
    const com::GUID& InterfaceId() const override { return com::kIidIDropTarget; }
    ~DropReceiver() override { Forget(); }

    win32::Hwnd Hwnd() const { return GetMacWindowPtrHwnd(window_); }

    // Needs a drag: callers test drag_ first.
    void Update(uint32_t keyState, com::POINTL point) {
        drag_->mouse = DragPointOfScreen(point.x, point.y);
        drag_->keyState = keyState;
    }

    // Callers make sure that both tracking_ and drag_ are set, as neither is tested here.
    OSErr Track(int16_t message) {
        WindowPortScope scope(window_);
        return tracking_(message, window_, trackingRefCon_, drag_);
    }

    // The leave steps; false when a handler answered non-zero.
    bool Leave() {
        if (tracking_ == nullptr || drag_ == nullptr) return true;
        win32::Point cursor;
        // A leave brings no coordinates from OLE, so the cursor is read directly.
        win32::GetCursorPos(&cursor);
        drag_->mouse = DragPointOfScreen(cursor.x, cursor.y);
        const bool answered = Track(kDragTrackingLeaveWindow) == 0 && Track(kDragTrackingLeaveHandler) == 0;
        // The outline is first moved to the cursor and then painted over there, so the paint
        // covers the region at the position where it was last drawn.
        OutlineMove(*drag_);
        OutlineErase(*drag_);
        if (drag_->sourceWindow == Hwnd())
            drag_->attributes =
                (drag_->attributes & ~(kDragInsideSenderApplication | kDragInsideSenderWindow)) |
                kDragHasLeftSenderWindow;
        else
            drag_->attributes &= ~kDragInsideSenderApplication;
        return answered;
    }

    // Releases the one reference held since DragEnter. Calling it without a drag does nothing, so
    // every ending can use it.
    void Forget() {
        if (drag_ != nullptr) drag_->Release();
        drag_ = nullptr;
    }

    WindowPtr window_;
    DragObject* drag_ = nullptr;
};

// The pointer is lent; the window keeps the reference.
DropReceiver* ReceiverOf(WindowPtr window) {
    return window != nullptr ? static_cast<DropReceiver*>(window->dropReceiver) : nullptr;
}

// The window's receiver, made and registered when it has none; the error code otherwise.
OSErr EnsureReceiver(WindowPtr window, DropReceiver** receiver) {
    *receiver = ReceiverOf(window);
    if (*receiver != nullptr) return 0;
    const win32::Hwnd target = GetMacWindowPtrHwnd(window);
    if (window == nullptr || target == 0) return kDragParamErr;
    auto* made = new (std::nothrow) DropReceiver(window);
    if (made == nullptr) return kDragMemFullErr;
    // OLE takes a reference of its own. The one from creation passes to window->dropReceiver, or
    // is released below when registration fails.
    const OSErr result = RegistrationError(com::RegisterDragDrop(target, made));
    if (result != 0) {
        made->Release();
        return result;
    }
    window->dropReceiver = made;
    *receiver = made;
    return 0;
}

// After a removal: the last handler gone, the window is revoked and its receiver freed.
OSErr RevokeWhenEmpty(WindowPtr window, DropReceiver* receiver) {
    if (!receiver->Empty()) return 0;
    // Revoking drops OLE's reference and the Release below the window's, so the receiver must not
    // be used after this call. The window lets go of it even when revoking reports an error.
    const OSErr result = RegistrationError(com::RevokeDragDrop(GetMacWindowPtrHwnd(window)));
    window->dropReceiver = nullptr;
    receiver->Release();
    return result;
}

} // namespace

// The caller gets the first reference and gives it back through DisposeDrag.
ELVAST_C OSErr NewDrag(DragRef* drag) {
    if (drag == nullptr) return kDragParamErr;
    *drag = new (std::nothrow) DragObject(true);
    if (*drag == nullptr) return kDragMemFullErr;
    win32::Point cursor;
    win32::GetCursorPos(&cursor);
    (*drag)->sourceWindow = win32::WindowFromPoint(cursor);
    return 0;
}

ELVAST_C OSErr DisposeDrag(DragRef drag) {
    // Gives up the caller's reference only; a receiver still holding the drag keeps it alive.
    if (drag != nullptr) drag->Release();
    return 0;
}

ELVAST_C OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                                 FlavorFlags flags) {
    if (drag == nullptr || size < 0) return kDragParamErr;
    Item* found = drag->FindItem(item);
    if (found != nullptr)
        for (const Flavor& flavor : found->flavors)
            if (flavor.type == type) return kDuplicateFlavorErr;
    Flavor flavor;
    flavor.type = type;
    flavor.flags = flags;
    // The copy is made before the item list is touched, so running out of task memory leaves the
    // drag as it was, without an empty new item.
    if (data != nullptr && size > 0) {
        flavor.data = com::CoTaskMemAlloc(size_t(size));
        if (flavor.data == nullptr) return kDragMemFullErr;
        std::memcpy(flavor.data, data, size_t(size));
        flavor.size = size;
    }
    if (found == nullptr) {
        drag->items.push_back(Item{item, {}});
        found = &drag->items.back();
    }
    found->flavors.push_back(flavor);
    return 0;
}

ELVAST_C OSErr CountDragItems(DragRef drag, uint16_t* count) {
    if (drag == nullptr || count == nullptr) return kDragParamErr;
    *count = uint16_t(drag->items.size());
    return 0;
}

ELVAST_C OSErr GetDragItemReferenceNumber(DragRef drag, uint16_t index, DragItemRef* item) {
    if (drag == nullptr || item == nullptr) return kDragParamErr;
    // Indexes count from 1 in the order the items were added: index 1 answers items[0], and 0 is
    // refused.
    if (index < 1 || index > drag->items.size()) return kBadDragItemErr;
    *item = drag->items[index - 1].reference;
    return 0;
}

ELVAST_C OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, uint16_t* count) {
    if (drag == nullptr || count == nullptr) return kDragParamErr;
    const Item* found = drag->FindItem(item);
    if (found == nullptr) return kBadDragItemErr;
    *count = uint16_t(found->flavors.size());
    return 0;
}

ELVAST_C OSErr GetFlavorType(DragRef drag, DragItemRef item, uint16_t index, FlavorType* type) {
    if (drag == nullptr || type == nullptr) return kDragParamErr;
    const Item* found = drag->FindItem(item);
    if (found == nullptr) return kBadDragItemErr;
    // Flavours too are counted from 1, in the order they were added to the item.
    if (index < 1 || index > found->flavors.size()) return kBadDragFlavorErr;
    *type = found->flavors[index - 1].type;
    return 0;
}

ELVAST_C OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* size,
                             uint32_t offset) {
    com::IMalloc* allocator = nullptr;
    // The allocator is fetched and released without being used. If COM cannot supply it, that
    // error comes before any check of the parameters.
    if (com::Failed(com::CoGetMalloc(1, &allocator))) return kDragMemFullErr;
    allocator->Release();
    if (drag == nullptr || size == nullptr || *size < 0) return kDragParamErr;
    const Item* found = drag->FindItem(item);
    if (found == nullptr) return kBadDragItemErr;
    const auto flavor = std::find_if(found->flavors.begin(), found->flavors.end(),
                                     [type](const Flavor& f) { return f.type == type; });
    if (flavor == found->flavors.end()) return kBadDragFlavorErr;
    // The offset must lie inside the data: for 10 bytes, 9 is the last one accepted. The final
    // test refuses offsets too large for a signed 32-bit number.
    if (flavor->data == nullptr || Size(offset) >= flavor->size || offset > uint32_t(INT32_MAX))
        return kCantGetFlavorErr;
    // With 100 bytes stored, offset 60 and *size 64, available is 40, so 40 bytes are copied and
    // *size becomes 40. With *size 30, 30 are copied and it stays 30. A null buffer copies nothing
    // but still gets *size cut to what is there.
    const Size available = flavor->size - Size(offset);
    const Size copied = std::min(*size, available);
    if (buffer != nullptr && copied > 0)
        std::memcpy(buffer, static_cast<const uint8_t*>(flavor->data) + offset, size_t(copied));
    if (copied < *size) *size = copied;
    return 0;
}

ELVAST_C OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes) {
    if (drag == nullptr || attributes == nullptr) return kDragParamErr;
    *attributes = drag->attributes;
    return 0;
}

// A null procedure turns the outline off, because Outlined then fails.
ELVAST_C OSErr SetDragDrawingProc(DragRef drag, DragDrawingProcPtr procedure, void* refCon) {
    if (drag == nullptr) return kDragParamErr;
    drag->drawingProc = procedure;
    drag->drawingRefCon = refCon;
    return 0;
}

ELVAST_C OSErr SetDragMouse(DragRef drag, Point pinned) {
    if (drag == nullptr) return kDragParamErr;
    // Kept only for GetDragMouse to hand back; TrackDrag sets it to the event's position at the
    // start, and OutlineEnd clears it.
    drag->pinnedMouse = pinned;
    return 0;
}

// Either output may be null when the caller wants just the other.
ELVAST_C OSErr GetDragMouse(DragRef drag, Point* mouse, Point* pinned) {
    if (drag == nullptr) return kDragParamErr;
    if (mouse != nullptr) *mouse = drag->mouse;
    if (pinned != nullptr) *pinned = drag->pinnedMouse;
    return 0;
}

// An outline still drawn when the loop ends (a drop where no receiver took it, a cancel) is ended
// here, so that its region is not left behind.
ELVAST_C OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region) {
    if (drag == nullptr || event == nullptr) return kDragParamErr;
    auto* source = new (std::nothrow) DropSource;
    if (source == nullptr) return kDragMemFullErr;
    // All positions start at the event's point, so the first outline is drawn with region exactly
    // as the caller placed it.
    drag->origin = drag->mouse = drag->pinnedMouse = drag->lastDrawn = event->where;
    drag->dragRegion = region;
    if (drag->outlineRegion == nullptr) drag->outlineRegion = NewRgn();
    if (drag->outlineRegion == nullptr) {
        source->Release();
        return kDragMemFullErr;
    }
    OutlineBegin(*drag);
    uint32_t effect = com::kDropEffectNone;
    // Runs its own loop until DropSource ends it. Receivers in this process are called from inside
    // it and work on this same drag, so its mouse, attributes and outline change meanwhile.
    const com::HRESULT result = com::DoDragDrop(drag, source, com::kDropEffectCopy, &effect);
    OutlineEnd(*drag);
    source->Release();
    // A drop answers 0 even where the target took nothing; effect is not consulted.
    if (result == com::kDragDropSDrop) return 0;
    // kEUnexpected is what DropReceiver answers when a handler refuses, so a refusal reaches the
    // caller as a cancelled drag.
    if (result == com::kDragDropSCancel || result == com::kEUnexpected) return kUserCanceledErr;
    if (result == com::kEOutOfMemory) return kDragMemFullErr;
    return kDragParamErr;
}

ELVAST_C OSErr RefreshDrag(DragRef drag) {
    if (drag == nullptr || drag->dragRegion == nullptr) return 0;
    OutlinePen pen;
    // Painted in XOR mode, so each call flips the shape: a second call undoes the first.
    MacPaintRgn(drag->dragRegion);
    return 0;
}

ELVAST_C OSErr InstallTrackingHandler(DragTrackingHandler handler, WindowPtr window, void* refCon) {
    DropReceiver* existing = ReceiverOf(window);
    // Checked before EnsureReceiver, so a duplicate is refused without touching the window's
    // registration.
    if (existing != nullptr && existing->tracking_ != nullptr) return kDuplicateHandlerErr;
    DropReceiver* receiver = nullptr;
    if (const OSErr result = EnsureReceiver(window, &receiver); result != 0) return result;
    receiver->tracking_ = handler;
    receiver->trackingRefCon_ = refCon;
    return 0;
}

ELVAST_C OSErr InstallReceiveHandler(DragReceiveHandler handler, WindowPtr window, void* refCon) {
    DropReceiver* existing = ReceiverOf(window);
    if (existing != nullptr && existing->receive_ != nullptr) return kDuplicateHandlerErr;
    DropReceiver* receiver = nullptr;
    // Uses the receiver a tracking handler may already have brought, so the window is registered
    // with OLE once for both.
    if (const OSErr result = EnsureReceiver(window, &receiver); result != 0) return result;
    receiver->receive_ = handler;
    receiver->receiveRefCon_ = refCon;
    return 0;
}

// The handler argument is ignored: whichever tracking handler the window has is removed.
ELVAST_C OSErr RemoveTrackingHandler(DragTrackingHandler, WindowPtr window) {
    DropReceiver* receiver = ReceiverOf(window);
    if (receiver == nullptr || receiver->tracking_ == nullptr) return kHandlerNotFoundErr;
    receiver->tracking_ = nullptr;
    receiver->trackingRefCon_ = nullptr;
    // May free the receiver, so its fields are cleared before this and it is not touched
    // afterwards.
    return RevokeWhenEmpty(window, receiver);
}

ELVAST_C OSErr RemoveReceiveHandler(DragReceiveHandler, WindowPtr window) {
    DropReceiver* receiver = ReceiverOf(window);
    if (receiver == nullptr || receiver->receive_ == nullptr) return kHandlerNotFoundErr;
    receiver->receive_ = nullptr;
    receiver->receiveRefCon_ = nullptr;
    // While a tracking handler remains, this answers 0 and the window stays registered.
    return RevokeWhenEmpty(window, receiver);
}

// Answers success without drawing, so callers that check the result carry on.
ELVAST_C OSErr ShowDragHilite(DragRef, RgnHandle, Boolean) {
    return 0;
}

ELVAST_C OSErr DragPreScroll(DragRef, int16_t, int16_t) {
    return 0;
}

// One body for the two calls of one parameter that draw nothing and answer 0.
ELVAST_C OSErr HideDragHilite(DragRef) {
    return 0;
}
// The alias gives both names one address. The compiler requires its target to be defined in this
// same source file, under exactly the name in the string.
ELVAST_C OSErr DragPostScroll(DragRef) __attribute__((alias("HideDragHilite")));
ELVAST_C OSErr UpdateDragHilite(DragRef, RgnHandle) {
    return 0;
}
