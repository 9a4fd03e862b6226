// What every importer's entry shares: the answers it gives without looking at its arguments, and the
// copying of texts into the host's fixed-size fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {
struct ImportFormatRec;
}

namespace media {

// Whether the importer answers the selector without reading its arguments: 100 to selector 28.
bool AnswersAlone(uint32_t selector, int32_t* answer);
// Copies text into a field of `room` bytes, cut to fit with its terminating zero (nothing for room 0).
void CopyCut(char* field, size_t room, const char* text);
// Copies a list of zero-terminated texts ended by an empty one (as resources hold it, `size` bytes)
// into a field of `room` bytes, whole texts only, always ended by an empty text.
void CopyTextList(char* field, size_t room, const char* list, size_t size);

// Fills a format record from the current resource file, which is the module's (resFile): the type and
// flags, the description and short name (texts of the STR# list) and the extension list of the TEXT
// resource (after its two zero bytes; an empty list without it).
void FillFormat(host::ImportFormatRec* format, int16_t resFile, uint32_t fileType, uint32_t flags,
                int16_t list, int16_t descriptionIndex, int16_t shortNameIndex, uint16_t extensionsText);

} // namespace media
