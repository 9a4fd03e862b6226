// The scripted editing session of the repaint tests: a document of rectangles (and text lines), fifty
// edits through the document library under the state's and the layout's write locks while the render
// worker repaints a surface, and the check of the surface against a full render of the document.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/ThreadSafety.h"
#include "title/layout/tests/SurfaceDoubles.h"

namespace layout_tests {

struct EditingSession {
    bool backgroundOn = true;
    bool withText = false;
    const char* name = "";
    uint32_t seed = 0;
    std::vector<uint16_t> objects, lines;
    uint32_t red = 0; // a style: the default one with a red face
    // Presented rectangles that left the surface's image.
    std::atomic<int> outside{0};
};

// How far a glyph cut by a repaint rectangle may lie from the glyph drawn whole, per channel.
inline constexpr int kGlyphCutLevels = 32;

// The document set up for the session: background on or off, the red style, six rectangles and (with
// text) two lines. Failures are reported to the running test.
void FillDocument(EditingSession& session, LDLayout document);
// Counts the presented rectangles that leave the surface's image.
void WatchPresents(EditingSession& session, TestSurface& surface);
// Fifty edits (moves, resizes, recolouring, deletions, new objects, typing, moves of all objects
// together), each under both locks; after every third one the render worker catches up.
void RunEdits(EditingSession& session, LDLayout document, Lumaret::ThreadSafety* stateLock,
              Lumaret::ThreadSafety* layoutLock, int32_t width, int32_t height);
// Once the renders are done: the surface equals a full render of the document (the text lines' places
// within kGlyphCutLevels), no presented rectangle left the image, and, without text, ImageMagick's
// compare reports an infinite PSNR of the two images written as PNG files into folder.
void ExpectLikeFullRender(EditingSession& session, LDLayout document, TestSurface& surface,
                          const std::filesystem::path& folder);

// Rounds of: attach, a second thread making requests (with the round number) until the detachment,
// then the check that once detach returned the surface is shown nothing more, not even after the
// renders queued meanwhile. Stops at the first round that fails; the surface is left to the caller.
void RaceDetachment(TestSurface& surface, int rounds, const std::function<void()>& attach,
                    const std::function<void(int round)>& request, const std::function<void()>& detach);

class TestImage;
// The image as a PNG file of B, G, R, A through libpng; false when libpng cannot write it.
bool WritePng(const std::filesystem::path& file, const TestImage& image);

// A folder of this process's own under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    explicit TempFolder(const char* prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace layout_tests
