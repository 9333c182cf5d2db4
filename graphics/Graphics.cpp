/*
 * Draws onto one destination image through a state of translation, clip rectangle, color, draw
 * mode, scale and font, turning each call's coordinates into destination pixels and cutting them
 * to the clip before handing them to the image's own fill, line and blit calls. PushState and
 * PopState save and restore that state on a stack, and a copy of a Graphics (the copy constructor,
 * Duplicate) carries its own state that can be narrowed without touching the original. The image
 * overloads funnel into a few paths: a clipped Blt at scale 1, Stretch otherwise, and for a
 * Transform a helper that picks a rotated, mirrored, stretched, matrix or plain draw. DrawImageBox
 * builds a nine-slice frame out of these.
 */
#include "graphics/Graphics.h"

#include <cmath>

#include "graphics/Font.h"
#include "graphics/Image.h"

namespace Velm {

namespace {

// One image shared by every Graphics made without a destination, so dest is never null and its
// size still gives the starting clip.
Image* EmptyImage() {
    static Image empty;
    return &empty;
}

// Positions a transform gives an image, in pixels, at most either way: far beyond any screen,
// and small enough that a position plus a size (at most twice as much) or a translation
// stays within int.
constexpr float kPixelLimit = 1 << 29;

// A transformed position as an int: truncated, pinned to +-limit (a transform may send an
// image anywhere), 0 for a value that is not a number.
int ToPixel(float value, float limit = kPixelLimit) {
    // The negated test also catches NaN, which fails every comparison: value <= -limit gives
    // -limit, NaN gives 0 because NaN < 0 is false. Example: -1e30 gives -(1 << 29).
    if (!(value > -limit)) return value < 0 ? static_cast<int>(-limit) : 0;
    if (value > limit) return static_cast<int>(limit);
    return static_cast<int>(value);
}

// A transformed width or height: the same, pinned to twice the limit.
int ToPixelSize(float value) { return ToPixel(value, 2 * kPixelLimit); }

}  // namespace

// Plain assignment of the GraphicsState part: clip, translation, color, mode, scale and font all
// come back together.
void GraphicsState::CopyStateFrom(const GraphicsState& other) { *this = other; }

// A null destination gets the shared empty image and is never treated as 3D; in both cases the
// clip starts as the whole destination.
Graphics::Graphics(Image* destImage) {
    if (destImage == nullptr) {
        dest = EmptyImage();
        is3D = false;
    } else {
        dest = destImage;
        is3D = destImage->IsDrawingSurfaceIn3D();
    }
    clip = Rect(0, 0, dest->width, dest->height);
}

// Only the GraphicsState part of other is taken over; members that Graphics adds of its own start
// from their defaults.
Graphics::Graphics(const Graphics& other) : GraphicsState() { CopyStateFrom(other); }

Graphics::~Graphics() = default;

// A new heap object with the same state, owned by the caller.
Graphics* Graphics::Duplicate() { return new Graphics(*this); }

void Graphics::PushState() { stateStack.push_back(static_cast<const GraphicsState&>(*this)); }

// Popping an empty stack does nothing, so an extra PopState keeps the current state.
void Graphics::PopState() {
    if (stateStack.empty()) return;
    CopyStateFrom(stateStack.back());
    stateStack.pop_back();
}

// Translations accumulate; each later call is offset by the running sum until PopState brings back
// an earlier one.
void Graphics::Translate(int dx, int dy) {
    transX += dx;
    transY += dy;
}

void Graphics::ClearClipRect() { clip = Rect(0, 0, dest->width, dest->height); }

// Replaces the clip with the translated rectangle cut to the destination, so it can widen a clip,
// unlike ClipRect below, which only narrows the current one.
void Graphics::SetClipRect(int x, int y, int w, int h) {
    clip = Rect(0, 0, dest->width, dest->height).Intersection(Rect(TransX(x), TransY(y), w, h));
}

void Graphics::SetClipRect(const Rect& rect) { SetClipRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::ClipRect(int x, int y, int w, int h) { clip = clip.Intersection(Rect(TransX(x), TransY(y), w, h)); }

void Graphics::ClearRect(int x, int y, int w, int h) {
    dest->ClearRect(Rect(TransX(x), TransY(y), w, h).Intersection(clip));
}

void Graphics::ClearRect(const Rect& rect) { ClearRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::FillRect(int x, int y, int w, int h) {
    // A fully transparent color draws nothing.
    if (color.alpha == 0) return;
    dest->FillRect(Rect(TransX(x), TransY(y), w, h).Intersection(clip), color, drawMode);
}

void Graphics::FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }

// The outline covers w+1 by h+1 pixels, both edges included. If it lies wholly inside the clip,
// the image draws it in one call; otherwise it is built from four clipped one-pixel fills.
// Example: x=0, y=0, w=3, h=2 gives rows at y 0 and 2 spanning x 0..3, and columns at x 0 and 3
// covering only y 1.
void Graphics::DrawRect(int x, int y, int w, int h) {
    if (color.alpha == 0) return;
    const Rect outline(TransX(x), TransY(y), w + 1, h + 1);
    if (outline.Intersection(clip) == outline) {
        dest->DrawRect(Rect(outline.x, outline.y, w, h), color, drawMode);
        return;
    }
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawRect(const Rect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }

// Clips the line to the clip rectangle, whose right and bottom are exclusive, and returns false,
// leaving the arguments untouched, when no part of it is inside. The ends may come back swapped,
// because each axis cut orders them along that axis.
bool Graphics::ClipLine(double& startX, double& startY, double& endX, double& endY) {
    const double left = clip.x, right = clip.x + clip.width;
    const double top = clip.y, bottom = clip.y + clip.height;
    double x1 = startX, y1 = startY, x2 = endX, y2 = endY;
    // Cuts the line to lo <= a < hi along one axis (a), moving the other coordinate (b) along
    // the line; the ends are first put in order along that axis.
    auto cut = [](double& a1, double& b1, double& a2, double& b2, double lo, double hi) {
        if (a1 > a2) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        // Moves the end lying before lo onto lo along the line's slope. Example: clip x from 0,
        // line (-10,0) to (10,20): the slope is 1, so the start becomes (0,10). a2 > a1 here, so
        // the division never divides by zero.
        if (a1 < lo) {
            if (a2 < lo) return false;
            b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
            a1 = lo;
        }
        if (a2 >= hi) {
            if (a1 >= hi) return false;
            b2 += (b2 - b1) / (a2 - a1) * ((hi - 1) - a2);
            a2 = hi - 1;
        }
        return true;
    };
    // The x cut runs first, then the y cut on its result; either one rejecting the line ends the
    // draw.
    if (!cut(x1, y1, x2, y2, left, right) || !cut(y1, x1, y2, x2, top, bottom)) return false;
    startX = x1;
    startY = y1;
    endX = x2;
    endY = y2;
    return true;
}

void Graphics::DrawLine(int startX, int startY, int endX, int endY) {
    // The translation is added directly in double precision, before clipping.
    double x1 = startX + transX, y1 = startY + transY, x2 = endX + transX, y2 = endY + transY;
    if (ClipLine(x1, y1, x2, y2)) dest->DrawLine(x1, y1, x2, y2, color, drawMode);
}

void Graphics::DrawLineAA(int startX, int startY, int endX, int endY) {
    double x1 = startX + transX, y1 = startY + transY, x2 = endX + transX, y2 = endY + transY;
    if (ClipLine(x1, y1, x2, y2)) dest->DrawLineAA(x1, y1, x2, y2, color, drawMode);
}

void Graphics::DrawString(const std::string& text, int x, int y) {
    // Without a font nothing is drawn; the font gets this Graphics and the clip to cut its glyphs.
    if (font != nullptr) font->DrawString(this, x, y, text, color, clip);
}

// destRect must already be translated; the image's stretch does the clipping against clip.
void Graphics::Stretch(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
    if (mirror)
        dest->StretchBltMirrored(image, destRect, srcRect, clip, ImageColor(), drawMode, fastStretch);
    else
        dest->StretchBlt(image, destRect, srcRect, clip, ImageColor(), drawMode, fastStretch);
}

void Graphics::DrawImage(Image* image, int x, int y) {
    if (image == nullptr) return;
    // At scale 1 the destination is cut to the clip, and the source offset is however much was cut
    // off the top-left. Example: tx=-5 with the clip starting at x 0 gives r.x=0 and source x 5.
    if (scaleX == 1.0f && scaleY == 1.0f) {
        const int tx = TransX(x), ty = TransY(y);
        const Rect r = Rect(tx, ty, image->width, image->height).Intersection(clip);
        if (r.width > 0 && r.height > 0)
            dest->Blt(image, r.x, r.y, Rect(r.x - tx, r.y - ty, r.width, r.height), ImageColor(), drawMode);
        return;
    }
    DrawImage(image, x, y, Rect(0, 0, image->width, image->height));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect) {
    if (image == nullptr) return;
    // A source rectangle reaching outside the image draws nothing.
    if (!srcRect.LiesWithin(image->width, image->height)) return;
    const int tx = TransX(x), ty = TransY(y);
    if (scaleX == 1.0f && scaleY == 1.0f) {
        const Rect r = Rect(tx, ty, srcRect.width, srcRect.height).Intersection(clip);
        if (r.width > 0 && r.height > 0)
            dest->Blt(image, r.x, r.y, Rect(srcRect.x + r.x - tx, srcRect.y + r.y - ty, r.width, r.height),
                      ImageColor(), drawMode);
        return;
    }
    // The position is scaled about scaleOrigX/Y and floored, and the size rounded up. Example:
    // scaleX=2, scaleOrigX=10, tx=15 gives x floor(5*2)+10=20; a width of 3 becomes 6.
    const Rect destRect(static_cast<int>(std::floor((tx - scaleOrigX) * scaleX) + scaleOrigX),
                        static_cast<int>(std::floor((ty - scaleOrigY) * scaleY) + scaleOrigY),
                        static_cast<int>(std::ceil(srcRect.width * scaleX)),
                        static_cast<int>(std::ceil(srcRect.height * scaleY)));
    Stretch(image, destRect, srcRect, false);
}

// The whole image is stretched to w by h at the translated position.
void Graphics::DrawImage(Image* image, int x, int y, int w, int h) {
    if (image == nullptr) return;
    Stretch(image, Rect(TransX(x), TransY(y), w, h), Rect(0, 0, image->width, image->height), false);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect) {
    if (image == nullptr) return;
    Stretch(image, Rect(TransX(destRect.x), TransY(destRect.y), destRect.width, destRect.height), srcRect, false);
}

// Only the unmirrored case goes on to DrawImage and its scaling; the mirrored case here always
// draws at unscaled size.
void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror) {
    if (!mirror) {
        DrawImage(image, x, y, srcRect);
        return;
    }
    if (image == nullptr) return;
    if (!srcRect.LiesWithin(image->width, image->height)) return;
    const int tx = TransX(x), ty = TransY(y);
    const Rect r = Rect(tx, ty, srcRect.width, srcRect.height).Intersection(clip);
    if (r.width > 0 && r.height > 0) {
        // The visible part of the flipped source: what is cut at the right of the destination
        // comes off the left of the source.
        const Rect visible(srcRect.x + srcRect.width + tx - r.x - r.width, srcRect.y + r.y - ty, r.width, r.height);
        // Example: srcRect x 0, width 10, tx 0, with the clip cutting the destination to r.x 0,
        // width 6: the visible source is x 4, width 6, whose flip fills destination columns 0..5.
        dest->BltMirrored(image, r.x, r.y, visible, ImageColor(), drawMode);
    }
}

void Graphics::DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
    if (!mirror) {
        DrawImage(image, destRect, srcRect);
        return;
    }
    if (image == nullptr) return;
    Stretch(image, Rect(TransX(destRect.x), TransY(destRect.y), destRect.width, destRect.height), srcRect, true);
}

// Float positions keep their fraction; the translation is added to it and the placement is left to
// BltF.
void Graphics::DrawImageF(Image* image, float x, float y) {
    if (image == nullptr) return;
    DrawImageF(image, x, y, Rect(0, 0, image->width, image->height));
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& srcRect) {
    if (image == nullptr) return;
    dest->BltF(image, x + transX, y + transY, srcRect, clip, ImageColor(), drawMode);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float rotCenterX, float rotCenterY,
                                 const Rect* srcRect) {
    if (image == nullptr) return;
    // A null srcRect means the whole image. The rotation center is passed on untranslated,
    // relative to the source.
    const Rect src = srcRect ? *srcRect : Rect(0, 0, image->width, image->height);
    dest->BltRotated(image, x + transX, y + transY, src, clip, ImageColor(), drawMode, angle, rotCenterX, rotCenterY);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int rotCenterX, int rotCenterY,
                                const Rect* srcRect) {
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(rotCenterX),
                      static_cast<float>(rotCenterY), srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, float x, float y) {
    if (image == nullptr) return;
    DrawImageMatrix(image, matrix, Rect(0, 0, image->width, image->height), x, y);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x, float y) {
    if (image == nullptr) return;
    dest->BltMatrix(image, x + transX, y + transY, matrix, clip, ImageColor(), drawMode, srcRect, linearFilter);
}

void Graphics::DrawImageTransform(Image* image, const Transform& transform, float x, float y) {
    if (image == nullptr) return;
    DrawImageTransformHelper(image, transform, Rect(0, 0, image->width, image->height), x, y, false);
}

void Graphics::DrawImageTransform(Image* image, const Transform& transform, const Rect& srcRect, float x, float y) {
    DrawImageTransformHelper(image, transform, srcRect, x, y, false);
}

void Graphics::DrawImageTransformF(Image* image, const Transform& transform, float x, float y) {
    if (image == nullptr) return;
    DrawImageTransformHelper(image, transform, Rect(0, 0, image->width, image->height), x, y, true);
}

void Graphics::DrawImageTransformF(Image* image, const Transform& transform, const Rect& srcRect, float x, float y) {
    DrawImageTransformHelper(image, transform, srcRect, x, y, true);
}

// Chooses a path in order: a complex transform (or a float draw on a 3D surface) goes through the
// full matrix, then rotation, then scale, then a plain draw that centers the source. Overloads
// taking srcRect rely on this null check.
void Graphics::DrawImageTransformHelper(Image* image, const Transform& transform, const Rect& srcRect, float x, float y,
                                        bool useFloat) {
    if (image == nullptr) return;
    Transform t = transform;  // GetMatrix rebuilds the cached matrix
    const float halfW = srcRect.width * 0.5f;
    const float halfH = srcRect.height * 0.5f;
    if (t.complex || (useFloat && dest->IsDrawingSurfaceIn3D())) {
        DrawImageMatrix(image, t.GetMatrix(), srcRect, x, y);
        return;
    }
    if (t.hasRotation) {
        // The rotation center is the source's middle less the pre offset. Example: 64 wide with
        // preX 0 gives cx 32 and px = x + postX - 32 + 0.5.
        const float cx = halfW - t.preX;
        const float cy = halfH - t.preY;
        // The added 0.5 makes ToPixel's truncation round non-negative positions to the nearest
        // pixel.
        const float px = x + t.postX - cx + 0.5f;
        const float py = y + t.postY - cy + 0.5f;
        if (useFloat)
            DrawImageRotatedF(image, px, py, t.rotation, cx, cy, &srcRect);
        else
            DrawImageRotated(image, ToPixel(px), ToPixel(py), t.rotation, ToPixel(cx), ToPixel(cy), &srcRect);
        return;
    }
    if (t.hasScale) {
        // A scale of exactly (-1, 1) is a pure horizontal flip, drawn unscaled and centered as the
        // plain path would be.
        if (t.scaleX == -1.0f && t.scaleY == 1.0f) {
            DrawImageMirror(image, ToPixel(x + t.postX + t.preX - halfW + 0.5f),
                            ToPixel(y + t.postY + t.preY - halfH + 0.5f), srcRect, true);
            return;
        }
        // Other scales stretch about (x + postX, y + postY) and leave pre out. fabs keeps a
        // negative scaleX from giving a negative width, and only exactly -1 draws mirrored.
        // Example: a 40x20 source at scale (-1, 2) gives a 40x40 rectangle at (x + postX - 20, y +
        // postY - 20), mirrored.
        const float sw = halfW * std::fabs(t.scaleX);
        const float sh = halfH * t.scaleY;
        const Rect destRect(ToPixel(x + t.postX - sw), ToPixel(y + t.postY - sh), ToPixelSize(2 * sw),
                            ToPixelSize(2 * sh));
        DrawImageMirror(image, destRect, srcRect, t.scaleX == -1.0f);
        return;
    }
    // With no scale and no rotation, the source's center lands on x + postX + preX.
    const float px = x + t.postX + t.preX - halfW + 0.5f;
    const float py = y + t.postY + t.preY - halfH + 0.5f;
    if (useFloat)
        DrawImageF(image, px, py, srcRect);
    else
        DrawImage(image, ToPixel(px), ToPixel(py), srcRect);
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image) {
    if (image == nullptr) return;
    DrawImageBox(Rect(0, 0, image->width, image->height), destRect, image);
}

// A nine-slice box: the source is cut into thirds, with the corners cw by ch and the middle taking
// the remainder. Edges and middle are tiled between the corners. Example: sw 10 gives cw 3 and mw
// 4; dw 20 gives edgeW 14 and (14+3)/4 = 4 columns, the last cut by the clip.
void Graphics::DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image) {
    if (image == nullptr) return;
    const int sx = srcRect.x, sy = srcRect.y, sw = srcRect.width, sh = srcRect.height;
    const int dx = destRect.x, dy = destRect.y, dw = destRect.width, dh = destRect.height;
    // An empty source draws nothing; from sw and sh of 1 up, mw and mh are at least 1, so the tile
    // counts never divide by zero.
    if (sw < 1 || sh < 1) return;
    const int cw = sw / 3, ch = sh / 3;
    const int mw = sw - 2 * cw, mh = sh - 2 * ch;
    const int edgeW = dw - 2 * cw, edgeH = dh - 2 * ch;
    // A destination no wider than two corners gets no columns, and its corners overlap.
    const int columns = edgeW > 0 ? (edgeW + mw - 1) / mw : 0;
    const int rows = edgeH > 0 ? (edgeH + mh - 1) / mh : 0;

    DrawImage(image, dx, dy, Rect(sx, sy, cw, ch));
    DrawImage(image, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
    DrawImage(image, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
    DrawImage(image, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

    // Each strip draws through its own copy, whose narrowed clip keeps the last tile from spilling
    // past the corners while leaving this clip as it was.
    Graphics across(*this);
    across.ClipRect(dx + cw, dy, edgeW, dh);
    for (int i = 0; i < columns; ++i) {
        across.DrawImage(image, dx + cw + i * mw, dy, Rect(sx + cw, sy, mw, ch));
        across.DrawImage(image, dx + cw + i * mw, dy + dh - ch, Rect(sx + cw, sy + ch + mh, mw, ch));
    }

    Graphics down(*this);
    down.ClipRect(dx, dy + ch, dw, edgeH);
    for (int j = 0; j < rows; ++j) {
        down.DrawImage(image, dx, dy + ch + j * mh, Rect(sx, sy + ch, cw, mh));
        down.DrawImage(image, dx + dw - cw, dy + ch + j * mh, Rect(sx + cw + mw, sy + ch, cw, mh));
    }

    Graphics middle(*this);
    middle.ClipRect(dx + cw, dy + ch, edgeW, edgeH);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            middle.DrawImage(image, dx + cw + i * mw, dy + ch + j * mh, Rect(sx + cw, sy + ch, mw, mh));
}

}  // namespace Velm
