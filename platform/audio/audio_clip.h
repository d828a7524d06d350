#pragma once
// Sound files (OGG Vorbis or WAV) loaded by resource path and cached. The
// length comes from the file's own headers, so it is known without a sound
// device and without decoding; the backend decodes when it first plays.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct AudioClipInfo {
    int frequency = 0;
    int channels = 0;
    std::int64_t samples = 0;  // per channel
    double Length() const { return frequency > 0 ? static_cast<double>(samples) / frequency : 0; }
};

// Reads the format and length from a file's bytes; nothing when the bytes are
// not a file of that kind. `error` says why.
std::optional<AudioClipInfo> ReadWavInfo(std::string_view bytes, std::string& error);
std::optional<AudioClipInfo> ReadOggVorbisInfo(std::string_view bytes, std::string& error);

class AudioClip {
public:
    // "Audio/Clips/x" reads <data>/Audio/Clips/x.ogg, or x.wav when there is
    // no .ogg. Null, with the error logged, when neither exists or the file
    // cannot be read. Loaded clips stay cached until ClearCache.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);
    // Outside the cache, for files that are not packaged resources.
    static std::shared_ptr<const AudioClip> FromFile(const std::filesystem::path& file,
                                                     std::string name);
    static void ClearCache();
    static std::size_t CachedCount();

    const std::string& Name() const { return name_; }
    const std::filesystem::path& File() const { return file_; }
    // Seconds.
    double Length() const { return info_.Length(); }
    int Frequency() const { return info_.frequency; }
    int Channels() const { return info_.channels; }
    std::int64_t Samples() const { return info_.samples; }

private:
    std::string name_;
    std::filesystem::path file_;
    AudioClipInfo info_;
};

}  // namespace platform
