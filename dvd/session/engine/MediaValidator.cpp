// The companion-media validator and the import of a file with its companions.
#include "dvd/session/engine/MediaValidator.h"

#include <algorithm>

#include "dvd/files/FileSpec.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/session/streams/MediaExtensions.h"

// Chooses the companion extensions for a source file and feeds them to the import.
// ImportWithCompanions builds a validator with the caller's switch, lets it fill a list that
// starts empty, and passes that list to the import hook. The switch is the validator's only state.
CommonActions::MediaValidator::~MediaValidator() = default;

void CommonActions::MediaValidator::GetCompanionExtensions(const FileSpec& file,
                                                           std::vector<std::string>& extensions) {
    if (!enabled_) {
        extensions.clear();
        return;
    }
    const std::vector<std::string>* companions = nullptr;
    if (IsVideoFile(file))
        companions = &AudioExtensions();
    else if (IsAudioFile(file))
        companions = &VideoExtensions(true);
    // A file that is neither video nor audio ends here, with the caller's list untouched, unlike
    // the disabled case, which clears it.
    if (companions == nullptr) return;
    // The search covers the growing list, so an extension the caller already had is not added
    // twice, and new ones follow in table order.
    for (const std::string& extension : *companions)
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
}

void CommonActions::MediaValidator::SetEnabled(bool enabled) {
    enabled_ = enabled;
}

bool CommonActions::MediaValidator::IsEnabled() {
    return enabled_;
}

void ImportWithCompanions(DREditor& root, const FileSpec& file, const FileSpec& targetFolder,
                          SourceMediaImporter& importer, const Tickler& tickler,
                          std::vector<SFEditor>& imported, bool enabled) {
    CommonActions::MediaValidator validator(enabled);
    std::vector<std::string> companions;
    validator.GetCompanionExtensions(file, companions);
    ImportMediaFileWithHook(root, file, targetFolder, importer, tickler, imported, &companions);
}
