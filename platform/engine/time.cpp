#include "platform/engine/time.h"

#include <algorithm>

namespace platform {
namespace {
Time::State g_state;
}

float Time::DeltaTime() {
    return static_cast<float>(g_state.deltaTime);
}
float Time::GameTime() {
    return static_cast<float>(g_state.gameTime);
}
double Time::GameTimeExact() {
    return g_state.gameTime;
}
float Time::UnscaledDeltaTime() {
    return static_cast<float>(g_state.unscaledDeltaTime);
}
float Time::UnscaledTime() {
    return static_cast<float>(g_state.unscaledTime);
}
double Time::UnscaledTimeExact() {
    return g_state.unscaledTime;
}
float Time::RealtimeSinceStartup() {
    return static_cast<float>(g_state.realtime);
}
double Time::RealtimeExact() {
    return g_state.realtime;
}
float Time::TimeScale() {
    return g_state.timeScale;
}
void Time::SetTimeScale(float scale) {
    g_state.timeScale = std::max(0.0f, scale);
}
std::int64_t Time::FrameCount() {
    return g_state.frameCount;
}
int Time::TargetFrameRate() {
    return g_state.targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    g_state.targetFrameRate = fps;
}
float Time::FixedDeltaTime() {
    return g_state.fixedDeltaTime;
}
Time::State& Time::MutableState() {
    return g_state;
}

}  // namespace platform
