// Compositor items besides buttons: a picture (ImageItem), a text rendered into a picture
// (TextItem, and GDITextItem with its own font and colour), and a straight line (OverlayItem).
#pragma once

#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/RenderBot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MenuCore {
class FontEditor;
class HSLEditor;
} // namespace MenuCore
namespace TesmarSurface {
class PiBrush;
class PiFont;
} // namespace TesmarSurface

namespace TesmarCompositor {

// The image layer's picture with the drop shadow; never a shadow for the background (index 0).
class ImageItem : public CacheItem {
public:
    ImageItem(int32_t id, MenuCompositor* compositor);
    ~ImageItem() override;

    // Always off for the background item.
    void SetDropShadowSwitch(bool on) override;
    void UpdateGeometry() override;
    void Draw() override;
    bool Detach() override;
    void Attach() override;
    // 3 rebuilds a missing fast bitmap over the shadow; 8 drops it.
    void Notify(int32_t code, int32_t first, int32_t second) override;

    CompositorCache* GetImageCache() const { return imageCache_; }

private:
    CompositorCache* imageCache_ = nullptr;
};

// The text layer's "Text" rendered once into the image cache at the canvas's text scale
// (width / 720, height / 540) and drawn like a picture; rendered again only when the text
// differs. With the content switch off it draws nothing.
class TextItem : public MenuItem {
public:
    TextItem(int32_t id, MenuCompositor* compositor);
    ~TextItem() override;

    void OnValuesChanged(EditorBase* editor, const AVUndo::NameSet& keys) override;
    void BindEditors(const MenuCore::MenuItemEditor& menuItem, const PGCEditor& pgc, bool observe) override;
    void ResetCaches() override;
    void SetImageSource(PIPixmap* pixmap) override;
    bool CheckNotifyID() override;
    void UpdateGeometry() override;
    void Draw() override;
    bool Detach() override { return true; }
    void Attach() override {}
    void Notify(int32_t code, int32_t first, int32_t second) override;

    virtual void SetTextFontFrom(MenuCore::FontEditor& /*font*/) {}
    virtual void SetTextColour(MenuCore::HSLEditor& /*colour*/) {}
    virtual void SetTextBrush(const TesmarSurface::PiBrush& /*brush*/) {}
    bool TextDiffers(const std::u16string& text) const { return text != renderedText_; }
    virtual void RenderText(CompositorCache* cache);

    const std::u16string& GetRenderedText() const { return renderedText_; }

protected:
    // The node's text ("" with the text layer off) and its font, read again.
    void ReadTextAndFont();
    // The button passes after the text: subpicture, button number and frame, each when on.
    void DrawButtonPasses();
    std::u16string renderedText_;
};

// A text item with its own font and solid brush, handed to the render bot before drawing. With
// the content switch off only the subpicture pass runs.
class GDITextItem : public TextItem {
public:
    GDITextItem(int32_t id, MenuCompositor* compositor);
    ~GDITextItem() override;

    void BindEditors(const MenuCore::MenuItemEditor& menuItem, const PGCEditor& pgc, bool observe) override;
    void Draw() override;
    void SetTextFontFrom(MenuCore::FontEditor& font) override;
    void SetTextColour(MenuCore::HSLEditor& colour) override;
    void SetTextBrush(const TesmarSurface::PiBrush& brush) override;

    TesmarSurface::PiFont* GetFont() const { return font_.get(); }
    TesmarSurface::PiBrush* GetBrush() const { return brush_.get(); }

private:
    void ReleaseFromBot();
    std::unique_ptr<TesmarSurface::PiFont> font_;
    std::unique_ptr<TesmarSurface::PiBrush> brush_;
};

// A line from the top-left to the bottom-right corner of its rectangle: kind 1 plain, 2 XOR
// (drawn twice it restores the pixels), any other nothing. Shown whenever its visible switch is.
class OverlayItem : public CompositorItem {
public:
    OverlayItem(int32_t id, MenuCompositor* compositor);

    bool IsVisible() override { return visibleSwitch; }
    void UpdateGeometry() override {}
    bool Detach() override { return true; }
    void Attach() override {}
    void Draw() override;

    void SetLineColour(float red, float green, float blue, float alpha);
    RenderColour GetLineColour() const { return colour_; }
    // Fractions of the canvas; with scaling on, the pixel rectangle follows (negative sizes as 0).
    void SetLineRect(double x, double y, double width, double height);
    void SetLineKind(int32_t kind) { lineKind_ = kind; }
    void SetLineWidth(int32_t width) { lineWidth_ = width; }

private:
    int32_t lineWidth_ = 0;
    int32_t lineKind_ = 0;
    RenderColour colour_{0.0f, 0.0f, 0.0f, 0.0f};
    NormRect rect_;
};

} // namespace TesmarCompositor
