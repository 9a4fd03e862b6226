// The file names of a VIDEO_TS folder (and the title-set names of an AUDIO_TS folder): made and taken
// apart here, for every writer, layout and image builder that names or recognises them.
#pragma once

#include <cstdint>
#include <string>

// The name parts of a VIDEO_TS file: title-set number (0 for the manager), piece (0 for IFO, BUP and
// the menu VOB, 1 to 9 for the parts of the title VOB) and extension.
struct VIDEOTSFileName {
    int32_t titleSet = 0;
    int32_t piece = 0;
    std::string extension;
};

// "VIDEO_TS.<extension>" for title set 0 (the piece is not part of the name), else "VTS_nn_p.<extension>"
// with nn the title set in two decimal digits (1 to 99) and p the piece in one (0 to 9).
std::string MakeVIDEOTSFileName(int32_t titleSet, int32_t piece, const std::string& extension);
// "VIDEO_TS.IFO", ".BUP", ".VOB", or 12 characters "VTS_nn_p.ext" with decimal digits nn (01 to 99) and p;
// false (out untouched) for any other name, so that title set 0 is the manager's alone. Names are matched
// as written on a disc: upper case only.
bool ParseVIDEOTSFileName(const std::string& name, VIDEOTSFileName& out);
// The title-set number nn of a 12-character "VTS_nn_p.ext" or "ATS_nn_p.ext" with ext IFO, VOB, AOB or
// BUP; 255 for any other name (the manager's "VIDEO_TS.*" among them).
uint8_t TitleSetNumberOfName(const std::string& name);
