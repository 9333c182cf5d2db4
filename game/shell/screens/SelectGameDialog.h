#pragma once

#include <string>

#include "game/shell/ui/FlyWidget.h"

namespace Velm {

// "A game in progress" ("UI/SelectGame.txt", dialog 303): go on with the saved game
// ("Continue", 1) or start a new one ("New", 2). A new game erases what the saved one holds,
// so only a click on "New" chooses it: Esc and Enter answer Continue, the choice that keeps
// everything. The main menu is its listener and gives it the keyboard. Main thread.
class SelectGameDialog : public FlyWidget_t {
public:
    enum { kContinue = 1, kNewGame = 2 };
    static constexpr int kKeyEnter = 13;

    explicit SelectGameDialog(const std::string& fileName);

    void KeyUp(int key) override;
};

}  // namespace Velm
