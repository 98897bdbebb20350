#include "core/ManagerSingleton.h"

#include "engine/core/Handle.h"

namespace {
// A copy of the list, so a hook that registers another manager does not disturb the walk.
void callAll(const std::vector<std::function<void()>>& list) {
    const std::vector<std::function<void()>> copy = list;
    for (const auto& action : copy)
        if (action) action();
}
} // namespace

ManagerSingletonBase::ManagerSingletonBase() {
    engine::Handle<ManagerSingletonBase> self(this);
    totalStartGameAction.push_back([self] {
        if (ManagerSingletonBase* m = self.get()) m->startGame();
    });
    totalEndGameAction.push_back([self] {
        if (ManagerSingletonBase* m = self.get()) m->endGame();
    });
}

void ManagerSingletonBase::callAllStartGame() {
    callAll(totalStartGameAction);
}

void ManagerSingletonBase::callAllEndGame() {
    callAll(totalEndGameAction);
}
