// The authored audio: a clip for every id, loops long enough to loop, and the
// manager's template with its settings, database and mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/audio_manager.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "tests/support/temp_data_dir.h"

namespace {

// Checks the packaged audio data by loading it through the real resource, clip and mixer code. The
// fixture builds a fixed-step engine over the default data directory, selects the silent backend
// and registers the audio components, so tests can load the database, instantiate the manager
// template or parse the sound records. Data path, backend and caches outlive a single test, so
// teardown restores the path and empties the caches. The last test switches to the SDL backend and
// has to switch back itself.
class AudioDataTest : public hearts::test_support::TempDataDirTest {
protected:
    void SetUp() override {
        // Read before the engine is built, since the config below names a different packaged path.
        previousPackaged_ = platform::Application::PackagedDataPath();
        platform::EngineConfig config;
        config.fixedStep = true;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::Audio::UseSilentBackend();
        hearts::RegisterAudioComponents();
    }
    void TearDown() override {
        // The engine goes before the caches, and the caches are emptied so that a later test does
        // not get assets loaded from this path.
        engine_.reset();
        platform::AudioClip::ClearCache();
        platform::Resources::ClearCache();
        platform::Application::SetPackagedDataPath(previousPackaged_);
    }

    std::filesystem::path previousPackaged_;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(AudioDataTest, EveryClipIdHasAClipAndTheLoopsAreLongEnoughToLoop) {
    auto db = platform::Resources::Load<hearts::AudioDatabase>("Audio/AudioDatabase");
    ASSERT_TRUE(db);
    // Fatal on mismatch, because the loop below indexes the assets by id and would run past the
    // end of a shorter list.
    ASSERT_EQ(static_cast<int>(db->AudioAssets().size()), hearts::kAudioTypeCount);
    for (int i = 0; i < hearts::kAudioTypeCount; ++i) {
        const std::string name(hearts::kAudioTypeNames[static_cast<std::size_t>(i)]);
        auto clip = platform::AudioClip::Load(db->AudioAssets()[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(clip) << name;
        // A substring match, so the asset entry may carry a folder in front of the clip name; two
        // swapped entries still fail.
        EXPECT_NE(db->AudioAssets()[static_cast<std::size_t>(i)].find(name), std::string::npos)
            << "the database is in id order";
        // Loops are recognised by name alone. MUS_london_loop_01 does not end in _loop but counts
        // through its MUS_ prefix.
        const bool loop =
            name.starts_with("AMB_") || name.starts_with("MUS_") || name.ends_with("_loop");
        EXPECT_GE(clip->Length(), loop ? 6.0 : 0.02) << name;
        EXPECT_LE(clip->Length(), loop ? 20.0 : 6.0) << name;
    }
}

TEST_F(AudioDataTest, TheManagerTemplateStartsWithItsMixerSettingsAndSnapshots) {
    auto* object = platform::Instantiate("Audio/AudioManager");
    ASSERT_TRUE(object);
    auto* manager = object->GetComponent<hearts::AudioManager>();
    ASSERT_TRUE(manager);
    // Capturing starts before Initialize so that errors logged while it runs are counted.
    platform::LogCapture log;
    manager->Initialize();
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    ASSERT_TRUE(manager->MasterMixer());
    for (const char* param :
         {"masterVolume", "ambienceVolume", "musicVolume", "uixVolume", "sfxVolume"}) {
        EXPECT_TRUE(manager->MasterMixer()->GetFloat(param)) << param;
    }
    const auto& s = manager->Settings();
    for (const auto* snapshot :
         {&s.DefaultSnapshot(), &s.LobbyMusicFullSnapshot(), &s.LobbyLevelUpSnapshot(),
          &s.GamePlayingSnapshot(), &s.GameScoreboardSnapshot(), &s.GameSouvenirUnlockSnapshot(),
          &s.MutedSnapshot(), &s.LobbyMusicMutedSnapshot()}) {
        // Names and weights are parallel lists, so each snapshot needs exactly one weight.
        ASSERT_EQ(snapshot->Snapshots().size(), snapshot->Weights().size());
        for (const auto& name : snapshot->Snapshots()) {
            EXPECT_TRUE(manager->MasterMixer()->HasSnapshot(name)) << name;
        }
    }
    EXPECT_GT(s.AmbienceFadeInDuration(), 0.0f);

    // A game's sounds play through the template's groups.
    manager->SetCurrentSnapshot(s.GamePlayingSnapshot());
    hearts::AudioClipData music;
    music.audioClips = {"MUS_london_loop_01"};
    music.audioMixerGroup = hearts::eAudioMixerGroup::Music;
    hearts::AudioClipData ambience = music;
    ambience.audioClips = {"AMB_london_loop_01"};
    ambience.audioMixerGroup = hearts::eAudioMixerGroup::Ambience;
    manager->PlayAmbienceAndMusic(&ambience, &music);
    // Gives the fades time to finish; measured too early, the volume would still be on its way to
    // the snapshot's level.
    engine_->RunFrames(240);
    ASSERT_TRUE(manager->CurrentMusic());
    auto* source = manager->CurrentMusic()->source.Get();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->EffectiveVolume(), platform::DecibelToLinear(-13.0f), 1e-3f)
        << "the music under play sits at the snapshot's level";
}

// Records are objects with "audioClips"; everything else is a folder of them.
void CollectRecords(const platform::json::Json& node, const std::string& where,
                    std::vector<std::pair<std::string, hearts::AudioClipData>>& out) {
    // A record ends the descent, so nothing nested inside one is collected separately. Scalars and
    // nulls match no branch and are ignored.
    if (node.is_object() && node.contains("audioClips")) {
        out.emplace_back(where, platform::json::FromJson<hearts::AudioClipData>(node));
    } else if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            CollectRecords(it.value(), where + "." + it.key(), out);
        }
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            // Builds the label shown on failure: the first element of an array "x" in
            // Audio/SoundRecords becomes "Audio/SoundRecords.x[0]".
            CollectRecords(node[i], where + "[" + std::to_string(i) + "]", out);
        }
    }
}

TEST_F(AudioDataTest, TheSoundRecordsNameRealClipsInFittingGroupsAndUseEveryClip) {
    std::vector<std::pair<std::string, hearts::AudioClipData>> records;
    for (const char* path :
         {"Audio/SoundRecords", "Databases/CardTransitions/DealFlip",
          "Databases/CardTransitions/LocalPlay", "Databases/CardTransitions/OpponentPlay",
          "Databases/CardTransitions/ReceivePass", "Databases/CardTransitions/SendPass",
          "Databases/CardTransitions/TrickCollect"}) {
        auto json = platform::Resources::LoadJson(path);
        ASSERT_TRUE(json) << path;
        CollectRecords(*json, path, records);
    }
    std::set<hearts::eAudioTypes> used;
    for (const auto& [where, record] : records) {
        const auto ids = record.AudioClips();
        // Checked before the result is dereferenced and front() is called; a record without clips
        // fails here.
        ASSERT_TRUE(ids && !ids->empty()) << where;
        // The set merges ids across all the files, so a clip shared by several records counts
        // once.
        used.insert(ids->begin(), ids->end());
        const std::string first(hearts::AudioTypeName(ids->front()));
        // Ambience must loop as well as carry the right prefix, while music below is held to the
        // prefix only. Both look at just the first clip of a record.
        if (record.audioMixerGroup == hearts::eAudioMixerGroup::Ambience) {
            EXPECT_TRUE(record.loop && first.starts_with("AMB_")) << where;
        }
        if (record.audioMixerGroup == hearts::eAudioMixerGroup::Music) {
            EXPECT_TRUE(first.starts_with("MUS_")) << where;
        }
        EXPECT_GT(record.volume, 0.0f) << where;
        EXPECT_LE(record.volume, 1.0f) << where;
    }
    // Walks the ids rather than the records, which is what exposes a clip that no record plays.
    for (int i = 0; i < hearts::kAudioTypeCount; ++i) {
        EXPECT_TRUE(used.contains(static_cast<hearts::eAudioTypes>(i)))
            << hearts::kAudioTypeNames[static_cast<std::size_t>(i)] << " has no record";
    }
}

TEST_F(AudioDataTest, TheSdlDeviceDecodesTheOggClips) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv; afterwards previous serves
    // only as a null test.
    const std::string saved = previous ? previous : "";
    // Must come before the SDL backend starts, since SDL reads the variable when it opens audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto restore = [&] {
        // A variable that was unset is removed again, not left behind as an empty string.
        previous ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
    };
    if (!platform::Audio::UseSdlBackend()) {
        // GTEST_SKIP returns from the test, so the environment has to be put back first.
        restore();
        GTEST_SKIP() << "no SDL audio driver here";
    }
    auto& source = platform::GameObject::Create("speaker").AddComponent<platform::AudioSource>();
    platform::LogCapture log;
    for (const char* clip :
         {"Audio/Clips/SFX_gameplay_cards_play01", "Audio/Clips/AMB_paris_loop_01"}) {
        source.SetClip(platform::AudioClip::Load(clip));
        source.Play();
        EXPECT_TRUE(source.IsPlaying()) << clip;
    }
    // Looks for the decode message in the log as well, so the check does not rest on IsPlaying
    // alone.
    EXPECT_FALSE(log.ContainsText("could not be decoded"));
    platform::Audio::UseSilentBackend();
    restore();
}

}  // namespace
