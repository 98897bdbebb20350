// Helper of the kill test: saves record k, k+1, k+2, ... into the store of DIR as fast as it can and
// reports each finished save by writing k (4 bytes) to stdout, until it is killed.
//   save_kill_child DIR K

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "data/DataManager.h"
#include "engine/core/DataDir.h"
#include "tests/data/save/KillRecords.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine::setDataDir(argv[1]);
    const pid_t parent = getppid();
    DataManager data;
    for (std::uint32_t k = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
         getppid() == parent; ++k) {
        DataManager::setCur(killRecord(k));
        if (!DataManager::saveData(true)) return 3;
        if (write(STDOUT_FILENO, &k, sizeof k) != sizeof k) return 4;
    }
    return 0;
}
