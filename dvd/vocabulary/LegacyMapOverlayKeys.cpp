// Key definitions of the MPEG map, subpicture, highlight and overlay nodes of older stream files.
#include "dvd/vocabulary/LegacyMapOverlayKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace OldStreams::MPEGMapKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("MPEGMap");
const AVTreeKey EntryPoints = AVTreeKey::MakeArray("EntryPoints", 0);
const AVTreeKey EPTM = AVTreeKey::MakeInt("EPTM", -1, 0, 1);
const AVTreeKey HeaderData = AVTreeKey::MakeString("HeaderData", "", 0, 2);
const AVTreeKey MPEGStreamType = AVTreeKey::MakeInt("MPEGStreamType", 0, 0, 3);
const AVTreeKey StreamID = AVTreeKey::MakeInt("StreamID", 0, 0, 4);
const AVTreeKey SubstreamID = AVTreeKey::MakeInt("SubstreamID", 0, 0, 5);
const AVTreeKey VOBID = AVTreeKey::MakeInt("VOBID", 0, 0, 6);
NameRecord EntryPointsElement("e");
constinit const AVTreeKey* const kKeys[] = {
    &EntryPoints, &EPTM, &HeaderData, &MPEGStreamType, &StreamID, &SubstreamID, &VOBID,
};
constinit const ElementRecord kElements[] = {
    {&EntryPoints, &EntryPointsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::MPEGMapKeys

namespace OldStreams::EntryKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Entry");
const AVTreeKey BytePos = AVTreeKey::MakeInt64("BytePos", int64_t{0}, 0, 0);
const AVTreeKey CellID = AVTreeKey::MakeInt("CellID", 0, 0, 1);
const AVTreeKey Duration = AVTreeKey::MakeInt("Duration", -1, 0, 2);
const AVTreeKey EntryType = AVTreeKey::MakeInt("EntryType", 0, 0, 3);
const AVTreeKey FirstAccessUnitPtr = AVTreeKey::MakeInt("FirstAccessUnitPtr", 0, 0, 4);
const AVTreeKey GOPEnd = AVTreeKey::MakeInt("GOPEnd", 0, 0, 5);
const AVTreeKey GOPHeaderOffset = AVTreeKey::MakeInt("GOPHeaderOffset", 0, 0, 6);
const AVTreeKey HeaderData = AVTreeKey::MakeString("HeaderData", "", 0, 7);
const AVTreeKey PictureStart = AVTreeKey::MakeIntArray("PictureStart", 0, 0, 8);
const AVTreeKey PTS = AVTreeKey::MakeInt("PTS", -1, 0, 9);
const AVTreeKey PTSPictureNumber = AVTreeKey::MakeInt("PTSPictureNumber", -1, 0, 10);
const AVTreeKey SequenceHeaderOffset = AVTreeKey::MakeInt("SequenceHeaderOffset", 0, 0, 11);
const AVTreeKey SPTM = AVTreeKey::MakeInt("SPTM", -1, 0, 12);
const AVTreeKey TimeCode = AVTreeKey::MakeInt("TimeCode", -1, 0, 13);
const AVTreeKey VideoDuration = AVTreeKey::MakeInt("VideoDuration", -1, 0, 14);
const AVTreeKey VOBU_EA = AVTreeKey::MakeInt("VOBU_EA", 0, 0, 15);
constinit const AVTreeKey* const kKeys[] = {
    &BytePos, &CellID, &Duration, &EntryType, &FirstAccessUnitPtr, &GOPEnd, &GOPHeaderOffset, &HeaderData,
    &PictureStart, &PTS, &PTSPictureNumber, &SequenceHeaderOffset, &SPTM, &TimeCode, &VideoDuration, &VOBU_EA,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::EntryKeys

namespace OldStreams::SPUParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SPUParams");
const AVTreeKey Aspect = AVTreeKey::MakeInt("Aspect", 1, 0, 0);
const AVTreeKey H_Size = AVTreeKey::MakeInt("H_Size", 720, 0, 1);
const AVTreeKey MPEG_Type = AVTreeKey::MakeInt("MPEG_Type", 1, 0, 2);
const AVTreeKey PXD_BottomFieldOffset = AVTreeKey::MakeInt("PXD_BottomFieldOffset", 0, 0, 3);
const AVTreeKey PXD_Height = AVTreeKey::MakeInt("PXD_Height", 0, 0, 4);
const AVTreeKey PXD_Size = AVTreeKey::MakeInt("PXD_Size", 0, 0, 5);
const AVTreeKey PXD_TopFieldOffset = AVTreeKey::MakeInt("PXD_TopFieldOffset", 0, 0, 6);
const AVTreeKey PXD_Width = AVTreeKey::MakeInt("PXD_Width", 0, 0, 7);
const AVTreeKey SPUTracks = AVTreeKey::MakeTree("SPUTracks", 8);
const AVTreeKey V_Size = AVTreeKey::MakeInt("V_Size", 480, 0, 9);
const AVTreeKey Video_Format = AVTreeKey::MakeInt("Video_Format", 2, 0, 10);
constinit const AVTreeKey* const kKeys[] = {
    &Aspect, &H_Size, &MPEG_Type, &PXD_BottomFieldOffset, &PXD_Height, &PXD_Size, &PXD_TopFieldOffset,
    &PXD_Width, &SPUTracks, &V_Size, &Video_Format,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::SPUParamsKeys

namespace OldStreams::SPUTracksKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SPUTracks");
const AVTreeKey SP_DCMetaCmds = AVTreeKey::MakeArray("SP_DCMetaCmds", 0);
NameRecord SP_DCMetaCmdsElement("Data");
constinit const AVTreeKey* const kKeys[] = {
    &SP_DCMetaCmds,
};
constinit const ElementRecord kElements[] = {
    {&SP_DCMetaCmds, &SP_DCMetaCmdsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::SPUTracksKeys

namespace OldStreams::DataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Data");
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 0);
const AVTreeKey Contrast = AVTreeKey::MakeTree("Contrast", 1);
const AVTreeKey DisplayArea = AVTreeKey::MakeTree("DisplayArea", 2);
const AVTreeKey DispStatus = AVTreeKey::MakeInt("DispStatus", 0, 0, 3);
const AVTreeKey HasColor = AVTreeKey::MakeBool("HasColor", false, 0, 4);
const AVTreeKey HasContrast = AVTreeKey::MakeBool("HasContrast", false, 0, 5);
const AVTreeKey HasDisplayArea = AVTreeKey::MakeBool("HasDisplayArea", false, 0, 6);
const AVTreeKey HasDispStatus = AVTreeKey::MakeBool("HasDispStatus", false, 0, 7);
const AVTreeKey HasImageOffset = AVTreeKey::MakeBool("HasImageOffset", false, 0, 8);
const AVTreeKey ImageOffset = AVTreeKey::MakeTree("ImageOffset", 9);
const AVTreeKey time = AVTreeKey::MakeDouble("time", 0.0, 0, 10);
constinit const AVTreeKey* const kKeys[] = {
    &Color, &Contrast, &DisplayArea, &DispStatus, &HasColor, &HasContrast, &HasDisplayArea, &HasDispStatus,
    &HasImageOffset, &ImageOffset, &time,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::DataKeys

namespace OldStreams::ColorKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Color");
const AVTreeKey back = AVTreeKey::MakeInt("back", 0, 0, 0);
const AVTreeKey e1 = AVTreeKey::MakeInt("e1", 0, 0, 1);
const AVTreeKey e2 = AVTreeKey::MakeInt("e2", 0, 0, 2);
const AVTreeKey pat = AVTreeKey::MakeInt("pat", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &back, &e1, &e2, &pat,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::ColorKeys

namespace OldStreams::ContrastKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Contrast");
const AVTreeKey back = AVTreeKey::MakeInt("back", 0, 0, 0);
const AVTreeKey e1 = AVTreeKey::MakeInt("e1", 0, 0, 1);
const AVTreeKey e2 = AVTreeKey::MakeInt("e2", 0, 0, 2);
const AVTreeKey pat = AVTreeKey::MakeInt("pat", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &back, &e1, &e2, &pat,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::ContrastKeys

namespace OldStreams::DisplayAreaKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("DisplayArea");
const AVTreeKey bottom = AVTreeKey::MakeInt("bottom", 0, 0, 0);
const AVTreeKey left = AVTreeKey::MakeInt("left", 0, 0, 1);
const AVTreeKey right = AVTreeKey::MakeInt("right", 0, 0, 2);
const AVTreeKey top = AVTreeKey::MakeInt("top", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &bottom, &left, &right, &top,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::DisplayAreaKeys

namespace OldStreams::ImageOffsetKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageOffset");
const AVTreeKey topLine = AVTreeKey::MakeInt("topLine", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &topLine,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::ImageOffsetKeys

namespace OldStreams::HLIParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLIParams");
const AVTreeKey HLITracks = AVTreeKey::MakeTree("HLITracks", 0);
constinit const AVTreeKey* const kKeys[] = {
    &HLITracks,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::HLIParamsKeys

namespace OldStreams::HLITracksKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("HLITracks");
const AVTreeKey HL_Info = AVTreeKey::MakeArray("HL_Info", 0);
NameRecord HL_InfoElement("hli_info");
constinit const AVTreeKey* const kKeys[] = {
    &HL_Info,
};
constinit const ElementRecord kElements[] = {
    {&HL_Info, &HL_InfoElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::HLITracksKeys

namespace OldStreams::hli_infoKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("hli_info");
const AVTreeKey data = AVTreeKey::MakeTree("data", 0);
const AVTreeKey time = AVTreeKey::MakeDouble("time", 0.0, 0, 1);
constinit const AVTreeKey* const kKeys[] = {
    &data, &time,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::hli_infoKeys

namespace OldStreams::OGTParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("OGTParams");
const AVTreeKey Areas = AVTreeKey::MakeArray("Areas", 0);
const AVTreeKey clear_page_falg = AVTreeKey::MakeBool("clear_page_falg", true, 0, 1);
const AVTreeKey CLUT_type = AVTreeKey::MakeInt("CLUT_type", 2, 0, 2);
const AVTreeKey duration_time = AVTreeKey::MakeInt("duration_time", 0, 0, 3);
const AVTreeKey H_Size = AVTreeKey::MakeInt("H_Size", 704, 0, 4);
const AVTreeKey Next_PTS = AVTreeKey::MakeInt("Next_PTS", 0, 0, 5);
const AVTreeKey shift_flag = AVTreeKey::MakeInt("shift_flag", 0, 0, 6);
const AVTreeKey V_Size = AVTreeKey::MakeInt("V_Size", 480, 0, 7);
const AVTreeKey Video_Format = AVTreeKey::MakeInt("Video_Format", 2, 0, 8);
NameRecord AreasElement("Area");
constinit const AVTreeKey* const kKeys[] = {
    &Areas, &clear_page_falg, &CLUT_type, &duration_time, &H_Size, &Next_PTS, &shift_flag, &V_Size,
    &Video_Format,
};
constinit const ElementRecord kElements[] = {
    {&Areas, &AreasElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace OldStreams::OGTParamsKeys

namespace OldStreams::AreaKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Area");
const AVTreeKey BK = AVTreeKey::MakeTree("BK", 0);
const AVTreeKey E1 = AVTreeKey::MakeTree("E1", 1);
const AVTreeKey E2 = AVTreeKey::MakeTree("E2", 2);
const AVTreeKey Pat = AVTreeKey::MakeTree("Pat", 3);
const AVTreeKey SetRect = AVTreeKey::MakeTree("SetRect", 4);
constinit const AVTreeKey* const kKeys[] = {
    &BK, &E1, &E2, &Pat, &SetRect,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::AreaKeys

namespace OldStreams::YCbCrMixKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("YCbCrMix");
const AVTreeKey Cb_value = AVTreeKey::MakeInt("Cb_value", 0, 0, 0);
const AVTreeKey Cr_value = AVTreeKey::MakeInt("Cr_value", 0, 0, 1);
const AVTreeKey mix_ratio = AVTreeKey::MakeInt("mix_ratio", 0, 0, 2);
const AVTreeKey Y_value = AVTreeKey::MakeInt("Y_value", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &Cb_value, &Cr_value, &mix_ratio, &Y_value,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::YCbCrMixKeys

namespace OldStreams::RectKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Rect");
const AVTreeKey h_start_pos = AVTreeKey::MakeInt("h_start_pos", 0, 0, 0);
const AVTreeKey height = AVTreeKey::MakeInt("height", 0, 0, 1);
const AVTreeKey v_start_pos = AVTreeKey::MakeInt("v_start_pos", 0, 0, 2);
const AVTreeKey width = AVTreeKey::MakeInt("width", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &h_start_pos, &height, &v_start_pos, &width,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace OldStreams::RectKeys

// clang-format on
