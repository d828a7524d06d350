#include "platform/render/render_offscreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include "platform/io/log.h"

namespace platform {
namespace {

inline std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// x * y / 255, rounded, for bytes.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Whether pixels exactly on an edge belong to this triangle: of the two
// triangles sharing an edge (walking it in opposite directions) exactly one
// takes them, so alpha-blended seams are never drawn twice.
inline bool OwnsEdge(float dx, float dy) {
    return dy > 0.0f || (dy == 0.0f && dx < 0.0f);
}

bool IsOpaque(std::span<const std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// (a * (256 - f) + b * f) / 256 on all four bytes at once, f in 0..256.
inline std::uint32_t LerpPacked(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t inv = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Bilinear blend of a 2x2 texel block, weights fx, fy in 0..255 (of 256).
inline std::uint32_t Bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01,
                              std::uint32_t p11, std::uint32_t fx, std::uint32_t fy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p10), static_cast<int>(p00)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p11), static_cast<int>(p01)), zero);
    // Each product fits 16 bits unsigned: 255 * 256 at most.
    const __m128i v = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                      _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy)))),
        8);
    const __m128i right = _mm_srli_si128(v, 8);
    const __m128i h = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(static_cast<short>(256 - fx))),
                      _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(fx)))),
        8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, zero)));
#else
    return LerpPacked(LerpPacked(p00, p10, fx), LerpPacked(p01, p11, fx), fy);
#endif
}

#if defined(__SSE2__)
// Each 32-bit lane's low 16 bits copied to its high half: one weight per
// pixel becomes one weight per channel once two pixels share a register.
inline __m128i SpreadWeights(__m128i perPixel) {
    return _mm_or_si128(perPixel, _mm_slli_epi32(perPixel, 16));
}

// x * m / 255 rounded, on 16-bit lanes; exact like Mul255 since every
// intermediate stays below 65536.
inline __m128i Mul255x8(__m128i x, __m128i m) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// (a * (256 - f) + b * f) >> 8 on 16-bit lanes, f in 0..256.
inline __m128i Lerp256x8(__m128i a, __m128i b, __m128i f) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), f)),
                                        _mm_mullo_epi16(b, f)),
                          8);
}

// Two pixels' "over" on 16-bit lanes (four channels each), the same
// arithmetic as Over; its shortcuts for alpha 0 and 255 fall out of the
// general formula exactly, so no lane needs a branch.
inline __m128i Over2(__m128i dst, __m128i src) {
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m128i da = _mm_shufflehi_epi16(_mm_shufflelo_epi16(dst, 0xFF), 0xFF);
    const __m128i mixed = Lerp256x8(dst, src, _mm_add_epi16(sa, _mm_srli_epi16(sa, 7)));
    const __m128i alpha = _mm_add_epi16(sa, Mul255x8(da, _mm_sub_epi16(_mm_set1_epi16(255), sa)));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128(_mm_andnot_si128(alphaLanes, mixed), _mm_and_si128(alphaLanes, alpha));
}

// Four consecutive pixels of a textured span whose samples all fall inside
// the texture: bilinear, flat tint, then written or blended over the row.
// Lane for lane the same integer arithmetic as the one-pixel path.
inline void ShadeFour(const std::uint32_t* texels, int stride, std::int32_t tu, std::int32_t tv,
                      std::int32_t dtu, std::int32_t dtv, const __m128i* tint, bool tintOpaque,
                      bool opaque, std::uint32_t* out) {
    // The four pixels' texture positions side by side; their texels' offsets
    // in one multiply-add of column and row (both below 2^15, as the stride).
    const __m128i us = _mm_set_epi32(tu + 3 * dtu, tu + 2 * dtu, tu + dtu, tu);
    const __m128i vs = _mm_set_epi32(tv + 3 * dtv, tv + 2 * dtv, tv + dtv, tv);
    const __m128i cells = _mm_madd_epi16(
        _mm_or_si128(_mm_srli_epi32(us, 16), _mm_andnot_si128(_mm_set1_epi32(0xFFFF), vs)),
        _mm_set1_epi32(1 | (stride << 16)));
    const std::int32_t offsets[4] = {_mm_cvtsi128_si32(cells),
                                     _mm_cvtsi128_si32(_mm_shuffle_epi32(cells, 0x55)),
                                     _mm_cvtsi128_si32(_mm_shuffle_epi32(cells, 0xAA)),
                                     _mm_cvtsi128_si32(_mm_shuffle_epi32(cells, 0xFF))};
    // Each pixel's two texel pairs are two 8-byte loads (a row's neighbours
    // sit side by side); unpacking turns them into one register per corner.
    auto pair = [&](int i, int below) {
        const std::uint32_t* t = texels + offsets[i] + static_cast<std::ptrdiff_t>(below) * stride;
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t));
    };
    auto corners = [&](int below, __m128i& left, __m128i& right) {
        const __m128i first = _mm_unpacklo_epi32(pair(0, below), pair(1, below));
        const __m128i second = _mm_unpacklo_epi32(pair(2, below), pair(3, below));
        left = _mm_unpacklo_epi64(first, second);
        right = _mm_unpackhi_epi64(first, second);
    };
    const __m128i zero = _mm_setzero_si128();
    __m128i c00, c10, c01, c11;
    corners(0, c00, c10);
    corners(1, c01, c11);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i anyAlpha =
        _mm_and_si128(_mm_or_si128(_mm_or_si128(c00, c10), _mm_or_si128(c01, c11)), alphaMask);
    // Four clear samples (most of a rank or suit sign) leave the row as it is.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(anyAlpha, zero)) == 0xFFFF) {
        return;
    }
    const __m128i allAlpha =
        _mm_and_si128(_mm_and_si128(_mm_and_si128(c00, c10), _mm_and_si128(c01, c11)), alphaMask);
    const bool solid = _mm_movemask_epi8(_mm_cmpeq_epi32(allAlpha, alphaMask)) == 0xFFFF;
    // Each pixel's four corners alike (inside a card's face): the blend gives
    // that texel exactly, and only the tint and the "over" are left.
    const bool flatCorners =
        _mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(c00, c10), _mm_cmpeq_epi32(c00, c01)),
                          _mm_cmpeq_epi32(c00, c11))) == 0xFFFF;
    if (flatCorners && tint == nullptr && (opaque || solid)) {
        __m128i result = c00;
        if (opaque) {
            result = _mm_or_si128(result, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
        return;
    }
    auto weights = [](__m128i pos) {
        return _mm_and_si128(_mm_srai_epi32(pos, 8), _mm_set1_epi32(0xFF));
    };
    const __m128i wx = weights(us);
    const __m128i wy = weights(vs);
    const __m128i wxs[2] = {SpreadWeights(_mm_unpacklo_epi32(wx, wx)),
                            SpreadWeights(_mm_unpackhi_epi32(wx, wx))};
    const __m128i wys[2] = {SpreadWeights(_mm_unpacklo_epi32(wy, wy)),
                            SpreadWeights(_mm_unpackhi_epi32(wy, wy))};
    // Every corner opaque and an opaque tint: the blend would return the
    // source exactly, so the row is not even read.
    const bool cover = opaque || (solid && (tint == nullptr || tintOpaque));
    const __m128i dst = cover ? zero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
        auto widen = [&](__m128i v) {
            return h == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
        };
        __m128i src;
        if (flatCorners) {
            src = widen(c00);
        } else {
            const __m128i left = Lerp256x8(widen(c00), widen(c01), wys[h]);
            const __m128i right = Lerp256x8(widen(c10), widen(c11), wys[h]);
            src = Lerp256x8(left, right, wxs[h]);
        }
        if (tint != nullptr) {
            src = Mul255x8(src, *tint);
        }
        half[h] = cover ? src : Over2(widen(dst), src);
    }
    __m128i result = _mm_packus_epi16(half[0], half[1]);
    if (opaque) {
        result = _mm_or_si128(result, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}
#endif

// n copies of v from p on; four at a time, which -O2 does not do for a fill.
inline void Fill(std::uint32_t* p, int n, std::uint32_t v) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    for (; i + 4 <= n; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
    }
#endif
    for (; i < n; ++i) {
        p[i] = v;
    }
}

// Straight-alpha "over": colour by the source's coverage, alpha by union.
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t sa = src >> 24;
    if (sa == 255) {
        return src;
    }
    if (sa == 0) {
        return dst;
    }
    const std::uint32_t mixed = LerpPacked(dst, src, sa + (sa >> 7));
    const std::uint32_t outA = sa + Mul255(dst >> 24, 255 - sa);
    return (mixed & 0x00FFFFFFu) | (outA << 24);
}

}  // namespace

// An edge function, >= 0 on the triangle's side.
struct SoftwareRenderDevice::Edge {
    float dx, dy, ox, oy;
    float At(float x, float y) const { return dx * (y - oy) - dy * (x - ox); }
};

// What a triangle's rows need, worked out once for both passes and every
// band of rows it crosses.
struct SoftwareRenderDevice::Prepared {
    const Image* image = nullptr;
    std::uint32_t index = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // within its clip
    Edge e0{}, e1{}, e2{};
    bool own0 = false, own1 = false, own2 = false;
    float ub = 0, udx = 0, udy = 0, vb = 0, vdx = 0, vdy = 0;  // texels, at the level
    int level = 0;
    int tw = 0, th = 0, ts = 0;
    const std::uint32_t* texels = nullptr;
    bool flatColor = false;
    float cb[4] = {}, cdx[4] = {}, cdy[4] = {};
    std::uint32_t flat[4] = {};
    std::uint32_t flatPacked = 0;
    bool opaqueFast = false;
    bool whiteTint = false;
    bool occluder = false;
    bool solidTriangle = false;
    std::uint32_t solidTexel = 0;
};

bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba) {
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

SoftwareRenderDevice::SoftwareRenderDevice(int width, int height)
    : workers_(std::make_unique<RasterWorkers>(RasterWorkers::DefaultThreads())) {
    Resize(width, height);
}

void SoftwareRenderDevice::SetThreads(int threads) {
    if (std::max(threads, 1) != workers_->Threads()) {
        workers_ = std::make_unique<RasterWorkers>(threads);
    }
}

SoftwareRenderDevice::~SoftwareRenderDevice() = default;

void SoftwareRenderDevice::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    queue_.clear();
    finished_.clear();
    backdrop_.clear();
    pendingRestore_ = false;
    const auto bandCount = static_cast<std::size_t>((height_ + BandHeight - 1) / BandHeight);
    pixelsChanged_.assign(bandCount, 1);
    finishedChanged_.assign(bandCount, 1);
    // Rows of another length: the marks start afresh on the next flush.
    top_.clear();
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
    // A new image may take a freed slot or move the others.
    Flush();
    Image image;
    image.width = width;
    image.height = height;
    image.live = true;
    StoreTexels(image, rgba.first(bytes));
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
    const std::size_t bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (rgba.size() < bytes) {
        return;
    }
    Flush();
    StoreTexels(image, rgba.first(bytes));
}

// Rows a power of two apart would all share the same few cache sets, so a
// column of texels (a turned card walks one) would keep evicting itself; a
// line of padding spreads them.
static int PaddedStride(int width) {
    return width + (width % 64 == 0 ? 16 : 0);
}

// A texture updated every frame (a counting score's text) keeps its
// buffers: emptied, not freed, so no frame allocates and faults them in anew.
template <typename T>
static void EmptyKeepingMemory(std::vector<std::vector<T>>& tables) {
    for (auto& table : tables) {
        table.clear();
    }
}

// Texels of a level, zeroed, in the memory a level of the image had before.
static std::vector<std::uint32_t> LevelMemory(std::vector<std::vector<std::uint32_t>>& spare,
                                              std::size_t texels) {
    std::vector<std::uint32_t> memory;
    if (!spare.empty()) {
        memory = std::move(spare.back());
        spare.pop_back();
    }
    memory.assign(texels, 0);
    return memory;
}

void SoftwareRenderDevice::StoreTexels(Image& image, std::span<const std::uint8_t> rgba) {
    EmptyKeepingMemory(image.translucentSums);
    EmptyKeepingMemory(image.changeSums);
    EmptyKeepingMemory(image.blockValues);
    // Largest last, so the base level takes the largest buffer.
    image.spareLevels.clear();
    for (auto it = image.levels.rbegin(); it != image.levels.rend(); ++it) {
        image.spareLevels.push_back(std::move(it->texels));
    }
    image.levels.clear();
    const int w = image.width;
    const int stride = PaddedStride(w);
    Level base{w, image.height, stride,
               LevelMemory(image.spareLevels, static_cast<std::size_t>(stride) * image.height)};
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(&base.texels[static_cast<std::size_t>(y) * stride],
                    rgba.data() + static_cast<std::size_t>(y) * w * 4,
                    static_cast<std::size_t>(w) * 4);
    }
    image.levels.push_back(std::move(base));
    image.opaque = IsOpaque(rgba);
    BuildMips(image);
}

void SoftwareRenderDevice::BuildMips(Image& image) {
    // Down to a quarter of the size; cards and sprites are never drawn smaller.
    for (int level = 1; level <= 2; ++level) {
        const Level& above = image.levels.back();
        const int w = above.width;
        const int h = above.height;
        if (w < 2 || h < 2) {
            break;
        }
        const std::vector<std::uint32_t>* source = &above.texels;
        const int sourceStride = above.stride;
        const int stride = PaddedStride(w / 2);
        Level next{w / 2, h / 2, stride,
                   LevelMemory(image.spareLevels, static_cast<std::size_t>(stride) * (h / 2))};
        for (int y = 0; y < next.height; ++y) {
            for (int x = 0; x < next.width; ++x) {
                // Colour weighted by alpha, so transparent texels (black
                // with zero alpha) leave no dark fringe around the glyphs.
                std::uint32_t sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const std::uint32_t p =
                        (*source)[static_cast<std::size_t>(y * 2 + k / 2) * sourceStride +
                                  (x * 2 + k % 2)];
                    const std::uint32_t a = p >> 24;
                    sum[0] += (p & 0xFF) * a;
                    sum[1] += ((p >> 8) & 0xFF) * a;
                    sum[2] += ((p >> 16) & 0xFF) * a;
                    sum[3] += a;
                }
                std::uint32_t out = 0;
                if (sum[3] > 0) {
                    out = Pack(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], (sum[3] + 2) / 4);
                }
                next.texels[static_cast<std::size_t>(y) * next.stride + x] = out;
            }
        }
        image.levels.push_back(std::move(next));
    }
}

void SoftwareRenderDevice::DestroyTexture(TextureHandle texture) {
    if (texture == 0 || texture > images_.size()) {
        return;
    }
    // Triangles waiting for the frame's end still sample what they were given.
    Flush();
    images_[texture - 1] = Image{};
}

std::size_t SoftwareRenderDevice::TextureCount() const {
    return static_cast<std::size_t>(
        std::count_if(images_.begin(), images_.end(), [](const Image& i) { return i.live; }));
}

void SoftwareRenderDevice::BeginFrame(const glm::vec4& clearColor) {
    Flush();
    // Filled on first use: a frame that starts from the backdrop never needs it.
    pendingClear_ = Pack(ToByte(clearColor.r), ToByte(clearColor.g), ToByte(clearColor.b),
                         ToByte(clearColor.a));
    clip_ = PixelRect{0, 0, width_, height_};
}

void SoftwareRenderDevice::ApplyClear() {
    if (pendingClear_) {
        std::fill(pixels_.begin(), pixels_.end(), *pendingClear_);
        pendingClear_.reset();
        pendingRestore_ = false;
        std::fill(pixelsChanged_.begin(), pixelsChanged_.end(), 1);
    }
}

void SoftwareRenderDevice::SetClip(std::optional<PixelRect> clip) {
    if (!clip) {
        clip_ = PixelRect{0, 0, width_, height_};
        return;
    }
    const int x0 = std::clamp(clip->x, 0, width_);
    const int y0 = std::clamp(clip->y, 0, height_);
    const int x1 = std::clamp(clip->x + std::max(clip->width, 0), 0, width_);
    const int y1 = std::clamp(clip->y + std::max(clip->height, 0), 0, height_);
    clip_ = PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void SoftwareRenderDevice::DrawTriangles(TextureHandle texture,
                                         std::span<const RenderVertex> vertices,
                                         std::span<const int> indices) {
    if (texture != 0 && (texture > images_.size() || !images_[texture - 1].live)) {
        return;
    }
    const int count = static_cast<int>(vertices.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i0 = indices[t];
        const int i1 = indices[t + 1];
        const int i2 = indices[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) {
            continue;
        }
        queue_.push_back({texture, clip_, vertices[static_cast<std::size_t>(i0)],
                          vertices[static_cast<std::size_t>(i1)],
                          vertices[static_cast<std::size_t>(i2)]});
    }
}

void SoftwareRenderDevice::Flush() {
    ApplyClear();
    if (queue_.empty()) {
        if (pendingRestore_) {
            for (int band = 0; band < static_cast<int>(pixelsChanged_.size()); ++band) {
                RestoreBand(band);
            }
            pendingRestore_ = false;
        }
        return;
    }
    // First the topmost opaque triangle of every pixel; then every triangle
    // drawn in order, skipping the pixels a later opaque one overwrites
    // whole. What is left on screen is exactly what drawing all in order
    // leaves, without shading the felt and cards that end up hidden.
    // The marks are numbered on from the last flush, so every mark left
    // from an earlier one is below this flush's numbers and hides nothing:
    // the marks are cleared only when the size changes or the numbers run
    // out, not for every flush (a frame with text flushes many times).
    const auto count = static_cast<std::uint32_t>(queue_.size());
    if (top_.size() != pixels_.size() || markBase_ > MarkLimit - count) {
        top_.assign(pixels_.size(), 0);
        tileColumns_ = (width_ + TileWidth - 1) / TileWidth;
        tileTop_.assign(
            static_cast<std::size_t>(tileColumns_) * ((height_ + TileHeight - 1) / TileHeight), 0);
        markBase_ = 0;
    }
    // Each triangle is set up once; then the frame is drawn band by band of
    // rows, both passes over one band before the next, so a band's pixels
    // and marks stay in cache while the triangles that reach it are drawn.
    prepared_.clear();
    const int bandCount = (height_ + BandHeight - 1) / BandHeight;
    if (bands_.size() != static_cast<std::size_t>(bandCount)) {
        bands_.assign(static_cast<std::size_t>(bandCount), {});
    }
    for (auto& band : bands_) {
        band.clear();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const Queued& q = queue_[i];
        Prepared prepared;
        if (!Prepare(q.texture != 0 ? &images_[q.texture - 1] : nullptr, q.a, q.b, q.c, q.clip,
                     markBase_ + i + 1, prepared)) {
            continue;
        }
        const auto at = static_cast<std::uint32_t>(prepared_.size());
        for (int band = prepared.minY / BandHeight; band <= prepared.maxY / BandHeight; ++band) {
            bands_[static_cast<std::size_t>(band)].push_back(at);
        }
        prepared_.push_back(prepared);
    }
    // The bands to draw, and those the backdrop is still to be put back in.
    busyBands_.clear();
    for (int band = 0; band < bandCount; ++band) {
        if (!bands_[static_cast<std::size_t>(band)].empty() ||
            (pendingRestore_ && pixelsChanged_[static_cast<std::size_t>(band)] != 0)) {
            busyBands_.push_back(band);
        }
    }
    // A few triangles (a line of text) are drawn sooner than the helpers wake.
    constexpr std::size_t kSharedFrom = 64;
    if (prepared_.size() >= kSharedFrom) {
        workers_->Run(static_cast<int>(busyBands_.size()),
                      [this](int i) { DrawBand(busyBands_[static_cast<std::size_t>(i)]); });
    } else {
        for (const int band : busyBands_) {
            DrawBand(band);
        }
    }
    pendingRestore_ = false;
    markBase_ += count;
    queue_.clear();
}

void SoftwareRenderDevice::RestoreBand(int band) {
    auto& changed = pixelsChanged_[static_cast<std::size_t>(band)];
    if (!pendingRestore_ || changed == 0) {
        return;
    }
    const auto from = static_cast<std::size_t>(band) * BandHeight * width_;
    const auto to = std::min(pixels_.size(), from + static_cast<std::size_t>(BandHeight) * width_);
    std::copy(backdrop_.begin() + static_cast<std::ptrdiff_t>(from),
              backdrop_.begin() + static_cast<std::ptrdiff_t>(to),
              pixels_.begin() + static_cast<std::ptrdiff_t>(from));
    changed = 0;
}

void SoftwareRenderDevice::DrawBand(int band) {
    const int rowFrom = band * BandHeight;
    const int rowTo = std::min(height_, rowFrom + BandHeight) - 1;
    // Put back just before the band is drawn, so its pixels are in cache.
    RestoreBand(band);
    const auto& triangles = bands_[static_cast<std::size_t>(band)];
    if (triangles.empty()) {
        return;
    }
    pixelsChanged_[static_cast<std::size_t>(band)] = 1;
    for (const std::uint32_t t : triangles) {
        if (prepared_[t].occluder) {
            DrawRows(prepared_[t], rowFrom, rowTo, true);
        }
    }
    for (const std::uint32_t t : triangles) {
        DrawRows(prepared_[t], rowFrom, rowTo, false);
    }
}

bool SoftwareRenderDevice::RegionOpaque(const Image& image, int level, int x0, int y0, int x1,
                                        int y1) {
    if (image.opaque) {
        return true;
    }
    // Counts of see-through texels, summed from the top-left corner, built
    // for a level the first time a triangle asks about it.
    if (image.translucentSums.size() <= static_cast<std::size_t>(level)) {
        image.translucentSums.resize(static_cast<std::size_t>(level) + 1);
    }
    const Level& texels = image.levels[static_cast<std::size_t>(level)];
    const int w = texels.width;
    const int h = texels.height;
    std::vector<std::uint32_t>& sums = image.translucentSums[static_cast<std::size_t>(level)];
    const auto stride = static_cast<std::size_t>(w) + 1;
    if (sums.empty()) {
        sums.assign(stride * (static_cast<std::size_t>(h) + 1), 0);
        for (int y = 0; y < h; ++y) {
            std::uint32_t row = 0;
            for (int x = 0; x < w; ++x) {
                row += (texels.texels[static_cast<std::size_t>(y) * texels.stride + x] >> 24) != 255
                           ? 1u
                           : 0u;
                sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
            }
        }
    }
    const auto at = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * stride + x]; };
    return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0) == 0;
}

bool SoftwareRenderDevice::RegionUniform(const Image& image, int level, int x0, int y0, int x1,
                                         int y1) {
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    if (image.changeSums.size() <= static_cast<std::size_t>(level)) {
        image.changeSums.resize(static_cast<std::size_t>(level) + 1);
    }
    const Level& texels = image.levels[static_cast<std::size_t>(level)];
    const int w = texels.width;
    const int h = texels.height;
    const auto stride = static_cast<std::size_t>(w) + 1;
    std::vector<std::uint32_t>& sums = image.changeSums[static_cast<std::size_t>(level)];
    const auto at = [&](int x, int y) {
        return texels.texels[static_cast<std::size_t>(y) * texels.stride + x];
    };
    if (sums.empty()) {
        // A texel counts when it differs from its right or its lower neighbour.
        sums.assign(stride * (static_cast<std::size_t>(h) + 1), 0);
        for (int y = 0; y < h; ++y) {
            std::uint32_t row = 0;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t t = at(x, y);
                const bool changes =
                    (x + 1 < w && at(x + 1, y) != t) || (y + 1 < h && at(x, y + 1) != t);
                row += changes ? 1u : 0u;
                sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
            }
        }
    }
    const auto sum = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * stride + x]; };
    // No change among the texels left of x1 and above y1 makes every texel of
    // the region equal to the first but the bottom-right one, checked apart.
    return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) == 0 && at(x1, y1) == at(x0, y0);
}

void SoftwareRenderDevice::EnsureBlocks(const Image& image, int level) {
    if (image.blockValues.size() <= static_cast<std::size_t>(level)) {
        image.blockValues.resize(static_cast<std::size_t>(level) + 1);
    }
    const Level& texels = image.levels[static_cast<std::size_t>(level)];
    const int columns = (texels.width + BlockSize - 1) / BlockSize;
    const int rows = (texels.height + BlockSize - 1) / BlockSize;
    std::vector<std::uint64_t>& blocks = image.blockValues[static_cast<std::size_t>(level)];
    if (!blocks.empty()) {
        return;
    }
    blocks.assign(static_cast<std::size_t>(columns) * rows, 0);
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const std::uint32_t* first =
                &texels.texels[static_cast<std::size_t>(by) * BlockSize * texels.stride +
                               static_cast<std::size_t>(bx) * BlockSize];
            bool same = true;
            for (int y = by * BlockSize; same && y < std::min(texels.height, (by + 1) * BlockSize);
                 ++y) {
                const std::uint32_t* row =
                    &texels.texels[static_cast<std::size_t>(y) * texels.stride];
                for (int x = bx * BlockSize; x < std::min(texels.width, (bx + 1) * BlockSize);
                     ++x) {
                    same = same && row[x] == *first;
                }
            }
            if (same) {
                blocks[static_cast<std::size_t>(by) * columns + bx] =
                    *first | (std::uint64_t{1} << 32);
            }
        }
    }
}

bool SoftwareRenderDevice::BlocksUniform(const Image& image, int level, int x0, int y0, int x1,
                                         int y1, std::uint32_t value) {
    const Level& texels = image.levels[static_cast<std::size_t>(level)];
    const int columns = (texels.width + BlockSize - 1) / BlockSize;
    const std::vector<std::uint64_t>& blocks = image.blockValues[static_cast<std::size_t>(level)];
    const std::uint64_t want = value | (std::uint64_t{1} << 32);
    for (int by = y0 / BlockSize; by <= y1 / BlockSize; ++by) {
        const std::uint64_t* row = &blocks[static_cast<std::size_t>(by) * columns];
        for (int bx = x0 / BlockSize; bx <= x1 / BlockSize; ++bx) {
            if (row[bx] != want) {
                return false;
            }
        }
    }
    return true;
}

bool SoftwareRenderDevice::Prepare(const Image* image, const RenderVertex& a,
                                   const RenderVertex& b0, const RenderVertex& c0,
                                   const PixelRect& clip, std::uint32_t index, Prepared& out) {
    // Positive area, so that "inside" is every edge function non-negative.
    float area = (b0.position.x - a.position.x) * (c0.position.y - a.position.y) -
                 (b0.position.y - a.position.y) * (c0.position.x - a.position.x);
    if (!(std::abs(area) > 1e-6f)) {
        return false;
    }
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
    if (!std::isfinite(minXf) || !std::isfinite(maxXf) || !std::isfinite(minYf) ||
        !std::isfinite(maxYf)) {
        return false;
    }
    const int minX = std::max(clip.x, static_cast<int>(std::floor(minXf)));
    const int maxX = std::min(clip.x + clip.width - 1, static_cast<int>(std::ceil(maxXf)));
    const int minY = std::max(clip.y, static_cast<int>(std::floor(minYf)));
    const int maxY = std::min(clip.y + clip.height - 1, static_cast<int>(std::ceil(maxYf)));
    if (minX > maxX || minY > maxY) {
        return false;
    }

    // Edge functions, each >= 0 inside: e0 opposite a, e1 opposite b, e2 opposite c.
    const Edge e0{p2.x - p1.x, p2.y - p1.y, p1.x, p1.y};
    const Edge e1{p0.x - p2.x, p0.y - p2.y, p2.x, p2.y};
    const Edge e2{p1.x - p0.x, p1.y - p0.y, p0.x, p0.y};
    // With y down and a positive area the edges run clockwise on screen;
    // E = dx*(y-oy) - dy*(x-ox) is then >= 0 inside.
    const bool own0 = OwnsEdge(e0.dx, e0.dy);
    const bool own1 = OwnsEdge(e1.dx, e1.dy);
    const bool own2 = OwnsEdge(e2.dx, e2.dy);
    const float inv = 1.0f / area;

    // Attribute planes: value at (x, y) = base + ddx * x + ddy * y.
    auto plane = [&](float va, float vb, float vc, float& base, float& ddx, float& ddy) {
        ddx = (va * -e0.dy + vb * -e1.dy + vc * -e2.dy) * inv;
        ddy = (va * e0.dx + vb * e1.dx + vc * e2.dx) * inv;
        base = va - ddx * p0.x - ddy * p0.y;
    };
    float ub = 0, udx = 0, udy = 0, vb = 0, vdx = 0, vdy = 0;
    int level = 0;
    int tw = 0;
    int th = 0;
    int ts = 0;  // texels from one row to the next
    const std::uint32_t* texels = nullptr;
    if (image != nullptr) {
        // Texels per pixel at level 0 picks the level: the largest one that
        // is still at least as detailed as the screen.
        tw = image->width;
        th = image->height;
        plane(a.uv.x * tw, b.uv.x * tw, c.uv.x * tw, ub, udx, udy);
        plane(a.uv.y * th, b.uv.y * th, c.uv.y * th, vb, vdx, vdy);
        const float rho =
            std::max(std::sqrt(udx * udx + vdx * vdx), std::sqrt(udy * udy + vdy * vdy));
        float scale = 1.0f;
        while (level + 1 < static_cast<int>(image->levels.size()) && rho * scale >= 2.0f) {
            ++level;
            scale *= 0.5f;
        }
        const Level& chosen = image->levels[static_cast<std::size_t>(level)];
        ts = chosen.stride;
        texels = chosen.texels.data();
        if (level > 0) {
            tw = chosen.width;
            th = chosen.height;
            plane(a.uv.x * tw, b.uv.x * tw, c.uv.x * tw, ub, udx, udy);
            plane(a.uv.y * th, b.uv.y * th, c.uv.y * th, vb, vdx, vdy);
        }
    }
    const bool flatColor = a.color == b.color && a.color == c.color;
    float cb[4], cdx[4], cdy[4];
    for (int k = 0; k < 4; ++k) {
        plane(a.color[k] * 255.0f, b.color[k] * 255.0f, c.color[k] * 255.0f, cb[k], cdx[k], cdy[k]);
    }
    const std::uint32_t flat[4] = {ToByte(a.color.r), ToByte(a.color.g), ToByte(a.color.b),
                                   ToByte(a.color.a)};
    const bool opaqueFast = flatColor && flat[3] == 255 && (image == nullptr || image->opaque);
    const bool whiteTint = flatColor && flat[0] == 255 && flat[1] == 255 && flat[2] == 255;

    const std::uint32_t flatPacked = Pack(flat[0], flat[1], flat[2], flat[3]);

    // The texels a flat-coloured triangle can sample: a texel's margin
    // around its corners' range, for bilinear and rounding.
    bool sampledKnown = false;
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (flatColor && image != nullptr) {
        const float us[3] = {a.uv.x * tw, b.uv.x * tw, c.uv.x * tw};
        const float vs[3] = {a.uv.y * th, b.uv.y * th, c.uv.y * th};
        const float u0 = std::min({us[0], us[1], us[2]});
        const float u1 = std::max({us[0], us[1], us[2]});
        const float v0 = std::min({vs[0], vs[1], vs[2]});
        const float v1 = std::max({vs[0], vs[1], vs[2]});
        if (std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1)) {
            auto texel = [](float f, int size) {
                return static_cast<int>(std::clamp(std::floor(f), -2.0f, size + 2.0f));
            };
            sx0 = std::clamp(texel(u0 - 0.5f, tw) - 1, 0, tw - 1);
            sx1 = std::clamp(texel(u1 - 0.5f, tw) + 2, 0, tw - 1);
            sy0 = std::clamp(texel(v0 - 0.5f, th) - 1, 0, th - 1);
            sy1 = std::clamp(texel(v1 - 0.5f, th) + 2, 0, th - 1);
            sampledKnown = true;
        }
    }
    // An occluder writes every pixel it covers whole, whatever was there:
    // one flat opaque colour over texels that are all opaque where it samples.
    bool occluder = flatColor && flat[3] == 255;
    if (occluder && image != nullptr) {
        occluder = sampledKnown && RegionOpaque(*image, level, sx0, sy0, sx1, sy1);
    }
    const bool solidTriangle = sampledKnown && RegionUniform(*image, level, sx0, sy0, sx1, sy1);
    if (flatColor && image != nullptr) {
        // Built here, before any rows are drawn, so that drawing only reads it.
        EnsureBlocks(*image, level);
    }
    out.image = image;
    out.index = index;
    out.minX = minX;
    out.maxX = maxX;
    out.minY = minY;
    out.maxY = maxY;
    out.e0 = e0;
    out.e1 = e1;
    out.e2 = e2;
    out.own0 = own0;
    out.own1 = own1;
    out.own2 = own2;
    out.ub = ub, out.udx = udx, out.udy = udy;
    out.vb = vb, out.vdx = vdx, out.vdy = vdy;
    out.level = level;
    out.tw = tw;
    out.th = th;
    out.ts = ts;
    out.texels = texels;
    out.flatColor = flatColor;
    for (int k = 0; k < 4; ++k) {
        out.cb[k] = cb[k], out.cdx[k] = cdx[k], out.cdy[k] = cdy[k];
        out.flat[k] = flat[k];
    }
    out.flatPacked = flatPacked;
    out.opaqueFast = opaqueFast;
    out.whiteTint = whiteTint;
    out.occluder = occluder;
    out.solidTriangle = solidTriangle;
    out.solidTexel = solidTriangle ? texels[static_cast<std::size_t>(sy0) * ts + sx0] : 0;
    return true;
}

void SoftwareRenderDevice::DrawRows(const Prepared& p, int rowFrom, int rowTo, bool coverPass) {
    const Image* image = p.image;
    const std::uint32_t index = p.index;
    const int minX = p.minX;
    const int maxX = p.maxX;
    const int minY = p.minY;
    const int maxY = p.maxY;
    const Edge& e0 = p.e0;
    const Edge& e1 = p.e1;
    const Edge& e2 = p.e2;
    const bool own0 = p.own0;
    const bool own1 = p.own1;
    const bool own2 = p.own2;
    const float ub = p.ub, udx = p.udx, udy = p.udy;
    const float vb = p.vb, vdx = p.vdx, vdy = p.vdy;
    const int level = p.level;
    const int tw = p.tw;
    const int th = p.th;
    const int ts = p.ts;
    const std::uint32_t* texels = p.texels;
    const bool flatColor = p.flatColor;
    const float* cb = p.cb;
    const float* cdx = p.cdx;
    const float* cdy = p.cdy;
    const std::uint32_t* flat = p.flat;
    const std::uint32_t flatPacked = p.flatPacked;
    const bool opaqueFast = p.opaqueFast;
    const bool whiteTint = p.whiteTint;
    const bool solidTriangle = p.solidTriangle;
    const std::uint32_t solidTexel = p.solidTexel;
    auto colorAt = [&](int k, float px, float py) {
        return static_cast<std::uint32_t>(
            std::clamp(cb[k] + cdx[k] * px + cdy[k] * py, 0.0f, 255.0f) + 0.5f);
    };

    const float s0 = -e0.dy;
    const float s1 = -e1.dy;
    const float s2 = -e2.dy;
    // Reciprocals, so a row's bounds cost no division. A bound may come out
    // a rounding step early or late; the margin of a pixel around it and the
    // inside test, monotonic along the row, settle the same span.
    const float r0 = s0 != 0.0f ? 1.0f / s0 : 0.0f;
    const float r1 = s1 != 0.0f ? 1.0f / s1 : 0.0f;
    const float r2 = s2 != 0.0f ? 1.0f / s2 : 0.0f;
#if defined(__SSE2__)
    // The three edges side by side (a fourth lane always inside): per lane
    // the same multiply and add as one edge alone, so the same pixels.
    const __m128 steps = _mm_set_ps(0.0f, -e2.dy, -e1.dy, -e0.dy);
    const __m128 owned =
        _mm_castsi128_ps(_mm_set_epi32(0, own2 ? -1 : 0, own1 ? -1 : 0, own0 ? -1 : 0));
#else
    auto inside = [&](float w0, float w1, float w2) {
        return (w0 > 0.0f || (w0 == 0.0f && own0)) && (w1 > 0.0f || (w1 == 0.0f && own1)) &&
               (w2 > 0.0f || (w2 == 0.0f && own2));
    };
#endif
    const bool tinted = !whiteTint || flat[3] != 255;
    // Where every texel sampled is the same, the bilinear blend returns that
    // texel exactly: a whole span is one colour, filled or blended at once.
    auto solidSource = [&](std::uint32_t texel) {
        return tinted ? Pack(Mul255(texel & 0xFF, flat[0]), Mul255((texel >> 8) & 0xFF, flat[1]),
                             Mul255((texel >> 16) & 0xFF, flat[2]), Mul255(texel >> 24, flat[3]))
                      : texel;
    };
    auto fillSolid = [&](std::uint32_t* row, int xs, int xe, std::uint32_t texel) {
        // A clear texel leaves the row as it is, as a clear sample does.
        if ((texel >> 24) == 0) {
            return;
        }
        const std::uint32_t src = solidSource(texel);
        if (opaqueFast || (src >> 24) == 255) {
            Fill(row + xs, xe - xs + 1, src | 0xFF000000u);
            return;
        }
        for (int x = xs; x <= xe; ++x) {
            row[x] = Over(row[x], src);
        }
    };

    for (int y = std::max(minY, rowFrom); y <= std::min(maxY, rowTo); ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const float sx = static_cast<float>(minX) + 0.5f;
        const float a0 = e0.At(sx, py);
        const float a1 = e1.At(sx, py);
        const float a2 = e2.At(sx, py);
        // The row's span from the edge equations, then settled exactly on the
        // inside test at both ends (a triangle's row is one span).
        int xs = minX;
        int xe = maxX;
        bool empty = false;
        // Truncation instead of floor and ceil (library calls on baseline
        // x86-64): the bounds only need to be within a pixel, the exact
        // inside test below settles them.
        const float rowLimit = static_cast<float>(maxX - minX + 2);
        auto bound = [&](float a, float step, float perStep) {
            if (step > 0.0f) {
                if (a < 0.0f) {
                    xs =
                        std::max(xs, minX + static_cast<int>(std::min(-a * perStep, rowLimit)) - 1);
                }
            } else if (step < 0.0f) {
                if (a < 0.0f) {
                    empty = true;
                } else {
                    xe =
                        std::min(xe, minX + static_cast<int>(std::min(a * -perStep, rowLimit)) + 1);
                }
            } else if (a < 0.0f) {
                empty = true;
            }
        };
        bound(a0, s0, r0);
        bound(a1, s1, r1);
        bound(a2, s2, r2);
        if (empty) {
            continue;
        }
        xs = std::max(xs, minX);
        xe = std::min(xe, maxX);
#if defined(__SSE2__)
        const __m128 starts = _mm_set_ps(1.0f, a2, a1, a0);
        auto insideAt = [&](int x) {
            const __m128 w =
                _mm_add_ps(starts, _mm_mul_ps(steps, _mm_set1_ps(static_cast<float>(x - minX))));
            const __m128 zero = _mm_setzero_ps();
            const __m128 in =
                _mm_or_ps(_mm_cmpgt_ps(w, zero), _mm_and_ps(_mm_cmpeq_ps(w, zero), owned));
            return _mm_movemask_ps(in) == 0xF;
        };
#else
        auto insideAt = [&](int x) {
            const auto d = static_cast<float>(x - minX);
            return inside(a0 + s0 * d, a1 + s1 * d, a2 + s2 * d);
        };
#endif
        while (xs <= xe && !insideAt(xs)) {
            ++xs;
        }
        while (xe >= xs && !insideAt(xe)) {
            --xe;
        }
        if (xs > xe) {
            continue;
        }
        std::uint32_t* top = &top_[static_cast<std::size_t>(y) * width_];
        if (coverPass) {
            Fill(top + xs, xe - xs + 1, index);
            std::uint32_t* tiles =
                &tileTop_[static_cast<std::size_t>(y / TileHeight) * tileColumns_];
            std::fill(tiles + xs / TileWidth, tiles + xe / TileWidth + 1, index);
            continue;
        }
        std::uint32_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
        const float px0 = static_cast<float>(xs) + 0.5f;
        const int spanStart = xs;
        const int spanEnd = xe;

        // The runs of the span that no later opaque triangle covers.
        // Where no later opaque triangle reaches the span's tiles, the whole
        // span is one run and the per-pixel marks need not be read.
        const std::uint32_t* tiles =
            &tileTop_[static_cast<std::size_t>(y / TileHeight) * tileColumns_];
        // Pixels that a later opaque triangle hides may still be written (it
        // overwrites them whole), so a span filled at once skips the marks.
        auto forEachRun = [&](auto&& shade) {
            const bool mayBeHidden =
                std::any_of(tiles + spanStart / TileWidth, tiles + spanEnd / TileWidth + 1,
                            [&](std::uint32_t t) { return t > index; });
            if (!mayBeHidden) {
                shade(spanStart, spanEnd);
                return;
            }
            // Pixel marks are read only in the tiles a later opaque triangle
            // reaches; the rest of the span is visible as a whole.
            int runStart = -1;
            for (int t = spanStart / TileWidth; t <= spanEnd / TileWidth; ++t) {
                const int from = std::max(spanStart, t * TileWidth);
                const int to = std::min(spanEnd, t * TileWidth + TileWidth - 1);
                if (tiles[t] <= index) {
                    if (runStart < 0) {
                        runStart = from;
                    }
                    continue;
                }
                int x = from;
#if defined(__SSE2__)
                // Four marks at a time while they agree (marks stay below 2^31,
                // so the signed compare is exact).
                const __m128i own = _mm_set1_epi32(static_cast<int>(index));
                for (; x + 3 <= to; x += 4) {
                    const int hidden = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x)), own)));
                    if (hidden == 0) {
                        if (runStart < 0) {
                            runStart = x;
                        }
                    } else if (hidden == 0xF) {
                        if (runStart >= 0) {
                            shade(runStart, x - 1);
                            runStart = -1;
                        }
                    } else {
                        break;
                    }
                }
#endif
                for (; x <= to; ++x) {
                    if (top[x] > index) {
                        if (runStart >= 0) {
                            shade(runStart, x - 1);
                            runStart = -1;
                        }
                    } else if (runStart < 0) {
                        runStart = x;
                    }
                }
            }
            if (runStart >= 0) {
                shade(runStart, spanEnd);
            }
        };

        if (texels == nullptr) {
            if (flatColor && (opaqueFast || flat[3] == 255)) {
                Fill(row + spanStart, spanEnd - spanStart + 1, flatPacked | 0xFF000000u);
                continue;
            }
            forEachRun([&](int xs, int xe) {
                if (flatColor && (opaqueFast || flat[3] == 255)) {
                    Fill(row + xs, xe - xs + 1, flatPacked | 0xFF000000u);
                    return;
                }
                for (int x = xs; x <= xe; ++x) {
                    const float px = static_cast<float>(x) + 0.5f;
                    const std::uint32_t src = flatColor
                                                  ? flatPacked
                                                  : Pack(colorAt(0, px, py), colorAt(1, px, py),
                                                         colorAt(2, px, py), colorAt(3, px, py));
                    row[x] = Over(row[x], src);
                }
            });
            continue;
        }

        if (solidTriangle) {
            fillSolid(row, spanStart, spanEnd, solidTexel);
            continue;
        }
        // Texture position in 16.16 texels, stepped along the row.
        const auto tu0 = static_cast<std::int32_t>((ub + udx * px0 + udy * py - 0.5f) * 65536.0f);
        const auto tv0 = static_cast<std::int32_t>((vb + vdx * px0 + vdy * py - 0.5f) * 65536.0f);
        const auto dtu = static_cast<std::int32_t>(udx * 65536.0f);
        const auto dtv = static_cast<std::int32_t>(vdx * 65536.0f);
        const std::int64_t span = xe - xs;
        const std::int64_t lastU = tu0 + dtu * span;
        const std::int64_t lastV = tv0 + dtv * span;
        // Affine along the row: when both ends sample inside the texture,
        // every pixel between does, and the edge clamps can be skipped.
        const bool interior = std::min<std::int64_t>(tu0, lastU) >= 0 &&
                              std::max<std::int64_t>(tu0, lastU) < (std::int64_t{tw - 1} << 16) &&
                              std::min<std::int64_t>(tv0, lastV) >= 0 &&
                              std::max<std::int64_t>(tv0, lastV) < (std::int64_t{th - 1} << 16);
        if (flatColor && interior && span >= 3) {
            // Affine along the row: the span's ends bound what it samples.
            const auto u0 = static_cast<int>(std::min<std::int64_t>(tu0, lastU) >> 16);
            const auto u1 = static_cast<int>(std::max<std::int64_t>(tu0, lastU) >> 16) + 1;
            const auto v0 = static_cast<int>(std::min<std::int64_t>(tv0, lastV) >> 16);
            const auto v1 = static_cast<int>(std::max<std::int64_t>(tv0, lastV) >> 16) + 1;
            const std::uint32_t first =
                texels[static_cast<std::size_t>(tv0 >> 16) * ts + (tu0 >> 16)];
            const std::uint32_t last =
                texels[static_cast<std::size_t>(lastV >> 16) * ts + (lastU >> 16)];
            if (first == last && BlocksUniform(*image, level, u0, v0, u1, v1, first)) {
                fillSolid(row, spanStart, spanEnd, first);
                continue;
            }
        }
        auto shadeOne = [&](int x, std::int32_t tu, std::int32_t tv, bool inTexture) {
            const auto fx = static_cast<std::uint32_t>((tu >> 8) & 0xFF);
            const auto fy = static_cast<std::uint32_t>((tv >> 8) & 0xFF);
            std::uint32_t p00, p10, p01, p11;
            if (inTexture) {
                const std::uint32_t* t =
                    texels + static_cast<std::size_t>(tv >> 16) * ts + (tu >> 16);
                p00 = t[0];
                p10 = t[1];
                p01 = t[ts];
                p11 = t[ts + 1];
            } else {
                const int ix = tu >> 16;
                const int iy = tv >> 16;
                const int x0 = std::clamp(ix, 0, tw - 1);
                const int x1 = std::clamp(ix + 1, 0, tw - 1);
                const std::size_t r0 = static_cast<std::size_t>(std::clamp(iy, 0, th - 1)) * ts;
                const std::size_t r1 = static_cast<std::size_t>(std::clamp(iy + 1, 0, th - 1)) * ts;
                p00 = texels[r0 + x0];
                p10 = texels[r0 + x1];
                p01 = texels[r1 + x0];
                p11 = texels[r1 + x1];
            }
            // Fully transparent corners (most of a rank or suit sign) cost nothing.
            if (((p00 | p10 | p01 | p11) >> 24) == 0) {
                return;
            }
            std::uint32_t src = Bilinear(p00, p10, p01, p11, fx, fy);
            if (tinted) {
                const float px = static_cast<float>(x) + 0.5f;
                std::uint32_t m[4];
                if (flatColor) {
                    m[0] = flat[0], m[1] = flat[1], m[2] = flat[2], m[3] = flat[3];
                } else {
                    for (int k = 0; k < 4; ++k) {
                        m[k] = colorAt(k, px, py);
                    }
                }
                src = Pack(Mul255(src & 0xFF, m[0]), Mul255((src >> 8) & 0xFF, m[1]),
                           Mul255((src >> 16) & 0xFF, m[2]), Mul255(src >> 24, m[3]));
            }
            if (opaqueFast) {
                row[x] = src | 0xFF000000u;
            } else {
                row[x] = Over(row[x], src);
            }
        };
        // Whether the samples of pixels x .. x + n - 1 all fall inside.
        auto sampleInside = [&](std::int32_t u0, std::int32_t v0, int n) {
            const std::int64_t u1 = u0 + std::int64_t{dtu} * (n - 1);
            const std::int64_t v1 = v0 + std::int64_t{dtv} * (n - 1);
            return std::min<std::int64_t>(u0, u1) >= 0 &&
                   std::max<std::int64_t>(u0, u1) < (std::int64_t{tw - 1} << 16) &&
                   std::min<std::int64_t>(v0, v1) >= 0 &&
                   std::max<std::int64_t>(v0, v1) < (std::int64_t{th - 1} << 16);
        };
        forEachRun([&](int runStart, int xe) {
            // Stepped from the span's start, so a run samples exactly where the
            // whole span would have.
            const std::int64_t skipped = runStart - spanStart;
            auto tu = static_cast<std::int32_t>(tu0 + dtu * skipped);
            auto tv = static_cast<std::int32_t>(tv0 + dtv * skipped);
            int x = runStart;
#if defined(__SSE2__)
            // Columns, rows and the stride fit the offsets' 16-bit halves.
            if ((flatColor || !tinted) && ts < 32768 && th < 32768) {
                const __m128i tint =
                    _mm_set_epi16(static_cast<short>(flat[3]), static_cast<short>(flat[2]),
                                  static_cast<short>(flat[1]), static_cast<short>(flat[0]),
                                  static_cast<short>(flat[3]), static_cast<short>(flat[2]),
                                  static_cast<short>(flat[1]), static_cast<short>(flat[0]));
                // Rows that cross the texture's border (a card's rim) still take
                // four pixels at a time wherever all four sample inside.
                while (x + 3 <= xe) {
                    if (interior || sampleInside(tu, tv, 4)) {
                        ShadeFour(texels, ts, tu, tv, dtu, dtv, tinted ? &tint : nullptr,
                                  flat[3] == 255, opaqueFast, row + x);
                        x += 4;
                        tu += 4 * dtu;
                        tv += 4 * dtv;
                    } else {
                        shadeOne(x, tu, tv, false);
                        ++x;
                        tu += dtu;
                        tv += dtv;
                    }
                }
            }
#endif
            for (; x <= xe; ++x, tu += dtu, tv += dtv) {
                shadeOne(x, tu, tv, interior);
            }
        });
    }
}

void SoftwareRenderDevice::EndFrame() {
    Flush();
    // Handed over, not copied: the next frame starts from a clear or the
    // backdrop, never from what was left in the buffer.
    finished_.swap(pixels_);
    pixelsChanged_.swap(finishedChanged_);
    if (pixels_.size() != finished_.size()) {
        pixels_.assign(finished_.size(), 0);
        std::fill(pixelsChanged_.begin(), pixelsChanged_.end(), 1);
    }
}

bool SoftwareRenderDevice::KeepBackdrop() {
    Flush();
    backdrop_ = pixels_;
    std::fill(pixelsChanged_.begin(), pixelsChanged_.end(), 0);
    std::fill(finishedChanged_.begin(), finishedChanged_.end(), 1);
    return true;
}

bool SoftwareRenderDevice::RestoreBackdrop() {
    if (backdrop_.size() != pixels_.size()) {
        return false;
    }
    // Whatever was drawn since is painted over by the backdrop: on the next
    // flush, in the bands where the buffer was drawn on since it last held
    // the backdrop (the frame before last, as the two buffers take turns).
    queue_.clear();
    pendingRestore_ = true;
    pendingClear_.reset();
    return true;
}

bool SoftwareRenderDevice::ReadFrame(std::vector<std::uint8_t>& rgba) const {
    if (finished_.empty()) {
        return false;
    }
    rgba.resize(finished_.size() * 4);
    std::memcpy(rgba.data(), finished_.data(), rgba.size());
    return true;
}

bool SoftwareRenderDevice::WriteFramePng(const std::filesystem::path& file) const {
    return WritePng(
        file, width_, height_,
        std::span(reinterpret_cast<const std::uint8_t*>(finished_.data()), finished_.size() * 4));
}

TextureHandle NullRenderDevice::CreateTexture(int width, int height,
                                              std::span<const std::uint8_t> rgba) {
    (void)rgba;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return next_++;
}

}  // namespace platform
