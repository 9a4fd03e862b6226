// The answers and text copies every importer's entry shares.
#include "media/importers/shared/ImporterEntry.h"

#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Resources.h"

#include <cstring>
#include <string>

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

void FillFormat(host::ImportFormatRec* format, int16_t resFile, uint32_t fileType, uint32_t flags,
                int16_t list, int16_t descriptionIndex, int16_t shortNameIndex, uint16_t extensionsText) {
    format->fileType = fileType;
    format->flags = flags;
    uint8_t text[256] = {};
    host::GetIndString(text, list, descriptionIndex);
    CopyCut(format->description, sizeof format->description,
            std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
    host::GetIndString(text, list, shortNameIndex);
    CopyCut(format->shortName, sizeof format->shortName,
            std::string(reinterpret_cast<const char*>(text + 1), text[0]).c_str());
    void* module = host::ResFileModule(resFile);
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(extensionsText), "TEXT");
    const auto* extensions = static_cast<const char*>(win32::LoadResource(module, found));
    const size_t size = win32::SizeofResource(module, found);
    if (extensions != nullptr && size > 2)
        CopyTextList(format->extensions, sizeof format->extensions, extensions + 2, size - 2);
    else
        CopyTextList(format->extensions, sizeof format->extensions, nullptr, 0);
}

} // namespace media
