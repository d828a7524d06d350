// The audio manager over the silent backend: mutes through the mixer's
// exposed volumes, fades over their time, music once and ambience looping,
// and a pass that survives a record without a clip.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/audio_manager.h"
#include "foundation/hearts_player_prefs.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "tests/support/audio_test_support.h"
#include "tests/support/temp_data_dir.h"

namespace {

using hearts::AudioClipData;
using hearts::AudioManager;
using hearts::eAudioMixerGroup;
using hearts::eAudioTypes;

// Faded volumes are sums of float steps, so they are compared within this margin; values a fade
// must land on exactly, such as its end volume, use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;

// Builds the mixer from the asset in the default data folder, not from a fixture, so the group
// names and exposed volumes checked below must exist there. An asset that does not load gives
// null.
std::shared_ptr<platform::AudioMixer> RealMixer() {
    std::ifstream in(std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "Audio/MasterMixer.json");
    std::stringstream text;
    text << in.rdbuf();
    auto asset = platform::AudioMixerAsset::LoadAsset(platform::json::Parse(text.str()), "mixer");
    return asset ? platform::AudioMixer::Create(*asset) : nullptr;
}

AudioClipData Record(std::vector<std::string> names, float volume = 1.0f,
                     eAudioMixerGroup group = eAudioMixerGroup::SFX) {
    AudioClipData r;
    r.audioClips = std::move(names);
    r.volume = volume;
    r.audioMixerGroup = group;
    return r;
}

class AudioManagerTest : public hearts::test_support::TempDataDirTest {
protected:
    // Clip lengths in seconds; an id left out has a path to a missing file.
    void SetUp() override {
        // Taken before the engine is built with the temporary packaged folder. The path is global,
        // so TearDown puts it back for the tests that follow.
        previousPackaged_ = platform::Application::PackagedDataPath();
        platform::Log::SetStderrMinLevel(platform::LogLevel::Exception);
        const std::vector<std::pair<eAudioTypes, double>> clips = {
            {eAudioTypes::AMB_city_level1_day, 4.0},    {eAudioTypes::AMB_city_level1_night, 4.0},
            {eAudioTypes::AMB_paris_loop_01, 4.0},      {eAudioTypes::MUS_london_loop_01, 3.0},
            {eAudioTypes::MUS_paris_loop_01, 3.0},      {eAudioTypes::SFX_ui_click_generic, 0.5},
            {eAudioTypes::SFX_gameplay_cards_deal, 0.5}};
        auto db = std::make_shared<hearts::AudioDatabase>();
        // Entry i holds the path for name i, so the order of pushing matters. Every id gets a
        // path, but just the seven listed in clips get a file, which is written with the ending
        // .wav that the path leaves out.
        for (int i = 0; i < hearts::kAudioTypeCount; ++i) {
            db->audioAssets.push_back("Clips/" + std::string(hearts::kAudioTypeNames[i]));
        }
        for (const auto& [id, seconds] : clips) {
            hearts::test_support::WriteFile(DataDir() / "packaged" / "Clips" /
                                                (std::string(hearts::AudioTypeName(id)) + ".wav"),
                                            hearts::test_support::WavBytes(seconds));
        }
        database_ = db;
        engine_ = std::make_unique<hearts::test_support::AudioEngine>(DataDir() / "packaged");
        platform::Audio::UseSilentBackend();
        // The tests reuse the same clip paths in different temporary folders, so a clip cached by
        // an earlier test must not answer for this one.
        platform::AudioClip::ClearCache();

        settings_ = std::make_shared<hearts::AudioSettingsScriptableObject>();
        // With 0.1 s frames these times are whole frame counts: ambience fades in over 10 frames
        // and out over 5, music in over 5 and out over 10. The expected volumes in the tests
        // follow from them.
        settings_->ambienceFadeInDuration = 1.0f;
        settings_->ambienceFadeOutDuration = 0.5f;
        settings_->musicFadeInDuration = 0.5f;
        settings_->musicFadeOutDuration = 1.0f;
        settings_->prevMusicFadeOutDuration = 0.5f;
        settings_->defaultSnapshot = {{"Default"}, {1.0f}, 0.0f};
    }
    void TearDown() override {
        engine_.reset();
        platform::AudioClip::ClearCache();
        platform::Application::SetPackagedDataPath(previousPackaged_);
    }

    // Settings, database, mixer and initial mutes are all handed over before Initialize, so a test
    // that wants other fade times changes settings_ before calling this. The returned reference is
    // valid only while the engine lives.
    AudioManager& Start(bool musicMutedInScene = false, bool sfxMutedInScene = false) {
        auto& m = platform::GameObject::Create("AudioManager").AddComponent<AudioManager>();
        m.SetSettings(settings_);
        m.SetDatabase(database_);
        m.SetMasterMixer(RealMixer());
        m.SetInitialMutes(false, musicMutedInScene, sfxMutedInScene);
        m.Initialize();
        return m;
    }

    platform::Engine& engine() { return **engine_; }
    // Gives -1 for a missing record or source, a value no fade reaches, so the comparison fails
    // instead of the test crashing.
    static float Volume(const AudioManager::PlayingRecord& r) {
        return r && r->source.Get() ? r->source.Get()->Volume() : -1.0f;
    }

    std::filesystem::path previousPackaged_;
    std::unique_ptr<hearts::test_support::AudioEngine> engine_;
    std::shared_ptr<hearts::AudioSettingsScriptableObject> settings_;
    std::shared_ptr<const hearts::AudioDatabase> database_;
};

// The music mute drives both musicVolume and ambienceVolume, the SFX mute both sfxVolume and
// uixVolume. The values are decibels: -80 is muted, 0 is full level. No mute is stored yet in the
// new data folder, so the flags passed to Start decide.
TEST_F(AudioManagerTest, MutesSetTheirGroupsExposedVolumesAndAreStoredOnTheDevice) {
    auto& m = Start(/*musicMutedInScene=*/true, /*sfxMutedInScene=*/false);
    auto* mixer = m.MasterMixer();
    EXPECT_EQ(mixer->GetFloat("musicVolume"), -80.0f) << "first start: the remote default";
    EXPECT_EQ(mixer->GetFloat("ambienceVolume"), -80.0f);
    EXPECT_EQ(mixer->GetFloat("sfxVolume"), 0.0f);
    EXPECT_TRUE(hearts::HeartsPlayerPrefs::HasMusicMutedBeenSet());
    EXPECT_TRUE(hearts::HeartsPlayerPrefs::IsMusicMuted());

    m.SetIsSFXMuted(true);
    EXPECT_EQ(mixer->GetFloat("sfxVolume"), -80.0f);
    EXPECT_EQ(mixer->GetFloat("uixVolume"), -80.0f);
    EXPECT_TRUE(hearts::HeartsPlayerPrefs::IsSFXMuted());
    m.SetIsMusicMuted(false);
    EXPECT_EQ(mixer->GetFloat("musicVolume"), 0.0f);
    EXPECT_EQ(mixer->GetFloat("ambienceVolume"), 0.0f);
    EXPECT_FALSE(hearts::HeartsPlayerPrefs::IsMusicMuted());

    // A muted group silences what plays through it.
    m.Play(Record({"SFX_ui_click_generic"}));
    ASSERT_EQ(m.ClipsPlaying().size(), 1u);
    // As a plain factor -80 dB would still be 0.0001, so the exact 0 shows that a group at this
    // level counts as silent. The SFX mute set above is still on.
    EXPECT_EQ(m.ClipsPlaying()[0]->source.Get()->EffectiveVolume(), 0.0f);

    m.SetIsMasterMuted(true);
    EXPECT_EQ(mixer->GetFloat("masterVolume"), -80.0f);
}

TEST_F(AudioManagerTest, ALaterStartTakesTheStoredMutesOverTheDefaults) {
    hearts::HeartsPlayerPrefs::SetIsSFXMuted(true);
    hearts::HeartsPlayerPrefs::SetIsMusicMuted(false);
    // The flags are the opposite of the stored values, so the checks can pass only if the stored
    // ones win.
    auto& m = Start(/*musicMutedInScene=*/true, /*sfxMutedInScene=*/false);
    EXPECT_TRUE(m.IsSFXMuted());
    EXPECT_FALSE(m.IsMusicMuted());
    EXPECT_EQ(m.MasterMixer()->GetFloat("uixVolume"), -80.0f);
    EXPECT_EQ(m.MasterMixer()->GetFloat("musicVolume"), 0.0f);
}

TEST_F(AudioManagerTest, AmbienceFadesInAndOutOverItsTimesAndKeepsLooping) {
    auto& m = Start();
    // The volume rises by 0.8 * 0.1 / 1.0 = 0.08 a frame: 0.08 after one, 0.4 after five, and 0.8
    // from the tenth on, where it is held.
    const auto ambience = Record({"AMB_city_level1_day"}, 0.8f, eAudioMixerGroup::Ambience);
    m.PlayAmbience(&ambience);
    const auto r = m.CurrentAmbience();
    ASSERT_TRUE(r);
    EXPECT_EQ(Volume(r), 0.0f);
    // 0.1 s frames; the pass of the starting frame already counts one.
    struct Sample {
        int frames;
        float volume;
    };
    int ran = 0;
    for (const Sample& s : {Sample{1, 0.08f}, Sample{5, 0.4f}, Sample{10, 0.8f}, Sample{11, 0.8f},
                            Sample{60, 0.8f}}) {
        // Sample frames count from the start, so only the difference is run: 1, 4, 5, 1 and then
        // 49 frames.
        engine().RunFrames(s.frames - ran);
        ran = s.frames;
        EXPECT_NEAR(Volume(r), s.volume, kTol) << s.frames;
    }
    EXPECT_EQ(Volume(r), 0.8f) << "a finished fade-in is exactly the record's volume";
    EXPECT_TRUE(r->source.Get()->IsPlaying()) << "6 s into a 4 s loop";

    m.PlayAmbience(&ambience);
    EXPECT_EQ(m.CurrentAmbience(), r) << "the same ambience plays on";
    EXPECT_EQ(m.ClipsPlaying().size(), 1u);

    // The 0.5 s fade-out takes 0.16 off per frame: 0.64 after one, 0.16 after four. Six frames in
    // all pass its end; by then the record has left the list and its source is free again.
    m.StopAmbience();
    engine().RunFrames(1);
    EXPECT_NEAR(Volume(r), 0.64f, kTol);
    m.PlayAmbience(&ambience);
    EXPECT_EQ(m.CurrentAmbience(), r)
        << "still current while it fades: asking again changes nothing";
    engine().RunFrames(3);
    EXPECT_NEAR(Volume(r), 0.16f, kTol);
    engine().RunFrames(2);
    EXPECT_TRUE(m.ClipsPlaying().empty());
    EXPECT_FALSE(m.CurrentAmbience());
    EXPECT_EQ(m.SourcesInUse(), 0u);
}

TEST_F(AudioManagerTest, SwitchingAmbienceCrossFadesAndAThirdSwitchCutsTheOldest) {
    auto& m = Start();
    const auto a = Record({"AMB_city_level1_day"}, 1.0f, eAudioMixerGroup::Ambience);
    const auto b = Record({"AMB_city_level1_night"}, 1.0f, eAudioMixerGroup::Ambience);
    const auto c = Record({"AMB_paris_loop_01"}, 1.0f, eAudioMixerGroup::Ambience);
    m.PlayAmbience(&a);
    engine().RunFrames(20);
    const auto first = m.CurrentAmbience();
    m.PlayAmbience(&b);
    engine().RunFrames(2);
    EXPECT_EQ(m.PrevAmbience(), first);
    // Two frames are 0.2 s: the old ambience is at 1 - 0.2 / 0.5 = 0.6, the new one at 0.2 / 1.0 =
    // 0.2.
    EXPECT_NEAR(Volume(first), 0.6f, kTol);
    EXPECT_NEAR(Volume(m.CurrentAmbience()), 0.2f, kTol);
    // Only one previous ambience is kept beside the current one. The second takes that place and
    // the third becomes current, so the first has to go with 0.3 s of its fade left.
    m.PlayAmbience(&c);
    EXPECT_EQ(std::count(m.ClipsPlaying().begin(), m.ClipsPlaying().end(), first), 0)
        << "still fading out: cut at once";
    EXPECT_EQ(m.ClipsPlaying().size(), 2u);
}

TEST_F(AudioManagerTest, MusicPlaysOnceFadingOutBeforeItsEndAndNothingFollows) {
    auto& m = Start();
    const auto ambience = Record({"AMB_city_level1_day"}, 1.0f, eAudioMixerGroup::Ambience);
    auto music = Record({"MUS_london_loop_01"}, 1.0f, eAudioMixerGroup::Music);
    music.loop = true;  // ignored: a track plays once
    m.PlayAmbienceAndMusic(&ambience, &music);
    const auto track = m.CurrentMusic();
    ASSERT_TRUE(track);
    EXPECT_FALSE(track->source.Get()->Loop());
    // Ten frames are past the 0.5 s fade-in and before 2.0 s, where the 1 s fade-out of the 3 s
    // clip begins.
    engine().RunFrames(10);
    EXPECT_EQ(Volume(track), 1.0f);
    engine().RunFrames(15);  // 2.5 s of 3: half-way through the last second's fade
    // The wide margin allows for one frame more or less, as a frame moves this fade by 0.1.
    EXPECT_NEAR(Volume(track), 0.5f, 0.11f);
    engine().RunFrames(6);
    EXPECT_FALSE(m.CurrentMusic());
    EXPECT_EQ(m.ClipsPlaying().size(), 1u) << "only the ambience is left";
    engine().RunFrames(50);
    EXPECT_FALSE(m.CurrentMusic()) << "no next track starts by itself";
    ASSERT_TRUE(m.CurrentAmbience());
    EXPECT_TRUE(m.CurrentAmbience()->source.Get()->IsPlaying());

    m.SetMusicData(&music);
    EXPECT_TRUE(m.CurrentMusic()) << "a new request starts it again";
}

TEST_F(AudioManagerTest, ZeroFadeTimesAreInstantEvenOnAFrameWithoutTime) {
    settings_->ambienceFadeInDuration = 0.0f;
    settings_->ambienceFadeOutDuration = 0.0f;
    auto& m = Start();
    // A scale of 0 makes the frame's delta time 0. A fade of zero length must still count as
    // finished then, and neither wait for time to pass nor divide 0 by 0.
    platform::Time::SetTimeScale(0.0f);
    const auto ambience = Record({"AMB_city_level1_day"}, 0.7f, eAudioMixerGroup::Ambience);
    m.PlayAmbience(&ambience);
    const auto r = m.CurrentAmbience();
    engine().RunFrames(1);
    EXPECT_EQ(Volume(r), 0.7f);
    m.StopAmbience();
    engine().RunFrames(1);
    platform::Time::SetTimeScale(1.0f);
    EXPECT_TRUE(m.ClipsPlaying().empty());
}

TEST_F(AudioManagerTest, ARecordWithoutAClipIsDroppedAndThePassGoesOn) {
    auto& m = Start();
    platform::LogCapture log;
    // Play lists both records at once; the missing clip is noticed only in the next pass, which is
    // why the count is still 2 before the frame runs.
    m.Play(Record({"SFX_ui_click_incorrect"}));  // no file
    m.Play(Record({"SFX_ui_click_generic"}, 0.6f));
    ASSERT_EQ(m.ClipsPlaying().size(), 2u);
    engine().RunFrames(1);
    EXPECT_TRUE(log.ContainsText("Audio clip not found"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "AudioManager: SFX_ui_click_incorrect has no clip and is dropped"));
    ASSERT_EQ(m.ClipsPlaying().size(), 1u);
    EXPECT_EQ(m.ClipsPlaying()[0]->type, eAudioTypes::SFX_ui_click_generic);
    // The playable record got its 0.1 s in the very pass that removed the one before it, so a
    // removal does not skip the entry that follows.
    EXPECT_NEAR(m.ClipsPlaying()[0]->playTimer, 0.1f, kTol);
    EXPECT_EQ(m.SourcesInUse(), 1u);

    log.Clear();
    m.Play(nullptr);
    m.Play(Record({"SFX_ui_click_generic", "not_a_clip"}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Playing AudioClip with NULL data"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Playing Audio with no clips"));
    engine().RunFrames(5);
    EXPECT_TRUE(m.ClipsPlaying().empty()) << "a 0.5 s clip without fade ends";
}

TEST_F(AudioManagerTest, TheSourcePoolGrowsPastTenAndReusesInCreationOrder) {
    auto& m = Start();
    EXPECT_EQ(m.SourcePoolSize(), 10u);
    for (int i = 0; i < 11; ++i) {
        m.Play(eAudioTypes::SFX_gameplay_cards_deal, eAudioMixerGroup::SFX, 1.0f, true);
    }
    EXPECT_EQ(m.SourcePoolSize(), 11u);
    auto* third = m.ClipsPlaying()[2]->source.Get();
    m.Stop(eAudioTypes::SFX_gameplay_cards_deal);
    EXPECT_EQ(m.SourcesInUse(), 0u);
    EXPECT_FALSE(third->Enabled());
    m.Play(eAudioTypes::SFX_ui_click_generic, eAudioMixerGroup::UIX, 1.0f, false);
    auto* reused = m.ClipsPlaying()[0]->source.Get();
    // The source made first is taken first. It last played through SFX, so it also has to be
    // rerouted to UIX.
    EXPECT_EQ(reused, m.GetGameObject().GetComponents<platform::AudioSource>().front());
    EXPECT_EQ(reused->OutputAudioMixerGroup(), m.MasterMixer()->FindGroup("UIX"));
    EXPECT_TRUE(reused->Enabled());
}

TEST_F(AudioManagerTest, ADelayedPlayerRepeatsAtItsIntervalAndStopsItsRecordWhenDestroyed) {
    auto& m = Start();
    auto& object = platform::GameObject::Create("Repeater");
    auto& player = object.AddComponent<hearts::DelayedAudioPlayer>();
    player.audio = Record({"SFX_gameplay_cards_deal"});
    player.audio->loop = true;  // so that every play stays listed and can be counted
    // 0.02 s steps, five to a frame: 0.08 s gathered after four, the fifth
    // plays, so once started it plays once a frame.
    ASSERT_EQ(platform::Time::FixedDeltaTime(), 0.02f);
    player.timeBetweenAudio = 0.07f;
    // The frame of the first play depends on when the component starts, so it is awaited. That
    // play and one in each of six more frames make seven records.
    ASSERT_TRUE(engine().RunUntil([&] { return !m.ClipsPlaying().empty(); }, 5));
    engine().RunFrames(6);
    EXPECT_EQ(m.ClipsPlaying().size(), 7u);
    // The frame run next lets the destruction take effect. The records loop, so they could not
    // have ended by themselves.
    platform::GameObject::Destroy(&object);
    engine().RunFrames(1);
    EXPECT_TRUE(m.ClipsPlaying().empty());

    auto& off = platform::GameObject::Create("Off").AddComponent<hearts::DelayedAudioPlayer>();
    off.audio = Record({"SFX_ui_click_generic"});
    engine().RunFrames(10);
    EXPECT_TRUE(m.ClipsPlaying().empty()) << "-1 means off";
}

}  // namespace
