// Korvel's encoder options dialog over the framework's.
#include "encoder/korvel/OptionsDialog.h"

#include <string>

#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/PresetQueries.h"
#include "outside/win32/CodePages.h"

namespace korvel {
namespace {

constexpr uint32_t kTextInvalidPreset = 2071;
constexpr uint32_t kTextOneMediaPreset = 2072;

// A string of Korvel's table, from the process's code page to wide text.
std::u16string WideKorvelText(uint32_t id) {
    // An empty string table entry gives an empty text, so the box is still shown but without that
    // text.
    const std::string narrow = KorvelText(id);
    if (narrow.empty()) return {};
    // The length -1 makes the count include the terminator, so the buffer has room for it and the
    // last unit is cut off afterwards.
    const int32_t units = win32::MultiByteToWideChar(0, narrow.c_str(), -1, nullptr, 0);
    if (units <= 0) return {};
    std::u16string wide(size_t(units), u'\0');
    (void)win32::MultiByteToWideChar(0, narrow.c_str(), -1, wide.data(), units);
    wide.resize(size_t(units) - 1);
    return wide;
}

} // namespace

bool CKorvelEncOptionsDialog::OnImportPreset(Tondrel::CPort& stream) {
    if (!Tondrel::CEncOptionsDialog::OnImportPreset(stream)) return false;
    // The position is taken after the base has handled the stream, because PresetLacksVideoOrAudio
    // leaves a loaded stream at 0.
    const uint64_t start = stream.Tell();
    const bool lacks = PresetLacksVideoOrAudio(stream);
    (void)stream.Seek(start);
    // A preset the query cannot load also answers false here, so the base's acceptance stands.
    if (!lacks) return true;
    const std::u16string title = WideKorvelText(kTextInvalidPreset);
    const std::u16string text = WideKorvelText(kTextOneMediaPreset);
    DisplayErrorMessage(title.c_str(), text.c_str(), 0);
    return false;
}

} // namespace korvel
