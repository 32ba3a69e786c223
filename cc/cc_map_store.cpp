#include "cc/cc_map_store.h"

#include <new>

namespace velto {

// Why freeing is safe. The reader advances `epoch` and only then loads
// `current`, and it keeps the map it loaded until its next advance. Say its
// last load of a map that is about to be replaced came right after advancing
// to e. That load reads the value before the editor's exchange, and both
// threads' operations here are sequentially consistent, so the epoch the
// editor reads after the exchange is at least e. The reader lets go of the map
// before advancing to e + 1; freeing waits for e + 2, one block of margin, and
// the acquire load that sees it orders the free after the reader's last use.
namespace {
constexpr std::uint64_t kEpochsUntilSafe = 2;
}

CcMapStore::~CcMapStore() {
    for (const Retired& entry : retired) delete entry.map;
    CcMap* last = current.load(std::memory_order_relaxed);
    if (last != &initial) delete last;
}

bool CcMapStore::publish(const CcMap& map) {
    CcMap* copy = new (std::nothrow) CcMap(map);
    if (copy == nullptr) return false;

    // Room for the entry this publish will retire is made before anything is
    // swapped, so running out of memory can neither leak the replaced map nor
    // leave a half-done publish behind.
    if (current.load(std::memory_order_relaxed) != &initial && retired.size() == retired.capacity()) {
        try {
            retired.reserve(retired.empty() ? 4 : retired.size() * 2);
        } catch (const std::bad_alloc&) {
            delete copy;
            return false;
        }
    }

    CcMap* replaced = current.exchange(copy, std::memory_order_seq_cst);
    const std::uint64_t readerEpoch = epoch.load(std::memory_order_seq_cst);
    if (replaced != &initial) retired.push_back(Retired{replaced, readerEpoch});
    sweep(readerEpoch);
    changed.store(true, std::memory_order_release);
    return true;
}

void CcMapStore::collect() { sweep(epoch.load(std::memory_order_acquire)); }

void CcMapStore::sweep(std::uint64_t readerEpoch) {
    std::size_t kept = 0;
    for (const Retired& entry : retired) {
        if (readerEpoch < entry.epoch + kEpochsUntilSafe) {
            retired[kept++] = entry;
        } else {
            delete entry.map;
        }
    }
    retired.resize(kept);
}

CcMapStore::BlockMap CcMapStore::beginBlock() {
    epoch.fetch_add(1, std::memory_order_seq_cst);
    // Clearing the flag before loading the map means a publish is never
    // reported without its map: one that lands in between is reported again
    // on the next block.
    const bool wasChanged = changed.exchange(false, std::memory_order_acquire);
    return BlockMap{current.load(std::memory_order_seq_cst), wasChanged};
}

}  // namespace velto
