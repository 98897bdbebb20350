#pragma once

#include <cstdint>
#include <functional>

#include "base/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
}

// The full-screen fade that every scene switch rides on, and the dark backdrop shown behind open popups.
// A fade darkens over one phase, runs its mid callback while the screen is black, brightens over a second
// phase and runs its end callback. Phases run on the game clock, so devil mode speeds them up.
class FadeManager : public Singleton<FadeManager> {
public:
    // Seconds per phase of every scene switch.
    static constexpr float timeFade = 0.5f;

    engine::Handle<engine::Node> panelDarkBack;
    engine::Handle<engine::Node> imgObj;
    engine::Handle<engine::Image> img;

    // Fade phase: 0 darkening, 1 brightening, 2 finished.
    int m_flag = 2;
    float m_timeCur = 0;
    float m_timeMax = 0;
    std::function<void()> m_callbackMid;
    std::function<void()> m_callbackEnd;

    // Takes img from imgObj.
    void awake() override;

    // Dark then bright. Above time scale 5 the fade is skipped: mid and end run at once.
    void setFadeIn(float time, std::function<void()> callbackMid, std::function<void()> callbackEnd);
    // Bright only; mid never runs.
    void setFadeOut(float time, std::function<void()> callbackMid, std::function<void()> callbackEnd);

    bool isFading() const { return m_fade.isRunning(); }

private:
    void begin(int flag, float time, std::function<void()> mid, std::function<void()> end);
    engine::Routine fadeRoutine();
    void applyAlpha(float alpha);

    engine::RoutineHandle m_fade;
    // Counts started fades, so a routine replaced from inside its own callback stops at once.
    std::uint64_t m_generation = 0;
};
