// An effect's whole editor window as its user sees it, judged two ways: by the rule that every control
// lies inside the window and no text lies over another text or under a line, and against the window's
// stored picture (AUDIO_EDITOR_PICTURES=1 stores the pictures drawn instead: review them before
// committing).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/framework/tests/ControlFixture.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/Windows.h"

namespace audio::testing {

// The window's pixels (0x00RRGGBB, rows from the top) and the texts and lines it shows, where it shows
// them.
struct WindowPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    std::vector<vstgui::DrawnText> texts;
    std::vector<vstgui::DrawnLine> lines;
};

// The frame's whole window drawn redraws times (meters move a step per redraw); the texts and lines are
// those of the last drawing.
inline WindowPicture DrawWindow(vstgui::CFrame* frame, int32_t redraws = 1) {
    WindowPicture picture;
    const vstgui::CRect& size = frame->getViewSize();
    picture.width = size.width();
    picture.height = size.height();
    vstgui::COffscreenContext window(frame, picture.width, picture.height);
    for (int32_t i = 0; i < redraws; ++i) {
        vstgui::SetTextRecordForTesting(true);
        frame->draw(&window);
    }
    picture.texts = vstgui::TextRecordForTesting(&window);
    picture.lines = vstgui::LineRecordForTesting(&window);
    vstgui::SetTextRecordForTesting(false);
    if (window.pixels() != nullptr)
        picture.pixels.assign(window.pixels(), window.pixels() + picture.width * picture.height);
    return picture;
}

inline std::string Describe(const vstgui::CRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// A failure for every view and every native child window of the frame that does not lie inside the
// window, every text that does not, every two texts whose boxes overlap and every line that crosses a
// text's box (a text cut by a ruler, a grid or a curve cannot be read whole).
inline void ExpectEveryControlInsideAndNoTextOverText(vstgui::CFrame* frame, const WindowPicture& picture) {
    const auto inside = [&](const vstgui::CRect& r) {
        return r.isEmpty() ||
               (r.left >= 0 && r.top >= 0 && r.right <= picture.width && r.bottom <= picture.height);
    };
    for (vstgui::CView* view : frame->views())
        EXPECT_TRUE(inside(view->getViewSize())) << "a view at " << Describe(view->getViewSize());
    for (win32::Hwnd child = win32::GetWindow(frame->getSystemWindow(), win32::kGwChild); child != 0;
         child = win32::GetWindow(child, win32::kGwHwndNext)) {
        win32::Rect place;
        if (!win32::IsWindowVisible(child) || !win32::GetWindowRect(child, &place)) continue;
        const vstgui::CRect r{place.left, place.top, place.right, place.bottom};
        EXPECT_TRUE(inside(r)) << "the native window \"" << win32::WindowText(child) << "\" at "
                               << Describe(r);
    }
    for (size_t i = 0; i < picture.texts.size(); ++i) {
        const vstgui::DrawnText& a = picture.texts[i];
        EXPECT_TRUE(inside(a.box)) << "the text \"" << a.text << "\" at " << Describe(a.box);
        for (size_t j = i + 1; j < picture.texts.size(); ++j) {
            const vstgui::DrawnText& b = picture.texts[j];
            const bool apart = a.box.right <= b.box.left || b.box.right <= a.box.left ||
                               a.box.bottom <= b.box.top || b.box.bottom <= a.box.top;
            EXPECT_TRUE(apart) << "the text \"" << b.text << "\" at " << Describe(b.box) << " over \""
                               << a.text << "\" at " << Describe(a.box);
        }
        for (const vstgui::DrawnLine& line : picture.lines)
            EXPECT_FALSE(vstgui::LineCrosses(line, a.box))
                << "the text \"" << a.text << "\" at " << Describe(a.box) << " crossed by the line from ("
                << line.from.x << ", " << line.from.y << ") to (" << line.to.x << ", " << line.to.y << ")";
    }
}

// Every pixel of the window against its stored picture (a PNG below the source folder, at stored);
// ImageMagick converts and compares.
inline void ExpectLikeStoredPicture(const WindowPicture& picture, const std::string& stored) {
    const PictureFolder folder;
    const std::string name = std::filesystem::path(stored).stem().string();
    const std::string ppm = folder.Path(name + ".ppm"), png = folder.Path(name + ".png");
    WritePpm(ppm, picture.pixels.data(), picture.width, picture.height);
    RunCommand("/usr/bin/convert " + ppm + " " + png);
    ASSERT_TRUE(std::filesystem::exists(png)) << "ImageMagick's convert (imagemagick) is needed";
    const std::filesystem::path golden = std::filesystem::path(CORVANE_SOURCE_DIR) / stored;
    if (std::getenv("AUDIO_EDITOR_PICTURES") != nullptr) {
        std::filesystem::create_directories(golden.parent_path());
        std::filesystem::copy_file(png, golden, std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << "no stored picture " << golden;
    const std::string differing =
        RunCommand("/usr/bin/compare -metric AE " + golden.string() + " " + png + " null:");
    EXPECT_EQ(differing, "0") << "pixels that differ from " << golden << " (ours: " << png << ")";
}

} // namespace audio::testing
