/*
 * Keeps the installed client as a plain pointer; install neither copies nor deletes it.
 */
#include "core/StatisticsService.h"

namespace {
StatisticsService* g_statistics = nullptr;
} // namespace

StatisticsService* StatisticsService::current() {
    return g_statistics;
}

void StatisticsService::install(StatisticsService* service) {
    g_statistics = service;
}
