/*
 * Loads animation clips and state machines from JSON and plays them on game objects. The loaders
 * check curve counts, state names and condition parameters and return null on failure, so Sample
 * can index curves and Advance can follow transitions directly. An Animator keeps its parameter
 * values, the current state's name and the time within it. Each Advance moves that time, fires the
 * cues it passed, samples the clip and then takes at most one transition. Cues can change the
 * animator in mid-step, so Advance checks after firing them whether it should go on.
 */
#include "platform/engine/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace platform {

// ---- clips ----------------------------------------------------------------------

namespace {

// Splits the text at its first dot and fills in property and axis, returning false for an unknown
// name or axis. "localPosition.y" gives axis 1, and "localPosition" alone gives -1, meaning the
// whole vector. Alpha, active and fillAmount take no axis and leave track.axis untouched.
bool ParseProperty(std::string_view text, AnimationTrack& track) {
    const auto dot = text.find('.');
    const std::string_view base = text.substr(0, dot);
    const std::string_view axis =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    using P = AnimationTrack::Property;
    if (base == "localPosition") {
        track.property = P::LocalPosition;
    } else if (base == "localScale") {
        track.property = P::LocalScale;
    } else if (base == "localEulerAngles") {
        track.property = P::LocalEulerAngles;
    } else if (base == "color") {
        track.property = P::Color;
    } else if (base == "alpha") {
        track.property = P::Alpha;
        return axis.empty();
    } else if (base == "active") {
        track.property = P::Active;
        return axis.empty();
    } else if (base == "fillAmount") {
        track.property = P::FillAmount;
        return axis.empty();
    } else if (base == "anchoredPosition") {
        // Handled apart from the three-axis properties so that "anchoredPosition.z" is refused.
        track.property = P::AnchoredPosition;
        if (axis.empty()) {
            track.axis = -1;
            return true;
        }
        if (axis == "x" || axis == "y") {
            track.axis = axis == "x" ? 0 : 1;
            return true;
        }
        return false;
    } else {
        return false;
    }
    static const std::string_view xyz[] = {"x", "y", "z"};
    static const std::string_view rgba[] = {"r", "g", "b", "a"};
    if (axis.empty()) {
        track.axis = -1;
        return true;
    }
    // The axis names depend on the property, so "color.x" and "localScale.r" are both refused.
    const auto* names = track.property == P::Color ? rgba : xyz;
    const int count = track.property == P::Color ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        if (names[i] == axis) {
            track.axis = i;
            return true;
        }
    }
    return false;
}

// Sample indexes the curves without a bounds check and relies on this count: 1 for "color.r", 4
// for "color", 3 for "localScale", 2 for "anchoredPosition". A scalar property needs one curve
// whatever its axis holds.
int CurvesNeeded(const AnimationTrack& t) {
    if (t.axis >= 0 || t.property == AnimationTrack::Property::Alpha ||
        t.property == AnimationTrack::Property::Active ||
        t.property == AnimationTrack::Property::FillAmount) {
        return 1;
    }
    if (t.property == AnimationTrack::Property::AnchoredPosition) {
        return 2;
    }
    return t.property == AnimationTrack::Property::Color ? 4 : 3;
}

}  // namespace

// Returns null with error filled in when anything is malformed; the half-filled clip is then
// discarded. Wrongly typed fields and bad curves throw inside the try block and end up in the same
// error string.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json::Json& data,
                                                       std::string_view name, std::string& error) {
    if (!data.is_object()) {
        error = "clip \"" + std::string(name) + "\" is not an object";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = std::string(name);
    try {
        // The length is taken from the data and not worked out from the curves' last keys.
        clip->length_ = data.value("length", 0.0f);
        clip->loop_ = data.value("loop", false);
        if (auto tracks = data.find("tracks"); tracks != data.end()) {
            for (const auto& t : *tracks) {
                AnimationTrack track;
                track.path = t.value("path", std::string());
                const std::string property = t.value("property", std::string());
                if (!ParseProperty(property, track)) {
                    error = "clip \"" + clip->name_ + "\": unknown property \"" + property + "\"";
                    return nullptr;
                }
                // "curves" wins when both spellings are present. With neither, the track has no
                // curves and fails the count check below.
                if (auto curves = t.find("curves"); curves != t.end()) {
                    for (const auto& c : *curves) {
                        track.curves.push_back(c.get<AnimationCurve>());
                    }
                } else if (auto curve = t.find("curve"); curve != t.end()) {
                    track.curves.push_back(curve->get<AnimationCurve>());
                }
                if (static_cast<int>(track.curves.size()) != CurvesNeeded(track)) {
                    error = "clip \"" + clip->name_ + "\": property \"" + property + "\" needs " +
                            std::to_string(CurvesNeeded(track)) + " curve(s)";
                    return nullptr;
                }
                clip->length_ = std::max(clip->length_, 0.0f);
                clip->tracks_.push_back(std::move(track));
            }
        }
        if (auto events = data.find("events"); events != data.end()) {
            for (const auto& e : *events) {
                AnimationEvent ev;
                ev.time = e.value("time", 0.0f);
                ev.function = e.value("function", std::string());
                if (ev.function.empty()) {
                    error = "clip \"" + clip->name_ + "\": an event names no function";
                    return nullptr;
                }
                // The first of string, bool and float that is present becomes the argument; an
                // event with none keeps the argument's initial value.
                if (auto s = e.find("string"); s != e.end()) {
                    ev.argument = s->get<std::string>();
                } else if (auto b = e.find("bool"); b != e.end()) {
                    ev.argument = b->get<bool>();
                } else if (auto f = e.find("float"); f != e.end()) {
                    ev.argument = f->get<float>();
                }
                clip->events_.push_back(std::move(ev));
            }
            // FireEvents walks this list in order, so sorting makes cues fire by time. The stable
            // sort keeps the authored order for events at the same moment.
            std::stable_sort(clip->events_.begin(), clip->events_.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
    } catch (const nlohmann::json::exception& e) {
        error = "clip \"" + clip->name_ + "\": " + e.what();
        return nullptr;
    }
    return clip;
}

// The path doubles as the clip's name, which CueNames reports and error messages quote.
std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(const json::Json& data,
                                                        std::string_view path) {
    std::string error;
    auto clip = FromJson(data, path, error);
    if (!clip) {
        Log::Error("Animation clip \"" + std::string(path) + "\" refused: " + error);
    }
    return clip;
}

// Writes the pose at time t straight onto the objects. Tracks apply in list order, so when two
// drive the same value the later one wins.
void AnimationClip::Sample(GameObject& root, float t) const {
    using P = AnimationTrack::Property;
    for (const auto& track : tracks_) {
        // An empty path means the root itself. Other paths are looked up again on every call, and
        // a track whose target is not found is skipped without a message.
        Transform* target =
            track.path.empty() ? &root.GetTransform() : root.GetTransform().Find(track.path);
        if (target == nullptr) {
            continue;
        }
        GameObject& g = target->GetGameObject();
        // Starts from the target's current value, so a single-axis track replaces one component
        // and keeps the other two. A track for "localPosition.y" on (1, 2, 3) that evaluates to 5
        // gives (1, 5, 3).
        auto apply3 = [&](glm::vec3 v) {
            if (track.axis >= 0) {
                v[track.axis] = track.curves[0].Evaluate(t);
            } else {
                for (int i = 0; i < 3; ++i) {
                    v[i] = track.curves[static_cast<std::size_t>(i)].Evaluate(t);
                }
            }
            return v;
        };
        switch (track.property) {
            case P::LocalPosition:
                target->SetLocalPosition(apply3(target->LocalPosition()));
                break;
            case P::LocalScale:
                target->SetLocalScale(apply3(target->LocalScale()));
                break;
            case P::LocalEulerAngles:
                // The rotation is rebuilt from all three angles, so a single-axis track reads the
                // other two back from the target first.
                target->SetLocalRotation(Euler(apply3(target->LocalEulerAngles())));
                break;
            case P::Color:
            case P::Alpha:
                // Each matching component gets its own read, change and write, so an alpha track
                // keeps every component's own red, green and blue.
                for (AnimatedColor* c : g.GetComponents<AnimatedColor>()) {
                    glm::vec4 color = c->GetAnimatedColor();
                    if (track.property == P::Alpha) {
                        color.a = track.curves[0].Evaluate(t);
                    } else if (track.axis >= 0) {
                        color[track.axis] = track.curves[0].Evaluate(t);
                    } else {
                        for (int i = 0; i < 4; ++i) {
                            color[i] = track.curves[static_cast<std::size_t>(i)].Evaluate(t);
                        }
                    }
                    c->SetAnimatedColor(color);
                }
                break;
            case P::Active:
                // The curve is cut at one half: 0.6 switches the object on, 0.5 switches it off.
                g.SetActive(track.curves[0].Evaluate(t) > 0.5f);
                break;
            case P::AnchoredPosition:
                for (AnimatedAnchoredPosition* r : g.GetComponents<AnimatedAnchoredPosition>()) {
                    glm::vec2 p = r->GetAnimatedAnchoredPosition();
                    if (track.axis >= 0) {
                        p[track.axis] = track.curves[0].Evaluate(t);
                    } else {
                        p.x = track.curves[0].Evaluate(t);
                        p.y = track.curves[1].Evaluate(t);
                    }
                    r->SetAnimatedAnchoredPosition(p);
                }
                break;
            case P::FillAmount:
                for (AnimatedFill* f : g.GetComponents<AnimatedFill>()) {
                    f->SetAnimatedFill(track.curves[0].Evaluate(t));
                }
                break;
        }
    }
}

// ---- controller -----------------------------------------------------------------

std::shared_ptr<AnimatorController> AnimatorController::LoadAsset(const json::Json& data,
                                                                  std::string_view path) {
    const std::string where = "Animator controller \"" + std::string(path) + "\" refused: ";
    auto c = std::make_shared<AnimatorController>();
    try {
        // The reading order matters: conditions are checked against the parameters, and
        // transitions against the states, so both must be loaded before the transitions.
        if (auto params = data.find("parameters"); params != data.end()) {
            for (const auto& p : *params) {
                AnimatorParameter param;
                param.name = p.at("name").get<std::string>();
                const std::string type = p.value("type", std::string("Bool"));
                if (type == "Bool") {
                    param.type = AnimatorParameterType::Bool;
                } else if (type == "Trigger") {
                    param.type = AnimatorParameterType::Trigger;
                } else if (type == "Float") {
                    param.type = AnimatorParameterType::Float;
                } else if (type == "Int") {
                    param.type = AnimatorParameterType::Int;
                } else {
                    Log::Error(where + "unknown parameter type \"" + type + "\"");
                    return nullptr;
                }
                if (auto d = p.find("default"); d != p.end()) {
                    // Every parameter type is held as a float, so a default of true becomes 1. A
                    // trigger's default is read here, but ResetToDefaults ignores it.
                    param.defaultValue =
                        d->is_boolean() ? (d->get<bool>() ? 1.0f : 0.0f) : d->get<float>();
                }
                c->parameters_.push_back(std::move(param));
            }
        }
        // The states are required: at throws when the key is absent, and the catch below turns
        // that into a refusal. An empty list is accepted.
        for (const auto& s : data.at("states")) {
            AnimatorStateData state;
            state.name = s.at("name").get<std::string>();
            state.speed = s.value("speed", 1.0f);
            // A missing or null clip makes a state without animation. A string is a resource path,
            // and anything else is parsed as an inline clip named after the state.
            if (auto clip = s.find("clip"); clip != s.end() && !clip->is_null()) {
                if (clip->is_string()) {
                    state.clip = Resources::Load<AnimationClip>(clip->get<std::string>());
                    if (!state.clip) {
                        Log::Error(where + "clip \"" + clip->get<std::string>() + "\" missing");
                        return nullptr;
                    }
                } else {
                    std::string error;
                    state.clip = AnimationClip::FromJson(*clip, state.name, error);
                    if (!state.clip) {
                        Log::Error(where + error);
                        return nullptr;
                    }
                }
            }
            c->states_.push_back(std::move(state));
        }
        if (auto transitions = data.find("transitions"); transitions != data.end()) {
            for (const auto& t : *transitions) {
                AnimatorTransition tr;
                // A transition without a source applies from any state.
                tr.from = t.value("from", std::string("Any"));
                tr.to = t.at("to").get<std::string>();
                tr.hasExitTime = t.value("hasExitTime", false);
                tr.exitTime = t.value("exitTime", 1.0f);
                if (auto conds = t.find("conditions"); conds != t.end()) {
                    for (const auto& k : *conds) {
                        AnimatorCondition cond;
                        cond.parameter = k.at("parameter").get<std::string>();
                        const std::string mode = k.value("mode", std::string("If"));
                        using M = AnimatorCondition::Mode;
                        static const std::pair<const char*, M> modes[] = {
                            {"If", M::If},     {"IfNot", M::IfNot},   {"Greater", M::Greater},
                            {"Less", M::Less}, {"Equals", M::Equals}, {"NotEqual", M::NotEqual}};
                        bool known = false;
                        for (const auto& [n, m] : modes) {
                            if (mode == n) {
                                cond.mode = m;
                                known = true;
                            }
                        }
                        // GetFloat returns 0 for an unknown parameter, so a misspelt name would
                        // quietly be compared as 0 at run time. Refusing it here makes the mistake
                        // visible.
                        if (!known || c->FindParameter(cond.parameter) == nullptr) {
                            Log::Error(where + "bad condition on \"" + cond.parameter + "\"");
                            return nullptr;
                        }
                        cond.threshold = k.value("threshold", 0.0f);
                        tr.conditions.push_back(std::move(cond));
                    }
                }
                // "Any" is a wildcard only as a source; a target must name a real state.
                if ((tr.from != "Any" && c->FindState(tr.from) == nullptr) ||
                    c->FindState(tr.to) == nullptr) {
                    Log::Error(where + "transition names an unknown state");
                    return nullptr;
                }
                // With neither, nothing would hold the transition back, and Advance would take it
                // on the first step in the source state.
                if (!tr.hasExitTime && tr.conditions.empty()) {
                    Log::Error(where + "a transition needs conditions or an exit time");
                    return nullptr;
                }
                c->transitions_.push_back(std::move(tr));
            }
        }
        // The first state listed is the default entry. Without states the entry goes unchecked,
        // and Advance then returns early because it finds no current state.
        c->entry_ =
            data.value("entry", c->states_.empty() ? std::string() : c->states_.front().name);
        if (!c->states_.empty() && c->FindState(c->entry_) == nullptr) {
            Log::Error(where + "unknown entry state \"" + c->entry_ + "\"");
            return nullptr;
        }
    } catch (const nlohmann::json::exception& e) {
        Log::Error(where + e.what());
        return nullptr;
    }
    return c;
}

// Returns the first match in list order, or null. The pointer refers into states_ and is valid
// only as long as the controller lives.
const AnimatorStateData* AnimatorController::FindState(std::string_view name) const {
    for (const auto& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const auto& p : parameters_) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Pairs each clip's name with a function its events call. Nothing is merged, so a clip used by two
// states is listed twice.
std::vector<std::pair<std::string, std::string>> AnimatorController::CueNames() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : states_) {
        if (s.clip) {
            for (const auto& e : s.clip->Events()) {
                out.emplace_back(s.clip->Name(), e.function);
            }
        }
    }
    return out;
}

// ---- animator -------------------------------------------------------------------

void Animator::LoadFields(FieldReader& reader) {
    reader.Asset("controller", controller_);
    std::string mode;
    if (reader.Field("updateMode", mode)) {
        // Any text other than "UnscaledTime" selects Normal, while a missing field keeps the
        // current mode. Parameter values and the starting state are not set here but in
        // ResetToDefaults.
        updateMode_ = mode == "UnscaledTime" ? UpdateMode::UnscaledTime : UpdateMode::Normal;
    }
}

// Old values and the old state name belong to the previous controller, so they are discarded. Null
// is accepted and leaves the animator idle.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    ResetToDefaults();
}

void Animator::Awake() {
    Engine::Current().RegisterAnimator(*this);
    registered_ = true;
}

// Each enable starts over at the entry state with default parameters, so values set while the
// component was disabled are lost.
void Animator::OnEnable() {
    ResetToDefaults();
}

void Animator::OnDestroy() {
    // Guards against unregistering an animator whose Awake never ran.
    if (registered_) {
        Engine::Current().UnregisterAnimator(*this);
        registered_ = false;
    }
}

void Animator::ResetToDefaults() {
    // Clearing comes before the null check so that an animator without a controller keeps no stale
    // values or state.
    values_.clear();
    current_.clear();
    time_ = 0;
    freshState_ = true;
    if (!controller_) {
        return;
    }
    for (const auto& p : controller_->Parameters()) {
        // A trigger starts unset whatever default the data gave it.
        values_[p.name] = p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue;
    }
    EnterState(controller_->Entry(), 0);
}

// Used by the setters, so writing to an unknown parameter logs a warning and changes nothing.
float* Animator::Value(std::string_view name) {
    auto it = values_.find(std::string(name));
    if (it == values_.end()) {
        Log::Warning("Animator on \"" + GetGameObject().Name() + "\" has no parameter \"" +
                     std::string(name) + "\"");
        return nullptr;
    }
    return &it->second;
}

// The reading counterpart gives null without a warning; the getters turn that into false or 0.
const float* Animator::Value(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? nullptr : &it->second;
}

// The parameter's declared type is not checked: calling this on a Float parameter stores 1 or 0 in
// it.
void Animator::SetBool(std::string_view name, bool value) {
    if (float* v = Value(name)) {
        *v = value ? 1.0f : 0.0f;
    }
}
bool Animator::GetBool(std::string_view name) const {
    const float* v = Value(name);
    return v != nullptr && *v != 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (float* v = Value(name)) {
        *v = value;
    }
}
float Animator::GetFloat(std::string_view name) const {
    const float* v = Value(name);
    return v != nullptr ? *v : 0.0f;
}
// Integers are stored as floats, which hold them exactly only up to 16777216 in magnitude.
void Animator::SetInteger(std::string_view name, int value) {
    SetFloat(name, static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
    // The cast drops the fraction, so a value of 2.7 reads as 2 and -2.7 as -2.
    return static_cast<int>(GetFloat(name));
}
// The trigger stays set until Advance takes a transition that has a condition on it, or until
// ResetTrigger or ResetToDefaults clears it.
void Animator::SetTrigger(std::string_view name) {
    SetBool(name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    SetBool(name, false);
}
bool Animator::IsTriggerSet(std::string_view name) const {
    return GetBool(name);
}

int Animator::PendingTriggerCount() const {
    int n = 0;
    if (controller_) {
        // Goes through the controller's parameters because values_ does not record which entries
        // are triggers.
        for (const auto& p : controller_->Parameters()) {
            if (p.type == AnimatorParameterType::Trigger && GetBool(p.name)) {
                ++n;
            }
        }
    }
    return n;
}

// normalizedTime is a fraction of the clip: 0.5 in a 2 second clip starts at 1 second. A state
// without a clip starts at 0. Parameters keep their values, and an unknown state leaves the
// current one playing.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!controller_ || controller_->FindState(state) == nullptr) {
        Log::Warning("Animator on \"" + GetGameObject().Name() + "\" has no state \"" +
                     std::string(state) + "\"");
        return;
    }
    const auto* s = controller_->FindState(state);
    const float length = s->clip ? s->clip->Length() : 0.0f;
    EnterState(std::string(state), normalizedTime * length);
}

// Only records the new position; cues and sampling wait for the next Advance. The fresh flag makes
// that step include events exactly at the start time, which its window would otherwise leave out.
void Animator::EnterState(const std::string& name, float time) {
    current_ = name;
    time_ = time;
    freshState_ = true;
}

float Animator::GetCurrentStateLength() const {
    if (!controller_) {
        return 0;
    }
    const auto* s = controller_->FindState(current_);
    if (s == nullptr || !s->clip) {
        return 0;
    }
    // Gives the time one pass takes at the state's speed: a 2 second clip at speed 2 or -2 lasts 1
    // second. Speed 0 would divide by zero and reports 0.
    const float speed = std::abs(s->speed);
    return speed > 0 ? s->clip->Length() / speed : 0.0f;
}

float Animator::NormalizedTime() const {
    if (!controller_) {
        return 0;
    }
    const auto* s = controller_->FindState(current_);
    // A state with nothing to play counts as finished, so a transition with the default exit time
    // of 1 can leave it at once.
    if (s == nullptr || !s->clip || s->clip->Length() <= 0) {
        return 1.0f;
    }
    return time_ / s->clip->Length();
}

// If and IfNot ignore the threshold. Equals and NotEqual compare floats exactly, which suits
// values set through SetInteger.
bool Animator::Holds(const AnimatorCondition& c) const {
    const float v = GetFloat(c.parameter);
    using M = AnimatorCondition::Mode;
    switch (c.mode) {
        case M::If:
            return v != 0.0f;
        case M::IfNot:
            return v == 0.0f;
        case M::Greater:
            return v > c.threshold;
        case M::Less:
            return v < c.threshold;
        case M::Equals:
            return v == c.threshold;
        case M::NotEqual:
            return v != c.threshold;
    }
    return false;
}

// Fires events in the window after from, up to and including to. Leaving out the start keeps
// consecutive steps from firing an event twice: one at 0.5 fires in the step ending at 0.5, not in
// the next. includeFrom closes the window for a state or lap that has just begun.
void Animator::FireEvents(float from, float to, bool includeFrom) {
    const auto* s = controller_->FindState(current_);
    if (s == nullptr || !s->clip) {
        return;
    }
    // A copy, because a cue may change current_ and the check below needs the name from before the
    // call.
    const std::string state = current_;
    for (const auto& e : s->clip->Events()) {
        const bool due = (e.time > from || (includeFrom && e.time >= from)) && e.time <= to;
        if (!due) {
            continue;
        }
        // A cue nobody receives is logged, and the remaining events still fire.
        if (!ComponentRegistry::InvokeCue(GetGameObject(), e.function, e.argument)) {
            Log::Error("Animation cue \"" + e.function + "\" has no receiver on \"" +
                       GetGameObject().Name() + "\"");
        }
        // A cue may switch off or redirect the animator.
        if (!IsActiveAndEnabled() || current_ != state) {
            return;
        }
    }
}

void Animator::Advance() {
    if (!controller_ || current_.empty()) {
        return;
    }
    const auto* state = controller_->FindState(current_);
    if (state == nullptr) {
        return;
    }
    const float dt =
        updateMode_ == UpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    // Kept for comparison after each round of cues, as current_ may have changed by then.
    const std::string entered = current_;
    const AnimationClip* clip = state->clip.get();
    const float length = clip != nullptr ? clip->Length() : 0.0f;
    float from = time_;
    float to = time_ + dt * state->speed;
    bool includeFrom = freshState_;
    freshState_ = false;
    if (clip != nullptr) {
        if (clip->Loop() && length > 0) {
            // Each lap fires its own cues.
            int laps = 0;
            // With length 1, time 0.75 and a step of 0.5, to is 1.25: the first lap covers 0.75 to
            // 1, then to becomes 0.25. The lap limit bounds the work when a long step meets a very
            // short clip.
            while (to > length && laps < 1000) {
                FireEvents(from, length, includeFrom);
                if (!IsActiveAndEnabled() || current_ != entered) {
                    return;
                }
                to -= length;
                // The new lap includes its start, since the previous window ended at the clip's
                // length and did not cover events at 0.
                from = 0;
                includeFrom = true;
                ++laps;
            }
            // Stored before the last cues fire, so that a cue calling Play is not overwritten
            // afterwards.
            time_ = to;
            FireEvents(from, to, includeFrom);
        } else {
            // A clip that does not loop stops at its end. On later steps from equals to, the
            // window is empty and the final cues do not repeat.
            time_ = std::min(to, length);
            FireEvents(from, time_, includeFrom);
        }
        // Stops before sampling, so a state that a cue has just left does not write its pose over
        // the objects.
        if (!IsActiveAndEnabled() || current_ != entered) {
            return;
        }
        clip->Sample(GetGameObject(), time_);
    } else {
        time_ = to;
    }
    const float normalized = NormalizedTime();
    // List order is priority: the first transition that passes every test is taken.
    for (const auto& t : controller_->Transitions()) {
        if (t.from != "Any" && t.from != current_) {
            continue;
        }
        // Without this, an "Any" transition whose condition stays true would restart its own
        // target on every step. A transition naming the current state as its source may still
        // re-enter it.
        if (t.from == "Any" && t.to == current_) {
            continue;
        }
        if (t.hasExitTime && normalized < t.exitTime) {
            continue;
        }
        bool ok = true;
        // All conditions must hold. An empty list passes, which leaves the exit time as the only
        // gate.
        for (const auto& c : t.conditions) {
            ok = ok && Holds(c);
        }
        if (!ok) {
            continue;
        }
        // Only triggers named by the transition taken are used up; others stay pending, and Bool,
        // Float and Int parameters keep their values.
        for (const auto& c : t.conditions) {
            const auto* p = controller_->FindParameter(c.parameter);
            if (p != nullptr && p->type == AnimatorParameterType::Trigger) {
                values_[c.parameter] = 0.0f;
            }
        }
        EnterState(t.to, 0);
        // The loop must end here, because current_ has changed and normalized still describes the
        // state just left.
        break;
    }
}

void RegisterPlatformComponents() {
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::RegisterComponentSets();
}

}  // namespace platform
