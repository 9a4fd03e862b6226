// Which companion files a media import takes beside its source, and the import of a file with them.
#pragma once

#include <string>
#include <vector>

class DREditor;
class FileSpec;
class SFEditor;
class SourceMediaImporter;
class Tickler;

namespace CommonActions {

// Decides the companion extensions of a source: the audio extensions for a video file, the video
// extensions for an audio file.
class MediaValidator {
public:
    explicit MediaValidator(bool enabled) : enabled_(enabled) {}
    virtual ~MediaValidator();

    // Disabled: `extensions` is emptied. Enabled: a video file (IsVideoFile) adds every audio
    // extension, an audio file every video extension (the 18 with "ifo"); any other file leaves the
    // list as it was. Each text stays in the list once; the enabled cases remove nothing.
    virtual void GetCompanionExtensions(const FileSpec& file, std::vector<std::string>& extensions);
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled();

private:
    bool enabled_;
};

} // namespace CommonActions

// Imports the file with the companions a validator with `enabled` finds for it
// (ImportMediaFileWithHook); a disabled validator gives an empty list, so no companion is taken.
void ImportWithCompanions(DREditor& root, const FileSpec& file, const FileSpec& targetFolder,
                          SourceMediaImporter& importer, const Tickler& tickler,
                          std::vector<SFEditor>& imported, bool enabled);
