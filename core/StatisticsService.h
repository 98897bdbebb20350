#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One failed call to the online service, as the service reports it.
struct ApiError {
    int httpCode = 0;
    std::string error;
    std::string errorMessage;
    std::vector<std::string> errorDetails;
};

// The leaderboard's statistics upload as the game uses it. The online layer installs its client
// (online/StatisticsClient.h); while none is installed there is no logged-in player and nothing is sent.
class StatisticsService {
public:
    virtual ~StatisticsService() = default;
    virtual bool isLoggedIn() const = 0;
    // One request updating one statistic. Exactly one of the callbacks runs later, on the game thread.
    virtual void updatePlayerStatistic(std::string name, std::int32_t version, std::int32_t value,
                                       std::function<void()> onSuccess,
                                       std::function<void(const ApiError&)> onError) = 0;

    // The installed client, or nullptr.
    static StatisticsService* current();
    static void install(StatisticsService* service);
};
