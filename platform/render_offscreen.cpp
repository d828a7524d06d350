/*
 * Draws triangles on the CPU into an RGBA byte buffer and saves frames as PNG files. BeginFrame
 * clears the buffer, DrawTriangles checks handles and indices and passes each triangle to
 * Rasterize, and EndFrame copies the result to a second buffer. ReadFrame and WriteFramePng use
 * that copy, so they give the last finished frame even while a new one is being drawn. Triangles
 * land in the order given, without a depth test. The null device at the end just hands out texture
 * handles.
 */
#include "platform/render_offscreen.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include "platform/log.h"

namespace platform {
namespace {

// Adding 0.5 before the cut rounds to the nearest byte: 0.5 becomes 128.
inline std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// x * y / 255, rounded, for bytes.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
    // The shifts replace a division by 255: 128 * 128 gives 16512 after the offset, then 16576 >>
    // 8 = 64. Multiplying by 255 returns the other byte unchanged.
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Whether pixels exactly on an edge belong to this triangle: of the two
// triangles sharing an edge (walking it in opposite directions) exactly one
// takes them, so alpha-blended seams are never drawn twice.
inline bool OwnsEdge(float dx, float dy) {
    // The neighbour sees the same edge with both signs reversed, so the answer flips: dy = 3 is
    // owned and dy = -3 is not; on a level edge dx = -2 is owned and dx = 2 is not.
    return dy > 0.0f || (dy == 0.0f && dx < 0.0f);
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba) {
    // The product is taken in size_t so that large dimensions do not overflow int. A longer buffer
    // is accepted and its tail ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error(
            fmt::format("PNG {} not written: no frame of {}x{}", file.string(), width, height));
        return false;
    }
    // SDL only reads the pixels; the surface never writes through this pointer.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error(fmt::format("PNG {} not written: {}", file.string(), SDL_GetError()));
        return false;
    }
    const int result = IMG_SavePNG(surface, file.string().c_str());
    SDL_FreeSurface(surface);
    if (result != 0) {
        Log::Error(fmt::format("PNG {} not written: {}", file.string(), IMG_GetError()));
        return false;
    }
    return true;
}

SoftwareRenderDevice::SoftwareRenderDevice(int width, int height) {
    Resize(width, height);
}

SoftwareRenderDevice::~SoftwareRenderDevice() = default;

// Drops the finished frame along with the old pixels, so width_ and height_ fit whatever ReadFrame
// returns. Textures are kept. Sizes below 1 become 1.
void SoftwareRenderDevice::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    finished_.clear();
    clip_ = PixelRect{0, 0, width_, height_};
}

TextureHandle SoftwareRenderDevice::CreateTexture(int width, int height,
                                                  std::span<const std::uint8_t> rgba) {
    const std::size_t bytes = static_cast<std::size_t>(std::max(width, 0)) *
                              static_cast<std::size_t>(std::max(height, 0)) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < bytes) {
        Log::Error(
            fmt::format("Texture of {}x{} with {} bytes refused", width, height, rgba.size()));
        return 0;
    }
    Image image{width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + bytes), false,
                true};
    image.opaque = true;
    // Walks the alpha bytes at 3, 7, 11 and so on. One value below 255 is enough to rule out the
    // shortcut that skips blending in Rasterize.
    for (std::size_t i = 3; i < bytes; i += 4) {
        if (image.rgba[i] != 255) {
            image.opaque = false;
            break;
        }
    }
    // A handle is the slot's index plus one, which leaves 0 for "no texture". Dead slots are
    // filled first, so after a texture is destroyed its handle may come back for a different one.
    auto slot =
        std::find_if(images_.begin(), images_.end(), [](const Image& i) { return !i.live; });
    if (slot == images_.end()) {
        images_.push_back(std::move(image));
        return static_cast<TextureHandle>(images_.size());
    }
    *slot = std::move(image);
    return static_cast<TextureHandle>(slot - images_.begin() + 1);
}

void SoftwareRenderDevice::UpdateTexture(TextureHandle texture,
                                         std::span<const std::uint8_t> rgba) {
    if (texture == 0 || texture > images_.size() || !images_[texture - 1].live) {
        return;
    }
    Image& image = images_[texture - 1];
    // The image keeps its size: shorter data replaces the front part and longer data is cut. The
    // opaque flag is then worked out over the whole image, old bytes included.
    const std::size_t n = std::min(image.rgba.size(), rgba.size());
    std::copy(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(n), image.rgba.begin());
    image.opaque = true;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            image.opaque = false;
            break;
        }
    }
}

void SoftwareRenderDevice::DestroyTexture(TextureHandle texture) {
    if (texture == 0 || texture > images_.size()) {
        return;
    }
    // The slot is emptied but not removed, because removal would shift the handles of the textures
    // behind it.
    images_[texture - 1] = Image{};
}

std::size_t SoftwareRenderDevice::TextureCount() const {
    return static_cast<std::size_t>(
        std::count_if(images_.begin(), images_.end(), [](const Image& i) { return i.live; }));
}

void SoftwareRenderDevice::BeginFrame(const glm::vec4& clearColor) {
    const std::uint8_t c[4] = {ToByte(clearColor.r), ToByte(clearColor.g), ToByte(clearColor.b),
                               ToByte(clearColor.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c[0];
        pixels_[i + 1] = c[1];
        pixels_[i + 2] = c[2];
        pixels_[i + 3] = c[3];
    }
    // A clip from the previous frame does not carry over; the clear above ignores the clip
    // altogether.
    clip_ = PixelRect{0, 0, width_, height_};
}

void SoftwareRenderDevice::SetClip(std::optional<PixelRect> clip) {
    if (!clip) {
        clip_ = PixelRect{0, 0, width_, height_};
        return;
    }
    // Both ends are clamped, not the width: in a frame 100 wide, x = -10 with width 30 becomes 0
    // to 20. A rectangle wholly outside ends with a zero size, and Rasterize then finds an empty
    // range.
    const int x0 = std::clamp(clip->x, 0, width_);
    const int y0 = std::clamp(clip->y, 0, height_);
    const int x1 = std::clamp(clip->x + std::max(clip->width, 0), 0, width_);
    const int y1 = std::clamp(clip->y + std::max(clip->height, 0), 0, height_);
    clip_ = PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void SoftwareRenderDevice::DrawTriangles(TextureHandle texture,
                                         std::span<const RenderVertex> vertices,
                                         std::span<const int> indices) {
    const Image* image = nullptr;
    if (texture != 0) {
        // A handle without a live texture draws nothing, unlike 0, which means plain vertex
        // colours.
        if (texture > images_.size() || !images_[texture - 1].live) {
            return;
        }
        image = &images_[texture - 1];
    }
    const int count = static_cast<int>(vertices.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i0 = indices[t];
        const int i1 = indices[t + 1];
        const int i2 = indices[t + 2];
        // A bad index costs its own triangle; the rest of the batch still draws.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) {
            continue;
        }
        Rasterize(image, vertices[static_cast<std::size_t>(i0)],
                  vertices[static_cast<std::size_t>(i1)], vertices[static_cast<std::size_t>(i2)]);
    }
}

void SoftwareRenderDevice::Rasterize(const Image* image, const RenderVertex& a,
                                     const RenderVertex& b0, const RenderVertex& c0) {
    // Positive area, so that "inside" is every edge function non-negative.
    float area = (b0.position.x - a.position.x) * (c0.position.y - a.position.y) -
                 (b0.position.y - a.position.y) * (c0.position.x - a.position.x);
    // Written as a negated comparison so that a NaN area is rejected too.
    if (!(std::abs(area) > 1e-6f)) {
        return;
    }
    // Swapping whole vertices keeps colours and texture coordinates with their corners. Both
    // windings are drawn; culling is up to the caller.
    const RenderVertex& b = area > 0.0f ? b0 : c0;
    const RenderVertex& c = area > 0.0f ? c0 : b0;
    area = std::abs(area);
    const glm::vec2 p0 = a.position;
    const glm::vec2 p1 = b.position;
    const glm::vec2 p2 = c.position;

    const float minXf = std::min({p0.x, p1.x, p2.x});
    const float maxXf = std::max({p0.x, p1.x, p2.x});
    const float minYf = std::min({p0.y, p1.y, p2.y});
    const float maxYf = std::max({p0.y, p1.y, p2.y});
    // Converting an infinite or NaN float to int is undefined, so these are turned away before the
    // bounds are computed.
    if (!std::isfinite(minXf) || !std::isfinite(maxXf) || !std::isfinite(minYf) ||
        !std::isfinite(maxYf)) {
        return;
    }
    const int minX = std::max(clip_.x, static_cast<int>(std::floor(minXf)));
    const int maxX = std::min(clip_.x + clip_.width - 1, static_cast<int>(std::ceil(maxXf)));
    const int minY = std::max(clip_.y, static_cast<int>(std::floor(minYf)));
    const int maxY = std::min(clip_.y + clip_.height - 1, static_cast<int>(std::ceil(maxYf)));
    if (minX > maxX || minY > maxY) {
        return;
    }

    // Edge functions, each >= 0 inside: e0 opposite a, e1 opposite b, e2 opposite c.
    struct Edge {
        float dx, dy, ox, oy;
        bool owns;
        // Corners (0,0), (4,0), (0,4) give area 16. At (0.5, 0.5) the three functions are 12, 2
        // and 2: they sum to the area, so each divided by it is the weight of the opposite corner.
        float At(float x, float y) const { return dx * (y - oy) - dy * (x - ox); }
    };
    const Edge e0{p2.x - p1.x, p2.y - p1.y, p1.x, p1.y, false};
    const Edge e1{p0.x - p2.x, p0.y - p2.y, p2.x, p2.y, false};
    const Edge e2{p1.x - p0.x, p1.y - p0.y, p0.x, p0.y, false};
    // With y down and a positive area the edges run clockwise on screen;
    // E = dx*(y-oy) - dy*(x-ox) is then >= 0 inside.
    const bool own0 = OwnsEdge(e0.dx, e0.dy);
    const bool own1 = OwnsEdge(e1.dx, e1.dy);
    const bool own2 = OwnsEdge(e2.dx, e2.dy);
    const float inv = 1.0f / area;

    // Attribute planes: value at (x, y) = base + ddx * x + ddy * y.
    auto plane = [&](float va, float vb, float vc, float& base, float& ddx, float& ddy) {
        // In that triangle, values 0, 4, 0 at the corners give ddx = 4 * 4 / 16 = 1 and ddy = 0.
        // Interpolation is linear on the screen, as the vertices carry no depth.
        ddx = (va * -e0.dy + vb * -e1.dy + vc * -e2.dy) * inv;
        ddy = (va * e0.dx + vb * e1.dx + vc * e2.dx) * inv;
        base = va - ddx * p0.x - ddy * p0.y;
    };
    float ub = 0, udx = 0, udy = 0, vb = 0, vdx = 0, vdy = 0;
    if (image != nullptr) {
        // Scaled to texels beforehand, so the inner loop needs no multiplication by the image
        // size.
        plane(a.uv.x * image->width, b.uv.x * image->width, c.uv.x * image->width, ub, udx, udy);
        plane(a.uv.y * image->height, b.uv.y * image->height, c.uv.y * image->height, vb, vdx, vdy);
    }
    const bool flatColor = a.color == b.color && a.color == c.color;
    float cb[4], cdx[4], cdy[4];
    for (int k = 0; k < 4; ++k) {
        plane(a.color[k] * 255.0f, b.color[k] * 255.0f, c.color[k] * 255.0f, cb[k], cdx[k], cdy[k]);
    }
    const std::uint32_t flat[4] = {ToByte(a.color.r), ToByte(a.color.g), ToByte(a.color.b),
                                   ToByte(a.color.a)};
    // Holds when each covered pixel is known to come out with alpha 255, so the loop can store
    // without blending.
    const bool opaqueFast = flatColor && flat[3] == 255 && (image == nullptr || image->opaque);
    // Multiplying by 255 changes nothing in Mul255, so the tint step can be skipped with the same
    // result.
    const bool whiteTint = flatColor && flat[0] == 255 && flat[1] == 255 && flat[2] == 255;

    const int tw = image != nullptr ? image->width : 0;
    const int th = image != nullptr ? image->height : 0;
    const std::uint8_t* texels = image != nullptr ? image->rgba.data() : nullptr;

    for (int y = minY; y <= maxY; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const float sx = static_cast<float>(minX) + 0.5f;
        // Evaluated afresh at the pixel centre on each row, so rounding errors from the steps
        // along x do not build up down the triangle. One pixel to the right changes an edge
        // function by -dy.
        float w0 = e0.At(sx, py);
        float w1 = e1.At(sx, py);
        float w2 = e2.At(sx, py);
        const float s0 = -e0.dy;
        const float s1 = -e1.dy;
        const float s2 = -e2.dy;
        // Skip to the span: the first pixel where all three are inside.
        int x = minX;
        std::uint8_t* row = &pixels_[(static_cast<std::size_t>(y) * width_) * 4];
        for (; x <= maxX; ++x, w0 += s0, w1 += s1, w2 += s2) {
            // Exactly zero means the centre lies on the edge, where the ownership rule decides.
            const bool in0 = w0 > 0.0f || (w0 == 0.0f && own0);
            const bool in1 = w1 > 0.0f || (w1 == 0.0f && own1);
            const bool in2 = w2 > 0.0f || (w2 == 0.0f && own2);
            if (!(in0 && in1 && in2)) {
                continue;
            }
            const float px = static_cast<float>(x) + 0.5f;
            std::uint32_t sr, sg, sbl, sa;
            if (texels != nullptr) {
                // Bilinear, texel centres at half-integers, clamped to the edge.
                const float tu = ub + udx * px + udy * py - 0.5f;
                const float tv = vb + vdx * px + vdy * py - 0.5f;
                const float fu = std::floor(tu);
                const float fv = std::floor(tv);
                // The fraction becomes a weight out of 256: tu = 2.75 gives fx = 192, so texel 3
                // counts 192 and texel 2 counts 64.
                const int fx = static_cast<int>((tu - fu) * 256.0f);
                const int fy = static_cast<int>((tv - fv) * 256.0f);
                const int x0 = std::clamp(static_cast<int>(fu), 0, tw - 1);
                const int y0 = std::clamp(static_cast<int>(fv), 0, th - 1);
                const int x1 = std::min(x0 + 1, tw - 1);
                const int y1 = std::min(y0 + 1, th - 1);
                const std::uint8_t* t00 = texels + (static_cast<std::size_t>(y0) * tw + x0) * 4;
                const std::uint8_t* t10 = texels + (static_cast<std::size_t>(y0) * tw + x1) * 4;
                const std::uint8_t* t01 = texels + (static_cast<std::size_t>(y1) * tw + x0) * 4;
                const std::uint8_t* t11 = texels + (static_cast<std::size_t>(y1) * tw + x1) * 4;
                const int ifx = 256 - fx;
                const int ify = 256 - fy;
                std::uint32_t s[4];
                for (int k = 0; k < 4; ++k) {
                    const int top = t00[k] * ifx + t10[k] * fx;
                    const int bottom = t01[k] * ifx + t11[k] * fx;
                    // The four weights sum to 65536, so adding half of that and shifting by 16
                    // rounds the average to a byte.
                    s[k] = static_cast<std::uint32_t>((top * ify + bottom * fy + 32768) >> 16);
                }
                if (whiteTint && flat[3] == 255) {
                    sr = s[0];
                    sg = s[1];
                    sbl = s[2];
                    sa = s[3];
                } else if (flatColor) {
                    sr = Mul255(s[0], flat[0]);
                    sg = Mul255(s[1], flat[1]);
                    sbl = Mul255(s[2], flat[2]);
                    sa = Mul255(s[3], flat[3]);
                } else {
                    auto at = [&](int k) {
                        // The clamp guards the conversion to unsigned, since rounding in the plane
                        // can push a value slightly outside 0..255.
                        return static_cast<std::uint32_t>(
                            std::clamp(cb[k] + cdx[k] * px + cdy[k] * py, 0.0f, 255.0f));
                    };
                    sr = Mul255(s[0], at(0));
                    sg = Mul255(s[1], at(1));
                    sbl = Mul255(s[2], at(2));
                    sa = Mul255(s[3], at(3));
                }
            } else if (flatColor) {
                sr = flat[0];
                sg = flat[1];
                sbl = flat[2];
                sa = flat[3];
            } else {
                auto at = [&](int k) {
                    return static_cast<std::uint32_t>(
                        std::clamp(cb[k] + cdx[k] * px + cdy[k] * py, 0.0f, 255.0f) + 0.5f);
                };
                sr = at(0);
                sg = at(1);
                sbl = at(2);
                sa = at(3);
            }
            std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
            if (opaqueFast || sa == 255) {
                d[0] = static_cast<std::uint8_t>(sr);
                d[1] = static_cast<std::uint8_t>(sg);
                d[2] = static_cast<std::uint8_t>(sbl);
                d[3] = 255;
            } else if (sa != 0) {
                // Source over destination with straight alpha: 200 at alpha 128 over 100 gives 100
                // + 50 = 150. The two weights add up to 255, so the sum fits a byte, and an opaque
                // destination stays opaque.
                const std::uint32_t ia = 255 - sa;
                d[0] = static_cast<std::uint8_t>(Mul255(sr, sa) + Mul255(d[0], ia));
                d[1] = static_cast<std::uint8_t>(Mul255(sg, sa) + Mul255(d[1], ia));
                d[2] = static_cast<std::uint8_t>(Mul255(sbl, sa) + Mul255(d[2], ia));
                d[3] = static_cast<std::uint8_t>(sa + Mul255(d[3], ia));
            }
        }
    }
}

void SoftwareRenderDevice::EndFrame() {
    // A copy and not a swap, so pixels_ still holds the picture after the frame ends.
    finished_ = pixels_;
}

bool SoftwareRenderDevice::ReadFrame(std::vector<std::uint8_t>& rgba) const {
    // Empty until the first EndFrame after construction or Resize; the caller's vector is then
    // left untouched.
    if (finished_.empty()) {
        return false;
    }
    rgba = finished_;
    return true;
}

bool SoftwareRenderDevice::WriteFramePng(const std::filesystem::path& file) const {
    // Before any frame is finished the buffer is empty, and WritePng's size check logs this and
    // returns false.
    return WritePng(file, width_, height_, finished_);
}

TextureHandle NullRenderDevice::CreateTexture(int width, int height,
                                              std::span<const std::uint8_t> rgba) {
    (void)rgba;
    // Empty sizes give 0, as on the software device, but the byte count is not checked and no
    // pixels are kept. Each accepted call takes the next number, so destroyed handles are not
    // handed out again.
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return next_++;
}

}  // namespace platform
