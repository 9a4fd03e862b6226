// The settings-file import's block reading and format check.
#include "encoder/gildane/codec/SettingsImport.h"

#include <cstring>
#include <string>

#include "encoder/gildane/properties/PropertyText.h"
#include "outside/vivezudadev/EncoderLibrary.h"
#include "outside/win32/Modules.h"

namespace gildane {

using namespace Tondrel;
namespace vz = vivezudadev;

namespace {

// Fills a parameter block from a settings file through two functions looked up by ordinal, and
// compares the block with key 406 of the settings tree. LoadDialogCalls has to succeed first,
// because ReadSettingsBlock calls both pointers without testing them. BlockFitsTree, BlockOnline
// and BlockLevel then take fields from the filled block byte by byte. Nothing is kept between
// calls.
uint32_t ReadLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

bool LoadDialogCalls(void* module, DialogCalls* calls) {
    if (calls == nullptr) return false;
    *calls = DialogCalls{};
    if (module == nullptr) return false;
    // Both lookups go into a local, so the caller's structure receives the complete pair or stays
    // null.
    DialogCalls found;
    found.defaults = reinterpret_cast<vz::DialogDefaultsFunction>(
        win32::GetProcAddress(module, win32::OrdinalArgument(vz::kOrdinalDialogDefaults)));
    found.read = reinterpret_cast<vz::ReadSettingsFunction>(
        win32::GetProcAddress(module, win32::OrdinalArgument(vz::kOrdinalReadSettings)));
    if (found.defaults == nullptr || found.read == nullptr) return false;
    *calls = found;
    return true;
}

uint32_t TreeFormat(IVPropertyCollection* root) {
    uint32_t format = 0;
    IVProperty* property = nullptr;
    if (root == nullptr || root->FindByKey(406, &property) != kVOk || property == nullptr) return format;
    void* out = nullptr;
    if (property->QueryInterface(kIID_IVListProperty, &out) == kVOk && out != nullptr) {
        // The status is not needed: format keeps its 0 when the getter writes nothing.
        static_cast<IVListProperty*>(out)->GetSelectedValue(&format);
        static_cast<IVListProperty*>(out)->Release();
    }
    property->Release();
    return format;
}

VResult ReadSettingsBlock(const DialogCalls& calls, const char16_t* path, uint32_t format, uint8_t* block) {
    // Bytes that the defaults call does not write are zero instead of whatever the caller's buffer
    // held.
    std::memset(block, 0, vz::kDialogBlockSize);
    calls.defaults(block, format, 0);
    uint32_t length = 0;
    if (const VResult counted = ToNarrow(path, nullptr, &length); counted != kVOk) return counted;
    std::string narrow(length + 1, '\0');
    if (const VResult converted = ToNarrow(path, narrow.data(), &length); converted != kVOk) return converted;
    if (calls.read(block, narrow.c_str()) == 0) return kVOk;
    // Loads the defaults again before the second attempt, this time with 1 as the last argument.
    // In both attempts a result of 0 from read means success.
    calls.defaults(block, format, 1);
    return calls.read(block, narrow.c_str()) == 0 ? kVOk : kVErrSettingsUnreadable;
}

bool BlockFitsTree(IVPropertyCollection* root, const uint8_t* block) {
    IVProperty* property = nullptr;
    if (root == nullptr || root->FindByKey(406, &property) != kVOk || property == nullptr) return false;
    uint32_t kind = 0;
    property->GetDataType(&kind);
    void* out = nullptr;
    bool fits = false;
    if (kind == kVChoiceList && property->QueryInterface(kIID_IVListProperty, &out) == kVOk &&
        out != nullptr) {
        uint32_t value = 0xFFFFFFFFu;
        // The format is the block's first four bytes: 02 00 00 00 reads as 2 and fits only a tree
        // whose key 406 has 2 selected.
        fits =
            static_cast<IVListProperty*>(out)->GetSelectedValue(&value) == kVOk && value == ReadLe32(block);
        static_cast<IVListProperty*>(out)->Release();
    }
    property->Release();
    return fits;
}

uint32_t BlockOnline(const uint8_t* block) {
    return ReadLe32(block + vz::kDialogOnline);
}

uint32_t BlockLevel(const uint8_t* block) {
    return ReadLe32(block + vz::kDialogLevel);
}

} // namespace gildane
