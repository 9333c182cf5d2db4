#pragma once

#include <string>

namespace Velm {

// What the game's dialogs need of the game's application object: its one way of playing
// sounds, its update mode and whether the developer's keys work. The application implements
// it and installs itself at construction; without one, sounds are silent, whole updates are
// assumed and the developer's keys do nothing. Main thread only.
class GameUiHost {
public:
    virtual ~GameUiHost() = default;

    // Plays a sound by name through the engine's sound system: with asBase, the "base"
    // description with name as its wave file; otherwise the description called name.
    // The engine's handle, 0 when nothing plays.
    virtual int PlaySound(const std::string& name, bool asBase) = 0;
    // True when the framework delivers fractional updates between whole ones (UpdateF), so a
    // widget must not also move itself on the whole update.
    virtual bool IsSmoothUpdating() = 0;
    // True when the debug file was found at start-up: the developer's keys work.
    virtual bool IsDebugMode() = 0;

    // The installed host, or null.
    static GameUiHost* Get();
    static void Set(GameUiHost* host);
};

// Plays through the installed host; 0 without one.
int PlayUiSound(const std::string& name, bool asBase = true);

}  // namespace Velm
