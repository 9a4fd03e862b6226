// Reading a settings file of the encoder library's dialog into its parameter block, and the
// checks the codec makes before it rebuilds its settings tree from the block.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Properties.h"
#include "outside/vivezudadev/Dialog.h"

namespace gildane {

// The file could be read with neither default set, and the new settings tree root could not be
// made.
inline constexpr Tondrel::VResult kVErrSettingsUnreadable = 0xc0060002;
inline constexpr Tondrel::VResult kVErrRootNotMade = 0xc0010004;
// Not an error: the file is for another format than the tree shows; nothing changed.
inline constexpr Tondrel::VResult kVSettingsOtherFormat = 3;

// The dialog library "mpg_dlg.dll" and the two ordinals the import calls.
inline constexpr char kDialogLibrary[] = "mpg_dlg.dll";
struct DialogCalls {
    vivezudadev::DialogDefaultsFunction defaults = nullptr;
    vivezudadev::ReadSettingsFunction read = nullptr;
};
// False, with both calls null, when the module or an ordinal is missing.
bool LoadDialogCalls(void* module, DialogCalls* calls);

// The selected value of the Video Type property (key 406), 0 when the tree has none.
uint32_t TreeFormat(Tondrel::IVPropertyCollection* root);

// Fills block (kDialogBlockSize bytes) with the defaults of format at NTSC and reads the file at
// the wide path into it; when that fails, once more over the PAL defaults. 0 when read,
// kVErrSettingsUnreadable when neither read, the converter's status when the path cannot be made
// narrow.
Tondrel::VResult ReadSettingsBlock(const DialogCalls& calls, const char16_t* path, uint32_t format,
                                   uint8_t* block);

// Whether the import goes on: the tree's Video Type is a list property (kind 7) whose value is the
// block's format.
bool BlockFitsTree(Tondrel::IVPropertyCollection* root, const uint8_t* block);

// The block's online flag and encoding level (unaligned, little-endian).
uint32_t BlockOnline(const uint8_t* block);
uint32_t BlockLevel(const uint8_t* block);

} // namespace gildane
