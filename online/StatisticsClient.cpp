/*
 * Installs one function-local static client, which outlives the call that hands over its address.
 */
#include "online/StatisticsClient.h"

void installStatisticsClient() {
    static NoLoginStatisticsClient client;
    StatisticsService::install(&client);
}
