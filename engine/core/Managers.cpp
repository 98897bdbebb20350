/*
 * Keeps a sorted list of manager factories and turns each into a child node of one shared root.
 * Registering only records and sorts; createManagers() does the building and can be called again
 * to build entries added since. If the root is gone or being destroyed, a new one is made and all
 * entries are built afresh.
 */
#include "engine/core/Managers.h"

#include "engine/core/Handle.h"

#include <algorithm>

namespace engine {

namespace {
struct Entry {
    int order;
    size_t sequence;
    std::string name;
    ManagerFactory create;
    bool built = false;
};
struct ManagerState {
    std::vector<Entry> entries;
    Handle<Node> root;
};
ManagerState& st() {
    static ManagerState s;
    return s;
}
void sortEntries() {
    std::stable_sort(st().entries.begin(), st().entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
}
} // namespace

void registerManager(int order, std::string name, ManagerFactory create) {
    // Registering orders 10, 5, 10 gives sequences 0, 1, 2 and the final order 5, first 10, second
    // 10.
    const size_t seq = st().entries.size();
    st().entries.push_back({order, seq, std::move(name), std::move(create)});
    sortEntries();
}

Node* createManagers() {
    ManagerState& s = st();
    Node* root = s.root.get();
    if (!root || root->isPendingDestroy()) {
        root = Node::create("Managers");
        s.root = root;
        for (Entry& e : s.entries) e.built = false;
    }
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].built) continue;
        // Marked before the factory runs, so a factory that itself calls createManagers() does not
        // build this entry twice.
        s.entries[i].built = true;
        Node* n = Node::create(s.entries[i].name, root);
        // Copy: a factory may register more managers and move the list.
        ManagerFactory make = s.entries[i].create;
        if (make) make(*n);
    }
    return root;
}

std::vector<std::string> managerOrder() {
    std::vector<std::string> out;
    for (const Entry& e : st().entries) out.push_back(e.name);
    return out;
}

void clearManagerRegistrations() {
    st() = ManagerState{};
}

} // namespace engine
