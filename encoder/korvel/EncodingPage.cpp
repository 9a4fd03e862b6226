// The Encoding page over the window stand-in's controls and the session's preset managers.
#include "encoder/korvel/EncodingPage.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/OptionsDialog.h"
#include "encoder/korvel/PresetQueries.h"
#include "encoder/korvel/PresetSummary.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Pens.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {
namespace {

constexpr uint32_t kTextCustomPreset = 2010;
constexpr uint32_t kTextNewPreset = 2011;
constexpr uint32_t kTextEntireSequence = 2012;
constexpr uint32_t kTextWorkArea = 2013;
constexpr uint32_t kTextFieldsNone = 2014;
constexpr uint32_t kTextUpperFirst = 2015;
constexpr uint32_t kTextLowerFirst = 2016;
constexpr uint32_t kTextEncodingCategory = 2001;
constexpr uint32_t kTextOverrideOn = 2008;
constexpr uint32_t kTextOverrideOff = 2009;
constexpr uint32_t kTextPreset = 2017;
constexpr uint32_t kTextRange = 2018;
constexpr uint32_t kTextMaximumRate = 2021;
constexpr uint32_t kTextForceVbr = 2022;
constexpr uint32_t kTextFields = 2023;
constexpr uint32_t kTextCustomName = 2070;
constexpr uint32_t kTextDescription = 2074;
constexpr char kTempPrefix[] = "Tondrel";
// The preset list's owner-drawn items, in pixels.
constexpr uint32_t kItemWidth = 200;
constexpr uint32_t kItemHeight = 16;
constexpr int32_t kTextInset = 2;
constexpr uint32_t kCopyPiece = 4096;

// A new file of the temporary folder; empty when there is no folder or no name could be made.
std::string NewTempFile() {
    const std::string& folder = Module().TemporaryFolder;
    if (folder.empty()) return {};
    char name[260] = {};
    if (win32::GetTempFileNameA(folder.c_str(), kTempPrefix, 0, name) == 0) return {};
    return name;
}

constexpr int32_t kEncodingControlIds[] = {
    1021, kIdPresetList, 1023,          kIdDescription, kIdEditPreset, 1027,           kIdExportRange,
    1032, kIdFieldOrder, kIdMaxBitrate, kIdForceVbr,    1036,          kIdComputedRate};

// An entry's record in the list's item value: the id in the low 32 bits, the system byte above.
win32::LParam EntryRecord(int32_t id, bool system) {
    return win32::LParam((uint64_t(system ? 1 : 0) << 32) | uint32_t(id));
}

void AddEntry(win32::Hwnd list, const std::string& text, int32_t id, bool system) {
    const win32::LResult index = win32::SendMessageA(list, win32::kCbAddString, 0,
                                                     win32::LParam(reinterpret_cast<intptr_t>(text.c_str())));
    if (index >= 0)
        win32::SendMessageA(list, win32::kCbSetItemData, uint64_t(index), EntryRecord(id, system));
}

void AddTexts(win32::Hwnd list, std::initializer_list<uint32_t> ids) {
    win32::SendMessageA(list, win32::kCbResetContent, 0, 0);
    for (const uint32_t id : ids) {
        const std::string text = KorvelText(id);
        win32::SendMessageA(list, win32::kCbAddString, 0,
                            win32::LParam(reinterpret_cast<intptr_t>(text.c_str())));
    }
}

// The text of an entry of the list; empty for an index it does not have.
std::string ItemText(win32::Hwnd list, int32_t index) {
    const win32::LResult length = win32::SendMessageA(list, win32::kCbGetLbTextLen, uint64_t(index), 0);
    if (length <= 0) return {};
    std::string text(size_t(length) + 1, '\0');
    win32::SendMessageA(list, win32::kCbGetLbText, uint64_t(index),
                        win32::LParam(reinterpret_cast<intptr_t>(text.data())));
    text.resize(size_t(length));
    return text;
}

bool IsChecked(uint32_t dialog, int32_t id) {
    return win32::SendDlgItemMessageA(dialog, id, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
}

} // namespace

CEncodingControls::CEncodingControls(CDVDConfigManager* userPresets, CDVDConfigManager* systemPresets)
    : userPresets_(userPresets), systemPresets_(systemPresets) {}

CEncodingControls::~CEncodingControls() = default;

int32_t CEncodingControls::EntryCount() const {
    const win32::LResult count = win32::SendDlgItemMessageA(dialog_, kIdPresetList, win32::kCbGetCount, 0, 0);
    return count > 0 ? int32_t(count) : 0;
}

int32_t CEncodingControls::Selection() const {
    return int32_t(win32::SendDlgItemMessageA(dialog_, kIdPresetList, win32::kCbGetCurSel, 0, 0));
}

void CEncodingControls::Select(int32_t index) const {
    win32::SendDlgItemMessageA(dialog_, kIdPresetList, win32::kCbSetCurSel, uint64_t(int64_t(index)), 0);
}

int32_t CEncodingControls::EntryId(int32_t index) const {
    const win32::LResult record =
        win32::SendDlgItemMessageA(dialog_, kIdPresetList, win32::kCbGetItemData, uint64_t(index), 0);
    return int32_t(uint32_t(uint64_t(record)));
}

bool CEncodingControls::EntryIsSystem(int32_t index) const {
    const win32::LResult record =
        win32::SendDlgItemMessageA(dialog_, kIdPresetList, win32::kCbGetItemData, uint64_t(index), 0);
    return ((uint64_t(record) >> 32) & 0xFF) != 0;
}

std::string CEncodingControls::EntryText(int32_t index) const {
    if (index < 0 || index >= EntryCount()) return {};
    return ItemText(win32::GetDlgItem(dialog_, kIdPresetList), index);
}

int32_t CEncodingControls::FirstCustomEntry() const {
    const int32_t count = EntryCount();
    for (int32_t i = 0; i < count; ++i) {
        if (EntryId(i) == kPresetCustom) return i;
    }
    return -1;
}

void CEncodingControls::SelectDefault() const {
    Select(EntryCount() > 0 && EntryId(0) == kPresetCustom ? 2 : 0);
}

void CEncodingControls::ListManager(CDVDConfigManager* manager, bool system) {
    const win32::Hwnd list = win32::GetDlgItem(dialog_, kIdPresetList);
    // The manager's end answer ends the list; an index it names emptily is passed over.
    std::u16string name;
    for (uint32_t i = 0; manager->OnGetNextPresetName(i, &name) == Tondrel::kVOk; ++i) {
        if (name.empty()) continue;
        bool leaveOut = false, second = false;
        std::u16string listed = name;
        if (manager->OnListNextPresetEx(i, system, &listed, &leaveOut, &second) == Tondrel::kVOk && leaveOut)
            continue;
        const std::string text = CodePageText(name);
        if (!text.empty()) AddEntry(list, text, int32_t(i), system);
    }
}

void CEncodingControls::FillPresetList() {
    const win32::Hwnd list = win32::GetDlgItem(dialog_, kIdPresetList);
    win32::SendMessageA(list, win32::kCbResetContent, 0, 0);
    if (userPresets_ != nullptr) {
        ListManager(userPresets_, false);
        AddEntry(list, KorvelText(kTextCustomPreset), kPresetCustom, false);
        AddEntry(list, "", kPresetSeparator, false);
    }
    if (systemPresets_ != nullptr) {
        ListManager(systemPresets_, true);
        AddEntry(list, "", kPresetSeparator, false);
        AddEntry(list, KorvelText(kTextNewPreset), kPresetNew, false);
    }
}

int32_t CEncodingControls::SelectPresetByName(const std::string& name) {
    const int32_t count = EntryCount();
    for (int32_t i = 0; i < count; ++i) {
        if (!win32::detail::EqualAsciiNoCase(EntryText(i), name)) continue;
        Select(EntryId(i) == kPresetCustom ? i + 2 : i);
        return Selection();
    }
    SelectDefault();
    return Selection();
}

void CEncodingControls::SkipUnselectable(int32_t index) const {
    if (index < 0 || index >= EntryCount()) return;
    const int32_t id = EntryId(index);
    if (id == kPresetCustom)
        Select(index + 2);
    else if (id == kPresetSeparator)
        Select(index + 1);
}

void CEncodingControls::LoadSelectedPreset(int32_t index) {
    if (index < 0 || index >= EntryCount()) return;
    settings_.presetId = EntryId(index);
    const bool system = EntryIsSystem(index);
    settings_.presetList = system ? 1 : 0;
    CDVDConfigManager* manager = system ? systemPresets_ : userPresets_;
    if (manager == nullptr || settings_.presetId < 0) return;
    const uint32_t id = uint32_t(settings_.presetId);
    const Tondrel::VResult loaded =
        system ? manager->LoadSystemPresetData(id) : manager->OnLoadPresetData(id);
    if (loaded != Tondrel::kVOk) return; // the page keeps the stream it had
    auto stream = std::make_unique<korvel::PresetStream>();
    if (Tondrel::WritePreset(*stream, manager->CurrentPreset()) != Tondrel::kVOk) return;
    (void)stream->Seek(0);
    preset_ = std::move(stream);
    ShowPresetDescription();
    (void)preset_->Seek(0);
    settings_.presetName = EntryText(index);
}

void CEncodingControls::ShowPresetDescription() {
    std::string description;
    if (preset_ != nullptr) {
        (void)preset_->Seek(0);
        Tondrel::Preset preset;
        if (Tondrel::ReadPreset(*preset_, &preset) == Tondrel::kVOk) {
            std::u16string wide = win32::detail::Utf8ToUtf16(preset.description);
            if (wide.size() > 256) wide.resize(256);
            description = CodePageText(wide);
        }
        (void)preset_->Seek(0);
    }
    win32::SetDlgItemTextA(dialog_, kIdDescription, description.c_str());
}

void CEncodingControls::FieldsFromPreset() {
    settings_.fields = preset_ != nullptr ? PresetFieldOrder(*preset_) : 0;
    win32::SendDlgItemMessageA(dialog_, kIdFieldOrder, win32::kCbSetCurSel, uint64_t(settings_.fields), 0);
}

void CEncodingControls::MarkCustomIfChanged() {
    const int32_t selected = Selection();
    if (selected >= 0 && selected < EntryCount() && EntryId(selected) == kPresetCustom) return;
    const int32_t order = preset_ != nullptr ? PresetFieldOrder(*preset_) : 0;
    if (settings_.fields == order && settings_.estimate.maxBitrate == 0) return;
    const int32_t custom = FirstCustomEntry();
    if (custom >= 0) Select(custom);
    settings_.presetId = kPresetCustom;
}

void CEncodingControls::ComputeRate() {
    ComputeBitRate(dialog_, settings_.estimate, preset_.get(), capacityMB_);
}

void CEncodingControls::PresetReset() {
    win32::SendDlgItemMessageA(dialog_, kIdMaxBitrate, win32::kBmSetCheck, win32::kBstUnchecked, 0);
    win32::EnableWindow(win32::GetDlgItem(dialog_, kIdForceVbr), false);
    ComputeRate();
    FieldsFromPreset();
    settings_.estimate.recomputed = 1;
}

void CEncodingControls::Create(Hwnd dialog) {
    if (dialog == 0) return;
    dialog_ = dialog;
    preset_.reset();
    FillPresetList();
    SelectDefault();
    if (!settings_.presetName.empty()) SelectPresetByName(settings_.presetName);
    LoadSelectedPreset(Selection());
    const win32::Hwnd range = win32::GetDlgItem(dialog, kIdExportRange);
    AddTexts(range, {kTextEntireSequence, kTextWorkArea});
    win32::SendMessageA(range, win32::kCbSetCurSel, settings_.estimate.exportRange != 0 ? 1 : 0, 0);
    const win32::Hwnd fields = win32::GetDlgItem(dialog, kIdFieldOrder);
    AddTexts(fields, {kTextFieldsNone, kTextUpperFirst, kTextLowerFirst});
    win32::SendMessageA(fields, win32::kCbSetCurSel, 0, 0);
    const bool maximum = settings_.estimate.maxBitrate != 0;
    win32::SendDlgItemMessageA(dialog, kIdMaxBitrate, win32::kBmSetCheck,
                               maximum ? win32::kBstChecked : win32::kBstUnchecked, 0);
    win32::EnableWindow(win32::GetDlgItem(dialog, kIdForceVbr), maximum);
    win32::SendDlgItemMessageA(dialog, kIdForceVbr, win32::kBmSetCheck,
                               settings_.estimate.forceVBR ? win32::kBstChecked : win32::kBstUnchecked, 0);
    settings_.exportAudio = 1;
    settings_.exportVideo = 1;
    settings_.notEnoughSpace = 0;
    FieldsFromPreset();
}

void CEncodingControls::Load() {
    if (dialog_ != 0) ComputeRate();
}

void CEncodingControls::Show() {
    ShowControls(kEncodingControlIds, std::size(kEncodingControlIds), true);
}

void CEncodingControls::Hide() {
    ShowControls(kEncodingControlIds, std::size(kEncodingControlIds), false);
}

void CEncodingControls::ChoosePreset() {
    SkipUnselectable(Selection());
    const int32_t selected = Selection();
    if (selected < 0 || selected >= EntryCount()) return;
    const int32_t previousId = settings_.presetId;
    const int32_t previousList = settings_.presetList;
    int32_t previous = -1;
    for (int32_t i = 0, count = EntryCount(); i < count && previous < 0; ++i) {
        const bool match = previousId == kPresetCustom
                               ? EntryId(i) == kPresetCustom
                               : EntryId(i) == previousId && int32_t(EntryIsSystem(i)) == previousList;
        if (match) previous = i;
    }
    const std::string previousText = EntryText(previous);
    if (EntryId(selected) == kPresetNew) {
        if (EditPreset() == 0) {
            PresetReset();
        } else if (previousId == kPresetCustom) {
            Select(FirstCustomEntry());
            settings_.presetId = previousId;
            settings_.presetList = previousList;
        } else {
            LoadSelectedPreset(SelectPresetByName(previousText));
        }
    } else {
        LoadSelectedPreset(selected);
        PresetReset();
    }
    settings_.presetName = EntryText(Selection());
}

int32_t CEncodingControls::OnCommand(uint16_t code, int32_t id, Hwnd /*control*/, int32_t* handled) {
    const bool mine = id == kIdPresetList || id == kIdEditPreset || id == kIdExportRange ||
                      id == kIdFieldOrder || id == kIdMaxBitrate || id == kIdForceVbr;
    if (!mine || dialog_ == 0) return Handled(handled, mine && dialog_ != 0);
    Handled(handled, true);
    settings_.estimate.recomputed = 0;
    switch (id) {
    case kIdPresetList:
        if (code == win32::kCbnSelChange) ChoosePreset();
        break;
    case kIdEditPreset:
        if (code == win32::kBnClicked) EditChosenPreset();
        break;
    case kIdExportRange:
        if (code != win32::kCbnSelChange) break;
        settings_.estimate.exportRange =
            win32::SendDlgItemMessageA(dialog_, kIdExportRange, win32::kCbGetCurSel, 0, 0) == 1 ? 1 : 0;
        ComputeRate();
        break;
    case kIdFieldOrder:
        if (code != win32::kCbnSelChange) break;
        switch (win32::SendDlgItemMessageA(dialog_, kIdFieldOrder, win32::kCbGetCurSel, 0, 0)) {
        case 1:
            settings_.fields = 1;
            break;
        case 2:
            settings_.fields = 2;
            break;
        default:
            settings_.fields = 0;
            break;
        }
        MarkCustomIfChanged();
        break;
    case kIdMaxBitrate:
        if (code != win32::kBnClicked) break;
        ComputeRate();
        MarkCustomIfChanged();
        break;
    case kIdForceVbr:
        if (code != win32::kBnClicked) break;
        settings_.estimate.forceVBR = IsChecked(dialog_, kIdForceVbr) ? 1 : 0;
        ComputeRate();
        break;
    default:
        break;
    }
    return 0;
}

std::string CEncodingControls::StreamPresetName() const {
    if (preset_ == nullptr) return {};
    char16_t name[260] = {};
    PresetName(*preset_, name);
    return CodePageText(name);
}

void CEncodingControls::EditChosenPreset() {
    const std::string kept = StreamPresetName();
    if (EditPreset() == 0) {
        settings_.estimate.maxBitrate = 0;
        PresetReset();
    } else if (settings_.presetId == kPresetCustom) {
        Select(FirstCustomEntry());
    } else {
        preset_.reset();
        LoadSelectedPreset(SelectPresetByName(kept));
    }
    settings_.presetName = EntryText(Selection());
}

int32_t CEncodingControls::CopyPresetToTempFile() {
    if (preset_ == nullptr) return 0;
    const std::string path = NewTempFile();
    if (path.empty()) return 0;
    auto port = std::make_unique<Tondrel::CFilePort>();
    if (port->Open(path.c_str(), true) != Tondrel::kVOk) return 0;
    if (preset_->Seek(0) != Tondrel::kVOk) return 0;
    uint64_t left = preset_->Size();
    std::vector<uint8_t> piece(kCopyPiece);
    while (left > 0) {
        const uint32_t want = uint32_t(std::min<uint64_t>(left, kCopyPiece));
        uint32_t got = 0;
        if (preset_->Read(piece.data(), want, &got) != Tondrel::kVOk || got == 0) return 0;
        if (port->Write(piece.data(), got) != Tondrel::kVOk) return 0;
        left -= got;
    }
    if (port->Seek(0) != Tondrel::kVOk) return 0;
    preset_ = std::move(port);
    return 1;
}

void CEncodingControls::RefillIfChanged() {
    if (userPresets_ == nullptr || !userPresets_->OnIsPresetListChanged()) return;
    FillPresetList();
}

int32_t CEncodingControls::EditPreset() {
    if (userPresets_ == nullptr) return 1;
    CKorvelEncOptionsDialog dialog;
    userPresets_->SetSystemListMode(true);
    (void)dialog.SetConfigManager(userPresets_);
    (void)dialog.Init(ProvideService);
    const bool isNew = settings_.presetId == kPresetNew;
    // An edit of the chosen preset opens the dialog on it (a copy the dialog reads); a new one on
    // the dialog's own choice.
    if (!isNew && preset_ != nullptr) {
        (void)CopyPresetToTempFile();
        (void)preset_->Seek(0);
        (void)dialog.LoadPresetData(*preset_);
    }
    dialog.SetEnabledElements(1, false);
    const Tondrel::VResult status = dialog.DoDialog(0, nullptr, isNew ? 0 : 1);
    userPresets_->SetSystemListMode(false);
    if (status != 0) {
        RefillIfChanged();
        return 1;
    }
    if (!dialog.UserInteracted() && settings_.presetId != kPresetCustom && !isNew) return 0;

    // The dialog's preset goes into a file of its own; errors while writing leave what was written.
    preset_.reset();
    const std::string path = NewTempFile();
    auto port = std::make_unique<Tondrel::CFilePort>();
    std::string name;
    if (!path.empty() && port->Open(path.c_str(), true) == Tondrel::kVOk) {
        Tondrel::CWriteStream out(*port, Tondrel::ByteOrder::kLittle);
        (void)dialog.SaveCurrentPresetData(out);
        (void)port->Seek(0);
        char16_t wide[260] = {};
        PresetName(*port, wide);
        name = CodePageText(wide);
        (void)port->Seek(0);
    }
    RefillIfChanged();
    if (!isNew && name == KorvelText(kTextCustomName)) {
        Select(FirstCustomEntry());
        settings_.presetId = kPresetCustom;
        settings_.tempPresetPath = path;
        preset_ = std::move(port);
        ShowPresetDescription();
        return 0;
    }
    SelectDefault();
    if (!name.empty()) {
        const int32_t count = EntryCount();
        for (int32_t step = 1; step <= count; ++step) {
            const int32_t i = step % count; // after the first entry, wrapping around
            if (!win32::detail::EqualAsciiNoCase(EntryText(i), name)) continue;
            if (EntryId(i) != kPresetCustom) Select(i);
            break;
        }
    }
    LoadSelectedPreset(Selection());
    return 0;
}

CSummary* CEncodingControls::GetSummary() {
    summary_.RemoveAll();
    summary_.AddCategory(KorvelText(kTextPreset));
    summary_.SetItem(
        0, "", settings_.estimate.maxBitrate != 0 ? KorvelText(kTextCustomPreset) : settings_.presetName);
    std::string description =
        dialog_ != 0 ? win32::WindowText(win32::GetDlgItem(dialog_, kIdDescription)) : "";
    if (description.size() > 256) description.resize(256);
    if (!description.empty()) summary_.SetItem(0, KorvelText(kTextDescription), description);
    if (preset_ != nullptr && userPresets_ != nullptr) {
        (void)preset_->Seek(0);
        CPresetSummary presetSummary(*userPresets_);
        (void)presetSummary.Summarize(*preset_, &summary_);
        (void)preset_->Seek(0);
    }
    summary_.AddCategory(KorvelText(kTextEncodingCategory));
    const size_t encoding = summary_.GetCategoryCount() - 1;
    summary_.SetItem(encoding, KorvelText(kTextRange),
                     KorvelText(settings_.estimate.exportRange == 1 ? kTextWorkArea : kTextEntireSequence));
    const uint32_t fields = settings_.fields == 1   ? kTextUpperFirst
                            : settings_.fields == 2 ? kTextLowerFirst
                                                    : kTextFieldsNone;
    summary_.SetItem(encoding, KorvelText(kTextFields), KorvelText(fields));
    summary_.SetItem(encoding, KorvelText(kTextMaximumRate),
                     KorvelText(settings_.estimate.maxBitrate != 0 ? kTextOverrideOn : kTextOverrideOff));
    summary_.SetItem(encoding, KorvelText(kTextForceVbr),
                     KorvelText(settings_.estimate.forceVBR != 0 ? kTextOverrideOn : kTextOverrideOff));
    return &summary_;
}

int32_t CEncodingControls::OnMeasureItem(int32_t id, MeasureItemStruct* item) {
    if (id != kIdPresetList || item == nullptr) return 1;
    item->itemWidth = kItemWidth;
    item->itemHeight = kItemHeight;
    return 1;
}

int32_t CEncodingControls::OnDrawItem(int32_t id, DrawItemStruct* item) {
    if (id != kIdPresetList || item == nullptr || item->hDC == nullptr) return 1;
    const gdi::HDC dc = item->hDC;
    const win32::Rect& area = item->rcItem;
    if ((item->itemState & win32::kOdsFocus) != 0) win32::DrawFocusRect(dc, &area);
    if (item->itemID == win32::kNoItem) return 1; // an empty selection field: no entry to draw
    const auto entryId = int32_t(uint32_t(uint64_t(item->itemData)));
    const bool separator = entryId == kPresetSeparator;
    const bool highlighted = (item->itemState & win32::kOdsSelected) != 0 && !separator;
    const uint32_t keptText = highlighted
                                  ? gdi::SetTextColor(dc, win32::GetSysColor(win32::kColorHighlightText))
                                  : gdi::kClrInvalid;
    const int32_t keptMode = gdi::SetBkMode(dc, gdi::kTransparent);
    gdi::HBRUSH brush =
        gdi::CreateSolidBrush(highlighted ? win32::GetSysColor(win32::kColorHighlight) : gdi::GetBkColor(dc));
    if (brush != nullptr) win32::FillRect(dc, &area, brush);
    if (separator) {
        gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, win32::GetSysColor(win32::kColorBtnShadow));
        const gdi::HPEN keptPen = pen != nullptr ? gdi::SelectObject(dc, pen) : nullptr;
        const int32_t middle = (area.top + area.bottom) / 2;
        gdi::MoveToEx(dc, area.left, middle, nullptr);
        gdi::LineTo(dc, area.right, middle);
        if (keptPen != nullptr) gdi::SelectObject(dc, keptPen);
        if (pen != nullptr) gdi::DeleteObject(pen);
    } else {
        const std::string text = ItemText(item->hwndItem, int32_t(item->itemID));
        const gdi::HFONT keptFont = gdi::SelectObject(dc, gdi::GetDefaultGuiFont());
        win32::Rect inset = area;
        inset.left += kTextInset;
        win32::DrawTextA(dc, text.c_str(), int32_t(text.size()), &inset,
                         win32::kDtLeft | win32::kDtSingleLine | win32::kDtVCenter | win32::kDtNoPrefix);
        if (keptFont != nullptr) gdi::SelectObject(dc, keptFont);
    }
    if (keptMode != 0) gdi::SetBkMode(dc, keptMode);
    if (keptText != gdi::kClrInvalid) gdi::SetTextColor(dc, keptText);
    if (brush != nullptr) gdi::DeleteObject(brush);
    return 1;
}

void CEncodingControls::Cleanup() {
    preset_.reset();
}

} // namespace korvel
