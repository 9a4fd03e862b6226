// Host memory and module string lists offered to exporters: pointers with leak counts, the current
// resource file and indexed strings of its 'STR#' lists.
#pragma once

#include <cstdint>

namespace host {

// Host memory: null for a negative size or when memory is short; disposing null does nothing.
void* MqNewPtr(int32_t size);
void MqDisposePtr(void* pointer);
// Host pointers made and not yet disposed, process-wide.
uint32_t LiveHostPointers();

// Resource files are loaded modules entered with EnterResFile (the host does so for each exporter
// it loads). CurResFile answers the current one (0: none), UseResFile makes one current (0: none);
// an unknown number is ignored.
int16_t EnterResFile(void* module);
int16_t CurResFile();
void UseResFile(int16_t file);

// Copies text `index` (from 1) of the current resource file's 'STR#' list `listId` into text as
// a length byte and at most 255 characters; the empty text (length 0) when there is no such list
// or text, or the list is cut short. A list the file does not hold may be declared in its 'STR#'
// 1000 as a block of its string table (a 16-bit zero, a count, then pairs of list number and block,
// little-endian): text n of list L is then string-table entry block x 100 + n.
void GetIndString(uint8_t* text, int16_t listId, int16_t index);

} // namespace host
