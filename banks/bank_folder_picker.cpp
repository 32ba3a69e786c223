/*
 * Holds one process-wide folder chooser in an atomic pointer; pickBankFolder clears its outputs,
 * fails with a fixed error when none is installed, and otherwise returns the chooser's answer.
 */
#include "banks/bank_folder_picker.h"

#include <atomic>

namespace velto {

namespace {
std::atomic<BankFolderPicker*> installedPicker{nullptr};
}

void installBankFolderPicker(BankFolderPicker* picker) { installedPicker.store(picker); }

bool pickBankFolder(std::string& path, std::string& error) {
    path.clear();
    error.clear();
    BankFolderPicker* picker = installedPicker.load();
    if (picker == nullptr) {
        error = "this build has no folder picker";
        return false;
    }
    return picker->pick(path, error);
}

}  // namespace velto
