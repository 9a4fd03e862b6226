// Key definitions of the overlay-graphics (OGT) subpicture parameters of a stream file.
#include "dvd/vocabulary/OverlayGraphicsKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::OGTParamsKeys {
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
} // namespace Stream::OGTParamsKeys

namespace Stream::AreaKeys {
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
} // namespace Stream::AreaKeys

namespace Stream::YCbCrMixKeys {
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
} // namespace Stream::YCbCrMixKeys

namespace Stream::RectKeys {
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
} // namespace Stream::RectKeys

// clang-format on
