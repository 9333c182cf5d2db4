#include "game/shell/screens/SelectGameDialog.h"

namespace Velm {

SelectGameDialog::SelectGameDialog(const std::string& fileName) : FlyWidget_t(fileName, 0, true) {}

void SelectGameDialog::KeyUp(int key) {
    if (key != kKeyEscape && key != kKeyEnter) {
        FlyWidget_t::KeyUp(key);
        return;
    }
    // Once on its way out the box has answered; a second key changes nothing.
    if (flyState != kFlyingOut && flyState != kOut) ButtonDepress(kContinue);
}

}  // namespace Velm
