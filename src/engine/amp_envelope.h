#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zorvane {

enum class AmpStage : std::int32_t { Idle = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4 };

// ADSR with a linear attack and exponential-shaped decay and release that land
// exactly on their end levels at the set times.
struct AmpEnvelope {
    AmpStage stage = AmpStage::Idle;
    double level = 0.0;      // 0..1
    double stageTime = 0.0;  // progress through the stage, 0..1
    double startLevel = 0.0; // level when Attack or Release began
    double attackStep = 1.0; // stageTime increment per sample
    double decayStep = 1.0;
    double releaseStep = 1.0;
    double sustain = 0.7;
    // Decay and Release levels are a function of stage, stageTime, sustain and
    // startLevel. While nobody hears the ADSR (CLASSIC mode, no crossfade),
    // step(false) only moves the stage clock and the level is worked out when it
    // is next read: the same value, without an exp per sample.
    bool levelPending = false;

    static constexpr double kStageEnd = 0.999999999999;
    static constexpr double kLnThousandth = -6.907755278982137; // ln 0.001

    // The attack starts from wherever the level is, so retriggers never click.
    void trigger() {
        startLevel = currentLevel();
        stage = AmpStage::Attack;
        stageTime = 0.0;
    }

    void release() {
        if (stage == AmpStage::Idle || stage == AmpStage::Release) return;
        startLevel = currentLevel();
        stage = AmpStage::Release;
        stageTime = 0.0;
    }

    void clear() {
        stage = AmpStage::Idle;
        level = stageTime = startLevel = 0.0;
        levelPending = false;
    }

    // The level as currentLevel() gives it, for a look from outside.
    double levelNow() const {
        if (!levelPending) return level;
        return stage == AmpStage::Decay ? sustain + (1.0 - sustain) * fall(stageTime) : startLevel * fall(stageTime);
    }
    double currentLevel() {
        if (levelPending) {
            level =
                stage == AmpStage::Decay ? sustain + (1.0 - sustain) * fall(stageTime) : startLevel * fall(stageTime);
            levelPending = false;
        }
        return level;
    }

    // exp(ln 0.001 * t) rescaled to run from exactly 1 to exactly 0.
    static double fall(double t) {
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double e = (std::exp(kLnThousandth * t) - 0.001) / 0.999;
        return e > 0.0 ? e : 0.0;
    }

    double step(bool levelHeard = true) {
        levelPending = false;
        switch (stage) {
        case AmpStage::Idle: level = 0.0; break;
        case AmpStage::Attack:
            stageTime = std::min(stageTime + attackStep, 1.0);
            level = startLevel + (1.0 - startLevel) * stageTime;
            if (stageTime >= kStageEnd) {
                stageTime = 0.0;
                level = 1.0;
                stage = AmpStage::Decay;
            }
            break;
        case AmpStage::Decay:
            stageTime = std::min(stageTime + decayStep, 1.0);
            if (levelHeard)
                level = sustain + (1.0 - sustain) * fall(stageTime);
            else
                levelPending = true;
            if (stageTime >= kStageEnd) {
                levelPending = false;
                level = sustain;
                stage = AmpStage::Sustain;
            }
            break;
        case AmpStage::Sustain: level = sustain; break;
        case AmpStage::Release:
            stageTime = std::min(stageTime + releaseStep, 1.0);
            if (levelHeard)
                level = startLevel * fall(stageTime);
            else
                levelPending = true;
            if (stageTime >= kStageEnd) {
                levelPending = false;
                stage = AmpStage::Idle;
                level = 0.0;
            }
            break;
        }
        return level;
    }
};

} // namespace zorvane
