// Key definitions of the subpicture and still-picture parameters of a stream file.
#include "dvd/vocabulary/SubpictureKeys.h"

#include <iterator>

#include "dvd/tree/AVTreeKey.h"

// clang-format off

namespace Stream::SPUParamsKeys {
// Defines the key groups for subpicture and still-picture parameters, then the slot that owns the
// subpicture command list. Each group gathers its name, prototype slot, keys and array element
// names into one KeyGroup of pointers. The groups nest by matching names: SPUParams has a tree key
// SPUTracks, whose array SP_DCMetaCmds has elements named Data, and Data has tree keys for Color,
// Contrast, DisplayArea and ImageOffset.
PrototypeSlot kPrototype;
NameRecord kNodeName("SPUParams");
// The last argument of each Make call is the key's position in kKeys, counted from 0: Aspect is 0
// and Video_Format is 10, the last of 11. Inserting a key in the middle means renumbering those
// after it and placing it at the same spot in the table.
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
// The table holds addresses only, so constinit can require it to be ready before any start-up code
// runs. It has no declaration in the header and is reached from outside through kGroup.
constinit const AVTreeKey* const kKeys[] = {
    &Aspect, &H_Size, &MPEG_Type, &PXD_BottomFieldOffset, &PXD_Height, &PXD_Size, &PXD_TopFieldOffset,
    &PXD_Width, &SPUTracks, &V_Size, &Video_Format,
};
// The key range is half-open, ending one past the last entry, and follows the table's length by
// itself. The two nulls are an empty element range, as this group has no array key.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::SPUParamsKeys

namespace Stream::SPUTracksKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("SPUTracks");
const AVTreeKey SP_DCMetaCmds = AVTreeKey::MakeArray("SP_DCMetaCmds", 0);
NameRecord SP_DCMetaCmdsElement("Data");
constinit const AVTreeKey* const kKeys[] = {
    &SP_DCMetaCmds,
};
// Pairs the array key with the name its elements carry. That name, Data, is also the node name of
// the next group, so the two strings must change together.
constinit const ElementRecord kElements[] = {
    {&SP_DCMetaCmds, &SP_DCMetaCmdsElement},
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                std::begin(kElements), std::end(kElements)};
} // namespace Stream::SPUTracksKeys

namespace Stream::DataKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Data");
const AVTreeKey Color = AVTreeKey::MakeTree("Color", 0);
const AVTreeKey Contrast = AVTreeKey::MakeTree("Contrast", 1);
const AVTreeKey DisplayArea = AVTreeKey::MakeTree("DisplayArea", 2);
const AVTreeKey DispStatus = AVTreeKey::MakeInt("DispStatus", 0, 0, 3);
// The five Has flags match five other keys by name: Color, Contrast, DisplayArea, DispStatus and
// ImageOffset. The key time has no such flag.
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
} // namespace Stream::DataKeys

namespace Stream::ColorKeys {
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
} // namespace Stream::ColorKeys

namespace Stream::ContrastKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("Contrast");
// Same names, values and positions as in Color, but separate objects: the two groups' tables point
// to different keys.
const AVTreeKey back = AVTreeKey::MakeInt("back", 0, 0, 0);
const AVTreeKey e1 = AVTreeKey::MakeInt("e1", 0, 0, 1);
const AVTreeKey e2 = AVTreeKey::MakeInt("e2", 0, 0, 2);
const AVTreeKey pat = AVTreeKey::MakeInt("pat", 0, 0, 3);
constinit const AVTreeKey* const kKeys[] = {
    &back, &e1, &e2, &pat,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::ContrastKeys

namespace Stream::DisplayAreaKeys {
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
} // namespace Stream::DisplayAreaKeys

namespace Stream::ImageOffsetKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("ImageOffset");
const AVTreeKey topLine = AVTreeKey::MakeInt("topLine", 0, 0, 0);
constinit const AVTreeKey* const kKeys[] = {
    &topLine,
};
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, std::begin(kKeys), std::end(kKeys),
                                nullptr, nullptr};
} // namespace Stream::ImageOffsetKeys

namespace Stream::StillParamsKeys {
PrototypeSlot kPrototype;
NameRecord kNodeName("StillParams");
// With no keys, both ranges are null to null, so a loop from first to last runs zero times.
constinit const KeyGroup kGroup{&kNodeName, &kPrototype, nullptr, nullptr, nullptr, nullptr};
} // namespace Stream::StillParamsKeys

// clang-format on

// The subpicture command-script parser's one command list, SubpictureCommandList, takes its place
// here, after the groups above. Its type, CommandList, belongs to the media stream objects, a layer
// above this library: the compiler makes the list on first use and hands it to this slot, which
// deletes it at unload.
CommandListSlot SubpictureCommandList;

// The no-argument Reset stores null and deletes the list still held. The slot is defined after the
// key groups, and statics of one file are destroyed in reverse order, so the deleter runs before
// the groups above are destroyed.
CommandListSlot::~CommandListSlot() {
    Reset();
}

// Example: after Reset(A, d1), a call Reset(B, d2) stores B with d2 and then calls d1(A). Reset(B,
// d3) next deletes nothing and only replaces the deleter, and a final Reset() calls d3(B).
void CommandListSlot::Reset(CommandList* list, Deleter deleter) noexcept {
    // Both old values are saved before the fields are overwritten, because a list must be deleted
    // with the deleter it came with and not with the new one.
    CommandList* const old = list_;
    const Deleter oldDeleter = deleter_;
    list_ = list;
    // An empty slot never keeps a deleter, even if the caller passes one along with a null list.
    deleter_ = list != nullptr ? deleter : nullptr;
    // Deletion comes last, so a deleter that looks at the slot finds the new list and not the one
    // being destroyed. A list handed over without a deleter is let go without being deleted.
    if (old != nullptr && old != list && oldDeleter != nullptr) oldDeleter(old);
}
