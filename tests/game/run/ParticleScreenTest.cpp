// The particle effects as a player sees them: the real game, headless on the virtual clock,
// plays the first level of the simple road (two tiles). On the board the change tool's flashes
// are started on a tile through the board's own handler of the tool, then the pair is removed
// (each tile's removal burst) and the level-complete window counts up (its first burst). After
// every update the frame is drawn twice through the game's drawing path, once as it is and once
// with that effect's particles left out; the pixels that differ are the effect's. Each effect
// must show over many frames and spread as it goes.
//
// VELM_PARTICLE_FRAMES=folder writes every fifth frame of each effect there as PNG, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "game/board/effects/EffectMultiply.h"
#include "graphics/MemoryImage.h"
#include "tests/game/run/PlayerScripts.h"
#include "tests/game/run/RunSupport.h"
#include "tests/game/run/ScreenCompare.h"
#include "widgets/WidgetManager.h"

namespace {

using runtest::PlayerRun;
using Velm::BoardWidjet_t;
using Velm::GameScreenId;

// A pixel belongs to the effect when it differs this much in a colour channel from the frame
// without it, and the effect shows in a frame with this many such pixels.
constexpr int kPixelDistance = 16;
constexpr int kShownPixels = 40;
// Shown in at least this many updates (a fifth of a second: twelve frames at 60 a second) and
// grown by this much across them.
constexpr int kLeastShownUpdates = 20;
constexpr int kLeastGrowth = 40;

// The effect's pixels in one frame.
struct Frame {
    int update = 0;
    int pixels = 0;
    int extent = 0;  // the larger side of the box around them
};

struct Watched {
    explicit Watched(const char* name) : what(name) {}
    const char* what;
    std::vector<Frame> frames;
    bool ended = false;
};

// The particle systems an effect object runs.
std::vector<ParticleSystem_t*> SystemsOf(DrawObject* object) {
    std::vector<ParticleSystem_t*> systems;
    if (auto* system = dynamic_cast<ParticleSystem_t*>(object)) systems.push_back(system);
    if (auto* burst = dynamic_cast<EffectMultiply*>(object)) systems.push_back(&burst->system);
    if (auto* change = dynamic_cast<EffectBonusChange*>(object)) {
        for (const auto& flash : change->bursts) systems.push_back(&flash->system);
    }
    return systems;
}

bool Holds(const ObjectsManager& list, const DrawObject* object) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.At(i) == object) return true;
    }
    return false;
}

class ParticleRun : public PlayerRun {
public:
    // The frame as drawn now, and the same frame without the particles of these systems.
    Frame Sample(const std::vector<ParticleSystem_t*>& systems, const char* what) {
        Frame frame;
        frame.update = GetUpdateCount();
        auto* screen = dynamic_cast<Velm::MemoryImage*>(mWidgetManager->mImage);
        if (screen == nullptr || systems.empty()) return frame;
        goldentest::Picture with;
        with.width = screen->GetWidth();
        with.height = screen->GetHeight();
        mWidgetManager->MarkAllDirty();
        mWidgetManager->DrawScreen();
        const uint32_t* bits = screen->GetBits();
        with.pixels.assign(bits, bits + static_cast<size_t>(with.width) * with.height);

        std::vector<std::pair<ParticleEmitter_t*, Velm::Image*>> textures;
        for (ParticleSystem_t* system : systems) {
            for (const auto& emitter : system->emitters) {
                textures.emplace_back(emitter.get(), emitter->texture);
                emitter->texture = nullptr;  // an emitter without a texture draws nothing
            }
        }
        mWidgetManager->MarkAllDirty();
        mWidgetManager->DrawScreen();
        bits = screen->GetBits();
        for (const auto& [emitter, texture] : textures) emitter->texture = texture;
        mWidgetManager->MarkAllDirty();

        int left = with.width, top = with.height, right = -1, bottom = -1;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const size_t at = static_cast<size_t>(y) * with.width + x;
                if (goldentest::ChannelDistance(with.pixels[at], bits[at]) < kPixelDistance) continue;
                ++frame.pixels;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (frame.pixels > 0) frame.extent = std::max(right - left, bottom - top) + 1;
        const char* folder = std::getenv("VELM_PARTICLE_FRAMES");
        if (folder != nullptr && ++mSaved[what] % 5 == 1) {
            std::filesystem::create_directories(folder);
            goldentest::WritePng(std::string(folder) + "/" + what + "-" + std::to_string(frame.update) + ".png", with);
        }
        return frame;
    }

private:
    std::map<std::string, int> mSaved;
};

// Empty when the effect showed over enough updates and spread; else what it did.
std::string Verdict(const Watched& watched) {
    std::vector<Frame> shown;
    for (const Frame& frame : watched.frames) {
        if (frame.pixels >= kShownPixels) shown.push_back(frame);
    }
    std::string story;
    for (const Frame& frame : watched.frames) {
        story += " " + std::to_string(frame.update) + ":" + std::to_string(frame.pixels) + "px/" +
                 std::to_string(frame.extent);
    }
    if (static_cast<int>(shown.size()) < kLeastShownUpdates)
        return "shown in " + std::to_string(shown.size()) + " updates of " + std::to_string(watched.frames.size()) +
               " (update:pixels/extent):" + story;
    int widest = 0;
    for (const Frame& frame : shown) widest = std::max(widest, frame.extent);
    if (widest - shown.front().extent < kLeastGrowth)
        return "did not spread: from " + std::to_string(shown.front().extent) + " to at most " +
               std::to_string(widest) + " pixels:" + story;
    return std::string();
}

TEST(ParticleScreen, TheChangeFlashesTheRemovalBurstsAndTheLevelCompleteBurstSpreadOverManyFrames) {
    if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    Watched flash("change-flash"), removal("removal-burst"), complete("level-complete-burst");
    {
        const runtest::RunHome home;
        runtest::Watchdog watchdog(300, "the particle road");
        ParticleRun run;
        runtest::ScriptedPlayer player(false);
        DrawObject* flashObject = nullptr;
        std::vector<DrawObject*> removalObjects;
        DrawObject* completeBurst = nullptr;
        run.afterLoading = runtest::ShortSimple;
        run.script = [&](PlayerRun&) {
            auto* board = dynamic_cast<BoardWidjet_t*>(run.GetScreen(GameScreenId::Board));
            if (!flash.ended) {
                if (flashObject == nullptr) {
                    Velm::Layout_t* layout = board != nullptr ? board->CurrentLayout() : nullptr;
                    if (layout == nullptr || !run.Shown(GameScreenId::Board) ||
                        board->boardState != BoardWidjet_t::kStatePlaying ||
                        run.GetDialog(Velm::BoardDialogId::kLevelName) != nullptr) {
                        player(run);
                        return;
                    }
                    // The change tool used on the first tile, as the layout reports it.
                    const std::vector<Velm::LayoutCell_t*> tiles = {&layout->Cell(0)};
                    board->OnChangeBonusUsed(&tiles, nullptr);
                    for (int i = 0; i < board->listA.Count(); ++i) {
                        if (dynamic_cast<EffectBonusChange*>(board->listA.At(i)) != nullptr)
                            flashObject = board->listA.At(i);
                    }
                    if (flashObject == nullptr) {
                        flash.ended = true;
                        return;
                    }
                }
                if (!Holds(board->listA, flashObject)) {
                    flash.ended = true;
                    return;
                }
                flash.frames.push_back(run.Sample(SystemsOf(flashObject), flash.what));
                return;
            }
            if (!removal.ended) {
                if (removalObjects.empty()) {
                    player(run);  // clicks the pair
                    for (int i = 0; board != nullptr && i < board->listA.Count(); ++i) {
                        if (dynamic_cast<EffectMultiply*>(board->listA.At(i)) != nullptr)
                            removalObjects.push_back(board->listA.At(i));
                    }
                    if (removalObjects.empty()) return;
                }
                std::vector<ParticleSystem_t*> systems;
                for (DrawObject* object : removalObjects) {
                    if (!Holds(board->listA, object)) continue;
                    for (ParticleSystem_t* system : SystemsOf(object)) systems.push_back(system);
                }
                if (systems.empty()) {
                    removal.ended = true;
                    return;
                }
                removal.frames.push_back(run.Sample(systems, removal.what));
                return;
            }
            if (!complete.ended) {
                auto* done =
                        dynamic_cast<Velm::LevelCompleteWidget_t*>(run.GetDialog(Velm::BoardDialogId::kLevelComplete));
                if (done == nullptr) return;
                if (completeBurst == nullptr) completeBurst = done->GetBurst(0);
                if (completeBurst == nullptr) return;
                // The first value's burst, until the next one takes its place.
                if (done->GetBurst(0) != completeBurst) {
                    complete.ended = true;
                    run.Shutdown();
                    return;
                }
                complete.frames.push_back(run.Sample(SystemsOf(completeBurst), complete.what));
            }
        };
        run.Run("", 120 * 1000);
        ASSERT_FALSE(run.timedOut) << "the road did not come to the level-complete window's second burst";
    }
    for (const Watched* watched : {&flash, &removal, &complete}) {
        SCOPED_TRACE(watched->what);
        ASSERT_TRUE(watched->ended) << "the effect was not reached";
        const std::string verdict = Verdict(*watched);
        EXPECT_TRUE(verdict.empty()) << watched->what << " " << verdict;
        int shown = 0, widest = 0;
        for (const Frame& frame : watched->frames) {
            if (frame.pixels >= kShownPixels) ++shown;
            widest = std::max(widest, frame.extent);
        }
        std::printf("%s: shown in %d of %zu updates, up to %d pixels wide\n", watched->what, shown,
                    watched->frames.size(), widest);
    }
}

}  // namespace
