// A Video CD from one MPEG-1 program stream, as a caller of the engine makes it: a project of one
// title, the VideoCD formatter's planning and writing into a folder, and the BIN/CUE layout of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "examples/vcd_disc/VcdBinCue.h"

class DREditor;

namespace vcddisc {

// Maps drive letter `drive` to `hostFolder` (an existing folder) and starts the engine's file layer.
// False when the drive cannot be mapped.
bool StartEngine(char drive, const std::string& hostFolder);

// Makes the sample source at `path` with ffmpeg: 4 seconds of test picture and tone at VideoCD rates
// (with `svcd`, an SVCD-compliant MPEG-2 file), one thread so that the bytes do not depend on the
// machine. ffmpeg gets its arguments as they stand, never through a shell. False when it fails.
bool MakeSampleSource(const std::string& path, bool svcd);

// Builds a VideoCD (or, with `svcd`, a Super VideoCD) of one title from `mpegName`, a compliant MPEG
// file in the mapped folder, into its sub-folder "out" (the volume folder "out\VCDVolume" with VCD,
// MPEGAV, SEGMENT and EXT; "out\SVDVolume" with SVCD, MPEG2, SEGMENT and EXT), and answers where the
// BIN/CUE writer finds each piece (host paths). The project file is "vcd.dvp" in the mapped folder.
// Engine errors raise their KV_X; an import error's text is followed by ": cannot import " and the
// source's host path (the file a link in the folder points to), and a source without MPEG video
// raises 'DVer' kSVCDSourceRefused naming it, before anything of the volume is made.
// With `menuButtons` above 0 the disc gets that many titles, each playing the source, and a menu
// before them: a black still segment item whose numbered buttons 1, 2, ... play the titles (the play
// sequence then holds a selection list for the menu and one per title, and the LOT lists them all).
// `beforeBuild`, when given, sees the finished project just before the formatter plans it (tests
// change what a caller could have stored in it).
BinCueLayout BuildVcdFolder(char drive, const std::string& hostFolder, const std::string& mpegName,
                            bool svcd = false, uint32_t menuButtons = 0,
                            const std::function<void(DREditor&)>& beforeBuild = nullptr);

} // namespace vcddisc
