// Rich text in and out of a control, and rendered pictures: compared with the same text drawn here
// directly by the GDI stand-in's fonts at twice the size and reduced here by the rules of the
// picture (each block's rounded mean, or the last inked pixel with its coverage).
#include "video/panzoom/global/text/RichText.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/RichEdit.h"

#include <gtest/gtest.h>

#include "video/panzoom/global/tests/TestSupport.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using morvith::FXSTextDesc;

win32::Hwnd NewControl() {
    return win32::CreateWindowExA(0, win32::kRichEditClass, "", win32::kEsMultiline, 0, 0, 100, 50, 0, 0,
                                  nullptr, nullptr);
}

TEST(RichTextTest, TextSetReadsBackAndReadsInAgainTheSame) {
    const win32::Hwnd control = NewControl();
    ASSERT_NE(control, 0u);
    const char* rtf = "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\fs28 Big {\\b\\cf1 blue}\\par next}";
    EXPECT_EQ(morvith::SetRichText(control, rtf), 13); // "Big blue", the paragraph end, "next"
    const std::vector<win32::RichRun> runs = win32::RichEditFormattedRuns(control);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "blue");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].colour, 0x00FF0000u);
    EXPECT_EQ(runs[1].height, 280);
    char first[512];
    const int32_t length = morvith::GetRichText(control, first, sizeof first);
    ASSERT_GT(length, 0);
    EXPECT_EQ(int32_t(std::strlen(first)), length);
    const win32::Hwnd other = NewControl();
    EXPECT_EQ(morvith::SetRichText(other, first), 13);
    EXPECT_EQ(win32::RichEditFormattedRuns(other), runs);
    char second[512];
    EXPECT_EQ(morvith::GetRichText(other, second, sizeof second), length);
    EXPECT_STREQ(second, first);
    // Exactly the room it needs (its bytes and the zero) is enough; one byte less is not.
    std::vector<char> exact(size_t(length) + 1, 'x');
    EXPECT_EQ(morvith::GetRichText(other, exact.data(), length + 1), length);
    EXPECT_EQ(morvith::GetRichText(other, exact.data(), length), 0);
    EXPECT_EQ(exact[0], '\0');
    win32::DestroyWindow(control);
    win32::DestroyWindow(other);
}

TEST(RichTextTest, ASmallBufferGivesZeroAndAnEmptyText) {
    const win32::Hwnd control = NewControl();
    morvith::SetRichText(control, "{\\rtf1 longer than ten bytes}");
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(morvith::GetRichText(control, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(morvith::GetRichText(control, buffer, 0), 0);
    EXPECT_EQ(morvith::SetRichText(control, nullptr), 0);
    win32::DestroyWindow(control);
}

// The description of a text laid out w pixels wide on a background.
FXSTextDesc Description(const char* rtf, uint16_t layoutWidth, uint16_t layoutHeight, uint32_t background,
                        uint32_t alphaMode) {
    FXSTextDesc description;
    std::strncpy(description.rtf, rtf, sizeof description.rtf - 1);
    description.layoutWidth = layoutWidth;
    description.layoutHeight = layoutHeight;
    description.background = background;
    description.alphaMode = alphaMode;
    return description;
}

// The result's pixels, top row first, read as a bottom-up section's (the reference is drawn top-down,
// so equal pictures show the rows are bottom-up).
std::vector<uint8_t> TopDown(gdi::HBITMAP bitmap, int32_t width, int32_t height) {
    gdi::BitmapDescription info;
    EXPECT_EQ(gdi::GetObjectA(bitmap, sizeof info, &info), int32_t(sizeof info));
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.bitsPixel, 32);
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    const auto* bits = static_cast<const uint8_t*>(info.bits);
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&rows[size_t(r) * width * 4], bits + size_t(height - 1 - r) * width * 4,
                    size_t(width) * 4);
    return rows;
}

// "Hello" drawn with TextOutA in a 24-pixel font (9 points at 96 pixels an inch, twice) at the top
// left of a 2w x 2h work picture on the background, reduced here: the reference of a render.
std::vector<uint8_t> Reference(const char* text, int32_t width, int32_t height, uint32_t background,
                               uint32_t alphaMode) {
    const int32_t w2 = 2 * width, h2 = 2 * height;
    void* bits = nullptr;
    gdi::HBITMAP work = morvith_test::TopDownSection(w2, h2, &bits);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HGDIOBJ before = gdi::SelectObject(dc, work);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(background);
    gdi::SelectObject(dc, brush);
    gdi::PatBlt(dc, 0, 0, w2, h2, gdi::kPatCopy);
    gdi::SelectObject(dc, gdi::GetStockWhiteBrush());
    gdi::DeleteObject(brush);
    gdi::LogFontA request;
    request.height = -24;
    request.weight = 400;
    gdi::HFONT font = gdi::CreateFontIndirectA(&request);
    gdi::SelectObject(dc, font);
    gdi::SetBkMode(dc, gdi::kTransparent);
    gdi::SetTextColor(dc, win32::GetSysColor(8));
    gdi::TextOutA(dc, 0, 0, text, int32_t(std::strlen(text)));
    gdi::SelectObject(dc, gdi::GetDefaultGuiFont());
    gdi::DeleteObject(font);
    const auto* work32 = static_cast<const uint8_t*>(bits);
    const uint8_t back[3] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background)};
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            const uint8_t* block[4];
            for (int k = 0; k < 4; ++k)
                block[k] = work32 + (size_t(2 * r + k / 2) * w2 + size_t(2 * c + k % 2)) * 4;
            uint8_t* pixel = &out[(size_t(r) * width + c) * 4];
            if (alphaMode == 0) {
                for (int ch = 0; ch < 3; ++ch)
                    pixel[ch] = uint8_t((block[0][ch] + block[1][ch] + block[2][ch] + block[3][ch] + 2) / 4);
                pixel[3] = 0;
            } else {
                int inked = 0;
                std::memcpy(pixel, back, 3);
                for (const uint8_t* p : block)
                    if (std::memcmp(p, back, 3) != 0) {
                        std::memcpy(pixel, p, 3);
                        ++inked;
                    }
                pixel[3] = uint8_t((255 * inked + 2) / 4);
            }
        }
    gdi::SelectObject(dc, before);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(work);
    return out;
}

TEST(RichTextTest, ARenderEqualsTheTextDrawnDirectlyAndReduced) {
    const int32_t width = 90, height = 20;
    for (const uint32_t alphaMode : {0u, 1u}) {
        const FXSTextDesc description =
            Description("{\\rtf1\\fs18 Hello}", width, height, 0x00FFFFFF, alphaMode);
        gdi::HBITMAP picture = morvith::RenderText(&description, width, height);
        ASSERT_NE(picture, nullptr);
        const std::vector<uint8_t> got = TopDown(picture, width, height);
        EXPECT_EQ(got, Reference("Hello", width, height, 0x00FFFFFF, alphaMode)) << alphaMode;
        int between = 0, full = 0, clear = 0, clearOnBackground = 0;
        for (size_t i = 0; i < got.size(); i += 4) {
            if (alphaMode == 0) {
                EXPECT_EQ(got[i + 3], 0) << i;
                between += got[i] > 0 && got[i] < 255;
            } else {
                full += got[i + 3] == 255;
                clear += got[i + 3] == 0;
                clearOnBackground +=
                    got[i + 3] == 0 && got[i] == 255 && got[i + 1] == 255 && got[i + 2] == 255;
            }
        }
        if (alphaMode == 0)
            EXPECT_GT(between, 20); // anti-aliased edges
        else {
            EXPECT_GT(full, 5);
            EXPECT_EQ(clear, clearOnBackground);
            EXPECT_GT(clear, int(got.size() / 8));
        }
        gdi::DeleteObject(picture);
    }
    // The control keeps no text between renders.
    EXPECT_EQ(win32::SendMessageA(morvith::RenderControl(), win32::kWmGetTextLength, 0, 0), 0);
}

TEST(RichTextTest, TheRenderControlIsReusedOnItsThreadAndReplacedOnAnother) {
    const FXSTextDesc description = Description("{\\rtf1 x}", 20, 10, 0x00FFFFFF, 0);
    gdi::HBITMAP first = morvith::RenderText(&description, 20, 10);
    ASSERT_NE(first, nullptr);
    const win32::Hwnd control = morvith::RenderControl();
    ASSERT_NE(control, 0u);
    const win32::RichSettings settings = win32::RichEditSettings(control);
    EXPECT_EQ(settings.limit, 1024u);
    EXPECT_EQ(settings.mode, 0x2Au);
    EXPECT_EQ(settings.rect.right, 20);
    EXPECT_EQ(settings.rect.bottom, 10);
    gdi::HBITMAP second = morvith::RenderText(&description, 20, 10);
    EXPECT_EQ(morvith::RenderControl(), control);
    // A text over 1024 characters is cut at 1024.
    const std::string text = "{\\rtf1 " + std::string(2000, 'a') + "}";
    EXPECT_EQ(morvith::SetRichText(control, text.c_str()), 1024);
    EXPECT_EQ(win32::SendMessageA(control, win32::kWmGetTextLength, 0, 0), 1024);
    win32::SetWindowTextA(control, "");
    // The old control belongs to this thread, which answers the other thread's messages to it (its
    // destruction among them) while it waits, as a user-interface thread would. The other thread
    // lets its own control go before it ends, as unloading would.
    gdi::HBITMAP third = nullptr;
    win32::Hwnd replaced = 0;
    std::atomic<bool> done{false};
    std::thread other([&] {
        third = morvith::RenderText(&description, 20, 10);
        replaced = morvith::RenderControl();
        morvith::RichTextShutdown();
        done = true;
    });
    while (!done) {
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) win32::DispatchMessageA(&message);
        std::this_thread::yield();
    }
    other.join();
    morvith::RichTextInit();
    EXPECT_NE(third, nullptr);
    EXPECT_NE(replaced, 0u);
    EXPECT_NE(replaced, control);
    EXPECT_FALSE(win32::IsWindow(control));
    EXPECT_EQ(morvith::RenderControl(), 0u);
    for (gdi::HBITMAP picture : {first, second, third})
        if (picture) gdi::DeleteObject(picture);
}

TEST(RichTextTest, BadDescriptionsAndSizesGiveNull) {
    const FXSTextDesc zeroWidth = Description("{\\rtf1 x}", 0, 10, 0x00FFFFFF, 0);
    EXPECT_EQ(morvith::RenderText(&zeroWidth, 20, 10), nullptr);
    EXPECT_EQ(morvith::RenderText(nullptr, 20, 10), nullptr);
    const FXSTextDesc fine = Description("{\\rtf1 x}", 20, 10, 0x00FFFFFF, 0);
    EXPECT_EQ(morvith::RenderText(&fine, 0, 10), nullptr);
    EXPECT_EQ(morvith::RenderText(&fine, 20, -1), nullptr);
    // A description whose text fills all 1024 bytes without a zero is read up to its end only.
    FXSTextDesc full = Description("", 20, 10, 0x00FFFFFF, 0);
    std::memset(full.rtf, 'a', sizeof full.rtf);
    std::memcpy(full.rtf, "{\\rtf1 ", 7);
    gdi::HBITMAP picture = morvith::RenderText(&full, 20, 10);
    EXPECT_NE(picture, nullptr);
    if (picture) gdi::DeleteObject(picture);
}

} // namespace
