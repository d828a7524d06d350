/*
 * Puts two layers over device storage: game flags and a counter kept as integers in the
 * preferences store, and two key-value stores sharing one Write/Read shape. In FileLogger, numbers
 * are turned to text and go through the text overloads, so key checking and file access sit in one
 * place and parsing happens only on the way back. PlayerPrefsLogger passes typed values straight
 * to the preferences store and saves after each change. Both it and HeartsPlayerPrefs work on that
 * same store, so they share one key space.
 */
#include "foundation/hearts_player_prefs.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/io/log.h"
#include "platform/io/storage.h"

namespace hearts {
namespace {

using platform::FileStore;
using platform::PlayerPrefs;

// A missing key reads as 0 and so as false; a stored 2 is false as well, since the test is for
// exactly 1.
bool ReadFlag(std::string_view key) {
    return PlayerPrefs::GetInt(key, 0) == 1;
}
// Writing false stores a 0 rather than removing the key, so the key exists afterwards.
void WriteFlag(std::string_view key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}

// The key's file name, or nothing (logged) when the key cannot name a plain file.
std::optional<std::string> KeyFileName(std::string_view key) {
    std::string name = std::string(key) + ".key";
    // The empty key is tested by itself because the suffix would turn it into ".key". Both the
    // bare key and the finished name must pass the store's check.
    if (key.empty() || !FileStore::IsValidName(key) || !FileStore::IsValidName(name)) {
        platform::Log::Error("FileLogger: refused key \"" + std::string(key) + "\"");
        return std::nullopt;
    }
    return name;
}

// std::to_chars gives the shortest text that reads back as the same float, whatever the locale:
// 0.1f becomes "0.1". It writes no terminating zero, so the string is built from the range up to
// end.
std::string FloatText(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Like the common platforms' number parsing: surrounding blanks and a '+' are allowed.
template <class T>
T ParseNumber(std::string_view text, std::string_view key) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string_view digits =
        first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
    // std::from_chars takes no leading '+', so " +42\r\n" is cut down to "42" here. The plus stays
    // when a minus follows, which makes "+-5" fail instead of reading as -5.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
        digits.remove_prefix(1);
    }
    T value{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Tested before the general failure so that a well-formed but too large number is told apart:
    // "99999999999" as an int or "1e99" as a float ends here.
    if (ec == std::errc::result_out_of_range) {
        throw std::out_of_range("FileLogger: value of \"" + std::string(key) + "\" out of range");
    }
    // Parsing stops at the first character that does not fit, so "12abc" yields 12 with end short
    // of the text; comparing end refuses it.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        throw std::invalid_argument("FileLogger: value of \"" + std::string(key) +
                                    "\" is not a number: \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace

// ---- HeartsPlayerPrefs ------------------------------------------------------------

bool HeartsPlayerPrefs::HasRated() {
    return ReadFlag(kReviewed);
}
void HeartsPlayerPrefs::SetHasRated(bool value) {
    WriteFlag(kReviewed, value);
}
bool HeartsPlayerPrefs::HasDisliked() {
    return ReadFlag(kDisliked);
}
void HeartsPlayerPrefs::SetHasDisliked(bool value) {
    WriteFlag(kDisliked, value);
}
int HeartsPlayerPrefs::DeclinedToRateCount() {
    return PlayerPrefs::GetInt(kDeclinedToReviewCount, 0);
}
void HeartsPlayerPrefs::SetDeclinedToRateCount(int value) {
    PlayerPrefs::SetInt(kDeclinedToReviewCount, value);
}
bool HeartsPlayerPrefs::HasTakenSurvey() {
    return ReadFlag(kSurveyTaken);
}
void HeartsPlayerPrefs::SetHasTakenSurvey(bool value) {
    WriteFlag(kSurveyTaken, value);
}
bool HeartsPlayerPrefs::HasDeclinedSurvey() {
    return ReadFlag(kSurveyDeclined);
}
void HeartsPlayerPrefs::SetHasDeclinedSurvey(bool value) {
    WriteFlag(kSurveyDeclined, value);
}
bool HeartsPlayerPrefs::IsSFXMuted() {
    return ReadFlag(kSfxMuted);
}
void HeartsPlayerPrefs::SetIsSFXMuted(bool value) {
    WriteFlag(kSfxMuted, value);
}
bool HeartsPlayerPrefs::IsMusicMuted() {
    return ReadFlag(kMusicMuted);
}
void HeartsPlayerPrefs::SetIsMusicMuted(bool value) {
    WriteFlag(kMusicMuted, value);
}
bool HeartsPlayerPrefs::HasSFXMutedBeenSet() {
    // Tests presence, not value: after SetIsSFXMuted(false) this is true while IsSFXMuted is
    // false.
    return PlayerPrefs::HasKey(kSfxMuted);
}
bool HeartsPlayerPrefs::HasMusicMutedBeenSet() {
    return PlayerPrefs::HasKey(kMusicMuted);
}

// ---- FileLogger -------------------------------------------------------------------

bool FileLogger::HasKey(std::string_view key) const {
    const auto name = KeyFileName(key);
    return name && FileStore::Exists(*name);
}

void FileLogger::Write(std::string_view key, std::string_view text) const {
    // For a refused key the write is dropped; KeyFileName has already logged it.
    if (const auto name = KeyFileName(key)) {
        FileStore::WriteText(*name, text);
    }
}

void FileLogger::Write(std::string_view key, int value) const {
    Write(key, std::string_view(std::to_string(value)));
}

void FileLogger::Write(std::string_view key, float value) const {
    Write(key, std::string_view(FloatText(value)));
}

void FileLogger::Read(std::string_view key, std::string& value) const {
    const auto name = KeyFileName(key);
    auto text = name ? FileStore::ReadText(*name) : std::nullopt;
    // The caller's string is always replaced, so a refused key, a missing file and an empty file
    // all look the same here.
    value = text ? std::move(*text) : std::string();
}

void FileLogger::Read(std::string_view key, int& value) const {
    std::string text;
    Read(key, text);
    // A stored -1 cannot be told from a missing key; HasKey can. Text of blanks only is not empty
    // and throws. On a throw the caller's value keeps what it had.
    value = text.empty() ? -1 : ParseNumber<int>(text, key);
}

void FileLogger::Read(std::string_view key, float& value) const {
    std::string text;
    Read(key, text);
    value = text.empty() ? 0.0f : ParseNumber<float>(text, key);
}

// ---- PlayerPrefsLogger ------------------------------------------------------------

bool PlayerPrefsLogger::HasKey(std::string_view key) const {
    return PlayerPrefs::HasKey(key);
}

void PlayerPrefsLogger::DeleteAllKeys() const {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
}

void PlayerPrefsLogger::Write(std::string_view key, std::string_view text) const {
    PlayerPrefs::SetString(key, text);
    PlayerPrefs::Save();
}

void PlayerPrefsLogger::Write(std::string_view key, int value) const {
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}

void PlayerPrefsLogger::Write(std::string_view key, float value) const {
    PlayerPrefs::SetFloat(key, value);
    PlayerPrefs::Save();
}

void PlayerPrefsLogger::Read(std::string_view key, std::string& value) const {
    value = PlayerPrefs::GetString(key);
}

void PlayerPrefsLogger::Read(std::string_view key, int& value) const {
    value = PlayerPrefs::GetInt(key);
}

void PlayerPrefsLogger::Read(std::string_view key, float& value) const {
    value = PlayerPrefs::GetFloat(key);
}

}  // namespace hearts
