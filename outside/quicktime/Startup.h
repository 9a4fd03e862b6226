// QuickTime stand-in: starting and stopping the media layer and the Movie Toolbox, and the component
// search the engine uses to find a graphics exporter.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qt {

struct ComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    uint32_t componentFlags = 0;
    uint32_t componentFlagsMask = 0;
};
struct ComponentRecord;
using Component = ComponentRecord*;

// Graphics exporters and the BMP one.
inline constexpr OSType GraphicsExporterComponentType = 0x73706974; // 'spit'
inline constexpr OSType kQTFileTypeBMP = 0x424D5066;                // 'BMPf'

// The other component kinds of the table: graphics exporters of the newer kind ('grex'), the movie
// exporter of sound resources ('spit' 'snd '), the image compressors ('imco': 'dvc ', 'dvcp', 'raw ', 'jpeg',
// 'png ', 'cvid') and the standard compression dialog ('scdi' 'imag'), the sound
// compressors ('scom': 'ima4', 'ulaw', 'alaw', their flags the inputs they take), and the data handler of
// alias references ('dhlr' 'alis').
inline constexpr OSType GrexComponentType = 0x67726578;            // 'grex'
inline constexpr OSType ImageCompressorComponentType = 0x696D636F; // 'imco'
inline constexpr OSType StandardCompressionType = 0x73636469;      // 'scdi'
inline constexpr OSType SoundCompressorType = 0x73636F6D;          // 'scom'
inline constexpr OSType DataHandlerType = 0x64686C72;              // 'dhlr'

// The version query of QuickTime and its answer for an unknown selector.
inline constexpr OSType gestaltQuickTime = 0x7174696D; // 'qtim'
inline constexpr OSErr gestaltUndefSelectorErr = -5551;
// 'qtim' gives the installed version: major and minor in the high 16 bits (0x0650 for 6.5).
OSErr Gestalt(OSType selector, int32_t* response);

// Starts the media layer (flags unused); counted, each call needs a TerminateQTML.
OSErr InitializeQTML(int32_t flags);
void TerminateQTML();
// Starts the Movie Toolbox; counted, each call needs an ExitMovies.
OSErr EnterMovies();
void ExitMovies();
// The next component after `previous` (null: the first) matching the description's type, subtype and
// manufacturer (0 matches any) and, in the bits of its flags mask, its flags. The components here: the
// graphics exporters for BMP, PNG and JPEG
// ('spit' 'BMPf', 'PNGf', 'JPEG'), unless a test took the BMP one away.
Component FindNextComponent(Component previous, const ComponentDescription* looking);

// The component's description and, into the handle when one is given, its name as a Pascal string
// (a length byte, then the text); the information and icon handles are left as they are.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info,
                       Handle icon);

// Test switches and queries: whether the BMP exporter is installed (true by default), whether the
// media layer and the Movie Toolbox fail to start, how often each is started now, and the log of
// start and stop calls ("InitializeQTML", "EnterMovies", "ExitMovies", "TerminateQTML") since the last
// reset.
void SetBMPExporterPresentForTesting(bool present);
// Test switches: the version 'qtim' answers (0x06508000 by default) or that the query fails; whether
// the 'grex' components are installed (true by default).
void SetQuickTimeVersionForTesting(int32_t version, bool queryFails);
void SetGrexComponentsPresentForTesting(bool present);
void SetStartFailsForTesting(bool qtmlFails, bool moviesFail);
int32_t QTMLStartsForTesting();
int32_t MoviesEntriesForTesting();
std::vector<std::string> StartLogForTesting();
void ResetStartLogForTesting();

} // namespace qt
