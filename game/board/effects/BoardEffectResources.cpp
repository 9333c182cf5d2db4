#include "game/board/effects/BoardEffectResources.h"

#include "engine/sound/SoundApi.h"

namespace {

// The board's effect sounds have no description of their own: the "base" description plays
// each with the wave file of its name, as the play screen's other sounds.
class EngineSoundPlayer : public BoardSoundPlayer {
public:
    int Play(const std::string& name) override { return Sound::PlaySoundAs("base", name.c_str()); }
    bool IsPlaying(int handle) override { return handle != 0 && Sound::IsSoundPlaying(handle); }
};

EngineSoundPlayer gEngineSoundPlayer;
BoardSoundPlayer* gSoundPlayer = nullptr;

}  // namespace

BoardEffectResources& GetBoardEffectResources() {
    static BoardEffectResources resources;
    return resources;
}

BoardSoundPlayer& GetBoardSoundPlayer() { return gSoundPlayer != nullptr ? *gSoundPlayer : gEngineSoundPlayer; }

void SetBoardSoundPlayer(BoardSoundPlayer* player) { gSoundPlayer = player; }
