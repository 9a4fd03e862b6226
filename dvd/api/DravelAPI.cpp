// The engine's exported C functions of the string, last-error, language and life-cycle families:
// each runs its work under the export frame, so no exception leaves the library.
#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/EngineStartup.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/ImagerAPI.h"
#include "dvd/tree/diagnostics/ErrorText.h"

using DR_UTILITIES::LastError;
using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

constexpr int32_t kErrorLanguageCount = 13;

// Copies `text` into the caller's record by the interface's copy rule (see the header): at most
// L - 1 units, zeros up to and with index L, nothing for L below 1, a null buffer or another kind;
// the length field then holds the text's byte length.
void CopyIntoRecord(const std::string& text, DR_String& record) {
    const int64_t room = int64_t(int32_t(record.length));
    if (record.data != nullptr && room >= 1) {
        const size_t limit = size_t(room);
        if (record.kind == 0) {
            auto* bytes = static_cast<char*>(record.data);
            const size_t copied = std::min(limit - 1, text.size());
            std::memcpy(bytes, text.data(), copied);
            std::memset(bytes + copied, 0, limit + 1 - copied);
        } else if (record.kind == 2) {
            const std::u16string wide = NarrowToWide(text);
            auto* units = static_cast<char16_t*>(record.data);
            const size_t copied = std::min(limit - 1, wide.size());
            std::copy_n(wide.data(), copied, units);
            std::fill(units + copied, units + limit + 1, u'\0');
        }
    }
    record.length = uint32_t(text.size());
}

// A life-cycle step: its own non-zero result first, else the holder's code.
template <typename Step> int32_t RunLifeCycle(Step step) {
    int32_t direct = 0;
    RunFramed([&] { direct = step(); });
    return direct != 0 ? direct : LastError().Code();
}

} // namespace

DR_API_EXPORT DR_String* DR_NewString(int32_t kind, int32_t length) {
    if (length < 0) return nullptr;
    try {
        return DRStrings::Create(kind, uint32_t(length));
    } catch (...) {
        return nullptr;
    }
}

DR_API_EXPORT void DR_FreeString(DR_String* record) {
    DRStrings::Free(record);
}

DR_API_EXPORT int32_t DR_GetLastError(void) {
    return LastError().Code();
}

DR_API_EXPORT int32_t DR_GetLastErrorMessage(DR_String* message) {
    // Framed without the reset, so that it reads the error of the call before it.
    try {
        if (message != nullptr) CopyIntoRecord(LastError().Message(), *message);
    } catch (...) {
        DR_UTILITIES::ReportCaughtException();
    }
    return LastError().Code();
}

DR_API_EXPORT int32_t DR_GetStatusMessage(DR_String* message) {
    return RunStatusFramed([&] {
        ExportSupport::RequireRecord(message);
        CopyIntoRecord(GetEngineStatusText(), *message);
        SetEngineStatusText(std::string());
    });
}

DR_API_EXPORT int32_t DR_ErrorLanguageIndexCount(void) {
    return kErrorLanguageCount;
}

DR_API_EXPORT int32_t DR_GetErrorLanguageName(int32_t index, char* buffer) {
    return RunStatusFramed([&] {
        if (buffer == nullptr) throw std::invalid_argument("no buffer for the language name");
        std::string name;
        if (!CErrorMessageFinder::GetLanguageName(index, name) || name.size() >= DR_LANGUAGE_NAME_SIZE) {
            std::memset(buffer, 0, 4);
            return;
        }
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    });
}

DR_API_EXPORT int32_t DR_SetErrorLanguage(int32_t index) {
    return RunStatusFramed([&] {
        if (index >= 0 && index < kErrorLanguageCount) CErrorMessageFinder::SetLanguage(index);
    });
}

DR_API_EXPORT int32_t DR_Initialize(void) {
    return RunLifeCycle([] { return DREngine::Initialize(); });
}

DR_API_EXPORT int32_t DR_Deinitialize(void) {
    // The recorder chosen from the device list of this start means nothing to the next.
    ExportSupport::ForgetRecorderSelection();
    return RunLifeCycle([] { return DREngine::Deinitialize(); });
}

DR_API_EXPORT int32_t DR_QTInitialize(void) {
    return RunLifeCycle([] { return DREngine::QTInitialize(); });
}

DR_API_EXPORT int32_t DR_QTDeinitialize(void) {
    return RunLifeCycle([] { return DREngine::QTDeinitialize(); });
}

DR_API_EXPORT void DR_SetApplicationName(DR_String* name) {
    RunFramed([&] {
        std::string text;
        DRStrings::ToNarrow(ExportSupport::RequireRecord(name), text);
        DravelImagerAPI::Instance().SetApplicationName(text);
    });
}
