// The compositor item of a menu button: its image, thumbnail and subpicture layers kept in caches,
// the highlight previewed in the menu's state colours, the button number and the selection frame.
#pragma once

#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/preview/compositor/CompositorCache.h"

#include <cstdint>
#include <string>

class PIPixmap;
class WinPIPixmap;
namespace MenuCore {
class AlphaMaskEditor;
class MenuItemEditor;
} // namespace MenuCore

namespace TesmarCompositor {

// A colour as R, G, B bytes.
struct HighlightRGB {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const HighlightRGB&) const = default;
};

// Highlight elements of GetHighlightColour and GetHighlightContrast.
inline constexpr int32_t kHighlightPattern = 0;
inline constexpr int32_t kHighlightEmphasis1 = 1;
inline constexpr int32_t kHighlightEmphasis2 = 2;

// The reference and target colours of the recoloured subpicture, and the recolouring of one
// 32-bit picture (bytes blue, green, red, alpha): a pixel with alpha 128 or more becomes the
// target of its nearest reference (squared channel differences, the first of equal distances
// winning); any other pixel becomes transparent white 0x00FFFFFF.
void RecolourSubpicture(PIPixmap* picture, const uint32_t (&reference)[4], const uint32_t (&target)[4]);

// A button. Layer pictures are made on the first draw of each layer and kept until a reset, a
// notification or a state change drops them. Runs on the compositor's thread.
class MenuItem : public CacheItem {
public:
    MenuItem(int32_t id, MenuCompositor* compositor);
    ~MenuItem() override;

    // A change of "pgcRelativeTime" on a watched entry point drops the thumbnail, invalidates the
    // item and refreshes the compositor's registrants; then the base's geometry check.
    void OnValuesChanged(EditorBase* editor, const AVUndo::NameSet& keys) override;
    void ResetCaches() override;
    void ResetSubpictureCache() override;
    void DropFastBitmaps() override;
    bool HasThumbSource() override;
    PIPixmap* TakeThumbSource() override;
    // Each takes ownership; a pixmap that is not a GDI+ one is deleted and the layer left empty.
    void SetThumbSource(PIPixmap* pixmap) override;
    bool HasImageSource() override;
    PIPixmap* TakeImageSource() override;
    void SetImageSource(PIPixmap* pixmap) override;
    bool HasSubpictureSource() override;
    PIPixmap* TakeSubpictureSource() override;
    void SetSubpictureSource(PIPixmap* pixmap) override;
    // Also drops the recoloured subpicture so that the next draw recolours for the new state.
    void SetButtonState(int32_t state) override;
    // The pixel rectangle of the layer the first switch that is on shows (content: image, then
    // thumbnail, else subpicture layer; subpicture: its layer; button number and frame: bounds).
    void UpdateGeometry() override;
    void Draw() override;
    bool Detach() override;
    // Watches the item node, its "Bounds", the layers that are on with their stream references
    // (and the subpicture's "SubRect"), and, with a bound PGC, the palette entries and the menu's
    // highlight contrasts.
    void Attach() override;
    // A released layer cache is replaced by a new empty one first.
    CompositorCache* ReleaseCache(int32_t number) override;
    // 3 rebuilds layer pictures that have a source but no fast bitmap; 8 drops the fast bitmaps.
    void Notify(int32_t code, int32_t first, int32_t second) override;

    // The entry-point name the thumbnail was last made for; "" at first.
    const std::string& GetLinkTarget() const { return linkTarget_; }
    void SetLinkTarget(const std::string& target) { linkTarget_ = target; }
    int32_t GetThumbCacheNumber() const;
    // Takes ownership of the pixmap as the thumbnail cache's raw picture.
    void SetThumbPicture(WinPIPixmap* pixmap);
    virtual void DrawContent();
    virtual void DrawImageLayer();
    // Draws the thumbnail layer. A relinked button takes over the finished thumbnail of the first
    // other button already showing the new target (or starts its own anew); an empty cache is
    // filled by LoadThumbnail. The fast bitmap is blitted while it is within a pixel of the
    // layer's size; otherwise the source is drawn scaled.
    virtual void DrawThumbLayer();
    // Fills the cache from the stream the first command links to (the frame at the thumb layer's
    // position plus the link's offset, with the layer's alpha mask), or, for a link to a menu,
    // with a miniature of that menu; then its half-size source and fast bitmap. False without a
    // link or a session file of the link's name, or after a quiet decoder error.
    virtual bool LoadThumbnail(CompositorCache* cache);
    // The alpha bytes of the 32-bit frame at 0 of the mask's stream, as the cache's 8-bit
    // grey-ramp mask. False for an unbound item or mask, a frame that is not 32-bit, or after a
    // quiet decoder error; other decoder errors pass on.
    bool LoadAlphaMask(MenuCore::AlphaMaskEditor& mask, CompositorCache* cache);
    // Draws the buttons of the menu in the session file onto the cache's picture, scaled from the
    // canvas into the target: texts, linked frames, and linked menus as nested miniatures (depth
    // counts the nesting; deeper than a fixed limit draws nothing). Items that would come out
    // below 10 x 10 pixels are left out.
    void DrawMenuMiniature(const std::string& sessionFile, CompositorCache* cache, const PixelRect& target,
                           int32_t depth);
    // The linked menu's background frame into the target of the cache's picture, then its
    // miniature over it.
    void DrawMenuLinkThumbnail(const std::string& sessionFile, CompositorCache* cache,
                               const PixelRect& target, int32_t depth);
    virtual void DrawSubpictureLayer();
    virtual void DrawButtonNumber();
    virtual void DrawFrame();
    virtual void DrawRecolouredSubpicture();
    // 0..15; 15 with the opaque-highlight switch on; 0 for elements other than 0..2.
    virtual uint32_t GetHighlightContrast(int32_t state, int32_t element);
    virtual HighlightRGB GetHighlightColour(int32_t state, int32_t element);
    virtual void DrawHighlightRect();
    virtual void DrawSimpleHighlight();

    CompositorCache* GetImageCache() const { return imageCache_; }
    CompositorCache* GetThumbCache() const { return thumbCache_; }
    CompositorCache* GetSubpictureCache() const { return subpictureCache_; }

protected:
    // The HLI layer's commands, the image, text, thumbnail or subpicture layer shown.
    bool ShowsContent();
    // The item's bounds layer moved by the draw offset, as floats.
    FloatRect OffsetRect() const;
    CompositorCache* imageCache_ = nullptr;
    CompositorCache* thumbCache_ = nullptr;
    CompositorCache* subpictureCache_ = nullptr;
    std::string linkTarget_;

private:
    // The item's text drawn for a miniature into the place on the picture, the text scaled as the
    // target's share of a 720 x 540 canvas.
    void DrawMiniatureText(MenuCore::MenuItemEditor& item, WinPIPixmap* picture, const PixelRect& place,
                           const PixelRect& target);
    // Watches the entry point the button links to, when the project has it.
    void WatchLinkTarget();
    TesmarSurface::PiFont numberFont_{std::string("Arial"), 11, 1, 0};
    TesmarSurface::PiSolidBrush numberBrush_{0, 0, 0, 255};
};

} // namespace TesmarCompositor
