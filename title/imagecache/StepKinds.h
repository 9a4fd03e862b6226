// The three transform step kinds of image tickets: load (asks the loader registry), key (copies and
// remakes alpha from a colour channel) and scale (through the row-streaming area scaler).
#pragma once

#include <cstdint>

#include "title/imagecache/ImageTicket.h"

namespace imagecache {

// Each kind's entries; `create` is the factory maker every kind answers with.
StepKind LoadStepKind(ImageFactory* (*create)(TicketStep step));
StepKind KeyStepKind(ImageFactory* (*create)(TicketStep step));
StepKind ScaleStepKind(ImageFactory* (*create)(TicketStep step));

// The load step of the name (a plain Nethrin string of the text), with every other field zero.
TicketStep LoadStepOf(const char* name);
// [scale width × height (when scaled)][key k (when not 0)] load(name), wanting `section`; every step
// makes translucent factories.
ImageTicket PictureTicket(const char* name, const Region& section, bool scaled, int32_t width, int32_t height,
                          int32_t key);

// The alpha a key code gives a pixel 0xAARRGGBB: 1 R, 2 B, 3 G, 4 opaque, 5 to 8 the inverses
// (255 − A, 255 − R, 255 − B, 255 − G), 9 transparent; any other code keeps it.
uint32_t KeyPixel(uint32_t pixel, int32_t code);

} // namespace imagecache
