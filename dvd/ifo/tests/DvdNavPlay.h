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
// The same; true ends the run.
using StoppingVisitor = std::function<bool(dvdnav_t* nav, int event, const uint8_t* block)>;

// Opens the volume (read-ahead off) and asks for blocks until the visitor answers true or `steps`
// events passed. Still frames and waits are skipped unvisited, so a test acts on a still menu at
// its navigation packet, before the still. Answers "" when the
// visitor ended the run, else what went wrong: the open, libdvdnav's error text, or a run that did
// not end within the steps.
inline std::string Run(const std::filesystem::path& volume, int steps, const StoppingVisitor& visit) {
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
        if (visit(nav, event, block.data())) {
            error.clear();
            break;
        }
    }
    dvdnav_close(nav);
    return error;
}

// Run until DVDNAV_STOP (visited too).
inline std::string Play(const std::filesystem::path& volume, int steps, const Visitor& visit) {
    return Run(volume, steps, [&](dvdnav_t* nav, int event, const uint8_t* block) {
        visit(nav, event, block);
        return event == DVDNAV_STOP;
    });
}

// Whether libdvdnav plays a menu (of the manager or of a title set).
inline bool InMenu(dvdnav_t* nav) {
    return dvdnav_is_domain_vmgm(nav) || dvdnav_is_domain_vtsm(nav);
}

// The buttons of the highlight in force at the current navigation packet (0 without one).
inline int32_t ButtonCount(dvdnav_t* nav) {
    pci_t* pci = dvdnav_get_current_nav_pci(nav);
    return pci == nullptr ? 0 : int32_t(pci->hli.hl_gi.btn_ns);
}

// Selects button `button` (from 1) of the current highlight and activates it, as a viewer would
// with the remote; false when libdvdnav refuses either.
inline bool ActivateButton(dvdnav_t* nav, int32_t button) {
    pci_t* pci = dvdnav_get_current_nav_pci(nav);
    if (pci == nullptr) return false;
    return dvdnav_button_select(nav, pci, button) == DVDNAV_STATUS_OK &&
           dvdnav_button_activate(nav, pci) == DVDNAV_STATUS_OK;
}

// The remote's menu key: the root menu of what plays.
inline bool PressMenuKey(dvdnav_t* nav) {
    return dvdnav_menu_call(nav, DVD_MENU_Root) == DVDNAV_STATUS_OK;
}

// The title being played (0 in menus and when libdvdnav cannot tell).
inline int32_t CurrentTitle(dvdnav_t* nav) {
    int32_t title = 0;
    int32_t part = 0;
    return dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK ? title : 0;
}

// The chapter (part) of the title being played (0 in menus and when libdvdnav cannot tell).
inline int32_t CurrentPart(dvdnav_t* nav) {
    int32_t title = 0;
    int32_t part = 0;
    return dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK ? part : 0;
}

} // namespace dvdnavplay
