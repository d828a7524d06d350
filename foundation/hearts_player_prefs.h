#pragma once
// The app's device preferences as typed properties, and two small key-value
// stores of a common shape.
#include <string>
#include <string_view>

namespace hearts {

// Every key holds an integer; a flag is true only when it holds exactly 1.
// Setters change the preferences store at once; the store decides when
// the change reaches the disk.
class HeartsPlayerPrefs {
public:
    static constexpr std::string_view kReviewed = "reviewed";
    static constexpr std::string_view kDisliked = "disliked";
    static constexpr std::string_view kDeclinedToReviewCount = "declinedToReviewCount";
    static constexpr std::string_view kSurveyTaken = "surveyTaken";
    static constexpr std::string_view kSurveyDeclined = "surveyDeclined";
    static constexpr std::string_view kSfxMuted = "sfxMuted";
    static constexpr std::string_view kMusicMuted = "musicMuted";

    static bool HasRated();
    static void SetHasRated(bool value);
    static bool HasDisliked();
    static void SetHasDisliked(bool value);
    static int DeclinedToRateCount();
    static void SetDeclinedToRateCount(int value);
    static bool HasTakenSurvey();
    static void SetHasTakenSurvey(bool value);
    static bool HasDeclinedSurvey();
    static void SetHasDeclinedSurvey(bool value);
    static bool IsSFXMuted();
    static void SetIsSFXMuted(bool value);
    static bool IsMusicMuted();
    static void SetIsMusicMuted(bool value);

    // Whether the key exists at all: tells a first start from later ones.
    static bool HasSFXMutedBeenSet();
    static bool HasMusicMutedBeenSet();
};

// One "<key>.key" text file per key in the persistent-data folder. A key that
// would not make a plain file name is refused with a logged error.
class FileLogger {
public:
    bool HasKey(std::string_view key) const;

    void Write(std::string_view key, std::string_view text) const;
    void Write(std::string_view key, int value) const;
    void Write(std::string_view key, float value) const;

    // Empty when missing or unreadable.
    void Read(std::string_view key, std::string& value) const;
    // -1 when missing or empty; throws std::invalid_argument for a text that
    // is not an integer and std::out_of_range for one that does not fit.
    void Read(std::string_view key, int& value) const;
    // 0 when missing or empty; throws std::invalid_argument for a text that
    // is not a number.
    void Read(std::string_view key, float& value) const;
};

// Over the device preferences store, saving to disk after every write.
class PlayerPrefsLogger {
public:
    bool HasKey(std::string_view key) const;
    // Removes every preference of the app, HeartsPlayerPrefs' keys included.
    void DeleteAllKeys() const;

    void Write(std::string_view key, std::string_view text) const;
    void Write(std::string_view key, int value) const;
    void Write(std::string_view key, float value) const;

    void Read(std::string_view key, std::string& value) const;
    void Read(std::string_view key, int& value) const;
    void Read(std::string_view key, float& value) const;
};

}  // namespace hearts
