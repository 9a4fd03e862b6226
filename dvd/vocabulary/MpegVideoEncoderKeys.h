// Key definitions of one set of MPEG video encoder settings.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "MPVS": one complete set of MPEG video encoder settings (Stream::MPVSEditorBase).
namespace Stream::MPVSKeys {
// Declares the encoder settings so that other units can use a single key by name or the whole set
// through kGroup. The definitions, with types and defaults, are in the matching source file. Since
// the declarations are extern, all units share one object for each key, and its address is the
// same everywhere, which the pointer list behind kGroup relies on.
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
// A const object at namespace scope is local to its unit unless it has been declared extern. A new
// key therefore needs a line here as well as its definition, or other units cannot refer to it.
extern const AVTreeKey ADDSEQENDCODE;
extern const AVTreeKey ASPECTRATIO;
extern const AVTreeKey BPICTURES;
extern const AVTreeKey BWSRC;
extern const AVTreeKey CHROMAFORMAT;
extern const AVTreeKey COLORPRIMARIES;
extern const AVTreeKey COMPLIANCE;
extern const AVTreeKey CREATETHUMBS;
extern const AVTreeKey CROPBOTTOM;
extern const AVTreeKey CROPLEFT;
extern const AVTreeKey CROPRIGHT;
extern const AVTreeKey CROPTOP;
extern const AVTreeKey DCPRECISION;
extern const AVTreeKey DISABLECBRPADDING;
extern const AVTreeKey DISPLAYHDIM;
extern const AVTreeKey DISPLAYVDIM;
extern const AVTreeKey DROPFRAME;
extern const AVTreeKey ENCODEHDIM;
extern const AVTreeKey ENCODERNAME;
extern const AVTreeKey ENCODESTYLE;
extern const AVTreeKey ENCODEVDIM;
extern const AVTreeKey FILMCONTENT;
extern const AVTreeKey FRAMEFIELD;
extern const AVTreeKey FRAMERATECODE;
extern const AVTreeKey GOPOPEN;
extern const AVTreeKey GOPSIZE;
extern const AVTreeKey GOPTC;
extern const AVTreeKey INTRAVLC;
extern const AVTreeKey INVERSETELECINE;
extern const AVTreeKey IVTTHRESHOLD;
extern const AVTreeKey LEVEL;
extern const AVTreeKey LOWDELAY;
extern const AVTreeKey MATRIXCOEFFS;
extern const AVTreeKey MAXBITRATE;
extern const AVTreeKey MEANBITRATE;
extern const AVTreeKey MEEFFORT;
extern const AVTreeKey MINBITRATE;
extern const AVTreeKey MPEGFORMAT;
extern const AVTreeKey MQUANT;
extern const AVTreeKey PASSTYPE;
extern const AVTreeKey PICSINSEQ;
extern const AVTreeKey PREPROCESSING;
extern const AVTreeKey PRESERVESRCTC;
extern const AVTreeKey PROFILE;
extern const AVTreeKey PROGRESSIVEFRAME;
extern const AVTreeKey PROGRESSIVESEQ;
extern const AVTreeKey QSCALETYPE;
extern const AVTreeKey QUALITY;
extern const AVTreeKey SCANTYPE;
extern const AVTreeKey SCENEDETECTION;
extern const AVTreeKey SEQHDRBITRATE;
extern const AVTreeKey SETNAME;
extern const AVTreeKey SRCHDIM;
extern const AVTreeKey SRCVDIM;
extern const AVTreeKey STARTINGCADENCE;
extern const AVTreeKey STOPAFTERPASS;
extern const AVTreeKey TRANSFERXISTICS;
extern const AVTreeKey VBRBITRATECONTROL;
extern const AVTreeKey VBREFFORT;
extern const AVTreeKey VBVDELAYTOFFFF;
extern const AVTreeKey VBVINLEVEL;
extern const AVTreeKey VBVOUTLEVEL;
extern const AVTreeKey VBVSIZE;
extern const AVTreeKey VCDCONSTRAIN;
extern const AVTreeKey VIDEOFORMAT;
// Reaches the settings as a range in index order, from ADDSEQENDCODE to VIDEOFORMAT, without
// naming them.
extern const KeyGroup kGroup;
} // namespace Stream::MPVSKeys
