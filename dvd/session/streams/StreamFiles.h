// The stream records of a menu's session file, where the session file of an imported source goes,
// importing a source into its session, and the list of session files a project uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BasicSessionFileMgr;
class ButtonActionArray;
class DREditor;
class DVDSession;
class DVDStream;
class FileSpec;
class PGCEditor;
class Tickler;
namespace MenuCore {
class MenuEditor;
}

// Unique IDs of a menu session file's streams.
inline constexpr uint32_t kMenuVideoStreamID = 1;
inline constexpr uint32_t kMenuSubpictureStreamID = 2;
inline constexpr uint32_t kMenuHighlightStreamID = 3;
inline constexpr uint32_t kMenuSecondVideoStreamID = 4;

namespace StreamFiles {
// Names and prepares the stream records of the menu's session file (the entry that owns `menu`)
// after the menu program chain: video, subpicture and highlight, and in a VCD project (type 2) the
// second video. `opened`, when given, receives the manager open on that session. Errors of the
// session layer pass through; nothing of the later streams is changed then.
void UpdateMenuStreams(PGCEditor& pgc, MenuCore::MenuEditor& menu, BasicSessionFileMgr* opened = nullptr);
// Each takes the stream of its unique ID when the session has one, else adds it under that ID
// (kind and class as the menu needs), names it "Video_P_S.mpg", "SPU_P_S.spu", "HLI_P_S.hli",
// "Video_2ndP_S.mpg" (P the program chain's node name, S the session-file entry's) and hands it
// out in `out`. Video also writes its stream information (MPEG-2, the project's TV system and
// frame); subpicture and second video delete their data file when it exists and is writable, so
// that the next build makes it anew.
void WriteVideo(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu, DVDStream& out);
void WriteSPU(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu, DVDStream& out);
void WriteHLI(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu, DVDStream& out);
void WriteSecondVideo(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu, DVDStream& out);

// The session file for the source B.x: "<target>\B.ses" when a target folder is set; else
// "<source folder>\B_ses\B.ses", unless that does not exist and the source or its folder is
// read-only: then "Sources\B_ses\B.ses" in the project file's folder, and when that does not exist
// either and the project keeps a project folder, the same in the project folder ("Sources" is
// created when missing); an existing read-only file there throws FileError -45012. Long names are
// cut so that folder, name and suffix keep within 244 characters.
FileSpec ChooseSessionFilePath(const FileSpec& source, const FileSpec& target, DREditor& project);

// Lets the session import the source as (file type, stream class), appending the streams made to
// `streams`; each new stream then builds its navigation data while the status reads the import
// prefix of the class and the source's path elided to 45 characters. Saves the session. Errors of
// the import and of a navigation build pass through; the session is not saved then.
void ImportSource(DVDSession& session, const FileSpec& source, uint32_t fileType, uint32_t classType,
                  const Tickler& tickler, std::vector<DVDStream>& streams);
// The status prefix of an import of that stream class (translated when the message files have
// it): "Importing video: ", "Importing still: ", "Importing audio: ", or "".
std::string ImportStatusPrefix(uint32_t classType);
// Reports done / total to the reporter; non-zero when the user cancelled. 0 without a reporter.
int32_t ImportProgress(uint64_t done, uint64_t total, const Tickler* tickler);
// The progress function of a navigation build (DVDStream::BuildNavigation) whose value is a
// `const Tickler*`: the fraction (clamped to [0, 1]) as done / total to the reporter; false (stop)
// once the user cancelled.
bool NavigationProgress(double fraction, void* userValue);

// The names of the session files the project uses: segments of every track of every program chain
// (and, for menu session files, the streams of their items' image, subpicture and alpha-mask
// layers that are on), slides and transitions of slideshows, and a DVD project's jacket picture.
// Sorted, each once, no empty name.
std::vector<std::string> CollectUsedSessionFiles(DREditor& project);
// Erases every session-file entry that CollectUsedSessionFiles does not list.
void RemoveUnusedSessionFiles(DREditor& project);
} // namespace StreamFiles

// The "buttons" of the segment named `segment` of the track `track` of the program chain `pgc`;
// unbound when any of them is unknown (or an empty name).
ButtonActionArray GetSegmentButtons(DREditor& project, const std::string& pgc, const std::string& track,
                                    const std::string& segment);
