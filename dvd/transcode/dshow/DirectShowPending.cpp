// The graph decoder's operations whose platform parts are not in this build yet: the preview window.
// Each answers a plain failure so that callers take their usual failure path; none claims to be
// unsupported.
#include "dvd/transcode/dshow/DirectShowDecoder.h"

int32_t DirectShowDecoder::CreateVideoWindow(win32::Hwnd* window, win32::Hwnd, int32_t, int32_t, int32_t,
                                             int32_t, bool) {
    if (window) *window = 0;
    return -1;
}

int32_t DirectShowDecoder::MoveVideoWindow(int32_t, int32_t, int32_t, int32_t) {
    return -1;
}

int32_t DirectShowDecoder::ShowVideoWindow(bool) {
    return -1;
}

// The graph decoder has no hidden window of its own.
int32_t DirectShowDecoder::CreateHiddenVideoWindow(win32::Hwnd* window, win32::Hwnd) {
    if (window) *window = 0;
    return -99;
}
