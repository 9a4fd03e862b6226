// The preset summary of the Encoding page over the framework's summary generator.
#include "encoder/korvel/PresetSummary.h"

#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/PageBase.h"
#include "encoder/korvel/PresetQueries.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {
namespace {

// Goes through UTF-16 because CodePageText takes wide text.
std::string Narrow(const std::string& utf8) {
    return CodePageText(win32::detail::Utf8ToUtf16(utf8));
}

void GiveCodec(CDVDConfigManager& manager, Tondrel::CPort& stream, uint32_t mediaType) {
    // A null codec is passed on as well, so the manager is told when this preset has none.
    Tondrel::IVCodecInfo* codec = PresetCodecInfo(stream, mediaType);
    if (mediaType == Tondrel::kMediaAudio)
        manager.SetAudioCodecInfo(codec);
    else
        manager.SetVideoCodecInfo(codec);
    if (codec) codec->Release(); // the manager keeps its own reference
}

} // namespace

Tondrel::VResult CPresetSummary::Summarize(Tondrel::CPort& stream, CSummary* target) {
    GiveCodec(manager_, stream, Tondrel::kMediaAudio);
    GiveCodec(manager_, stream, Tondrel::kMediaVideo);
    // Taken after the codec queries, which rewind the stream when they load it, so reading then
    // begins at 0 and not at the caller's earlier position.
    const uint64_t start = stream.Tell();
    Tondrel::Preset preset;
    const Tondrel::VResult read = Tondrel::ReadPreset(stream, &preset);
    (void)stream.Seek(start);
    if (read != Tondrel::kVOk) return read;
    // The target is set just for the duration of SummarizePreset, whose headings and values arrive
    // through the two overrides below; outside it they do nothing.
    target_ = target;
    const Tondrel::VResult result = SummarizePreset(preset);
    target_ = nullptr;
    return result;
}

void CPresetSummary::OnHeading(const std::string& heading) {
    if (target_ == nullptr) return;
    target_->AddCategory(Narrow(heading));
    // Lines that follow go under the newest heading. If the page already has two categories, the
    // first heading here gets index 2.
    category_ = target_->GetCategoryCount() - 1;
}

void CPresetSummary::OnNameAndValue(const std::string& name, const std::string& value) {
    // SetItem matches by label, so a name repeated under one heading keeps one line with the later
    // value.
    if (target_ != nullptr) target_->SetItem(category_, Narrow(name), Narrow(value));
}

} // namespace korvel
