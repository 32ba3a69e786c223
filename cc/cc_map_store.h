// Hands CC maps from the thread that edits them to one real-time reader
// without locks. The editing side publishes immutable copies; the reader picks
// up the current one at the start of each processing block; replaced copies are
// freed only once the reader's epoch shows it can no longer hold them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/cc_map.h"

namespace velto {

class CcMapStore {
public:
    // What the reader gets at the start of a block: the map to use for the
    // whole block, and whether a map was published since the previous block.
    struct BlockMap {
        const CcMap* map;
        bool changed;
    };

    // A replaced map and the reader epoch observed when it was replaced.
    struct Retired {
        CcMap* map;
        std::uint64_t epoch;
    };

    CcMapStore() = default;
    ~CcMapStore();
    CcMapStore(const CcMapStore&) = delete;
    CcMapStore& operator=(const CcMapStore&) = delete;

    // Editing thread. Makes a copy of `map` current. False when memory for the
    // copy or its later retirement could not be had; nothing changes then.
    bool publish(const CcMap& map);

    // Editing thread. Frees the replaced maps the reader can no longer hold.
    void collect();

    // Editing thread. Replaced maps still waiting to be freed.
    std::size_t retiredCount() const { return retired.size(); }

    // Reading thread, once at the start of every processing block. The map
    // returned stays valid until the next call; using it any longer, or from
    // any other thread, is unsafe.
    BlockMap beginBlock();

private:
    void sweep(std::uint64_t readerEpoch);

    CcMap initial;  // the empty map readers see until the first publish; never freed
    std::atomic<CcMap*> current{&initial};
    std::atomic<std::uint64_t> epoch{0};  // advanced only by the reader
    std::atomic<bool> changed{false};
    std::vector<Retired> retired;  // touched by the editing thread alone
};

}  // namespace velto
