#pragma once

#include "core/StatisticsService.h"

// The leaderboard client the game runs with until the backend client is built: no player is ever logged
// in, so every score upload is skipped (and lost, as uploads are not queued).
class NoLoginStatisticsClient final : public StatisticsService {
public:
    bool isLoggedIn() const override { return false; }
    void updatePlayerStatistic(std::string, std::int32_t, std::int32_t, std::function<void()>,
                               std::function<void(const ApiError&)>) override {}
};

// Installs the game's statistics client for score uploads.
void installStatisticsClient();
