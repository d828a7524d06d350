/*
 * Holds the data behind the card moves in three layers: curves and timing at the bottom, an entry
 * that joins them for one kind of move, and an asset with one entry per kind. Loading runs from
 * the asset down, and the Serialize methods define the JSON keys on the way. The factory reads
 * entries to build transitions, while the developer tool overwrites their timing in place.
 * TransformInterpolator uses the curves alone, without the rest.
 */
#pragma once
// Authored timing and shape of the card moves. Transition records are read
// and written by their property names, the form the developer transition
// files use.
//
// Settings asset ("Databases/CardTransitions/TransitionSettings"): one member
// per kind of move, each the resource path of that kind's asset or the asset
// inline:
//   { "DealFlip": "Databases/CardTransitions/DealFlip", ... }
// A kind's asset: { "Settings": {SmoothTransitionSettings},
//                   "Curves": {TransitionCurves}, "RotationCurves": {TransitionCurves} }
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/audio_manager.h"
#include "platform/engine/animation_curve.h"
#include "platform/io/json.h"

namespace hearts {

// Offsets added on each axis over normalised time 0 to 1.
struct TransitionCurves {
    // What a value means depends on the user: TransformInterpolator multiplies the way between two
    // stops by its position curves, and takes its scale curves' values as the local scale.
    platform::AnimationCurve xOffsetCurve;
    platform::AnimationCurve yOffsetCurve;
    platform::AnimationCurve zOffsetCurve;

    const platform::AnimationCurve& XOffsetCurve() const { return xOffsetCurve; }
    void SetXOffsetCurve(platform::AnimationCurve curve) { xOffsetCurve = std::move(curve); }
    const platform::AnimationCurve& YOffsetCurve() const { return yOffsetCurve; }
    void SetYOffsetCurve(platform::AnimationCurve curve) { yOffsetCurve = std::move(curve); }
    const platform::AnimationCurve& ZOffsetCurve() const { return zOffsetCurve; }
    void SetZOffsetCurve(platform::AnimationCurve curve) { zOffsetCurve = std::move(curve); }

    // Samples all three axes at the same time and does not clamp it. The caller decides on the
    // range: TransformInterpolator clamps for scale but not for position.
    glm::vec3 Evaluate(float t) const {
        return {xOffsetCurve.Evaluate(t), yOffsetCurve.Evaluate(t), zOffsetCurve.Evaluate(t)};
    }

    // The quoted keys are the stored format. A field can be renamed freely, but a changed key no
    // longer matches existing data.
    void Serialize(platform::json::Archive& ar) {
        ar("XOffsetCurve", xOffsetCurve);
        ar("YOffsetCurve", yOffsetCurve);
        ar("ZOffsetCurve", zOffsetCurve);
    }
};

// The timing half of an entry, and the only part that the developer files hold. It is copied and
// replaced as one value, so a field added here takes part in tuning without further code, provided
// Serialize lists it too.
struct SmoothTransitionSettings {
    // The defaults describe a move with no time, no delay and no sound; authored data is expected
    // to replace them.
    bool reverseOrder = false;
    float totalMovementTime = 0.0f;
    float moveCardDelay = 0.0f;
    float resetPositionDelay = 0.0f;
    glm::vec3 positionOffset{0.0f};
    bool autoUpdatePosition = false;
    bool useAnimation = false;
    float totalRotationTime = 0.0f;
    float rotateCardDelay = 0.0f;
    float animationSpeed = 0.0f;
    std::vector<AudioClipData> audioClips;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    // The accessors mirror the public fields one to one and neither convert nor check the values.
    bool ReverseOrder() const { return reverseOrder; }
    void SetReverseOrder(bool v) { reverseOrder = v; }
    float TotalMovementTime() const { return totalMovementTime; }
    void SetTotalMovementTime(float v) { totalMovementTime = v; }
    float MoveCardDelay() const { return moveCardDelay; }
    void SetMoveCardDelay(float v) { moveCardDelay = v; }
    float ResetPositionDelay() const { return resetPositionDelay; }
    void SetResetPositionDelay(float v) { resetPositionDelay = v; }
    const glm::vec3& PositionOffset() const { return positionOffset; }
    void SetPositionOffset(const glm::vec3& v) { positionOffset = v; }
    bool AutoUpdatePosition() const { return autoUpdatePosition; }
    void SetAutoUpdatePosition(bool v) { autoUpdatePosition = v; }
    bool UseAnimation() const { return useAnimation; }
    void SetUseAnimation(bool v) { useAnimation = v; }
    float TotalRotationTime() const { return totalRotationTime; }
    void SetTotalRotationTime(float v) { totalRotationTime = v; }
    float RotateCardDelay() const { return rotateCardDelay; }
    void SetRotateCardDelay(float v) { rotateCardDelay = v; }
    float AnimationSpeed() const { return animationSpeed; }
    void SetAnimationSpeed(float v) { animationSpeed = v; }
    const std::vector<AudioClipData>& AudioClips() const { return audioClips; }
    void SetAudioClips(std::vector<AudioClipData> v) { audioClips = std::move(v); }
    bool FreezeRotationX() const { return freezeRotationX; }
    void SetFreezeRotationX(bool v) { freezeRotationX = v; }
    bool FreezeRotationY() const { return freezeRotationY; }
    void SetFreezeRotationY(bool v) { freezeRotationY = v; }
    bool FreezeRotationZ() const { return freezeRotationZ; }
    void SetFreezeRotationZ(bool v) { freezeRotationZ = v; }

    // A field left out here is not saved, and loading a developer file would then set it back to
    // its default, because the loaded record replaces the old one whole.
    void Serialize(platform::json::Archive& ar) {
        ar("ReverseOrder", reverseOrder);
        ar("TotalMovementTime", totalMovementTime);
        ar("MoveCardDelay", moveCardDelay);
        ar("ResetPositionDelay", resetPositionDelay);
        ar("PositionOffset", positionOffset);
        ar("AutoUpdatePosition", autoUpdatePosition);
        ar("UseAnimation", useAnimation);
        ar("TotalRotationTime", totalRotationTime);
        ar("RotateCardDelay", rotateCardDelay);
        ar("AnimationSpeed", animationSpeed);
        ar("AudioClips", audioClips);
        ar("FreezeRotationX", freezeRotationX);
        ar("FreezeRotationY", freezeRotationY);
        ar("FreezeRotationZ", freezeRotationZ);
    }
};

// One kind of move: its timing and its position and rotation curves.
class CardTransitionSettingsScriptableObject {
public:
    // Returns null, with the error logged, when the data does not fit. The path serves only to
    // name the asset in that message.
    static std::shared_ptr<CardTransitionSettingsScriptableObject> LoadAsset(
        const platform::json::Json& data, std::string_view path);

    const SmoothTransitionSettings& Settings() const { return settings; }
    // Leaves both sets of curves alone, which is how a retuned move keeps its authored shape.
    void SetSettings(SmoothTransitionSettings value) { settings = std::move(value); }
    const TransitionCurves& Curves() const { return curves; }
    void SetCurves(TransitionCurves value) { curves = std::move(value); }
    const TransitionCurves& RotationCurves() const { return rotationCurves; }
    void SetRotationCurves(TransitionCurves value) { rotationCurves = std::move(value); }

    // A developer file holds just the value of "Settings", without this outer level, so it cannot
    // stand in for a whole entry.
    void Serialize(platform::json::Archive& ar) {
        ar("Settings", settings);
        ar("Curves", curves);
        ar("RotationCurves", rotationCurves);
    }

private:
    // Kept by value, so each entry has its own timing and curves, and changing one kind of move
    // does not touch another.
    SmoothTransitionSettings settings;
    TransitionCurves curves;
    TransitionCurves rotationCurves;
};

// The ten kinds of move. The entries stay tunable after loading: the
// developer transition files replace an entry's timing for the rest of the
// run, so the entries are shared, not frozen with the loaded asset.
class TransitionSettingsScriptableObject {
public:
    using Entry = std::shared_ptr<CardTransitionSettingsScriptableObject>;

    // Returns null unless the data is an object and all ten entries load, so an asset from here
    // has no empty entry.
    static std::shared_ptr<TransitionSettingsScriptableObject> LoadAsset(
        const platform::json::Json& data, std::string_view path);

    // The factory and the developer tool take pointers to these getters, so all ten must keep this
    // exact signature. The const covers only which object the entry points to; the object itself
    // can be changed through it.
    const Entry& DealFlip() const { return dealFlip; }
    // Swaps the whole entry, curves included, unlike SetSettings on the entry. A null entry makes
    // the factory's move snap with a logged error.
    void SetDealFlip(Entry e) { dealFlip = std::move(e); }
    const Entry& DealNoFlip() const { return dealNoFlip; }
    void SetDealNoFlip(Entry e) { dealNoFlip = std::move(e); }
    const Entry& SendPass() const { return sendPass; }
    void SetSendPass(Entry e) { sendPass = std::move(e); }
    const Entry& ReceivePass() const { return receivePass; }
    void SetReceivePass(Entry e) { receivePass = std::move(e); }
    const Entry& LocalPlay() const { return localPlay; }
    void SetLocalPlay(Entry e) { localPlay = std::move(e); }
    const Entry& OpponentPlay() const { return opponentPlay; }
    void SetOpponentPlay(Entry e) { opponentPlay = std::move(e); }
    const Entry& TrickWon() const { return trickWon; }
    void SetTrickWon(Entry e) { trickWon = std::move(e); }
    const Entry& TrickCollect() const { return trickCollect; }
    void SetTrickCollect(Entry e) { trickCollect = std::move(e); }
    const Entry& GoldenHandIn() const { return goldenHandIn; }
    void SetGoldenHandIn(Entry e) { goldenHandIn = std::move(e); }
    const Entry& GoldenHandOut() const { return goldenHandOut; }
    void SetGoldenHandOut(Entry e) { goldenHandOut = std::move(e); }

private:
    // Null until LoadAsset or a setter fills them. A further kind needs a field, its accessors, a
    // row in LoadAsset's table and a getter in the factory; existing assets must gain the member
    // as well, since a missing one fails the load.
    Entry dealFlip;
    Entry dealNoFlip;
    Entry sendPass;
    Entry receivePass;
    Entry localPlay;
    Entry opponentPlay;
    Entry trickWon;
    Entry trickCollect;
    Entry goldenHandIn;
    Entry goldenHandOut;
};

}  // namespace hearts
