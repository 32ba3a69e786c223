// Choosing a bank folder. The chooser itself is a dialog of the editor's
// process; the editor installs it here. Until one is installed, picking fails
// with "this build has no folder picker".
#pragma once

#include <string>

namespace velto {

class BankFolderPicker {
public:
    virtual ~BankFolderPicker() = default;
    // True with `path` set when a folder was chosen; false with `error` set
    // when the chooser failed, or with both empty when the user cancelled.
    virtual bool pick(std::string& path, std::string& error) = 0;
};

// Installs the editor's chooser (null removes it). The chooser must outlive
// its installation. Call on the controller's thread.
void installBankFolderPicker(BankFolderPicker* picker);

// Clears both outputs, then asks the installed chooser.
bool pickBankFolder(std::string& path, std::string& error);

}  // namespace velto
