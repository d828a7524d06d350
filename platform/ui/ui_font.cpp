/*
 * Loads font files into memory and measures and renders text from them through SDL_ttf. Load keeps
 * one Font per path in a process-wide cache; each Font holds its file's bytes and opens a handle
 * for a pixel size when that size is first asked for. Measuring, line metrics and rendering go
 * through SizeHandle and give zero or false when it has no handle. These const methods fill the
 * map of sizes, so one Font must not be used from two threads at once.
 */
#include "platform/ui/ui_font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace platform {

namespace {

bool EnsureTtf() {
    // Runs once: the first result is kept, so a failed start is neither retried nor logged again.
    static const bool ok = [] {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            Log::Error(std::string("Fonts unavailable: ") + TTF_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

// Held for the process: the app has a handful of font files, and a scene
// that comes back (every game reloads the table) must not read and parse
// them again.
std::map<std::string, std::shared_ptr<const Font>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Font>, std::less<>> cache;
    return cache;
}

// nullopt means the file did not open; an empty file gives an empty vector, which Load refuses as
// well.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The packaged data first; then the application's own data folder, so that
// tests over a data folder of their own still have the shipped fonts.
std::optional<std::vector<std::uint8_t>> ReadFontFile(std::string_view path) {
    if (auto bytes = ReadFile(Resources::FileOf(path, ".ttf"))) {
        return bytes;
    }
    return ReadFile(std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / (std::string(path) + ".ttf"));
}

}  // namespace

struct Font::Handle {
    TTF_Font* font = nullptr;
    ~Handle() {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
};

Font::Font(std::string path, std::vector<std::uint8_t> bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)) {}

// Defined here, where Handle is complete. Members are destroyed in reverse order, so sizes_ closes
// its handles before bytes_, which they read from, is freed.
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    if (!Resources::IsValidPath(path)) {
        Log::Error("Font \"" + std::string(path) + "\": not a resource path");
        return nullptr;
    }
    auto bytes = ReadFontFile(path);
    if (!bytes || bytes->empty()) {
        Log::Error("Font \"" + std::string(path) + "\" not found");
        return nullptr;
    }
    std::shared_ptr<const Font> font(new Font(std::string(path), std::move(*bytes)));
    // Opening one size proves that the bytes parse as a font before it enters the cache. Failures
    // are not cached, so a later Load of the same path tries again.
    if (!EnsureTtf() || font->SizeHandle(16) == nullptr) {
        Log::Error("Font \"" + std::string(path) + "\" could not be read");
        return nullptr;
    }
    cache[std::string(path)] = font;
    return font;
}

std::shared_ptr<const Font> Font::Default() {
    // Held for the process: every text without a font of its own uses it.
    static std::shared_ptr<const Font> font = Load("Fonts/DejaVuSans");
    return font;
}

std::shared_ptr<const Font> Font::DefaultBold() {
    static std::shared_ptr<const Font> font = Load("Fonts/DejaVuSans-Bold");
    return font;
}

Font::Handle* Font::SizeHandle(int pixelSize) const {
    // Sizes outside the range share the handle at its end: 0 and 1 both use size 1, and 2000 uses
    // 1024.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    if (auto it = sizes_.find(pixelSize); it != sizes_.end()) {
        return it->second.get();
    }
    if (!EnsureTtf()) {
        return nullptr;
    }
    // SDL reads straight from bytes_ without copying, so the vector must stay unchanged while a
    // handle is open.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    // The 1 hands rw to SDL_ttf, which closes it with the font and also when opening fails;
    // freeing it here would be a double close.
    handle->font = TTF_OpenFontRW(rw, 1, pixelSize);
    if (handle->font == nullptr) {
        Log::Error("Font \"" + path_ + "\": " + TTF_GetError());
        return nullptr;
    }
    Handle* raw = handle.get();
    sizes_.emplace(pixelSize, std::move(handle));
    return raw;
}

float Font::Measure(std::string_view utf8, int pixelSize) const {
    if (utf8.empty()) {
        return 0.0f;
    }
    Handle* h = SizeHandle(pixelSize);
    if (h == nullptr) {
        return 0.0f;
    }
    int w = 0;
    int hgt = 0;
    // SDL_ttf wants a terminated string, which a string_view does not promise.
    const std::string text(utf8);
    if (TTF_SizeUTF8(h->font, text.c_str(), &w, &hgt) != 0) {
        return 0.0f;
    }
    return static_cast<float>(w);
}

float Font::LineHeight(int pixelSize) const {
    Handle* h = SizeHandle(pixelSize);
    return h != nullptr ? static_cast<float>(TTF_FontLineSkip(h->font)) : 0.0f;
}

float Font::Ascent(int pixelSize) const {
    Handle* h = SizeHandle(pixelSize);
    return h != nullptr ? static_cast<float>(TTF_FontAscent(h->font)) : 0.0f;
}

bool Font::RenderAlpha(std::string_view utf8, int pixelSize, int& width, int& height,
                       std::vector<std::uint8_t>& alpha) const {
    Handle* h = SizeHandle(pixelSize);
    if (h == nullptr || utf8.empty()) {
        return false;
    }
    const std::string text(utf8);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(h->font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        return false;
    }
    // RGBA32 fixes the byte order as R, G, B, A on either endianness, so alpha is the fourth byte
    // of a pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) {
        return false;
    }
    width = rgba->w;
    height = rgba->h;
    alpha.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < height; ++y) {
        // Rows are pitch bytes apart, which may be more than width * 4. At width 10, pixel (2, 1)
        // is read from byte pitch + 11 and stored at alpha[12].
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y * width + x)] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace platform
