/*
 * Collects the functions that static constructors register for module entry and exit into two
 * fixed lists. Each list is sorted by ascending order and run when the module is entered or left.
 * A null function is ignored. A registration beyond capacity is reported on standard error and
 * dropped.
 */
#include "shell/sdk/module_init.h"

#include <algorithm>
#include <cstdio>

namespace Steinberg {
namespace {

struct OrderedFunction {
    ModuleFunction function;
    uint32 order;
};

// Registrations happen during static initialisation, so the lists are reached
// through functions rather than namespace-scope objects whose construction order
// across files is unspecified.
struct FunctionList {
    // Each list has room for this many functions, counted separately for initialisation and
    // termination.
    static constexpr int kCapacity = 32;
    OrderedFunction entries[kCapacity]{};
    int count = 0;

    void add(ModuleFunction function, uint32 order, const char* kind) {
        if (function == nullptr) return;
        if (count == kCapacity) {
            std::fprintf(stderr, "velto-plugin-shell: too many module %s functions\n", kind);
            return;
        }
        entries[count++] = {function, order};
    }

    void runInOrder() {
        // The stable sort keeps registration order among equal orders. For example, two functions
        // at order 50 run in the order their constructors ran.
        std::stable_sort(entries, entries + count,
                         [](const OrderedFunction& a, const OrderedFunction& b) { return a.order < b.order; });
        // The list is not cleared after running, so a second call runs every function again.
        for (int i = 0; i < count; ++i) entries[i].function();
    }
};

FunctionList& initFunctions() {
    static FunctionList list;
    return list;
}

FunctionList& termFunctions() {
    static FunctionList list;
    return list;
}

}  // namespace

ModuleInitializer::ModuleInitializer(ModuleFunction function, uint32 order) {
    initFunctions().add(function, order, "initialisation");
}

ModuleTerminator::ModuleTerminator(ModuleFunction function, uint32 order) {
    termFunctions().add(function, order, "termination");
}

bool InitModule() {
    initFunctions().runInOrder();
    return true;
}

bool DeinitModule() {
    termFunctions().runInOrder();
    return true;
}

}  // namespace Steinberg
