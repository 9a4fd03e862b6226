// Renaming what a layout refers to: every distinct path of its file references and every distinct
// font name of its text descriptions is put once per pass to the caller's naming callback, and the
// names that change are written back through the title document library.
#pragma once

#include <cstdint>

#include "title/framework/document/LayoutInterfaces.h"

namespace Lumaret::Implementation {

// Called first with a null buffer and capacity 0: the units the new name needs, terminator included
// (0 or less keeps the old name); then with a zeroed buffer of that capacity, into which it writes
// the new name.
using NamingCallback = int32_t (*)(const char16_t* oldName, char16_t* buffer, int32_t capacity, void* user);

// Under the layout's write lock; nothing for a null layout or callback, a layout that holds no
// document-library layout, or a refused lock.
void RemapFileReferences(Lumaret::Layout* layout, NamingCallback callback, void* user);
// A text description whose type record cannot be read ends the pass.
void RemapFontNames(Lumaret::Layout* layout, NamingCallback callback, void* user);
// The font-name field (64 units at byte 88) of a 368-byte type record takes at most 63 units of the
// terminated name and zero units after them.
void WriteFontName(uint8_t* typeRecord, const char16_t* name);

} // namespace Lumaret::Implementation
