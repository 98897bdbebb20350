#include "engine/core/SmallPool.h"

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MV_SMALLPOOL_PASS_THROUGH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MV_SMALLPOOL_PASS_THROUGH 1
#endif

#if !defined(MV_SMALLPOOL_PASS_THROUGH)
#include <sys/mman.h>
#endif

namespace engine::smallpool {

namespace {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 48; // up to 768 bytes

std::size_t classOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}
std::size_t blockBytes(std::size_t cls) {
    return (cls + 1) * kGranule;
}

std::atomic<std::size_t> g_runsMade{0};
std::atomic<std::size_t> g_runsIdle{0};
} // namespace

RunStats runStats() {
    return {g_runsMade.load(std::memory_order_relaxed), g_runsIdle.load(std::memory_order_relaxed)};
}

#if defined(MV_SMALLPOOL_PASS_THROUGH)
// Under the address sanitizer every block comes from the general allocator, so a use after release is
// caught; runs only count what is asked for.
namespace {
thread_local Run* t_open = nullptr;
}

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (Run* r = t_open; r && classOf(size) < kClasses) r->m_used += blockBytes(classOf(size));
    return ::operator new(size);
}
void release(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

Run::Run(std::size_t) : m_outer(t_open) {
    t_open = this;
}
Run::~Run() {
    t_open = m_outer;
}

bool runsLaidOut() {
    return false;
}

#else

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Runs are cut from one address range reserved up front (pages are only used once touched), in slabs that
// each hold runs of one size: whether a released block lies in a run, and in which, is then an address
// comparison and a division, with no header in front of any block.
constexpr std::size_t kSlabShift = 18; // 256 KB
constexpr std::size_t kSlabBytes = std::size_t(1) << kSlabShift;
constexpr std::size_t kRegionBytes = std::size_t(1) << 30;
constexpr std::size_t kSlabs = kRegionBytes / kSlabBytes;
constexpr std::size_t kRunGranule = 64;
static_assert(kMaxRunBytes <= kSlabBytes);

struct Slab {
    unsigned char* start = nullptr;
    std::size_t runBytes = 0;
    uint32_t count = 0;
    // Per run: blocks not yet released, plus one while its scope is open; 0 when idle.
    std::atomic<uint32_t>* live = nullptr;
    // Idle runs as bits (a run released on any thread sets its bit; the slab's thread takes them back).
    std::atomic<uint64_t>* idle = nullptr;
    std::atomic<uint32_t> idleCount{0};
};

struct FreeBlock {
    FreeBlock* next;
};

// The slabs of one size this thread cuts runs from, in address order, and how far the newest is cut.
struct RunSize {
    std::vector<Slab*> slabs;
    uint32_t next = 0;
};

struct Lists {
    FreeBlock* free[kClasses] = {};
    Run* open = nullptr;
    std::unordered_map<std::size_t, RunSize> runSizes;
};

// Never freed: blocks may outlive the thread that made them (and static objects die late).
Lists& lists() {
    thread_local Lists* l = new Lists();
    return *l;
}

// "Nowhere" until the range is reserved: no address a program has lies that far up, so the range test of
// release() fails for every block.
std::atomic<uintptr_t> g_regionBase{UINTPTR_MAX - kRegionBytes};
std::atomic<Slab*> g_slabs[kSlabs];
std::mutex g_regionMutex;
std::size_t g_slabsUsed = 0;
bool g_regionTried = false;

// A new slab of runs of `runBytes`, or null when the range is used up or could not be reserved.
Slab* newSlab(std::size_t runBytes) {
    std::lock_guard<std::mutex> lock(g_regionMutex);
    if (!g_regionTried) {
        g_regionTried = true;
        void* p = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) g_regionBase.store(reinterpret_cast<uintptr_t>(p), std::memory_order_release);
    }
    if (g_regionBase.load(std::memory_order_relaxed) == UINTPTR_MAX - kRegionBytes || g_slabsUsed == kSlabs)
        return nullptr;
    auto* s = new Slab();
    s->start = reinterpret_cast<unsigned char*>(g_regionBase.load(std::memory_order_relaxed)) +
               g_slabsUsed * kSlabBytes;
    s->runBytes = runBytes;
    s->count = uint32_t(kSlabBytes / runBytes);
    s->live = new std::atomic<uint32_t>[s->count]();
    s->idle = new std::atomic<uint64_t>[(s->count + 63) / 64]();
    g_slabs[g_slabsUsed++].store(s, std::memory_order_release);
    return s;
}

// Called when the last block of a run (or its scope) went: the run waits for the next of its size.
void idleRun(Slab* s, uint32_t index) {
    s->idle[index / 64].fetch_or(uint64_t(1) << (index % 64), std::memory_order_release);
    s->idleCount.fetch_add(1, std::memory_order_release);
    g_runsIdle.fetch_add(1, std::memory_order_relaxed);
}

// The idle run lowest in memory, if any: instances spawned one after another then lie in address order
// (as in a fresh slab), which the hardware reads ahead best, and the runs in use stay packed low.
bool takeIdleRun(const RunSize& rs, Slab*& slab, uint32_t& index) {
    for (Slab* s : rs.slabs) {
        if (s->idleCount.load(std::memory_order_acquire) == 0) continue;
        for (uint32_t w = 0; w * 64 < s->count; ++w) {
            uint64_t bits = s->idle[w].load(std::memory_order_acquire);
            while (bits) {
                const uint64_t bit = bits & (~bits + 1);
                if (s->idle[w].fetch_and(~bit, std::memory_order_acq_rel) & bit) {
                    s->idleCount.fetch_sub(1, std::memory_order_relaxed);
                    g_runsIdle.fetch_sub(1, std::memory_order_relaxed);
                    slab = s;
                    index = w * 64 + uint32_t(__builtin_ctzll(bit));
                    return true;
                }
                bits = s->idle[w].load(std::memory_order_acquire);
            }
        }
    }
    return false;
}

void dropRunReference(Slab* s, uint32_t index) {
    if (s->live[index].fetch_sub(1, std::memory_order_acq_rel) == 1) idleRun(s, index);
}

// Cuts a fresh chunk into blocks of one class and returns the first.
void* refill(Lists& l, std::size_t cls) {
    const std::size_t block = blockBytes(cls);
    const std::size_t count = kChunkBytes / block;
    auto* chunk = static_cast<unsigned char*>(::operator new(count* block));
    for (std::size_t i = 1; i + 1 < count; ++i)
        reinterpret_cast<FreeBlock*>(chunk + i * block)->next =
            reinterpret_cast<FreeBlock*>(chunk + (i + 1) * block);
    reinterpret_cast<FreeBlock*>(chunk + (count - 1) * block)->next = l.free[cls];
    l.free[cls] = reinterpret_cast<FreeBlock*>(chunk + block);
    return chunk;
}

} // namespace

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    const std::size_t cls = classOf(size);
    if (cls >= kClasses) return ::operator new(size);
    Lists& l = lists();
    if (Run* r = l.open) {
        const std::size_t block = blockBytes(cls);
        r->m_used += block;
        if (std::size_t(r->m_end - r->m_next) >= block) {
            void* p = r->m_next;
            r->m_next += block;
            static_cast<Slab*>(r->m_slab)->live[r->m_index].fetch_add(1, std::memory_order_relaxed);
            return p;
        }
    }
    if (FreeBlock* b = l.free[cls]) {
        l.free[cls] = b->next;
        return b;
    }
    return refill(l, cls);
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    const std::size_t cls = classOf(size);
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - g_regionBase.load(std::memory_order_relaxed);
    if (offset < kRegionBytes) { // cut from a run: it is done with once all its blocks are
        Slab* s = g_slabs[offset >> kSlabShift].load(std::memory_order_acquire);
        dropRunReference(s, uint32_t(std::size_t(static_cast<unsigned char*>(p) - s->start) / s->runBytes));
        return;
    }
    Lists& l = lists();
    auto* b = static_cast<FreeBlock*>(p);
    b->next = l.free[cls];
    l.free[cls] = b;
}

Run::Run(std::size_t bytes) {
    Lists& l = lists();
    m_outer = l.open;
    l.open = this;
    if (bytes == 0 || bytes > kMaxRunBytes) return;
    bytes = (bytes + kRunGranule - 1) / kRunGranule * kRunGranule;
    RunSize& rs = l.runSizes[bytes];
    Slab* slab = nullptr;
    uint32_t index = 0;
    if (!takeIdleRun(rs, slab, index)) {
        if (rs.slabs.empty() || rs.next == rs.slabs.back()->count) {
            Slab* fresh = newSlab(bytes);
            if (!fresh) return;
            rs.slabs.push_back(fresh);
            rs.next = 0;
        }
        slab = rs.slabs.back();
        index = rs.next++;
        g_runsMade.fetch_add(1, std::memory_order_relaxed);
    }
    slab->live[index].store(1, std::memory_order_relaxed); // the open scope's own hold
    m_slab = slab;
    m_index = index;
    m_begin = m_next = slab->start + std::size_t(index) * bytes;
    m_end = m_begin + bytes;
}

Run::~Run() {
    lists().open = m_outer;
    if (m_slab) dropRunReference(static_cast<Slab*>(m_slab), m_index);
}

bool runsLaidOut() {
    static const bool laidOut = [] {
        const Run probe(kRunGranule);
        return probe.begin() != nullptr;
    }();
    return laidOut;
}

#endif

} // namespace engine::smallpool
