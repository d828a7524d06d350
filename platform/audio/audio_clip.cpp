/*
 * Loads sound files as cached clips and takes their format and length from the headers alone,
 * without decoding. Load answers from a process-wide map, or finds the file and hands it to
 * FromFile, which reads all its bytes and picks the WAV or Ogg reader by extension. The byte
 * helpers do no range checks of their own, so the readers prove that enough bytes exist before
 * calling them. A reader fails with a reason in text, which FromFile logs before returning null.
 */
#include "platform/audio/audio_clip.h"

#include <cstring>
#include <map>
#include <system_error>

#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"

namespace platform {

namespace {

// Little-endian whatever the host's byte order. Going through unsigned char stops bytes of 0x80
// and above from sign-extending: 44 AC (hex) gives 0xAC44, which is 44100.
std::uint32_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t U32(std::string_view b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

std::uint64_t U64(std::string_view b, std::size_t at) {
    return static_cast<std::uint64_t>(U32(b, at)) | static_cast<std::uint64_t>(U32(b, at + 4))
                                                        << 32;
}

constexpr std::size_t kOggHeader = 27;

// Size of the page header at `at` (fixed part plus segment table), or 0 when
// it does not fit in the bytes.
std::size_t OggHeaderSize(std::string_view b, std::size_t at) {
    if (at + kOggHeader > b.size() || b.compare(at, 4, "OggS") != 0) {
        return 0;
    }
    // Read as unsigned, so the table has 0 to 255 entries and a header takes at most 27 + 255 =
    // 282 bytes.
    const std::size_t segments = static_cast<unsigned char>(b[at + 26]);
    return at + kOggHeader + segments <= b.size() ? kOggHeader + segments : 0;
}

std::map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    return cache;
}

}  // namespace

std::optional<AudioClipInfo> ReadWavInfo(std::string_view b, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::uint32_t blockAlign = 0;
    AudioClipInfo info;
    std::optional<std::uint64_t> dataBytes;
    std::size_t at = 12;
    // A chunk is a four-byte id, a four-byte size and a body. Requiring all 8 header bytes ends
    // the walk at trailing scraps and keeps the subtraction for `available` from wrapping.
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint64_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        const std::uint64_t available = b.size() - body;
        if (id == "fmt ") {
            // Size is what the chunk claims and available is what the file holds. Both must cover
            // the fields read below.
            if (size < 16 || available < 16) {
                error = "short format chunk";
                return std::nullopt;
            }
            info.channels = static_cast<int>(U16(b, body + 2));
            info.frequency = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
        } else if (id == "data") {
            // Streamed files leave the size open; what is there is what plays.
            dataBytes = std::min<std::uint64_t>(size, available);
        }
        // Chunks are padded to even length, so a size of 5 advances by 6. The cap keeps `at`
        // within the bytes when the size is left open.
        at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), available));
        // The chunks may come in either order, so the walk goes on until both are known.
        if (dataBytes && blockAlign != 0) {
            break;
        }
    }
    // A zero block align would be the divisor below, and a rate too large for int turns negative
    // in the cast.
    if (blockAlign == 0 || info.channels <= 0 || info.frequency <= 0) {
        error = "no usable format chunk";
        return std::nullopt;
    }
    if (!dataBytes) {
        error = "no data chunk";
        return std::nullopt;
    }
    // 16-bit stereo has a block align of 4, so 176400 data bytes make 44100 samples per channel.
    // An incomplete last block is dropped.
    info.samples = static_cast<std::int64_t>(*dataBytes / blockAlign);
    return info;
}

std::optional<AudioClipInfo> ReadOggVorbisInfo(std::string_view b, std::string& error) {
    const std::size_t first = OggHeaderSize(b, 0);
    if (first == 0) {
        error = "not an Ogg stream";
        return std::nullopt;
    }
    // The first packet is the Vorbis identification header.
    if (first + 16 > b.size() || b[first] != 1 || b.compare(first + 1, 6, "vorbis") != 0) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    AudioClipInfo info;
    info.channels = static_cast<unsigned char>(b[first + 11]);
    info.frequency = static_cast<int>(U32(b, first + 12));
    if (info.channels <= 0 || info.frequency <= 0) {
        error = "bad Vorbis identification header";
        return std::nullopt;
    }
    // The granule position of the last page is the number of samples.
    for (std::size_t at = b.size() >= kOggHeader ? b.size() - kOggHeader + 1 : 0; at-- > 0;) {
        // Scanning backwards from the last offset where a header fits makes the first hit the last
        // page. With 100 bytes the scan starts at 73.
        if (b[at] != 'O' || OggHeaderSize(b, at) == 0) {
            continue;
        }
        const std::uint64_t granule = U64(b, at + 6);
        // All ones means that no packet ends on the page, so an earlier page has to supply the
        // position.
        if (granule != ~std::uint64_t{0}) {
            info.samples = static_cast<std::int64_t>(granule);
            return info;
        }
    }
    error = "no page with a granule position";
    return std::nullopt;
}

std::shared_ptr<const AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                                     std::string name) {
    std::error_code readError;
    const auto bytes = FileStore::ReadFile(file, readError);
    if (!bytes) {
        Log::Error("Audio clip \"" + name + "\" could not be read: " + readError.message());
        return nullptr;
    }
    std::string error;
    // The comparison is case-sensitive, and everything other than ".ogg" goes to the WAV reader.
    const bool ogg = file.extension() == ".ogg";
    auto info = ogg ? ReadOggVorbisInfo(*bytes, error) : ReadWavInfo(*bytes, error);
    if (!info) {
        Log::Error("Audio clip \"" + name + "\" could not be read: " + error);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->file_ = file;
    clip->info_ = *info;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    const std::string key(path);
    if (auto it = Cache().find(key); it != Cache().end()) {
        return it->second;
    }
    if (!Resources::IsValidPath(path)) {
        Log::Error("Invalid resource path \"" + key + "\"");
        return nullptr;
    }
    for (const char* extension : {".ogg", ".wav"}) {
        const auto file = Resources::FileOf(path, extension);
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(file, ignored)) {
            continue;
        }
        // The first file that exists decides: when the .ogg is unreadable, the .wav is not tried.
        // Failures are not cached, so a later Load reads the disk again.
        auto clip = FromFile(file, key);
        if (clip) {
            Cache().emplace(key, clip);
        }
        return clip;
    }
    Log::Error("Audio clip not found: \"" + key + "\"");
    return nullptr;
}

// Clips still held elsewhere stay alive through their shared pointers, but the next Load of the
// same path makes a new object.
void AudioClip::ClearCache() {
    Cache().clear();
}

std::size_t AudioClip::CachedCount() {
    return Cache().size();
}

}  // namespace platform
