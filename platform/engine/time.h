#pragma once
// Frame timing. The engine advances it once per frame, either by a fixed step
// (tests and the headless host, deterministic) or by the wall clock.
#include <cstdint>

namespace platform {

class Time {
public:
    // Scaled seconds of the current frame and since start.
    static float DeltaTime();
    static float GameTime();
    static double GameTimeExact();
    // Unaffected by the time scale.
    static float UnscaledDeltaTime();
    static float UnscaledTime();
    static double UnscaledTimeExact();
    // Real seconds since the engine started: the wall clock, or the sum of
    // fixed steps in fixed-step mode so that tests stay deterministic.
    static float RealtimeSinceStartup();
    static double RealtimeExact();

    static float TimeScale();
    static void SetTimeScale(float scale);

    // Number of frames started so far; the first frame is 1.
    static std::int64_t FrameCount();

    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);

    static float FixedDeltaTime();

    // Used by the engine only.
    struct State {
        double deltaTime = 0;
        double gameTime = 0;
        double unscaledDeltaTime = 0;
        double unscaledTime = 0;
        double realtime = 0;
        float timeScale = 1;
        std::int64_t frameCount = 0;
        int targetFrameRate = -1;
        float fixedDeltaTime = 0.02f;
    };
    static State& MutableState();
};

}  // namespace platform
