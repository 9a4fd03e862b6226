// The answers and text copies every importer's entry shares.
#include "media/importers/shared/ImporterEntry.h"

#include "outside/host/ImporterRecords.h"

#include <cstring>

namespace media {

bool AnswersAlone(uint32_t selector, int32_t* answer) {
    if (selector != host::ImportSel_Probe28) return false;
    *answer = host::kImportProbeAnswer;
    return true;
}

void CopyCut(char* field, size_t room, const char* text) {
    if (field == nullptr || room == 0) return;
    const size_t length = text != nullptr ? strnlen(text, room - 1) : 0;
    if (length > 0) std::memcpy(field, text, length);
    field[length] = '\0';
}

void CopyTextList(char* field, size_t room, const char* list, size_t size) {
    if (field == nullptr || room < 2) return;
    size_t written = 0;
    size_t at = 0;
    while (list != nullptr && at < size) {
        const size_t length = strnlen(list + at, size - at);
        if (length == 0 || written + length + 2 > room) break; // the list's end, or no room for it
        std::memcpy(field + written, list + at, length);
        written += length;
        field[written++] = '\0';
        at += length + 1;
    }
    field[written] = '\0';
}

} // namespace media
