// The platform's audio: clip lengths from file headers, the silent backend's
// clock, the mixer's exposed volumes and snapshot blends, and the SDL device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "tests/support/audio_test_support.h"
#include "tests/support/temp_data_dir.h"

namespace {

using hearts::test_support::PutLE;
using hearts::test_support::WavBytes;

// One Ogg page: header, a one-segment table and the packet.
std::string OggPage(std::uint64_t granule, const std::string& packet) {
    // Writes the fields in the order the Ogg format fixes: magic, version, flags, granule
    // position, serial, sequence, checksum and segment table. All numbers are little-endian.
    std::string b = "OggS";
    b.push_back(0);
    b.push_back(0);
    PutLE(b, granule, 8);
    PutLE(b, 1, 4);  // serial
    PutLE(b, 0, 4);  // sequence
    PutLE(b, 0, 4);  // crc, not checked
    b.push_back(1);
    // The single table entry is one byte, and 255 would mean that the packet continues. Packets
    // must therefore stay shorter than 255 bytes.
    b.push_back(static_cast<char>(packet.size()));
    return b + packet;
}

// Builds the 30-byte identification header: type 1 and the codec name, version 0, channels and
// rate. The 14 bytes for bitrates, block sizes and framing stay zero, since the reader needs only
// channels and rate here.
std::string VorbisIdPacket(int channels, int rate) {
    std::string p = "\x01vorbis";
    PutLE(p, 0, 4);
    p.push_back(static_cast<char>(channels));
    PutLE(p, static_cast<std::uint64_t>(rate), 4);
    p.append(14, '\0');
    return p;
}

TEST(AudioClipInfo, LengthsComeFromTheHeadersAndBadFilesAreRefused) {
    std::string error;
    auto wav = platform::ReadWavInfo(WavBytes(1.5), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_DOUBLE_EQ(wav->Length(), 1.5);
    EXPECT_EQ(wav->channels, 1);

    // A data chunk that claims more than the file holds plays what is there.
    std::string cut = WavBytes(1.0);
    // The header still claims a full second. Taking off 4000 bytes leaves half a second, as the
    // generated sound has 8000 bytes per second.
    cut.resize(cut.size() - 4000);
    auto shortWav = platform::ReadWavInfo(cut, error);
    ASSERT_TRUE(shortWav);
    EXPECT_DOUBLE_EQ(shortWav->Length(), 0.5);

    // Length is the granule position divided by the rate: 66150 / 22050 = 3 s. The final page has
    // all bits set, which in Ogg means that no packet ends on it, so it must not be read as a huge
    // length.
    const std::string ogg = OggPage(0, VorbisIdPacket(2, 22050)) + OggPage(0, "x") +
                            OggPage(22050 * 3, "y") + OggPage(~std::uint64_t{0}, "z");
    auto vorbis = platform::ReadOggVorbisInfo(ogg, error);
    ASSERT_TRUE(vorbis) << error;
    EXPECT_DOUBLE_EQ(vorbis->Length(), 3.0) << "the last page with a granule position counts";
    EXPECT_EQ(vorbis->channels, 2);

    // These are a RIFF file without usable chunks, plain text, and a real file cut off inside its
    // header.
    for (const std::string& bad :
         {std::string("RIFF....WAVEdata"), std::string("nonsense"), WavBytes(1.0).substr(0, 20)}) {
        EXPECT_FALSE(platform::ReadWavInfo(bad, error)) << bad.size();
    }
    // The first is a well-formed Ogg page with another codec inside, so checking the page magic
    // alone is not enough. The second is no Ogg file at all.
    EXPECT_FALSE(platform::ReadOggVorbisInfo(OggPage(10, "\x01opus..........."), error));
    EXPECT_FALSE(platform::ReadOggVorbisInfo(WavBytes(1.0), error));
}

// Gives each test its own data folder with a one-second clip, an engine reading from it and the
// silent backend, whose clock moves with the engine's frames instead of real time.
class AudioPlatformTest : public hearts::test_support::TempDataDirTest {
protected:
    void SetUp() override {
        // The packaged path is shared by the whole process, so it is saved here and put back in
        // TearDown for the tests that follow.
        previousPackaged_ = platform::Application::PackagedDataPath();
        platform::Log::SetStderrMinLevel(platform::LogLevel::Exception);
        hearts::test_support::WriteFile(DataDir() / "Clips" / "one.wav", WavBytes(1.0));
        engine_ = std::make_unique<hearts::test_support::AudioEngine>(DataDir());
        platform::Audio::UseSilentBackend();
        // Clips are cached by path, and each test writes the same path in a different folder. A
        // leftover entry would hide the new file.
        platform::AudioClip::ClearCache();
    }
    void TearDown() override {
        // The engine goes first, so its sources are gone before the cache is emptied.
        engine_.reset();
        platform::AudioClip::ClearCache();
        platform::Application::SetPackagedDataPath(previousPackaged_);
    }
    // The first star opens the unique_ptr, the second gives the engine inside the AudioEngine
    // wrapper.
    platform::Engine& engine() { return **engine_; }

    // Makes a small tree with Music and SFX under Master. Loud is listed first and is therefore
    // the starting snapshot; it names no SFX volume, which counts as 0 dB. The result is null if
    // the asset is refused, so callers check it.
    std::shared_ptr<platform::AudioMixer> Mixer() {
        const auto json = platform::json::Parse(R"({
            "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" },
                        { "name": "SFX", "parent": "Master" } ],
            "exposedParameters": [ { "name": "masterVolume", "group": "Master" },
                                   { "name": "musicVolume", "group": "Music" } ],
            "snapshots": [ { "name": "Loud", "volumes": { "Music": 0 } },
                           { "name": "Quiet", "volumes": { "Music": -40, "SFX": -20 } } ] })");
        auto asset = platform::AudioMixerAsset::LoadAsset(json, "test");
        return asset ? platform::AudioMixer::Create(*asset) : nullptr;
    }

    std::filesystem::path previousPackaged_;
    std::unique_ptr<hearts::test_support::AudioEngine> engine_;
};

TEST_F(AudioPlatformTest, ClipsLoadByPathOnceAndMissingOnesAreLogged) {
    auto clip = platform::AudioClip::Load("Clips/one");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->Length(), 1.0);
    // Compares shared pointers, so this must be the very same clip object and not an equal one.
    EXPECT_EQ(platform::AudioClip::Load("Clips/one"), clip) << "cached by path";

    platform::LogCapture log;
    EXPECT_FALSE(platform::AudioClip::Load("Clips/none"));
    // A path that climbs out of the resource folder is refused as invalid, with a different
    // message than a missing file gets.
    EXPECT_FALSE(platform::AudioClip::Load("../Clips/one"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Audio clip not found: \"Clips/none\""));
    EXPECT_TRUE(log.ContainsText("Invalid resource path"));
}

TEST_F(AudioPlatformTest, ASilentSourcePlaysForTheClipsLengthUnlessItLoops) {
    auto& object = platform::GameObject::Create("speaker");
    auto& once = object.AddComponent<platform::AudioSource>();
    auto& looped = object.AddComponent<platform::AudioSource>();
    once.SetClip(platform::AudioClip::Load("Clips/one"));
    looped.SetClip(once.Clip());
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    // A frame is 0.1 s in this engine, so five frames put the source at 0.5 s.
    engine().RunFrames(5);
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_NEAR(once.Time(), 0.5, 1e-6);
    engine().RunFrames(6);
    EXPECT_FALSE(once.IsPlaying()) << "1.1 s into a 1 s clip";
    // 5 + 6 + 20 frames make 3.1 s. The looped source has wrapped three times and stands at 0.1 s.
    engine().RunFrames(20);
    EXPECT_TRUE(looped.IsPlaying());
    EXPECT_NEAR(looped.Time(), std::fmod(3.1, 1.0), 1e-6);
    looped.Stop();
    EXPECT_FALSE(looped.IsPlaying());

    platform::LogCapture log;
    auto& empty = object.AddComponent<platform::AudioSource>();
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_TRUE(log.ContainsText("has no clip to play"));
}

TEST_F(AudioPlatformTest, ExposedVolumesScaleEverySourceBelowTheirGroup) {
    auto mixer = Mixer();
    ASSERT_TRUE(mixer);
    auto& source = platform::GameObject::Create("speaker").AddComponent<platform::AudioSource>();
    source.SetOutputAudioMixerGroup(mixer->FindGroup("Music"));
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f) << "the first snapshot applies at start";

    // Decibels become a factor by 10^(dB / 20), and -6.0206 dB is one half. With the source's own
    // 0.5 that makes 0.25.
    ASSERT_TRUE(mixer->SetFloat("musicVolume", -6.0206f));
    EXPECT_NEAR(source.EffectiveVolume(), 0.25f, 1e-4);
    // Music is set back to 0 dB so that only the parent's fader can cause the silence below.
    ASSERT_TRUE(mixer->SetFloat("musicVolume", 0.0f));
    ASSERT_TRUE(mixer->SetFloat("masterVolume", -80.0f));
    // The formula alone would leave 0.0001 at -80 dB. The exact comparison pins that this level
    // counts as true silence.
    EXPECT_EQ(source.EffectiveVolume(), 0.0f) << "-80 dB on the parent silences the child";
    EXPECT_EQ(mixer->GetFloat("masterVolume"), -80.0f);

    platform::LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("nope", 0.0f));
    EXPECT_TRUE(log.ContainsText("no exposed parameter \"nope\""));
}

TEST_F(AudioPlatformTest, SnapshotBlendsMoveTheFadersOverTheirTime) {
    auto mixer = Mixer();
    ASSERT_TRUE(mixer);
    auto music = mixer->FindGroup("Music");
    auto sfx = mixer->FindGroup("SFX");
    // Quarter Quiet, three quarters Loud: Music -10 dB, SFX -5 dB, reached in 1 s.
    ASSERT_TRUE(mixer->TransitionToSnapshots({"Quiet", "Loud"}, {1.0f, 3.0f}, 1.0f));
    struct Sample {
        int frames;
        float music;
        float sfx;
    };
    // The frame numbers in the table count from the start of the blend, so each step runs only the
    // difference to the one before.
    int ran = 0;
    // The fader moves evenly in decibels, not in loudness: after 1 of 10 frames it has covered a
    // tenth of the way to -10 dB. The sample at 15 checks that it stops at the target.
    for (const Sample& s : {Sample{1, -1.0f, -0.5f}, Sample{5, -5.0f, -2.5f},
                            Sample{10, -10.0f, -5.0f}, Sample{15, -10.0f, -5.0f}}) {
        engine().RunFrames(s.frames - ran);
        ran = s.frames;
        EXPECT_NEAR(music->FaderDecibels(), s.music, 1e-4) << s.frames;
        EXPECT_NEAR(sfx->FaderDecibels(), s.sfx, 1e-4) << s.frames;
    }
    EXPECT_FALSE(mixer->IsTransitioning());

    ASSERT_TRUE(mixer->TransitionToSnapshots({"Loud"}, {1.0f}, 0.0f));
    EXPECT_EQ(music->FaderDecibels(), 0.0f) << "no time: at once";

    platform::LogCapture log;
    // The refused calls have, in turn, more weights than names, an unknown snapshot, and weights
    // that sum to zero and so cannot be scaled to shares.
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet"}, {1.0f, 2.0f}, 1.0f));
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Missing"}, {1.0f}, 1.0f));
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet"}, {0.0f}, 1.0f));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 3u);
    // A refused transition leaves the faders where they were.
    EXPECT_EQ(music->FaderDecibels(), 0.0f);
}

// The cases are no groups at all, a parent listed after its child, a name used twice, and an
// exposed parameter and a snapshot that each name an unknown group.
TEST_F(AudioPlatformTest, MixerAssetsWithBrokenGroupTreesAreRefused) {
    platform::LogCapture log;
    for (
        const char* text : {
            R"({ "groups": [] })",
            R"({ "groups": [ { "name": "A", "parent": "B" }, { "name": "B" } ] })",
            R"({ "groups": [ { "name": "A" }, { "name": "A", "parent": "A" } ] })",
            R"({ "groups": [ { "name": "A" } ], "exposedParameters": [ { "name": "v", "group": "X" } ] })",
            R"({ "groups": [ { "name": "A" } ], "snapshots": [ { "name": "S", "volumes": { "X": 0 } } ] })",
        }) {
        EXPECT_FALSE(platform::AudioMixerAsset::LoadAsset(platform::json::Parse(text), "bad"))
            << text;
    }
    // One error per asset: loading stops at the first problem instead of reporting follow-up
    // errors.
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 5u);
}

TEST_F(AudioPlatformTest, TheSdlDeviceOpensWithTheDummyDriver) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    // SDL reads the variable when the device is opened, so it has to be set first. The dummy
    // driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = platform::Audio::UseSdlBackend();
    if (!opened) {
        // The environment is restored before the skip, because GTEST_SKIP returns from the test at
        // once.
        previous ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
        GTEST_SKIP() << "no SDL audio driver here";
    }
    EXPECT_EQ(platform::Audio::Backend().Name(), "sdl2_mixer");
    auto& source = platform::GameObject::Create("speaker").AddComponent<platform::AudioSource>();
    source.SetClip(platform::AudioClip::Load("Clips/one"));
    source.SetVolume(0.7f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    // Changing the backend closes the device under a playing source. The source itself lives on
    // and must not keep using its old voice.
    platform::Audio::UseSilentBackend();
    EXPECT_FALSE(source.IsPlaying()) << "a voice of the closed device is gone";
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "and a new one is made on the next play";
    previous ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
