/*
 * Construction makes the object the installed StatisticsService and destruction installs null, so
 * its lifetime bounds the time in which uploads can reach it.
 */
#pragma once

#include <string>
#include <vector>

#include "core/StatisticsService.h"

// A leaderboard client for tests: a logged-in player (unless switched off) whose uploads are recorded;
// it can answer every call with a failure.
class RecordingStatistics final : public StatisticsService {
public:
    struct Upload {
        std::string name;
        std::int32_t version;
        std::int32_t value;
    };
    bool loggedIn = true;
    bool fail = false;
    std::vector<Upload> uploads;

    RecordingStatistics() { StatisticsService::install(this); }
    ~RecordingStatistics() override { StatisticsService::install(nullptr); }

    bool isLoggedIn() const override { return loggedIn; }
    void updatePlayerStatistic(std::string name, std::int32_t version, std::int32_t value,
                               std::function<void()> onSuccess,
                               std::function<void(const ApiError&)> onError) override {
        // The upload is recorded before the outcome is chosen, so failed uploads appear in the
        // list too.
        uploads.push_back({name, version, value});
        if (!fail) {
            if (onSuccess) onSuccess();
            return;
        }
        // Callbacks run inside the call itself, with no frame in between. Either may be empty, and
        // calling an empty std::function would throw, hence the checks.
        if (onError) onError({503, "ServiceUnavailable", "try later", {"a", "b"}});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Upload& u : uploads) out.push_back(u.name);
        return out;
    }
};
