// Test helper: plays a VIDEO_TS folder or a disc image with libdvdnav until it stops, skipping still
// frames and waits, and hands every event to the test. The program that includes it links libdvdnav.
#pragma once

#include <dvdnav/dvdnav.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dvdnavplay {

// Called for every event but still frames and waits, with the block libdvdnav handed out.
using Visitor = std::function<void(dvdnav_t* nav, int event, const uint8_t* block)>;

// Opens the volume (read-ahead off) and asks for blocks until DVDNAV_STOP (visited too) or `steps`
// events. Answers "" after a stop, else what went wrong: the open, libdvdnav's error text, or a run
// that did not stop within the steps.
inline std::string Play(const std::filesystem::path& volume, int steps, const Visitor& visit) {
    dvdnav_t* nav = nullptr;
    if (dvdnav_open(&nav, volume.string().c_str()) != DVDNAV_STATUS_OK) return "dvdnav_open failed";
    dvdnav_set_readahead_flag(nav, 0);
    std::vector<uint8_t> block(DVD_VIDEO_LB_LEN);
    std::string error = "no stop within " + std::to_string(steps) + " events";
    for (int step = 0; step < steps; ++step) {
        int event = 0;
        int length = 0;
        if (dvdnav_get_next_block(nav, block.data(), &event, &length) != DVDNAV_STATUS_OK) {
            error = dvdnav_err_to_string(nav);
            break;
        }
        if (event == DVDNAV_STILL_FRAME) {
            dvdnav_still_skip(nav);
            continue;
        }
        if (event == DVDNAV_WAIT) {
            dvdnav_wait_skip(nav);
            continue;
        }
        visit(nav, event, block.data());
        if (event == DVDNAV_STOP) {
            error.clear();
            break;
        }
    }
    dvdnav_close(nav);
    return error;
}

// The title being played (0 in menus and when libdvdnav cannot tell).
inline int32_t CurrentTitle(dvdnav_t* nav) {
    int32_t title = 0;
    int32_t part = 0;
    return dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK ? title : 0;
}

} // namespace dvdnavplay
