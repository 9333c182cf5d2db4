/*
 * Stands in for the application behind the play screen: screen requests such as sounds, music,
 * screen switches, dialogs, dialog kills and level errors are appended to public vectors, while
 * queries answer from public fields. A test first sets fields such as openIds, flags, adventure,
 * debug or openFails, then drives the screen and inspects the vectors directly or through Count
 * and Opened. Requests with nothing worth observing do nothing, and the screen size is fixed at
 * 1024 by 768.
 */
#pragma once

// A host for the play screen that records what the screen asks of the application: sounds,
// windows, screen switches and music. Shared by the screen tests and the screen benchmark.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/board/screen/BoardHost.h"
#include "game/shell/BonusSettings.h"
#include "game/shell/MusicPlaylist.h"
#include "game/shell/StageCatalogue.h"

namespace screentest {

struct OpenedDialog {
    Velm::BoardDialog kind;
    Velm::BoardDialogRequest request;
};

class RecordingHost : public Velm::BoardHost {
public:
    std::vector<std::string> sounds;
    std::vector<OpenedDialog> dialogs;
    std::vector<int> switches;
    std::vector<int> killed;
    std::vector<std::string> errors;
    // StopMusic adds "stop" to the same list as track files, so the order of stops and plays can
    // be checked.
    std::vector<std::string> music;
    std::map<std::string, bool> flags;
    std::set<int> openIds;  // dialogs that count as registered
    bool adventure = false;
    bool openFails = false;
    bool debug = false;
    bool messageBoxOpen = false;  // one of the application's message boxes is over the board
    StageCatalogue_t* catalogue = nullptr;
    Velm::BonusSettings bonus;
    MusicPlaylist_t playlist;
    int openCount = 0;

    int PlaySound(const std::string& name) override {
        sounds.push_back(name);
        return 0;
    }
    void FadeOutSoundEffects() override {}
    void StopMusic() override { music.push_back("stop"); }
    void PlayMusicTrack(const std::string& file, void (*)()) override { music.push_back(file); }
    void SwitchScreen(int code) override { switches.push_back(code); }
    bool OpenDialog(const Velm::BoardDialogRequest& request, Velm::DialogListener*) override {
        // With openFails set, the request is neither recorded nor counted, and the screen sees the
        // open fail.
        if (openFails) return false;
        dialogs.push_back({request.kind, request});
        ++openCount;
        return true;
    }
    // Only ids a test places in openIds count, because OpenDialog does not add to this set.
    bool IsDialogOpen(int id) override { return openIds.count(id) != 0; }
    bool IsMessageBoxOpen() override { return messageBoxOpen; }
    void KillDialog(int id) override { killed.push_back(id); }
    // operator[] inserts an unknown name as false, so unset flags read false and the map grows by
    // that name.
    bool ReadDialogFlag(int, const std::string& name) override { return flags[name]; }
    void CloseTip(bool) override {}
    void ShowLevelError(const std::string& key, const std::string& detail) override {
        errors.push_back(key + ": " + detail);
    }
    // Always -1, whatever score is given.
    int InsertHighScore(const std::string&, int, int, int) override { return -1; }
    void TellGameOverPlace(bool) override {}
    void SetFocus(Velm::Widget*) override {}
    void SetDefaultCursor() override {}
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
    bool IsDebugMode() override { return debug; }
    bool IsControlDown() override { return false; }
    bool IsSmoothUpdating() override { return false; }
    bool IsAdventureMode() override { return adventure; }
    StageCatalogue_t* GetStageCatalogue() override { return catalogue; }
    const Velm::BonusSettings& GetBonusSettings() override { return bonus; }
    // Points to the member, so it is valid only as long as this host lives.
    MusicPlaylist_t* GetMusicPlaylist() override { return &playlist; }
    Velm::Image* GetResourceImage(int) override { return nullptr; }

    // Counts exact matches only: with sounds a, b, a, Count("a") returns 2.
    int Count(const std::string& sound) const {
        int n = 0;
        for (const std::string& s : sounds) n += s == sound ? 1 : 0;
        return n;
    }
    // True if any recorded dialog has that kind, however many were opened.
    bool Opened(Velm::BoardDialog kind) const {
        for (const OpenedDialog& d : dialogs) {
            if (d.kind == kind) return true;
        }
        return false;
    }
};

}  // namespace screentest
