// The list of every message group of the vocabulary, for the message-file checks and the tests.
#include "dvd/vocabulary/MessageGroups.h"

#include <iterator>

#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/BuildStatusMessages.h"
#include "dvd/vocabulary/DecoderFilterNames.h"
#include "dvd/vocabulary/DiscMasterMessages.h"
#include "dvd/vocabulary/EngineMessages.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"
#include "dvd/vocabulary/MediaComplianceMessages.h"
#include "dvd/vocabulary/MenuCompilerMessages.h"
#include "dvd/vocabulary/StreamSessionMessages.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace {

#define GROUP(unit, name)                                                                                    \
    { #unit, #name, std::begin(unit::name), std::end(unit::name) }

// clang-format off
const MessageGroupEntry kAllMessageGroups[] = {
    GROUP(EngineMessages, kTranscodingProgress),
    GROUP(EngineMessages, kProjectErrors),
    GROUP(EngineMessages, kMediaKindNames),
    GROUP(EngineMessages, kImportProgressPrefixes),
    GROUP(EngineMessages, kSubtitleErrors),
    GROUP(EngineMessages, kSlideshowErrors),
    GROUP(EngineMessages, kDecoderErrors),
    GROUP(DecoderFilterNames, kDecoderChoiceMessages),
    GROUP(StreamSessionMessages, kStreamSessionMessages),
    GROUP(VolumeLayoutNames, kSvcdFormatterMessages),
    GROUP(ImagerProgressMessages, kImagerProgressMessages),
    GROUP(ImageBuilderMessages, kImageBuilderMessages),
    GROUP(ImageBuilderMessages, kRecorderMessages),
    GROUP(ImageBuilderMessages, kMediaPrompts),
    GROUP(ImageBuilderMessages, kRecordingDeviceErrors),
    GROUP(DiscMasterMessages, kDiscMasterMessages),
    GROUP(BuildStatusMessages, kVolumePlanningMessages),
    GROUP(AuthoringMessages, kAuthoringErrors),
    GROUP(AuthoringMessages, kPaletteMessages),
    GROUP(AuthoringMessages, kMenuLinkStyleErrors),
    GROUP(AuthoringMessages, kMenuBuildMessages),
    GROUP(AuthoringMessages, kMediaImportMessages),
    GROUP(MediaComplianceMessages, kComplianceMessages),
    GROUP(MenuCompilerMessages, kMenuCompilerMessages),
    GROUP(MenuCompilerMessages, kSurfaceMessages),
    GROUP(MenuCompilerMessages, kDeviceStreamMessages),
    GROUP(MenuCompilerMessages, kFolderEntryMessages),
};
// clang-format on
#undef GROUP

} // namespace

const MessageGroupEntry* AllMessageGroupsBegin() noexcept {
    return std::begin(kAllMessageGroups);
}
const MessageGroupEntry* AllMessageGroupsEnd() noexcept {
    return std::end(kAllMessageGroups);
}
