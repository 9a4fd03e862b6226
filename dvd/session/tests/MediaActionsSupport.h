// Test helper of the media actions: a file added to the project with its own session location and
// looked up again.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/session/engine/MediaActions.h"

namespace mediaactions {

// The name of the session-file entry holding the file after AddMediaFile, with the matched stream's
// index and the entry's stream count; empty when the lookup does not find it.
inline std::string AddAndFind(DREditor& root, const FileSpec& file, uint32_t& index, uint32_t& count) {
    MediaActions::AddMediaFile(root, file, MediaActions::SessionLocationFor(file), Tickler());
    return MediaActions::FindAddedMediaFile(root, file, index, count);
}

} // namespace mediaactions
