// The title-set table builder's attribute step, its cell store functions and its finish step.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/ifo/PGCTables.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/planning/AttributeCodes.h"
#include "dvd/planning/CellPieceEnumerator.h"
#include "dvd/planning/PGCInfoBuilder.h"
#include "dvd/planning/TitleSetTableBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Completes a title set's management table in two passes around the volume layout. The attribute
// pass describes the video, audio and subpicture streams, taking formats from the planned streams
// and languages, types and display choices from the project. The store functions put single cell
// pieces into the cell tables. The finish pass needs the final layout and final table sizes: it
// writes sector addresses, turns stored byte offsets into sectors, sets end addresses and lets
// every chain finish itself. As that conversion is done in place, the finish pass must run only
// once per layout.
constexpr uint32_t kTsaSector = 2048;
constexpr std::size_t kTsaAudioEntries = 8;
constexpr std::size_t kTsaSubpictureEntries = 32;

// Audio format codes of a planned stream.
constexpr int32_t kTsaLinearPCM = 0;
constexpr int32_t kTsaAC3 = 1;
constexpr int32_t kTsaMPEGAudio = 2;
constexpr int32_t kTsaNoAudio = 3;
constexpr int32_t kTsaDTS = 4;
// The sampling code of 96 kHz.
constexpr int32_t kTsaSampling96k = 3;

// Aspect codes of a planned video stream.
constexpr int32_t kTsaAspect4x3 = 1;
constexpr int32_t kTsaAspect16x9 = 2;

// The attribute coding mode of an audio format code (linear PCM 4, AC-3 0, MPEG audio 2, DTS 6).
uint32_t TsaAudioCoding(int32_t format) {
    // AC-3 takes the default branch, which also gives 0 for the no-audio code and for unknown
    // codes; callers that must tell them apart check the format first.
    switch (format) {
    case kTsaLinearPCM:
        return 4;
    case kTsaMPEGAudio:
        return 2;
    case kTsaDTS:
        return 6;
    default:
        return 0;
    }
}

// The permitted display modes: 3 (neither pan-scan nor letterbox restrictions) for 4:3 video, the
// project's display mode for 16:9 video; without video, 3 for the 4:3 and still codes. Other codes leave
// the field as it is.
void TsaDisplayModes(BSPAtom& field, const VideoInfo& video, VideoAttributeEditor& settings) {
    // Video with an aspect code other than the two tested keeps the field's earlier value, as does
    // a stream without video outside the three listed codes.
    if (video.HasVideo != 0) {
        if (video.AspectRatio == kTsaAspect4x3)
            field.Set(3);
        else if (video.AspectRatio == kTsaAspect16x9)
            field.Set(settings.GetDisplayMode());
    } else if (video.AspectRatio == kTsaAspect4x3 || video.AspectRatio == 7 || video.AspectRatio == 11) {
        field.Set(3);
    }
}

// Letterboxed source: the project's flag for 4:3 video, 0 for 16:9.
void TsaLetterboxed(BSPAtom& field, const VideoInfo& video, VideoAttributeEditor& settings) {
    // The aspect code alone decides here, whether or not the stream has video; with any other code
    // the field is not written.
    if (video.AspectRatio == kTsaAspect4x3)
        field.Set(settings.GetSourceLetterboxed());
    else if (video.AspectRatio == kTsaAspect16x9)
        field.Set(0);
}

// Sets the video, audio and subpicture fields along with both stream counts to 0, so that a title
// set without menu VOBs announces no menu streams. It undoes what the attribute pass wrote
// earlier, and so has to come after it.
void TsaClearMenuAttributes(VTS_ATRI& attributes) {
    VTSM_V_ATR& video = attributes.menuVideo;
    for (BSPAtom* field : {&video.coding, &video.system, &video.aspect, &video.displayModes, &video.caption1,
                           &video.caption2, &video.resolution, &video.letterboxed})
        field->Set(0);
    attributes.menuAudioCount.count.Set(0);
    VTSM_AST_ATR& audio = attributes.menuAudio;
    for (BSPAtom* field : {&audio.coding, &audio.quantization, &audio.frequency, &audio.channelsMinus1})
        field->Set(0);
    attributes.menuSubpictureCount.count.Set(0);
    attributes.menuSubpicture.coding.Set(0);
}

// Writes every field and not just the coding, because 0 is also the code of AC-3: an unused entry
// is recognised by its place beyond the count or by its fields all being 0.
void TsaClearTitleAudio(VTS_AST_ATR& entry) {
    for (BSPAtom* field : {&entry.coding, &entry.multichannel, &entry.audioType, &entry.applicationMode,
                           &entry.quantization, &entry.frequency, &entry.channelsMinus1, &entry.language,
                           &entry.codeExtension, &entry.application.field1, &entry.application.field2,
                           &entry.application.flag1, &entry.application.flag2})
        field->Set(0);
}

// A byte offset the lay-out stored, as a sector number (0 stays 0).
void TsaToSector(BSPAtom& field) {
    // The division drops any remainder, so the offset has to lie on a sector boundary: 4096 gives
    // 2. The byte value is overwritten, and a second call would divide the sector number again.
    field.Set(field.Get() / kTsaSector);
}

} // namespace

// Fills the attribute part of the table from the planned streams of the menu and title domains and
// the project's settings. The fields that depend on placement are left to Finish. Several branches
// write nothing for codes they do not know, so the record's earlier value shows through there.
void TitleSetTableBuilder::FillAttributes() {
    VTSI_MAT& mat = info_.mat;
    VTS_ATRI& attributes = mat.attributes;
    StreamAttributesEditor titleSettings = titleSet_->GetTitleStreamAttributes();
    StreamAttributesEditor menuSettings = titleSet_->GetMenuStreamAttributes();
    VideoAttributeEditor titleVideo = titleSettings.GetVideo();
    VideoAttributeEditor menuVideo = menuSettings.GetVideo();
    const uint32_t compliance = project_->GetAssetCompliance();
    PGCArray pgcs = project_->GetPGCArray();

    // 1. Identification.
    static const char kIdentifier[] = "DVDVIDEO-VTS";
    // The loop length comes from the record's field, so the literal must be at least as long as
    // that field; it has 12 characters before its terminator.
    for (std::size_t i = 0; i < mat.id.size(); ++i) mat.id[i].Set(static_cast<uint8_t>(kIdentifier[i]));
    mat.vern.version.Set(0x11);
    mat.category.type.Set(titleVideo.GetApplicationType());

    // 2. Menu video.
    const VideoInfo& menu = node_.Menu().video;
    VTSM_V_ATR& mv = attributes.menuVideo;
    mv.coding.Set(menu.HasVideo != 0 ? 1 : 0);
    // The check does not depend on HasVideo: even a menu domain without video needs format 1 or 2,
    // or the build stops here.
    if (menu.VideoFormat == 2)
        mv.system.Set(0);
    else if (menu.VideoFormat == 1)
        mv.system.Set(1);
    else
        ThrowDVDErrMsg(-1, "Unsupported video format.");
    // Unlike the title's aspect, which goes through VideoAspectCode, the menu's is mapped here:
    // 4:3 to 0 and 16:9 to 3. Other codes leave the field unwritten.
    if (menu.AspectRatio == kTsaAspect4x3)
        mv.aspect.Set(0);
    else if (menu.AspectRatio == kTsaAspect16x9)
        mv.aspect.Set(3);
    TsaDisplayModes(mv.displayModes, menu, menuVideo);
    mv.caption1.Set(titleSet_->MenusHaveLine21Data(1, pgcs) ? 1 : 0);
    mv.caption2.Set(titleSet_->MenusHaveLine21Data(2, pgcs) ? 1 : 0);
    // Menus pass 0 where the title video below passes the project's compliance setting, so that
    // setting has no influence on the menu resolution code.
    mv.resolution.Set(VideoResolutionCode(menu.HorizontalResolution, menu.VerticalResolution,
                                          static_cast<uint32_t>(menu.VideoFormat), 0));
    TsaLetterboxed(mv.letterboxed, menu, menuVideo);

    // 3. Menu audio: the first stream describes the menus' audio.
    const std::vector<AudioInfo>& menuAudio = node_.Menu().audio;
    const std::size_t menuAudioCount = CVolumeNode::CountUsedAudioInfos(node_.Menu());
    attributes.menuAudioCount.count.Set(static_cast<uint32_t>(menuAudioCount));
    VTSM_AST_ATR& ma = attributes.menuAudio;
    if (menuAudioCount != 0) {
        // Relies on the used-stream count: a count other than 0 means the list has a first element
        // to read.
        const AudioInfo& first = menuAudio.front();
        ma.coding.Set(TsaAudioCoding(first.Coding));
        if (first.Coding == kTsaAC3) {
            ma.quantization.Set(3);
        } else if (first.Coding == kTsaMPEGAudio) {
            ma.quantization.Set(0);
        } else if (first.Coding == kTsaLinearPCM) {
            const uint32_t code = AudioQuantizationCode(first.Quantization);
            // Codes above 2 are not stored, so an unsupported PCM sample size leaves the field as
            // it was.
            if (code <= 2) ma.quantization.Set(code);
        }
        ma.frequency.Set(first.SamplingRate == kTsaSampling96k ? 1 : 0);
        // The field holds one less than the channel count, so stereo is stored as 1 and six
        // channels as 5. The count must be at least 1, since 0 would wrap round in unsigned
        // arithmetic.
        ma.channelsMinus1.Set(static_cast<uint32_t>(first.Channels) - 1);
    } else {
        ma.coding.Set(0);
        ma.frequency.Set(0);
        ma.channelsMinus1.Set(0);
    }

    // 4. Menu subpictures.
    attributes.menuSubpictureCount.count.Set(menuSettings.GetSubpicture().GetStreamCount());
    attributes.menuSubpicture.coding.Set(0);

    // 5. Title video.
    const VideoInfo& title = node_.Title().video;
    VTS_V_ATR& tv = attributes.video;
    const uint32_t titleSystem = static_cast<uint32_t>(title.VideoFormat);
    tv.coding.Set(VideoAspectFlag(title.HasVideo));
    tv.system.Set(VideoStandardCode(titleSystem));
    tv.aspect.Set(VideoAspectCode(static_cast<uint32_t>(title.AspectRatio), compliance));
    TsaDisplayModes(tv.displayModes, title, titleVideo);
    tv.caption1.Set(titleSet_->TitlesHaveLine21Data(1, pgcs) ? 1 : 0);
    tv.caption2.Set(titleSet_->TitlesHaveLine21Data(2, pgcs) ? 1 : 0);
    tv.resolution.Set(
        VideoResolutionCode(title.HorizontalResolution, title.VerticalResolution, titleSystem, compliance));
    TsaLetterboxed(tv.letterboxed, title, titleVideo);
    // The project's film mode is used only for video system 1; for every other system the field is
    // set to 0.
    tv.filmMode.Set(titleSystem == 1 ? titleVideo.GetFilmCameraMode() : 0);

    // 6. Title audio.
    const std::vector<AudioInfo>& titleAudio = node_.Title().audio;
    // The count never announces more streams than the table describes.
    const std::size_t titleAudioCount = CVolumeNode::CountUsedAudioInfos(node_.Title());
    // With 10 used streams the count says 8, the number of entries filled below.
    attributes.audioCount.count.Set(static_cast<uint32_t>(std::min(titleAudioCount, kTsaAudioEntries)));
    AudioSPUAttributeEditor audioSettings = titleSettings.GetAudio();
    for (std::size_t i = 0; i < kTsaAudioEntries; ++i) {
        VTS_AST_ATR& entry = attributes.audio.entries.at(i);
        // The length test must come first, as it guards the element access. An unused stream
        // between two used ones keeps its cleared entry, so the entry number stays equal to the
        // stream number.
        if (i >= titleAudio.size() || titleAudio[i].Coding == kTsaNoAudio) {
            TsaClearTitleAudio(entry);
            continue;
        }
        const AudioInfo& stream = titleAudio[i];
        entry.coding.Set(TsaAudioCoding(stream.Coding));
        entry.multichannel.Set(0);
        uint32_t type = 0, language = 0, extension = 0;
        // The three values start at 0 and are handed over to be filled in; the same index selects
        // the planned stream and its project settings.
        audioSettings.GetStreamAttributes(static_cast<uint32_t>(i), type, language, extension);
        entry.audioType.Set(type);
        entry.applicationMode.Set(audioSettings.GetApplicationMode());
        // The field's meaning follows the coding: AC-3 and DTS take a fixed 3, MPEG audio 0, and
        // only linear PCM derives a code from its sample size.
        if (stream.Coding == kTsaAC3 || stream.Coding == kTsaDTS)
            entry.quantization.Set(3);
        else if (stream.Coding == kTsaMPEGAudio)
            entry.quantization.Set(0);
        else if (stream.Coding == kTsaLinearPCM)
            entry.quantization.Set(AudioQuantizationCode(stream.Quantization));
        entry.frequency.Set(stream.SamplingRate == kTsaSampling96k ? 1 : 0);
        entry.channelsMinus1.Set(static_cast<uint32_t>(stream.Channels) - 1);
        entry.language.Set(language);
        entry.codeExtension.Set(extension);
        entry.application.field1.Set(0);
        entry.application.field2.Set(0);
        entry.application.flag1.Set(0);
        entry.application.flag2.Set(0);
    }

    // 7. Title subpictures.
    AudioSPUAttributeEditor subpictureSettings = titleSettings.GetSubpicture();
    const uint32_t subpictures = subpictureSettings.GetStreamCount();
    // As with audio, the count is capped at the table's size, so 40 configured streams are
    // announced as 32.
    attributes.subpictureCount.count.Set(
        static_cast<uint32_t>(std::min<std::size_t>(subpictures, kTsaSubpictureEntries)));
    for (std::size_t i = 0; i < kTsaSubpictureEntries; ++i) {
        VTS_SPST_ATR& entry = attributes.subpictures.entries.at(i);
        // Declared inside the loop so that every entry starts from 0; entries at or past the
        // stream count skip the call and are written as zeros.
        uint32_t type = 0, language = 0, extension = 0;
        if (i < subpictures)
            subpictureSettings.GetStreamAttributes(static_cast<uint32_t>(i), type, language, extension);
        entry.coding.Set(0);
        entry.subpictureType.Set(type);
        entry.language.Set(language);
        entry.codeExtension.Set(extension);
    }

    // 8. No multichannel audio.
    for (VTS_MU_AST_ATR& entry : attributes.multichannel.entries) {
        // The size of group A drives the index for all three groups, so B and C must have at least
        // as many elements.
        for (std::size_t k = 0; k < entry.groupA.size(); ++k) {
            entry.groupA[k].Set(0);
            entry.groupB[k].Set(0);
            entry.groupC[k].Set(0);
        }
        for (BSPAtom& field : entry.bytes) field.Set(0);
    }
}

void TitleSetTableBuilder::StoreMenuCell(VTSI& record, uint32_t n, uint32_t vobId, uint32_t cellId,
                                         uint32_t first, uint32_t last) {
    // n counts from 1. The piece table must already be sized, as at() throws for a number past its
    // end, and for 0, which wraps to a huge index. The menu cell table itself must exist too.
    StoreCellPiece(record.menuCells.at(0).pieces.at(n - 1), vobId, cellId, first, last);
}

void TitleSetTableBuilder::StoreTitleCell(VTSI& record, uint32_t n, uint32_t vobId, uint32_t cellId,
                                          uint32_t first, uint32_t last) {
    // Works like the menu variant, but the title cells are a single table held directly in the
    // record, so there is no table to select first.
    StoreCellPiece(record.cells.pieces.at(n - 1), vobId, cellId, first, last);
}

// Needs the layout to have placed this title set and the table sizes to be final, because each
// address below is computed from them once and not updated later.
void TitleSetTableBuilder::Finish() {
    const VIDEOTSLayout::VTS& plan = context_.Layout().Get(name_);
    VTSI_MAT& mat = info_.mat;
    // The base for the VOB set addresses below, which are stored relative to the title set's own
    // first sector.
    const uint32_t first = plan.GetIFOSector();

    // 1. Last sectors and the management table's end.
    mat.vtsEa.Set(plan.GetExtent() - 1);
    mat.vtsiEa.Set(plan.GetIFOSize() - 1);
    mat.matEnd.Set(mat.FixedSize() - 1);

    // 2. and 3. The VOB sets, from the title set's first sector; without menus no menu attributes either.
    if (plan.GetMenuVOBSize() != 0) {
        mat.menuVobsStart.Set(plan.GetMenuVOBSector() - first);
    } else {
        mat.menuVobsStart.Set(0);
        TsaClearMenuAttributes(mat.attributes);
    }
    mat.titleVobsStart.Set(plan.GetStart() - first);

    // 4. Table starts in sectors.
    for (BSPAtom* start :
         {&mat.chapterSearchStart, &mat.titleChainsStart, &mat.menuTableStart, &mat.timeMapsStart,
          &mat.menuCellsStart, &mat.menuVobusStart, &mat.cellsStart, &mat.vobusStart})
        TsaToSector(*start);

    // 5. to 7. End addresses, the chains' start bytes and, with parental management, the parental blocks.
    const bool parental = !manager_.parental.empty();
    info_.chapterSearch.info.end.Set(info_.chapterSearch.Size(0) - 1);
    FinishPGCTable(info_.titleChains, parental);
    for (VTSM_PGCI_UT& menus : info_.menus) FinishPGCTable(menus, parental);

    // 8. The time maps' start bytes.
    for (VTS_TMAPT& table : info_.timeMaps) {
        table.info.end.Set(table.Size(0) - 1);
        // The maps follow an 8-byte header and 4 bytes per pointer, and each takes 4 bytes plus 4
        // per entry. With two maps, the first of 3 entries, the starts are 16 and 16 + 4 + 12 =
        // 32. Entry counts must be final, so unused entries have to be trimmed before this.
        uint32_t at = 8 + 4 * static_cast<uint32_t>(table.pointers.size());
        for (std::size_t k = 0; k < table.pointers.size(); ++k) {
            table.pointers[k].start.Set(at);
            // A pointer without a map still gets the current offset but reserves no room.
            if (k < table.maps.size())
                at += 4 + 4 * static_cast<uint32_t>(table.maps[k].Entries().entries.size());
        }
    }

    // 9. Every chain, in creation order.
    for (CountedPtr<PGCInfoBuilder>& chain : chains_) chain->Finish();
}
