// The images of logos.
#include "title/document/rendering/LogoImages.h"

#include <cmath>
#include <mutex>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ChangeScopes.h"
#include "title/document/model/References.h"
#include "title/document/model/TextChains.h"
#include "title/document/model/TextEditing.h"
#include "title/document/rendering/ChainFlow.h"
#include "title/document/rendering/DrawingPass.h"
#include "title/document/rendering/Measurement.h"
#include "title/imagecache/Lathen.h"

namespace restrel {

std::string ImageCacheName(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes
            // the low unit, so the loop does not meet it again as a lone surrogate.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte and the low six, 0x29,
            // into the second.
            out.push_back(char(0xC0 | code >> 6));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | code >> 12));
            out.push_back(char(0x80 | (code >> 6 & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | code >> 18));
            out.push_back(char(0x80 | (code >> 12 & 0x3F)));
            out.push_back(char(0x80 | (code >> 6 & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::optional<std::u16string> LogoImageName(LayoutRecord& layout, uint32_t logo) {
    const LogoRecord* record = FindLogo(&layout, logo);
    if (!record) return std::nullopt;
    auto at = layout.tables.fileReferences.find(FileReferenceKey(uint16_t(record->fileReference), 1));
    if (at == layout.tables.fileReferences.end()) return std::nullopt;
    return at->second.fileString;
}

LogoSize LogoPixelSize(LayoutRecord& layout, uint32_t logo, bool corrected) {
    LogoSize size;
    if (const std::optional<std::u16string> name = LogoImageName(layout, logo)) {
        int32_t width = 0, height = 0;
        IMGetImageWidthAndHeight(ImageCacheName(*name).c_str(), &width, &height);
        // Both sides are taken together or not at all, so a failed or partial answer from the
        // cache leaves 600 x 600 and never a mix.
        if (width > 0 && height > 0) size = {width, height};
    }
    const LogoRecord* record = FindLogo(&layout, logo);
    // An aspect of 0.0 skips the correction, as it could not be divided by. With 1.0 for the
    // layout and 0.5 for the logo, a width of 100 becomes 200; the height stays. The fallback
    // width of 600 is corrected as well when the logo exists.
    if (corrected && record && record->pixelAspect != 0.0)
        size.width = int32_t(std::floor(layout.pSCREENAR / record->pixelAspect * size.width + 0.5));
    return size;
}

LogoSizeRecord LogoSizeForGraphic(LayoutRecord& layout, uint32_t logo) {
    const LogoSize size = LogoPixelSize(layout, logo, true);
    return LogoSizeRecord{3, size.width, size.height};
}

LogoDrawingInfo LogoDrawingInformation(LayoutRecord& layout, uint32_t logo) {
    LogoDrawingInfo info;
    // Only a missing logo or file reference brings in the built-in name; a stored path is passed
    // on as it is, even if the cache cannot size it.
    info.name = LogoImageName(layout, logo).value_or(kBuiltInLogoName);
    info.size = LogoPixelSize(layout, logo, false);
    return info;
}

// A stored aspect of 0.0 is handed out unchanged, so a caller that divides by the result has to
// check for it, as LogoPixelSize does.
double LogoPixelAspect(LayoutRecord& layout, uint32_t logo) {
    const LogoRecord* record = FindLogo(&layout, logo);
    return record ? record->pixelAspect : layout.pSCREENAR;
}

namespace {

constexpr int32_t kDefaultLogoSide = 600;

PLLayer MakeDefaultLogoPicture() {
    PLLayer layer = PLCreateLayer(kDefaultLogoSide, kDefaultLogoSide);
    LayoutRecord* layout = ConstructLayout();
    // Either of the two may have failed, so the one that was made is given back before the null
    // answer.
    if (!layer || !layout) {
        if (layer) PLReleaseLayer(layer);
        if (layout) DestroyLayout(layout);
        return nullptr;
    }
    SetUpLayout(*layout, kDefaultLogoSide, kDefaultLogoSide, 1.0);
    {
        // The inner block ends the scopes before the layout is drawn and destroyed; they refer to
        // the layout and must not outlive it.
        ChangeScopes scopes(*layout);
        TextChain* chain = FindChainOfObject(*layout, CreateChain(*layout, 0, 0));
        TE_RECORD* line = chain ? AddTextObjectToChain(*chain, *layout, 0, nullptr, 0) : nullptr;
        // Without a chain or line the layer is still drawn and returned, just without the word.
        if (line) {
            static_cast<void>(SetObjectPosition(*layout, *line, Point2{40.0, 462.0}, 0));
            if (TextDescriptionRecord* td = layout->tables.textDescriptions.Find(
                    line->characters.empty() ? 0 : line->characters.back().textDescription)) {
                // The size is set on the text description of the line's end record before the text
                // goes in, and the line is measured again at the end.
                td->txWidth = 255.0;
                td->txHeight = 587.0;
            }
            TextCaret caret{line->id, 0, 0, 0};
            static_cast<void>(InsertTextAtCaret(layout, &caret, u"Logo", 4, 0));
            line->remeasure |= 3;
            static_cast<void>(RemeasureTextObject(*layout, *line));
        }
    }
    DrawLayoutRect(*layout, Point2{0, 0}, Point2{kDefaultLogoSide, kDefaultLogoSide}, kDrawObjects, layer);
    DestroyLayout(layout);
    return layer;
}

} // namespace

PLLayer DefaultLogoPicture() {
    // Two layouts may be drawn on two threads: the first request is made once, whoever makes it.
    static std::once_flag once;
    static PLLayer image = nullptr;
    // The flag is spent once the call returns, even with a null picture, so a failure is not tried
    // again. All callers share the one layer, so none of them may release it.
    std::call_once(once, [] { image = MakeDefaultLogoPicture(); });
    return image;
}

} // namespace restrel
