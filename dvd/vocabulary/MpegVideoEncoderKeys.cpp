// Key definitions of one set of MPEG video encoder settings.
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::MPVSKeys {
// Defines the 65 settings of one encoder set, each with its name, type and default, and gathers
// them in kGroup. The defaults together describe a 720 by 480 picture with bit rates between
// 2000000 and 8000000. Each default is a literal of its own, so settings that agree here do so
// only because the same number is written several times. The last argument runs from 0 to 64 and
// is the key's index in kKeys.
PrototypeSlot kPrototype;
NameRecord kNodeName("MPVS");
// The Make function fixes the value type of a key: a bool here, elsewhere an int, a double or a
// string. The default has to be of that type.
const AVTreeKey ADDSEQENDCODE = AVTreeKey::MakeBool("ADDSEQENDCODE", true, 0, 0);
const AVTreeKey ASPECTRATIO = AVTreeKey::MakeInt("ASPECTRATIO", 1, 0, 1);
const AVTreeKey BPICTURES = AVTreeKey::MakeInt("BPICTURES", 2, 0, 2);
const AVTreeKey BWSRC = AVTreeKey::MakeBool("BWSRC", false, 0, 3);
const AVTreeKey CHROMAFORMAT = AVTreeKey::MakeInt("CHROMAFORMAT", 2, 0, 4);
const AVTreeKey COLORPRIMARIES = AVTreeKey::MakeInt("COLORPRIMARIES", 1, 0, 5);
const AVTreeKey COMPLIANCE = AVTreeKey::MakeInt("COMPLIANCE", 1, 0, 6);
const AVTreeKey CREATETHUMBS = AVTreeKey::MakeBool("CREATETHUMBS", false, 0, 7);
// The four crop defaults are 0, so the default set takes nothing off any edge.
const AVTreeKey CROPBOTTOM = AVTreeKey::MakeInt("CROPBOTTOM", 0, 0, 8);
const AVTreeKey CROPLEFT = AVTreeKey::MakeInt("CROPLEFT", 0, 0, 9);
const AVTreeKey CROPRIGHT = AVTreeKey::MakeInt("CROPRIGHT", 0, 0, 10);
const AVTreeKey CROPTOP = AVTreeKey::MakeInt("CROPTOP", 0, 0, 11);
const AVTreeKey DCPRECISION = AVTreeKey::MakeInt("DCPRECISION", 2, 0, 12);
const AVTreeKey DISABLECBRPADDING = AVTreeKey::MakeBool("DISABLECBRPADDING", false, 0, 13);
// The display, encode and source sizes all default to 720 by 480 but are six independent keys.
// Changing the default of one pair leaves the other two as they are.
const AVTreeKey DISPLAYHDIM = AVTreeKey::MakeInt("DISPLAYHDIM", 720, 0, 14);
const AVTreeKey DISPLAYVDIM = AVTreeKey::MakeInt("DISPLAYVDIM", 480, 0, 15);
const AVTreeKey DROPFRAME = AVTreeKey::MakeBool("DROPFRAME", true, 0, 16);
const AVTreeKey ENCODEHDIM = AVTreeKey::MakeInt("ENCODEHDIM", 720, 0, 17);
const AVTreeKey ENCODERNAME = AVTreeKey::MakeString("ENCODERNAME", "DERI2ZIZ2", 0, 18);
const AVTreeKey ENCODESTYLE = AVTreeKey::MakeInt("ENCODESTYLE", 1, 0, 19);
const AVTreeKey ENCODEVDIM = AVTreeKey::MakeInt("ENCODEVDIM", 480, 0, 20);
const AVTreeKey FILMCONTENT = AVTreeKey::MakeInt("FILMCONTENT", 0, 0, 21);
const AVTreeKey FRAMEFIELD = AVTreeKey::MakeInt("FRAMEFIELD", 1, 0, 22);
const AVTreeKey FRAMERATECODE = AVTreeKey::MakeInt("FRAMERATECODE", 4, 0, 23);
const AVTreeKey GOPOPEN = AVTreeKey::MakeBool("GOPOPEN", false, 0, 24);
const AVTreeKey GOPSIZE = AVTreeKey::MakeInt("GOPSIZE", 13, 0, 25);
// The only floating-point setting of the group.
const AVTreeKey GOPTC = AVTreeKey::MakeDouble("GOPTC", 0.0, 0, 26);
const AVTreeKey INTRAVLC = AVTreeKey::MakeInt("INTRAVLC", 1, 0, 27);
const AVTreeKey INVERSETELECINE = AVTreeKey::MakeInt("INVERSETELECINE", 0, 0, 28);
const AVTreeKey IVTTHRESHOLD = AVTreeKey::MakeInt("IVTTHRESHOLD", 2500, 0, 29);
const AVTreeKey LEVEL = AVTreeKey::MakeInt("LEVEL", 8, 0, 30);
const AVTreeKey LOWDELAY = AVTreeKey::MakeBool("LOWDELAY", false, 0, 31);
const AVTreeKey MATRIXCOEFFS = AVTreeKey::MakeInt("MATRIXCOEFFS", 1, 0, 32);
// The three rate defaults keep the order minimum 2000000, mean 4000000, maximum 8000000. Nothing
// here enforces that order, so a changed default has to be compared with the other two.
const AVTreeKey MAXBITRATE = AVTreeKey::MakeInt("MAXBITRATE", 8000000, 0, 33);
const AVTreeKey MEANBITRATE = AVTreeKey::MakeInt("MEANBITRATE", 4000000, 0, 34);
const AVTreeKey MEEFFORT = AVTreeKey::MakeInt("MEEFFORT", 0, 0, 35);
const AVTreeKey MINBITRATE = AVTreeKey::MakeInt("MINBITRATE", 2000000, 0, 36);
const AVTreeKey MPEGFORMAT = AVTreeKey::MakeInt("MPEGFORMAT", 1, 0, 37);
const AVTreeKey MQUANT = AVTreeKey::MakeInt("MQUANT", 0, 0, 38);
const AVTreeKey PASSTYPE = AVTreeKey::MakeInt("PASSTYPE", 1, 0, 39);
// Has the same default, 13, as GOPSIZE; the number is repeated, not derived from that key.
const AVTreeKey PICSINSEQ = AVTreeKey::MakeInt("PICSINSEQ", 13, 0, 40);
const AVTreeKey PREPROCESSING = AVTreeKey::MakeBool("PREPROCESSING", false, 0, 41);
const AVTreeKey PRESERVESRCTC = AVTreeKey::MakeBool("PRESERVESRCTC", false, 0, 42);
const AVTreeKey PROFILE = AVTreeKey::MakeInt("PROFILE", 4, 0, 43);
const AVTreeKey PROGRESSIVEFRAME = AVTreeKey::MakeBool("PROGRESSIVEFRAME", false, 0, 44);
const AVTreeKey PROGRESSIVESEQ = AVTreeKey::MakeBool("PROGRESSIVESEQ", false, 0, 45);
const AVTreeKey QSCALETYPE = AVTreeKey::MakeInt("QSCALETYPE", 1, 0, 46);
const AVTreeKey QUALITY = AVTreeKey::MakeInt("QUALITY", 0, 0, 47);
const AVTreeKey SCANTYPE = AVTreeKey::MakeInt("SCANTYPE", 1, 0, 48);
const AVTreeKey SCENEDETECTION = AVTreeKey::MakeBool("SCENEDETECTION", false, 0, 49);
// Defaults to the same 4000000 as MEANBITRATE, again as a separate literal that does not follow a
// change there.
const AVTreeKey SEQHDRBITRATE = AVTreeKey::MakeInt("SEQHDRBITRATE", 4000000, 0, 50);
const AVTreeKey SETNAME = AVTreeKey::MakeString("SETNAME", "VideoParams", 0, 51);
const AVTreeKey SRCHDIM = AVTreeKey::MakeInt("SRCHDIM", 720, 0, 52);
const AVTreeKey SRCVDIM = AVTreeKey::MakeInt("SRCVDIM", 480, 0, 53);
const AVTreeKey STARTINGCADENCE = AVTreeKey::MakeInt("STARTINGCADENCE", 0, 0, 54);
const AVTreeKey STOPAFTERPASS = AVTreeKey::MakeInt("STOPAFTERPASS", 4, 0, 55);
const AVTreeKey TRANSFERXISTICS = AVTreeKey::MakeInt("TRANSFERXISTICS", 1, 0, 56);
const AVTreeKey VBRBITRATECONTROL = AVTreeKey::MakeInt("VBRBITRATECONTROL", 2, 0, 57);
const AVTreeKey VBREFFORT = AVTreeKey::MakeInt("VBREFFORT", 0, 0, 58);
const AVTreeKey VBVDELAYTOFFFF = AVTreeKey::MakeBool("VBVDELAYTOFFFF", false, 0, 59);
// Starts at 1835008, the same number as the default of VBVSIZE, whereas VBVOUTLEVEL starts at 0. A
// smaller default size would leave this level above it unless both are changed.
const AVTreeKey VBVINLEVEL = AVTreeKey::MakeInt("VBVINLEVEL", 1835008, 0, 60);
const AVTreeKey VBVOUTLEVEL = AVTreeKey::MakeInt("VBVOUTLEVEL", 0, 0, 61);
const AVTreeKey VBVSIZE = AVTreeKey::MakeInt("VBVSIZE", 1835008, 0, 62);
const AVTreeKey VCDCONSTRAIN = AVTreeKey::MakeBool("VCDCONSTRAIN", false, 0, 63);
const AVTreeKey VIDEOFORMAT = AVTreeKey::MakeInt("VIDEOFORMAT", 2, 0, 64);
// Alphabetical, and in step with the key numbers: ADDSEQENDCODE is 0, DISPLAYHDIM 14 and
// VIDEOFORMAT 64. The compiler does not compare the two, so a key left out of this list still
// builds but is missing from kGroup. The array has internal linkage, since the header does not
// declare it; other units reach it through kGroup.
constinit const AVTreeKey* const kKeys[] = {
    &ADDSEQENDCODE, &ASPECTRATIO, &BPICTURES, &BWSRC, &CHROMAFORMAT, &COLORPRIMARIES, &COMPLIANCE,
    &CREATETHUMBS, &CROPBOTTOM, &CROPLEFT, &CROPRIGHT, &CROPTOP, &DCPRECISION, &DISABLECBRPADDING,
    &DISPLAYHDIM, &DISPLAYVDIM, &DROPFRAME, &ENCODEHDIM, &ENCODERNAME, &ENCODESTYLE, &ENCODEVDIM,
    &FILMCONTENT, &FRAMEFIELD, &FRAMERATECODE, &GOPOPEN, &GOPSIZE, &GOPTC, &INTRAVLC, &INVERSETELECINE,
    &IVTTHRESHOLD, &LEVEL, &LOWDELAY, &MATRIXCOEFFS, &MAXBITRATE, &MEANBITRATE, &MEEFFORT, &MINBITRATE,
    &MPEGFORMAT, &MQUANT, &PASSTYPE, &PICSINSEQ, &PREPROCESSING, &PRESERVESRCTC, &PROFILE,
    &PROGRESSIVEFRAME, &PROGRESSIVESEQ, &QSCALETYPE, &QUALITY, &SCANTYPE, &SCENEDETECTION, &SEQHDRBITRATE,
    &SETNAME, &SRCHDIM, &SRCVDIM, &STARTINGCADENCE, &STOPAFTERPASS, &TRANSFERXISTICS, &VBRBITRATECONTROL,
    &VBREFFORT, &VBVDELAYTOFFFF, &VBVINLEVEL, &VBVOUTLEVEL, &VBVSIZE, &VCDCONSTRAIN, &VIDEOFORMAT,
};
// The element range is null at both ends because no setting is an array. The group stores
// addresses only, so it can be constant while the name record and the prototype slot stay
// modifiable.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::MPVSKeys
// clang-format on
