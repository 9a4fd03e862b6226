// Rich text for the library's callers: moving it into and out of their rich-edit controls, and
// rendering a text description into a 32-bit picture, drawn at twice the size and reduced.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "video/panzoom/global/text/TextReduce.h"

#include <cstdint>

namespace morvith {

// Streams the zero-terminated rich text into the control, replacing its contents; the answer is the
// control's (the characters read in), 0 for a null text.
int32_t SetRichText(win32::Hwnd control, const char* rtf);
// Streams the control's contents out as rich text into buffer, at most size - 1 bytes and a closing
// zero; the answer is the bytes written without it. Contents that do not fit stop the stream: the
// answer is then 0 and the buffer holds an empty text (a size below 1 writes nothing).
int32_t GetRichText(win32::Hwnd control, char* buffer, int32_t size);

// The description's text, laid out `layoutWidth` by `layoutHeight` pixels on its background, as a
// bottom-up 32-bit section of width by height the caller owns (see ReduceWorkPicture for its
// pixels); null when the control or a picture cannot be made, or the layout width is 0.
gdi::HBITMAP RenderText(const FXSTextDesc* description, int32_t width, int32_t height);

// Load and unload: the rich-edit 2.0 library is held while the library is loaded; unloading also
// destroys the renderer's control.
void RichTextInit();
void RichTextShutdown();

// For tests: the renderer's control now (0 for none).
win32::Hwnd RenderControl();

} // namespace morvith
