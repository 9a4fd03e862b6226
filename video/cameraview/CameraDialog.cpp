// The camera-view settings dialog over the user-interface stand-in, its state block and the module's
// load-time state.
#include "video/cameraview/CameraDialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "outside/gdi/GdiFonts.h"
#include "outside/host/IvraneWindows.h"
#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"
#include "video/cameraview/CameraTransform.h"
#include "video/cameraview/ZoomText.h"

namespace ebrane {

namespace {

// Place of the zoom in the state's pairs and values. The order throughout is longitude, latitude,
// roll, focal length, distance, zoom, and kTrackbars has to list its trackbars in that same order,
// since loops here use one index for both.
constexpr int32_t kZoomIndex = 5;
constexpr int32_t kSelectWholeText = 32767;
constexpr int32_t kUnitLabelMargin = 25;
constexpr int32_t kPreviewWidth = 160;
constexpr int32_t kPreviewHeight = 120;

// A function-local static is made at the first call, so the object exists whenever AttachModule
// runs, whatever the order of other static construction.
EbraneModule& ModuleState() {
    static EbraneModule module;
    return module;
}

// Each field with its width, in the block's order; Read and Write walk the same list.
template <typename State, typename Visit> void EachStateField(State& state, Visit visit) {
    // The order of these visits is the layout of the block: the fields lie end to end without
    // padding, and the record handle follows the last one. Adding, removing or reordering a visit
    // shifts everything behind it, and the block size must still hold the sum of the widths plus
    // the eight bytes of the record.
    for (auto& pair : state.pairs) {
        visit(pair.rendered);
        visit(pair.text);
    }
    for (auto& value : state.values) visit(value);
    visit(state.forceRedraw);
    visit(state.fillAlpha);
    for (auto* rect : {&state.sample, &state.swatch, &state.preview}) {
        visit(rect->left);
        visit(rect->top);
        visit(rect->right);
        visit(rect->bottom);
    }
    visit(state.fillColour);
}

// The block hangs on the window as a property from SetUpDialog until CloseDialog. Outside that
// span the result is null, which is why most callers test it and return.
host::MqHandle StateOf(win32::Hwnd dialog) {
    return reinterpret_cast<host::MqHandle>(win32::GetPropA(dialog, kDialogStateProperty));
}

int32_t Position(win32::Hwnd dialog, int32_t trackbar) {
    return int32_t(win32::SendDlgItemMessageA(dialog, trackbar, win32::kTbmGetPos, 0, 0));
}

// Setting a position this way sends the dialog no scroll message, so a caller that wants the
// preview to follow has to call RedrawPreview itself.
void MoveTrackbar(win32::Hwnd dialog, int32_t trackbar, int32_t position) {
    win32::SendDlgItemMessageA(dialog, trackbar, win32::kTbmSetPos, 1, position);
}

void WriteNumber(win32::Hwnd dialog, int32_t box, int64_t value) {
    win32::SetDlgItemTextA(dialog, box, std::to_string(value).c_str());
}

// At most 63 characters are taken, as the last byte of the buffer holds the terminator; longer
// text is cut there.
std::string BoxText(win32::Hwnd dialog, int32_t box) {
    char text[64] = {};
    win32::GetWindowTextA(win32::GetDlgItem(dialog, box), text, int32_t(sizeof text));
    return text;
}

// The box read as an unsigned decimal number: leading blanks, then digits only, within 32 bits;
// false (value 0) for anything else.
bool ReadUnsigned(win32::Hwnd dialog, int32_t box, uint32_t* value) {
    *value = 0;
    const std::string text = BoxText(dialog, box);
    size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    uint64_t number = 0;
    // "  360" gives 360, while "-5", "3.5" and "12 " with its trailing blank are refused. Testing
    // the limit after each digit keeps the number below ten times the 32-bit range, so the 64-bit
    // sum cannot wrap however long the text is.
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        number = number * 10 + uint64_t(text[at] - '0');
        if (number > UINT32_MAX) return false;
    }
    *value = uint32_t(number);
    return true;
}

// Only the low byte of the host's value is used. Showing and parsing the zoom both take the
// separator from here, so text the dialog writes is read back by the same rule.
char DecimalSeparator() {
    return char(host::GetAGlobal(67) & 0xFF);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so an empty
// rectangle contains no point.
bool Inside(const win32::Rect& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A negative amount shrinks the rectangle: {10, 10, 50, 40} grown by -1 becomes {11, 11, 49, 39}.
win32::Rect Grown(win32::Rect rect, int32_t by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// A device context: the one given, or the dialog's own, released again at the end of the scope.
class DialogDc {
public:
    DialogDc(win32::Hwnd dialog, gdi::HDC given)
        : dialog_(dialog), dc_(given != nullptr ? given : win32::GetDC(dialog)), taken_(given == nullptr) {}
    // Only a context obtained here is released. One passed in comes from BeginPaint and is given
    // back by EndPaint, so releasing it here as well would be wrong; copying is deleted because
    // two copies would release the same context twice.
    ~DialogDc() {
        if (taken_ && dc_ != nullptr) win32::ReleaseDC(dialog_, dc_);
    }
    DialogDc(const DialogDc&) = delete;
    DialogDc& operator=(const DialogDc&) = delete;
    gdi::HDC Get() const { return dc_; }

private:
    win32::Hwnd dialog_;
    gdi::HDC dc_;
    bool taken_;
};

// Painting step 5: the angle boxes as signed numbers, then focal length, distance and zoom.
void WriteBoxTexts(win32::Hwnd dialog) {
    // Each text box has the id of its trackbar plus one. The functions that receive only a box id
    // rely on this and find the trackbar at box - 1.
    for (const int32_t trackbar : {kIdLongitude, kIdLatitude, kIdRoll})
        WriteNumber(dialog, trackbar + 1, Position(dialog, trackbar));
    SyncFocalText(dialog, kIdFocalLength + 1);
    SyncDistanceText(dialog, kIdDistance + 1);
    ShowZoomText(dialog, kIdZoom + 1);
}

// Writes the position into its box with "%d" when it differs from what was written last.
void SyncNumberText(win32::Hwnd dialog, int32_t box, int32_t index) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    const int16_t position = int16_t(Position(dialog, box - 1));
    // An unchanged number is not written again, which would put the caret back to the start while
    // someone types. TakeNumberText records an accepted number in the same field: after a typed 50
    // within the range, the trackbar stands at 50, the field holds 50, and this test leaves the
    // box alone.
    if (position == state.pairs[size_t(index)].text) return;
    WriteNumber(dialog, box, position);
    state.pairs[size_t(index)].text = position;
    WriteDialogState(block, state);
}

// A focal length or distance box: a number of the trackbar's range that differs from what the box
// was last given moves the trackbar; other text is left as typed.
void TakeNumberText(win32::Hwnd dialog, int32_t box, int32_t index) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    const TrackbarRange& range = kTrackbars[size_t(index)];
    uint32_t read = 0;
    const bool readable = ReadUnsigned(dialog, box, &read);
    const int16_t value = int16_t(read);
    if (readable && value >= range.low && value <= range.high && value != state.pairs[size_t(index)].text) {
        state.pairs[size_t(index)].text = value;
        // The state is a copy, so it has to go back into the block before the caller goes on to
        // RedrawPreview, which reads the block afresh.
        WriteDialogState(block, state);
        MoveTrackbar(dialog, range.trackbar, value);
    }
}

void PaintDialog(win32::Hwnd dialog) {
    win32::PaintStruct paint;
    const gdi::HDC dc = win32::BeginPaint(dialog, &paint);
    if (dc == nullptr) return;
    gdi::SetBkMode(dc, gdi::kTransparent);
    if (const host::MqHandle block = StateOf(dialog)) {
        CameraDialogState state = ReadDialogState(block);
        // The paint may have erased the pictures although no trackbar moved. Forgetting the last
        // rendered positions makes RedrawPreview below see a difference and draw again; this works
        // as long as no trackbar can stand at kNoValue. It must be written back before that call.
        for (auto& pair : state.pairs) pair.rendered = kNoValue;
        WriteDialogState(block, state);
    }
    // The host's unit label beside each angle box.
    uint8_t label[256] = {};
    host::GetIndString(label, -1, -1);
    const char* text = reinterpret_cast<const char*>(label + 1);
    gdi::Size extent;
    gdi::GetTextExtentPoint32A(dc, text, label[0], &extent);
    win32::Rect firstBox, trackbar;
    host::GetDlgItemRect(dialog, kIdLongitude + 1, &firstBox);
    host::GetDlgItemRect(dialog, kIdLongitude, &trackbar);
    for (const int32_t box : {kIdLongitude + 1, kIdLatitude + 1, kIdRoll + 1}) {
        win32::Rect boxRect;
        host::GetDlgItemRect(dialog, box, &boxRect);
        win32::Rect place;
        place.left = firstBox.right;
        // All three labels share one column, from the right edge of the longitude box to 26 pixels
        // short of its trackbar's right edge: a trackbar ending at 300 gives 274.
        place.right = trackbar.right - 1 - kUnitLabelMargin;
        // Centres the text on its own box: a box from 100 to 120 and a text height of 14 give (220
        // - 14) / 2 = 103, so the label runs from 103 to 117.
        place.top = (boxRect.top + boxRect.bottom - extent.cy) / 2;
        place.bottom = place.top + extent.cy;
        if (label[0] != 0)
            win32::DrawTextA(dc, text, label[0], &place, win32::kDtCenter | win32::kDtSingleLine);
    }
    DrawFillSwatch(dialog, dc);
    RedrawPreview(dialog, dc);
    WriteBoxTexts(dialog);
    win32::EndPaint(dialog, &paint);
}

void SetUpDialog(win32::Hwnd dialog, win32::LParam init) {
    // The init parameter is the block made by NewDialogState. From here on the dialog owns it, and
    // CloseDialog frees it.
    win32::SetPropA(dialog, kDialogStateProperty, intptr_t(init));
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    for (size_t i = 0; i < kTrackbars.size(); ++i) {
        const TrackbarRange& range = kTrackbars[i];
        // The range is set before the position because a trackbar holds its position within the
        // current range, which starts as 0 to 100; an angle of 270 set first would end at 100. The
        // low bound goes into the low word and the high bound into the high word, and the casts to
        // 16 bits keep the sign bits of a negative low bound out of the upper half.
        win32::SendDlgItemMessageA(dialog, range.trackbar, win32::kTbmSetRange, 1,
                                   win32::LParam(uint16_t(range.low)) | win32::LParam(uint16_t(range.high))
                                                                            << 16);
        MoveTrackbar(dialog, range.trackbar, state.values[i]);
    }
    if (state.fillAlpha != 0)
        win32::SendDlgItemMessageA(dialog, kIdFillAlpha, win32::kBmSetCheck, win32::kBstChecked, 0);
    win32::Rect group;
    host::GetDlgItemRect(dialog, kIdSampleGroup, &group);
    // Centres a picture of fixed size in the group box: a group from 10 to 210 gives 10 + (200 -
    // 160) / 2 = 30 on the left and 190 on the right. A group smaller than the picture lets it
    // stick out on both sides.
    state.preview.left = group.left + (group.right - group.left - kPreviewWidth) / 2;
    state.preview.top = group.top + (group.bottom - group.top - kPreviewHeight) / 2;
    state.preview.right = state.preview.left + kPreviewWidth;
    state.preview.bottom = state.preview.top + kPreviewHeight;
    host::GetDlgItemRect(dialog, kIdSample, &state.sample);
    // The picture area is one pixel smaller on each side than the control, leaving room for the
    // frame that RedrawPreview draws by growing the rectangle by one again.
    state.sample = Grown(state.sample, -1);
    host::GetDlgItemRect(dialog, kIdSwatch, &state.swatch);
    WriteDialogState(block, state);
    host::center_wnd_higher(dialog);
}

void CloseDialog(win32::Hwnd dialog, win32::LParam lParam) {
    host::MqDisposeHandle(StateOf(dialog));
    // The property goes together with the block. Were it left in place, a message arriving while
    // the window is torn down would get a freed handle from StateOf.
    win32::RemovePropA(dialog, kDialogStateProperty);
    // The low word of the parameter becomes the dialog's result and so the return value of
    // RunSettingsDialog: StoreAndClose sends 0 after storing, Cancel sends 1.
    win32::EndDialog(dialog, int16_t(lParam & 0xFFFF));
}

// OK: the trackbars' values with the fill colour, the dialog's preview rectangle and fill alpha go
// into the record's settings block, made first when the record has none.
void StoreAndClose(win32::Hwnd dialog) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    for (size_t i = 0; i < kTrackbars.size(); ++i)
        state.values[i] = int16_t(Position(dialog, kTrackbars[i].trackbar));
    WriteDialogState(block, state);
    host::VideoFilterRecord* record = state.record != nullptr ? *state.record : nullptr;
    if (record == nullptr) return;
    // A settings block the record already has is filled again in place; only a record without one
    // gets a new handle, which then belongs to the record and outlives the dialog.
    if (record->settings == nullptr) {
        const host::MqHandle settings = host::MqNewHandle(kSettingsBlockSize);
        if (settings == nullptr) {
            // Nothing could be stored: the dialog ends as a Cancel does, the record untouched.
            win32::SendMessageA(dialog, win32::kWmClose, 0, 1);
            return;
        }
        record->settings = settings;
    }
    CameraSettings settings;
    settings.longitude = state.values[0];
    settings.latitude = state.values[1];
    settings.roll = state.values[2];
    settings.focalLength = state.values[3];
    settings.distance = state.values[4];
    settings.zoom = state.values[5];
    settings.fillColour = state.fillColour;
    settings.previewLeft = state.preview.left;
    settings.previewTop = state.preview.top;
    settings.previewRight = state.preview.right;
    settings.previewBottom = state.preview.bottom;
    settings.fillAlpha = state.fillAlpha;
    PackCameraSettings(settings, record->settings);
    win32::SendMessageA(dialog, win32::kWmClose, 0, 0);
}

// Only the six trackbars go back to their reset positions; the fill colour and fill alpha stay as
// chosen. Moving the trackbars first lets both calls below read the new positions.
void ResetCamera(win32::Hwnd dialog) {
    for (const TrackbarRange& range : kTrackbars) MoveTrackbar(dialog, range.trackbar, range.reset);
    WriteBoxTexts(dialog);
    RedrawPreview(dialog, nullptr);
}

void Command(win32::Hwnd dialog, int32_t id, win32::LParam lParam) {
    const bool box = id == kIdLongitude + 1 || id == kIdLatitude + 1 || id == kIdRoll + 1 ||
                     id == kIdFocalLength + 1 || id == kIdDistance + 1 || id == kIdZoom + 1;
    // Boxes can send commands while no block is attached, before SetUpDialog has run or after
    // CloseDialog. The zoom case below reads the block without a test of its own and depends on
    // this return.
    if (box && StateOf(dialog) == nullptr) return;
    switch (id) {
    case kIdOk:
        StoreAndClose(dialog);
        break;
    case kIdCancel:
        win32::SendMessageA(dialog, win32::kWmClose, 0, 1);
        break;
    case kIdLongitude + 1:
    case kIdLatitude + 1:
    case kIdRoll + 1:
        ClampAngleText(dialog, id, 0, 360);
        RedrawPreview(dialog, nullptr);
        break;
    case kIdFocalLength + 1:
        TakeNumberText(dialog, id, 3);
        RedrawPreview(dialog, nullptr);
        break;
    case kIdDistance + 1:
        TakeNumberText(dialog, id, 4);
        RedrawPreview(dialog, nullptr);
        break;
    case kIdZoom + 1: {
        const host::MqHandle block = StateOf(dialog);
        CameraDialogState state = ReadDialogState(block);
        // The parser changes only this local copy and moves the trackbar. The copy is stored
        // before RedrawPreview, because that call writes the rendered positions into the block and
        // a later store of this copy would put the old ones back.
        ParseZoomText(dialog, id, &state.pairs[kZoomIndex].text);
        WriteDialogState(block, state);
        RedrawPreview(dialog, nullptr);
        break;
    }
    case kIdReset:
        ResetCamera(dialog);
        break;
    case kIdFillAlpha:
        if (const host::MqHandle block = StateOf(dialog)) {
            CameraDialogState state = ReadDialogState(block);
            state.fillAlpha = win32::SendDlgItemMessageA(dialog, kIdFillAlpha, win32::kBmGetCheck, 0, 0) ==
                                      win32::kBstChecked
                                  ? 1
                                  : 0;
            WriteDialogState(block, state);
        }
        break;
    default:
        break;
    }
    // Applies to the six text boxes only, and comes after the switch so that the selection covers
    // whatever text the handling has left in the box.
    if (box && (lParam & 0xFFFF) == 0xFFFF)
        win32::SendDlgItemMessageA(dialog, id, win32::kEmSetSel, 0, kSelectWholeText);
}

} // namespace

// Returns a copy, so a change counts only once WriteDialogState has put it back. Callers keep the
// span between the two short, since a stale copy written later would undo what another function
// stored in between.
CameraDialogState ReadDialogState(host::MqHandle block) {
    CameraDialogState state;
    int32_t offset = 0;
    EachStateField(state, [&](auto& field) {
        // The offset is moved on by hand when a field cannot be unpacked, so the field keeps its
        // default and the ones after it are still read from their own places.
        if (!host::UnpackHandle(block, &offset, int32_t(sizeof field), &field))
            offset += int32_t(sizeof field);
    });
    uint64_t record = 0;
    if (host::UnpackHandle(block, &offset, int32_t(sizeof record), &record))
        state.record = reinterpret_cast<host::VideoFilterHandle>(uintptr_t(record));
    return state;
}

void WriteDialogState(host::MqHandle block, const CameraDialogState& state) {
    int32_t offset = 0;
    EachStateField(state, [&](const auto& field) {
        if (!host::PackHandle(block, &offset, int32_t(sizeof field), &field)) offset += int32_t(sizeof field);
    });
    // The handle is stored as 64 bits whatever the size of a pointer, so the layout is the same in
    // 32-bit and 64-bit builds. What is kept is the handle and not the record's address; users
    // follow it anew each time.
    const uint64_t record = uint64_t(reinterpret_cast<uintptr_t>(state.record));
    host::PackHandle(block, &offset, int32_t(sizeof record), &record);
}

// The caller owns the new block until it is handed to the dialog. The rectangles stay at their
// defaults here, as they are known only once SetUpDialog can measure the controls.
host::MqHandle NewDialogState(const CameraSettings& settings, host::VideoFilterHandle record) {
    const host::MqHandle block = host::MqNewHandle(kDialogStateSize);
    if (block == nullptr) return nullptr;
    CameraDialogState state;
    state.values = {settings.longitude,   settings.latitude, settings.roll,
                    settings.focalLength, settings.distance, settings.zoom};
    state.fillColour = settings.fillColour;
    state.fillAlpha = settings.fillAlpha;
    state.record = record;
    WriteDialogState(block, state);
    return block;
}

const EbraneModule& Module() {
    return ModuleState();
}

// Has to run before RunSettingsDialog, which looks for the dialog template in the module found
// here. The brush is a stock object, so nobody has to delete it.
void AttachModule(const void* address) noexcept {
    EbraneModule& module = ModuleState();
    module.instance = win32::ModuleOfAddress(address);
    module.blackBrush = gdi::GetStockBrush(gdi::kBlackBrush);
}

// Returns -1 when the template is not found or no state block can be made, otherwise the dialog's
// result. The handle and the record it points to must both be non-null, as they are followed
// without a test.
int32_t RunSettingsDialog(host::VideoFilterHandle record) {
    const win32::HInstance instance = Module().instance;
    const char* name = win32::MakeIntResourceA(kSettingsDialog);
    // Looking for the template first means that no state block is allocated for a dialog that
    // cannot be shown.
    if (win32::FindResourceA(instance, name, win32::MakeIntResourceA(5)) == nullptr) return -1;
    host::VideoFilterRecord& filter = **record;
    const CameraSettings settings =
        filter.settings != nullptr ? UnpackCameraSettings(filter.settings) : CameraSettings{};
    const host::MqHandle state = NewDialogState(settings, record);
    if (state == nullptr) return -1;
    const win32::Hwnd owner = win32::GetLastActivePopup(host::GetMainWnd());
    const intptr_t result =
        win32::DialogBoxParamA(instance, name, owner, CameraDialogProc, win32::LParam(state));
    return int32_t(result);
}

intptr_t CameraDialogProc(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    switch (message) {
    case win32::kWmInitDialog:
        SetUpDialog(dialog, lParam);
        return 1;
    case win32::kWmPaint:
        PaintDialog(dialog);
        return 0;
    case win32::kWmHScroll:
        // The trackbars report their moves through this message; the preview and the boxes are
        // both brought up to date from the positions.
        RedrawPreview(dialog, nullptr);
        WriteBoxTexts(dialog);
        return 1;
    case win32::kWmLButtonDown: {
        // Each half of the parameter is a signed 16-bit client coordinate: 0x0014000A is x = 10, y
        // = 20.
        PickFillColor(dialog, int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
        if (const host::MqHandle block = StateOf(dialog)) {
            CameraDialogState state = ReadDialogState(block);
            // A new fill colour moves no trackbar, so without this flag RedrawPreview would return
            // early and keep the old colour. The block is read again after PickFillColor, because
            // a copy taken before would write the previous colour back.
            state.forceRedraw = 1;
            WriteDialogState(block, state);
        }
        RedrawPreview(dialog, nullptr);
        return 1;
    }
    case win32::kWmSetCursor:
        UpdateCursor(dialog);
        return 1;
    case win32::kWmClose:
        CloseDialog(dialog, lParam);
        return 0;
    case win32::kWmCommand:
        Command(dialog, int32_t(wParam & 0xFFFF), lParam);
        return 1;
    default:
        return 0;
    }
}

// Rendering is skipped when the six positions equal those last rendered and no redraw is forced,
// so calling this often costs little. A null context makes it draw through the dialog's own.
void RedrawPreview(win32::Hwnd dialog, gdi::HDC dc) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    std::array<int16_t, kCameraValues> positions{};
    bool moved = false;
    for (size_t i = 0; i < kTrackbars.size(); ++i) {
        positions[i] = int16_t(Position(dialog, kTrackbars[i].trackbar));
        moved = moved || positions[i] != state.pairs[i].rendered;
    }
    if (!moved && state.forceRedraw == 0) return;
    for (size_t i = 0; i < kTrackbars.size(); ++i) state.pairs[i].rendered = positions[i];
    state.forceRedraw = 0;
    WriteDialogState(block, state);
    host::VideoFilterRecord* record = state.record != nullptr ? *state.record : nullptr;
    if (record == nullptr) return;
    // Angles are whole degrees turned into radians, and the zoom trackbar counts hundredths:
    // position 150 gives a factor of 1.5. The picture is rendered into the record's destination
    // first and copied to the screen below.
    RenderCameraView(record->source, record->destination, positions[0] * kRadiansPerDegree,
                     positions[1] * kRadiansPerDegree, positions[2] * kRadiansPerDegree, double(positions[3]),
                     double(positions[4]), positions[5] * 0.01, state.preview.left, state.preview.top,
                     state.preview.right, state.preview.bottom, state.fillColour, state.fillAlpha, 1, 1);
    const DialogDc target(dialog, dc);
    if (target.Get() == nullptr) return;
    // FrameRect draws its one-pixel border inside the rectangle it gets, so growing by one places
    // the border just outside the picture, where the copies below do not cover it.
    const win32::Rect previewFrame = Grown(state.preview, 1);
    const win32::Rect sampleFrame = Grown(state.sample, 1);
    win32::FrameRect(target.Get(), &previewFrame, Module().blackBrush);
    win32::FrameRect(target.Get(), &sampleFrame, Module().blackBrush);
    const host::Rect destinationBounds = host::vrpixGetBounds(record->destination);
    const host::Rect sourceBounds = host::vrpixGetBounds(record->source);
    host::vrpixToScreen(record->destination, target.Get(), &destinationBounds, &state.preview);
    host::vrpixToScreen(record->source, target.Get(), &sourceBounds, &state.sample);
}

void ClampAngleText(win32::Hwnd dialog, int32_t box, int32_t minimum, int32_t maximum) {
    uint32_t read = 0;
    // The result is ignored on purpose of the value: unreadable or empty text counts as 0. With
    // the limits 0 to 360, "400" is rewritten as 360 and the trackbar goes to 360, while "abc"
    // stays in the box and the trackbar goes to 0.
    ReadUnsigned(dialog, box, &read);
    int64_t value = read;
    if (value > maximum) {
        value = maximum;
        WriteNumber(dialog, box, uint32_t(value));
    } else if (value < minimum) {
        value = minimum;
        WriteNumber(dialog, box, uint32_t(value));
    }
    MoveTrackbar(dialog, box - 1, int32_t(value));
}

void SyncFocalText(win32::Hwnd dialog, int32_t box) {
    SyncNumberText(dialog, box, 3);
}

void SyncDistanceText(win32::Hwnd dialog, int32_t box) {
    SyncNumberText(dialog, box, 4);
}

// Unlike the focal length and distance boxes, this one is written on each call, without comparing
// it with the last text.
void ShowZoomText(win32::Hwnd dialog, int32_t box) {
    const std::string text = FormatZoomText(Position(dialog, box - 1), DecimalSeparator());
    win32::SetDlgItemTextA(dialog, box, text.c_str());
}

// Refused text is answered with a beep and replaced by the trackbar's current zoom, leaving the
// accepted value alone. The accepted value belongs to the caller, who has to store it in the
// block.
void ParseZoomText(win32::Hwnd dialog, int32_t box, int16_t* accepted) {
    const std::optional<int32_t> value = ParseZoomText(BoxText(dialog, box), DecimalSeparator());
    if (!value) {
        win32::MessageBeep(0);
        ShowZoomText(dialog, box);
        return;
    }
    if (*value == *accepted) return;
    *accepted = int16_t(*value);
    MoveTrackbar(dialog, box - 1, *value);
}

void DrawFillSwatch(win32::Hwnd dialog, gdi::HDC dc) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    const CameraDialogState state = ReadDialogState(block);
    const DialogDc target(dialog, dc);
    if (target.Get() == nullptr) return;
    win32::FrameRect(target.Get(), &state.swatch, Module().blackBrush);
    // The fill starts one pixel inside the frame, so repainting the colour does not overwrite the
    // border.
    const win32::Rect inside = Grown(state.swatch, -1);
    if (const gdi::HBRUSH brush = gdi::CreateSolidBrush(state.fillColour)) {
        win32::FillRect(target.Get(), &inside, brush);
        gdi::DeleteObject(brush);
    }
}

void PickFillColor(win32::Hwnd dialog, int32_t x, int32_t y) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return;
    CameraDialogState state = ReadDialogState(block);
    if (Inside(state.swatch, x, y)) {
        uint8_t title[256] = {};
        host::GetIndString(title, -1, -1);
        const std::string caption(reinterpret_cast<const char*>(title + 1), title[0]);
        uint32_t chosen = 0;
        host::mqColorPicker(caption.c_str(), &state.fillColour, &chosen);
        // Picking the colour already in use ends here, with nothing stored or drawn.
        if (chosen == state.fillColour) return;
        state.fillColour = chosen;
        WriteDialogState(block, state);
        DrawFillSwatch(dialog, nullptr);
        return;
    }
    if (!Inside(state.sample, x, y)) return;
    host::VideoFilterRecord* record = state.record != nullptr ? *state.record : nullptr;
    // The eyedropper: the pointer is followed without messages until both buttons are up.
    do {
        win32::Point pointer;
        win32::GetCursorPos(&pointer);
        win32::ScreenToClient(dialog, &pointer);
        if (record != nullptr && Inside(state.sample, pointer.x, pointer.y)) {
            // Pointer positions are made relative to the sample picture before mapping, since the
            // source picture has its own size.
            const win32::Point at =
                MapSamplePoint(dialog, pointer.x - state.sample.left, pointer.y - state.sample.top);
            const uint32_t pixel = host::vrpixGetPixel(record->source, at.x, at.y);
            // The pixel has red in bits 16 to 23 and blue in the lowest byte, while a GDI colour
            // has them the other way round: 0x00112233 becomes 0x00332211. The top byte is
            // dropped.
            state.fillColour = (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
            // DrawFillSwatch reads the colour from the block, so the store must come first for the
            // swatch to follow the pointer.
            WriteDialogState(block, state);
            DrawFillSwatch(dialog, nullptr);
        }
    } while (win32::GetAsyncKeyState(win32::kVkLButton) < 0 ||
             win32::GetAsyncKeyState(win32::kVkRButton) < 0);
}

win32::Point MapSamplePoint(win32::Hwnd dialog, int32_t dx, int32_t dy) {
    const host::MqHandle block = StateOf(dialog);
    if (block == nullptr) return {};
    const CameraDialogState state = ReadDialogState(block);
    host::VideoFilterRecord* record = state.record != nullptr ? *state.record : nullptr;
    if (record == nullptr) return {};
    const host::Rect bounds = host::vrpixGetBounds(record->source);
    const int32_t sampleWidth = state.sample.right - state.sample.left;
    const int32_t sampleHeight = state.sample.bottom - state.sample.top;
    // An empty sample picture maps every point to the source's top left.
    const auto scale = [](int32_t sourceSize, int32_t sampleSize, int32_t offset) {
        if (sampleSize <= 0) return 0;
        // A source 640 wide shown in a sample 128 wide maps offset 64 to 640 / 128 * 64 = 320, and
        // the last offset 127 to 635, still within the source. The range test that follows matters
        // because converting a double too large for the integer is undefined.
        const double mapped = std::trunc(double(sourceSize) / double(sampleSize) * double(offset));
        return mapped >= -2147483648.0 && mapped <= 2147483647.0 ? int32_t(mapped) : 0;
    };
    return {scale(bounds.right - bounds.left, sampleWidth, dx),
            scale(bounds.bottom - bounds.top, sampleHeight, dy)};
}

void UpdateCursor(win32::Hwnd dialog) {
    const host::MqHandle block = StateOf(dialog);
    const CameraDialogState state = block != nullptr ? ReadDialogState(block) : CameraDialogState{};
    win32::Point pointer;
    win32::GetCursorPos(&pointer);
    win32::ScreenToClient(dialog, &pointer);
    // The block is tested before the rectangle, so without a state the arrow is shown. Cursors
    // loaded this way are shared, so loading one at each message leaves nothing to destroy.
    const win32::HCursor cursor = block != nullptr && Inside(state.sample, pointer.x, pointer.y)
                                      ? win32::LoadCursorA(Module().instance, kSampleCursor)
                                      : win32::LoadCursorA(nullptr, win32::kIdcArrow);
    win32::SetCursor(cursor);
}

} // namespace ebrane
