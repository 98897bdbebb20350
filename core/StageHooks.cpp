/*
 * Keeps the installed hook table behind a pointer that is never null: installing null goes back to
 * a default-constructed table.
 */
#include "core/StageHooks.h"

namespace {

StageHooks g_noHooks;
StageHooks* g_hooks = &g_noHooks;

StatisticsService* g_statistics = nullptr;

} // namespace

StageHooks& StageHooks::current() {
    return *g_hooks;
}

void StageHooks::install(StageHooks* hooks) {
    g_hooks = hooks ? hooks : &g_noHooks;
}

StatisticsService* StatisticsService::current() {
    return g_statistics;
}

void StatisticsService::install(StatisticsService* service) {
    g_statistics = service;
}
