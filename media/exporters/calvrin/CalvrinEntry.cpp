// Calvrin's selectors: the exporter's description and QuickTime's start, the compressor names and sound
// compressors it keeps in the host's class data, their descriptions, and the compressors' settings.
#include "media/exporters/calvrin/CalvrinEntry.h"

#include "base/ByteOrder.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/IvraneWindows.h"
#include "outside/win32/Modules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace calvrin {

namespace {

using byteorder::GetLE32;
using byteorder::PutLE32;

// Returned by the two list selectors when the index has no entry. VideoCompressor also returns it
// while the name list is not in the class data.
constexpr int32_t kPastTheLast = 1;
constexpr int32_t kNothingToDo = 5;
constexpr int32_t kFailed = 9;

// Class data: QuickTime's compressor name list, and a handle of the usable sound compressors'
// 20-byte descriptions.
constexpr uint32_t kNamesKey = host::LowFirstCode('N', 'A', 'M', 'E');
constexpr uint32_t kSoundKey = host::LowFirstCode('C', 'O', 'M', 'P');
constexpr size_t kDescriptionBytes = 20;

constexpr uint32_t kMovieFile = host::FourCC('M', 'o', 'o', 'V');
constexpr uint32_t kAnyCompressor = host::FourCC('?', '?', '?', '?');
constexpr uint32_t kCinepak = host::FourCC('c', 'v', 'i', 'd');
constexpr uint32_t kSoundCompressor = host::FourCC('s', 'c', 'o', 'm');
constexpr uint32_t kOptionsDialog = host::FourCC('o', 'p', 't', 'd');
constexpr uint32_t kWaveInfo = host::FourCC('w', 'a', 'v', 'e');
// The oldest QuickTime the exporter runs on as it is.
constexpr int32_t kLeastVersion = 0x0403;
// The component selector of a compressor's own settings dialog.
constexpr int16_t kSettingsSelector = 11;
// The profile's list of sound compressors not to offer.
constexpr char kCodecSection[] = "codec";
constexpr char kExcludeKey[] = "QTAudCodecExclude";
constexpr uint32_t kExcludeLength = 100;

// The sound formats 'RAW ' takes: every sample kind (mask 15) at five rates.
constexpr int32_t kRawRates[] = {11025, 22050, 32000, 44100, 48000};
// The kind mask is a sum of 1 for 8-bit mono, 2 for 8-bit stereo, 4 for 16-bit mono and 8 for
// 16-bit stereo, so 15 is all four. SoundFormat builds its narrower masks from the same bits.
constexpr uint32_t kEveryKind = 15;
// Sound compressor flags: the inputs it takes.
constexpr uint32_t kTakes8Bit = 1, kTakes16Bit = 4, kTakesStereo = 8;
// Cinepak's options block: improve low data rates, lower frame rate, increase compression.
constexpr uint8_t kCinepakDefaults[3] = {0, 0, 1};
// Its dialog: OK and Cancel, and the check boxes of increase compression, lower frame rate and improve
// low data rates with the block's bytes they show.
constexpr int32_t kCinepakDialog = 1000;
constexpr int32_t kDialogOk = 1, kDialogCancel = 2;
// Each pair is a check box and the index of its byte in the block. The boxes run opposite to the
// bytes, so both directions of CinepakDialogProc go through this table to stay in step.
constexpr std::pair<int32_t, size_t> kCinepakBoxes[] = {{4, 2}, {5, 1}, {6, 0}};

// Compressor-description and sound-format record fields.
constexpr size_t kDepthsField = 265;
// These offsets belong to packed records, and many are odd. Four-byte fields are therefore written
// bytewise through PutLE32, while the fields from 294 to 297 are single bytes.
constexpr size_t kConstantField = 269;
constexpr size_t kEightBitField = 294;
constexpr size_t kRateConstrainField = 295;
constexpr size_t kSettingsDialogField = 296;
constexpr size_t kTemporalField = 297;
constexpr size_t kQualityField = 307;
constexpr size_t kFlagsField = 311;
constexpr size_t kSoundDialogField = 8;
constexpr size_t kSoundNameField = 9;
// The same offset as kDepthsField, but in the sound-format record, where it holds a reference to a
// host memory block instead of depth bits.
constexpr size_t kFormatListField = 265;

// Gives null when the parameters or their callbacks are missing. FormatList, KeptState and
// KeepState each test for that null, so callers pass the result on unchecked.
const host::MemoryFunctions* Memory(const host::HostStandardParams* parms) {
    return parms != nullptr && parms->callbacks != nullptr ? parms->callbacks->memory : nullptr;
}

// Subtypes the profile excludes, as decimal numbers separated by commas (spaces after a comma
// skipped).
std::vector<uint32_t> ExcludedSubtypes() {
    // One byte more than the longest text taken, for the terminator. The zero fill leaves an empty
    // string, and so an empty result, if nothing is written.
    char text[kExcludeLength + 1] = {};
    host::MqGetPrivateProfileString(kCodecSection, kExcludeKey, "", text, sizeof text, "");
    std::vector<uint32_t> subtypes;
    for (const char* at = text; *at != '\0';) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 10);
        // strtoul leaves end at the start when it finds no digits, which tells a real 0 from no
        // number. With "12x, 34" it reads 12, the loop below skips the x up to the comma, then the
        // comma and the space, and the next pass reads 34.
        if (end != at) subtypes.push_back(uint32_t(value));
        at = end != at ? end : at + 1;
        while (*at != '\0' && *at != ',') ++at;
        if (*at == ',') ++at;
        while (*at == ' ') ++at;
    }
    return subtypes;
}

// The usable sound compressors' descriptions, 20 bytes each (type, subtype, maker, flags, mask).
host::MqHandle SoundCompressors() {
    const std::vector<uint32_t> excluded = ExcludedSubtypes();
    std::vector<uint8_t> bytes;
    qt::ComponentDescription looking;
    // Only the type is set, so the walk is over sound compressors whatever their subtype or maker.
    looking.componentType = kSoundCompressor;
    for (qt::Component c = qtFindNextComponent(nullptr, &looking); c != nullptr;
         c = qtFindNextComponent(c, &looking)) {
        qt::ComponentDescription d;
        // A component that can't describe itself is left out, and the walk goes on from it.
        if (qtGetComponentInfo(c, &d, nullptr, nullptr, nullptr) != qt::noErr) continue;
        if (std::find(excluded.begin(), excluded.end(), d.componentSubType) != excluded.end()) continue;
        uint8_t entry[kDescriptionBytes];
        // The five fields are stored low byte first at fixed offsets. SoundFormat reads the
        // subtype back at 4 and the flags at 12, so both places must change together.
        PutLE32(entry, d.componentType);
        PutLE32(entry + 4, d.componentSubType);
        PutLE32(entry + 8, d.componentManufacturer);
        PutLE32(entry + 12, d.componentFlags);
        PutLE32(entry + 16, d.componentFlagsMask);
        bytes.insert(bytes.end(), entry, entry + kDescriptionBytes);
    }
    // With no usable compressor the handle is still made, with size 0. SoundFormat then counts no
    // entries and offers only the raw format.
    host::MqHandle handle = host::MqNewHandle(int32_t(bytes.size()));
    if (handle != nullptr && !bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// Fills the exporter's description, starts QuickTime, then makes the two lists that later
// selectors read from the class data. The record is filled first, so it is written even when
// QuickTime does not start.
int32_t Startup(uint8_t* record) {
    if (record == nullptr) return kFailed;
    PutLE32(record + 4, kMovieFile);
    PutLE32(record + 8, kAnyCompressor);
    PutLE32(record + 16, 1);
    PutLE32(record + 20, 1);
    PutLE32(record + 32, 1);
    // Ten bytes are the nine letters and the terminator.
    std::memcpy(record + 40, "QuickTime", 10);
    if (qtQTInitialize() != qt::noErr) return kFailed;
    // Too old a QuickTime is ended again; the lists are still made.
    const int32_t version = qtQTVersion();
    if (version == 0 || version < kLeastVersion) qtQTTerminate();
    // Each list is made only when its class data is empty, so a repeated start reuses what is
    // there. From here the class data owns the name list, until Shutdown disposes of it.
    if (host::GetClassData(kNamesKey) == nullptr) {
        qt::CodecNameList* names = nullptr;
        if (qtGetCodecNameList(&names, 1) != qt::noErr || names == nullptr) return kFailed;
        host::SetClassData(kNamesKey, names);
    }
    if (host::GetClassData(kSoundKey) == nullptr) host::SetClassData(kSoundKey, SoundCompressors());
    return kDone;
}

int32_t Shutdown() {
    if (auto* names = static_cast<qt::CodecNameList*>(host::GetClassData(kNamesKey))) {
        qtDisposeCodecNameList(names);
        // Cleared so that no later call reaches the disposed list: VideoCompressor then reports no
        // entries, and a new Startup fetches the names again.
        host::SetClassData(kNamesKey, nullptr);
    }
    return kDone;
}

// Describes one entry of the name list, with index counted from 0. The codec is opened only to ask
// about its settings dialog and is closed again before the return.
int32_t VideoCompressor(uint8_t* record, int32_t index) {
    const auto* names = static_cast<const qt::CodecNameList*>(host::GetClassData(kNamesKey));
    if (record == nullptr || names == nullptr || index < 0 || index >= names->count) return kPastTheLast;
    const qt::CodecNameEntry& entry = names->list[index];
    PutLE32(record + 4, entry.cType);
    // A Pascal string: byte 0 is the length and the text starts at byte 1. At most 31 characters
    // are copied.
    std::memcpy(record + 8, entry.typeName + 1, std::min<size_t>(entry.typeName[0], 31));
    qt::CodecInfo info;
    // A failed query is replaced by a blank info, so the entry is still listed, with no depths and
    // with the flags taken from it at 0.
    if (qtGetCodecInfo(&info, entry.cType, entry.codec) != qt::noErr) info = qt::CodecInfo{};
    // One bit per depth: 4 for 8-bit, 8 for 16-bit, 16 for 24-bit and 32 for 32-bit. A codec with
    // the 24-bit and 32-bit formats gives 48.
    uint32_t depths = 0;
    if ((info.formatFlags & qt::codecInfoDepth8) != 0) depths |= 4;
    if ((info.formatFlags & qt::codecInfoDepth16) != 0) depths |= 8;
    if ((info.formatFlags & qt::codecInfoDepth24) != 0) depths |= 16;
    if ((info.formatFlags & qt::codecInfoDepth32) != 0) depths |= 32;
    PutLE32(record + kDepthsField, depths);
    PutLE32(record + kConstantField, 60);
    record[kEightBitField] = 1;
    record[kRateConstrainField] = (info.compressFlags & qt::codecInfoDoesRateConstrain) != 0 ? 1 : 0;
    qt::MovieExportComponent codec = qtOpenDefaultComponent(kImageCompressor, entry.cType);
    record[kSettingsDialogField] =
        codec != nullptr && qtCallComponentCanDo(codec, kSettingsSelector) != 0 ? 1 : 0;
    if (codec != nullptr) qtCloseComponent(codec);
    record[kTemporalField] = (info.compressFlags & qt::codecInfoDoesTemporal) != 0 ? 1 : 0;
    PutLE32(record + kQualityField, 0xFFFFFFFFu);
    PutLE32(record + kFlagsField, 0xFFFFFFFFu);
    return kDone;
}

// A list of accepted formats in host memory: per entry a 32-bit kind mask and a 32-bit rate (-1 any).
uint32_t FormatList(const host::MemoryFunctions* memory,
                    const std::vector<std::pair<uint32_t, int32_t>>& entries) {
    // A result of 0 means no list was made. Otherwise the block holds 8 bytes per entry, so the
    // five raw rates take 40, and its reference passes to the record.
    if (memory == nullptr || memory->newBlock == nullptr) return 0;
    const uint32_t made = memory->newBlock(int32_t(entries.size() * 8));
    auto* block = made != 0 ? static_cast<uint8_t*>(memory->address(made)) : nullptr;
    if (block == nullptr) return 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        PutLE32(block + i * 8, entries[i].first);
        PutLE32(block + i * 8 + 4, uint32_t(entries[i].second));
    }
    return made;
}

// Index 0 is the raw format, and the kept compressors follow from index 1. Unlike VideoCompressor,
// this takes the host's parameters, because the format list lives in host memory.
int32_t SoundFormat(const host::HostStandardParams* parms, uint8_t* record, int32_t index) {
    if (record == nullptr || index < 0) return kPastTheLast;
    if (index == 0) {
        PutLE32(record + 4, kRawSound);
        std::vector<std::pair<uint32_t, int32_t>> rates;
        for (const int32_t rate : kRawRates) rates.emplace_back(kEveryKind, rate);
        PutLE32(record + kFormatListField, FormatList(Memory(parms), rates));
        return kDone;
    }
    auto handle = static_cast<host::MqHandle>(host::GetClassData(kSoundKey));
    if (handle == nullptr) return kPastTheLast;
    const auto count = size_t(host::MqGetHandleSize(handle)) / kDescriptionBytes;
    // Index equal to count is still valid, because entries start at 1. A handle of 60 bytes holds
    // 3 entries: index 3 reads at offset 40, and index 4 is past the last.
    if (size_t(index) > count) return kPastTheLast;
    const auto* entry = static_cast<const uint8_t*>(*handle) + (size_t(index) - 1) * kDescriptionBytes;
    const uint32_t subtype = GetLE32(entry + 4);
    const uint32_t flags = GetLE32(entry + 12);
    uint8_t name[256] = {};
    if (const qt::OSErr error = qtGetCompressionName(subtype, name); error != qt::noErr) return error;
    PutLE32(record + 4, subtype);
    // At most 255 characters from offset 9, so the copy ends at 263 at the latest and does not
    // reach the format list at 265.
    std::memcpy(record + kSoundNameField, name + 1, name[0]);
    qt::MovieExportComponent compressor = qtOpenDefaultComponent(kSoundCompressor, subtype);
    int32_t dialog = 0;
    record[kSoundDialogField] =
        compressor != nullptr && qtSoundComponentGetInfo(compressor, nullptr, kOptionsDialog, &dialog) == 0 &&
                dialog != 0
            ? 1
            : 0;
    if (compressor != nullptr) qtCloseComponent(compressor);
    const bool eight = (flags & kTakes8Bit) != 0, sixteen = (flags & kTakes16Bit) != 0;
    const bool stereo = (flags & kTakesStereo) != 0;
    uint32_t list = 0;
    // A compressor that takes both sample sizes and stereo gets no list, and the field stays 0.
    // Otherwise a single entry gives the mask at any rate: 8-bit with stereo gives 1 + 2 = 3,
    // 16-bit mono gives 4, and both sizes in mono give 5.
    if (!(eight && sixteen && stereo)) {
        const uint32_t mask = (eight ? 1 + (stereo ? 2 : 0) : 0) + (sixteen ? 4 + (stereo ? 8 : 0) : 0);
        list = FormatList(Memory(parms), {{mask, -1}});
    }
    PutLE32(record + kFormatListField, list);
    return kDone;
}

// The kept state block of a settings record: its bytes (empty for none).
std::vector<uint8_t> KeptState(const host::MemoryFunctions* memory, uint32_t reference) {
    if (memory == nullptr || reference == 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(memory->address(reference));
    const int32_t size = memory->size(reference);
    // The bytes are copied out, so the result stays usable after KeepState disposes of the block
    // they came from.
    return bytes != nullptr && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// Replaces the record's state block by a new one of the bytes (none when they are empty).
void KeepState(const host::MemoryFunctions* memory, uint8_t* record, const std::vector<uint8_t>& bytes) {
    if (memory == nullptr) return;
    uint32_t made = 0;
    if (!bytes.empty()) {
        made = memory->newBlock(int32_t(bytes.size()));
        auto* block = made != 0 ? static_cast<uint8_t*>(memory->address(made)) : nullptr;
        // The old block is disposed of only once the new one is filled. When no memory can be had,
        // the record keeps its previous reference and state.
        if (block == nullptr) return;
        std::memcpy(block, bytes.data(), bytes.size());
    }
    if (const uint32_t kept = GetLE32(record + 4); kept != 0) memory->dispose(kept);
    PutLE32(record + 4, made);
}

// Cinepak's options dialog over the 3-byte block (its address the dialog's user data): check boxes 4,
// 5 and 6 show bytes 2, 1 and 0; OK stores them and closes, Cancel closes.
intptr_t CinepakDialogProc(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        // The block's address is kept with the window, since later messages don't carry it. The
        // block must stay in place until the dialog closes.
        win32::SetWindowLongPtrA(dialog, win32::kGwlUserData, lParam);
        const auto* block = reinterpret_cast<const uint8_t*>(lParam);
        for (const auto& [box, byte] : kCinepakBoxes)
            win32::SendDlgItemMessageA(dialog, box, win32::kBmSetCheck,
                                       block[byte] != 0 ? win32::kBstChecked : win32::kBstUnchecked, 0);
        return 1;
    }
    if (message != win32::kWmCommand) return 0;
    // The low 16 bits of wParam hold the control's identifier; the high bits hold the notification
    // code and are masked off.
    const auto id = int32_t(wParam & 0xFFFF);
    if (id == kDialogOk) {
        auto* block = reinterpret_cast<uint8_t*>(win32::GetWindowLongPtrA(dialog, win32::kGwlUserData));
        for (const auto& [box, byte] : kCinepakBoxes)
            block[byte] =
                win32::SendDlgItemMessageA(dialog, box, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
        win32::EndDialog(dialog, kDialogOk);
        return 1;
    }
    if (id == kDialogCancel) {
        win32::EndDialog(dialog, kDialogCancel);
        return 1;
    }
    return 0;
}

// Cinepak goes to the exporter's own dialog, and other types to the codec's. A type with no codec
// to open counts as done, and the record is left alone.
int32_t VideoSettings(const host::HostStandardParams* parms, uint8_t* record) {
    if (record == nullptr) return kFailed;
    const host::MemoryFunctions* memory = Memory(parms);
    const uint32_t type = GetLE32(record);
    std::vector<uint8_t> state = KeptState(memory, GetLE32(record + 4));
    if (type == kCinepak) {
        // Cinepak's own options: the block is made with its defaults when missing, then shown in the
        // exporter's dialog.
        if (state.size() != sizeof kCinepakDefaults)
            KeepState(memory, record, {std::begin(kCinepakDefaults), std::end(kCinepakDefaults)});
        // Read again, because KeepState may have put a new reference in the record.
        const uint32_t kept = GetLE32(record + 4);
        auto* block = kept != 0 && memory != nullptr ? static_cast<uint8_t*>(memory->address(kept)) : nullptr;
        // The dialog writes straight into the host's block on OK, so nothing has to be stored
        // afterwards. After Cancel the block stays as it was, or at the defaults just made.
        if (block != nullptr)
            host::zdmModalDialog(win32::ModuleOfAddress(reinterpret_cast<const void*>(&CinepakDialogProc)),
                                 kCinepakDialog, &CinepakDialogProc, win32::LParam(block));
        return kDone;
    }
    qt::MovieExportComponent codec = qtOpenDefaultComponent(kImageCompressor, type);
    if (codec == nullptr) return kDone;
    qt::Handle settings = qtNewHandle(int32_t(state.size()));
    if (settings != nullptr) {
        if (!state.empty()) std::memcpy(settings->bytes.data(), state.data(), state.size());
        // With no kept state the codec is given nothing and starts from its own settings.
        if (!state.empty()) qtImageCodecSetSettings(codec, settings);
        // Where the dialog shows: the current port's bounds in global coordinates, else a default box.
        qt::Rect where{100, 100, 300, 300};
        qt::GrafPtr port = nullptr;
        qtGetPort(&port);
        if (port != nullptr) {
            qt::Rect bounds;
            ::GetPortBounds(port, &bounds);
            // A QuickDraw point is vertical first, then horizontal. Both corners are converted in
            // place, and the rectangle is rebuilt from them in the order top, left, bottom, right.
            qt::Point topLeft{bounds.top, bounds.left}, bottomRight{bounds.bottom, bounds.right};
            qtLocalToGlobal(&topLeft);
            qtLocalToGlobal(&bottomRight);
            where = qt::Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        }
        // Only a result of 0 replaces the kept state. On any other result the record still refers
        // to the earlier block.
        if (qtImageCodecRequestSettings(codec, settings, &where, nullptr) == 0)
            KeepState(memory, record, std::vector<uint8_t>(settings->bytes.begin(), settings->bytes.end()));
        qtDisposeHandle(settings);
    }
    qtCloseComponent(codec);
    return kDone;
}

// Works through the compressor's information selectors: the kept state goes in first, so that the
// options dialog opens on it, and the state is read back only if the dialog call returns 0.
int32_t SoundSettings(const host::HostStandardParams* parms, uint8_t* record) {
    if (record == nullptr) return kFailed;
    const host::MemoryFunctions* memory = Memory(parms);
    qt::MovieExportComponent compressor = qtOpenDefaultComponent(kSoundCompressor, GetLE32(record));
    if (compressor == nullptr) return kDone;
    // The kept state goes to the compressor as its 'wave' information, in a handle of its bytes.
    const std::vector<uint8_t> state = KeptState(memory, GetLE32(record + 4));
    if (!state.empty()) {
        if (qt::Handle kept = qtNewHandle(int32_t(state.size())); kept != nullptr) {
            std::copy(state.begin(), state.end(), kept->bytes.begin());
            qtSoundComponentSetInfo(compressor, nullptr, kWaveInfo, kept);
            qtDisposeHandle(kept);
        }
    }
    if (qtSoundComponentSetInfo(compressor, nullptr, kOptionsDialog, nullptr) == 0) {
        // A fresh handle that starts empty. What the compressor puts in it becomes the new state.
        qt::Handle wave = qtNewHandle(0);
        if (wave != nullptr && qtSoundComponentGetInfo(compressor, nullptr, kWaveInfo, wave) == 0)
            KeepState(memory, record, std::vector<uint8_t>(wave->bytes.begin(), wave->bytes.end()));
        qtDisposeHandle(wave);
    }
    qtCloseComponent(compressor);
    return kDone;
}

} // namespace

// The one entry for the selectors. The first pointer is the record the selector fills or edits;
// its layout depends on the selector.
int32_t Dispatch(int32_t selector, const host::HostStandardParams* parms, void* first, void* second) {
    // The second argument carries a number in the pointer itself and is not dereferenced. Only
    // selectors 2 and 3 use it.
    const auto index = int32_t(reinterpret_cast<intptr_t>(second));
    auto* record = static_cast<uint8_t*>(first);
    switch (selector) {
    case 0:
        return Startup(record);
    case 1:
        return Shutdown();
    case 2:
        return VideoCompressor(record, index);
    case 3:
        return SoundFormat(parms, record, index);
    case 4:
        return kNothingToDo;
    case 6:
        return VideoSettings(parms, record);
    case 7:
        return SoundSettings(parms, record);
    case 8:
        return CompileMovie(parms, record);
    // Selector 5 has no case of its own and ends here, as do unknown ones.
    default:
        return kFailed;
    }
}

} // namespace calvrin
