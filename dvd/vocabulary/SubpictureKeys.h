// Key definitions of the subpicture and still-picture parameters of a stream file.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "SPUParams": the subpicture parameters of a stream file (Stream::SPUParamsEditorBase).
namespace Stream::SPUParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Aspect;
extern const AVTreeKey H_Size;
extern const AVTreeKey MPEG_Type;
extern const AVTreeKey PXD_BottomFieldOffset;
extern const AVTreeKey PXD_Height;
extern const AVTreeKey PXD_Size;
extern const AVTreeKey PXD_TopFieldOffset;
extern const AVTreeKey PXD_Width;
extern const AVTreeKey SPUTracks;
extern const AVTreeKey V_Size;
extern const AVTreeKey Video_Format;
extern const KeyGroup kGroup;
} // namespace Stream::SPUParamsKeys

// "SPUTracks": the display-control command entries of a subpicture (Stream::SPUTracksEditorBase).
namespace Stream::SPUTracksKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey SP_DCMetaCmds;
extern NameRecord SP_DCMetaCmdsElement; // "Data"
extern const KeyGroup kGroup;
} // namespace Stream::SPUTracksKeys

// "Data": one display-control command entry (Stream::DataEditorBase).
namespace Stream::DataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Color;
extern const AVTreeKey Contrast;
extern const AVTreeKey DisplayArea;
extern const AVTreeKey DispStatus;
extern const AVTreeKey HasColor;
extern const AVTreeKey HasContrast;
extern const AVTreeKey HasDisplayArea;
extern const AVTreeKey HasDispStatus;
extern const AVTreeKey HasImageOffset;
extern const AVTreeKey ImageOffset;
extern const AVTreeKey time;
extern const KeyGroup kGroup;
} // namespace Stream::DataKeys

// "Color": the colour command of an entry (Stream::ColorEditorBase).
namespace Stream::ColorKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey back;
extern const AVTreeKey e1;
extern const AVTreeKey e2;
extern const AVTreeKey pat;
extern const KeyGroup kGroup;
} // namespace Stream::ColorKeys

// "Contrast": the contrast command of an entry (Stream::ContrastEditorBase).
namespace Stream::ContrastKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey back;
extern const AVTreeKey e1;
extern const AVTreeKey e2;
extern const AVTreeKey pat;
extern const KeyGroup kGroup;
} // namespace Stream::ContrastKeys

// "DisplayArea": the display area of an entry (Stream::DisplayAreaEditorBase).
namespace Stream::DisplayAreaKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey bottom;
extern const AVTreeKey left;
extern const AVTreeKey right;
extern const AVTreeKey top;
extern const KeyGroup kGroup;
} // namespace Stream::DisplayAreaKeys

// "ImageOffset": the pixel-data offset of an entry (Stream::ImageOffsetEditorBase).
namespace Stream::ImageOffsetKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey topLine;
extern const KeyGroup kGroup;
} // namespace Stream::ImageOffsetKeys

// "StillParams": marks a stream file as a still picture; no keys (Stream::StillParamsEditorBase).
namespace Stream::StillParamsKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const KeyGroup kGroup;
} // namespace Stream::StillParamsKeys

// The place of the engine's one subpicture command list (SubpictureCommandList) in the start-up
// order. CommandList belongs to the subpicture command compiler; the compiler makes the list on
// first use and hands it over with its deleter, and the slot deletes it at unload.
class CommandList;
class CommandListSlot {
public:
    using Deleter = void (*)(CommandList* list) noexcept;
    constexpr CommandListSlot() noexcept = default;
    CommandListSlot(const CommandListSlot&) = delete;
    CommandListSlot& operator=(const CommandListSlot&) = delete;
    ~CommandListSlot();

    CommandList* Get() const noexcept { return list_; }
    // Takes `list` (null empties the slot) with its deleter, then deletes the list held before
    // unless it is the same one.
    void Reset(CommandList* list = nullptr, Deleter deleter = nullptr) noexcept;

private:
    CommandList* list_ = nullptr;
    Deleter deleter_ = nullptr;
};
extern CommandListSlot SubpictureCommandList;
