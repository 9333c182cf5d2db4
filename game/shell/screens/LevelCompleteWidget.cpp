/*
 * Runs the level-complete dialog from its construction to its close. The constructor fills and
 * hides the four value labels, moves the nine labels out of the dialog's children into
 * ownedLabels, stacks them, starts a 50-tick fade-in (255 / 5.1) and credits the time bonus to the
 * profile. Once the dialog rests, Update starts a particle burst on the first value label.
 * OnEmitterProgress then shows each label near its burst's end and starts the next burst. Draw
 * applies the fade's alpha to the Ok button, the detached labels and the bursts. Ok, Esc or Enter
 * starts the fade-out, and Update flies the dialog out with result 1 once the fade reaches zero.
 */
#include "game/shell/screens/LevelCompleteWidget.h"

#include "engine/particles/ParticleSystem.h"
#include "game/shell/DataNumbers.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/screens/ButtonColumn.h"
#include "game/shell/ui/GameUiHost.h"
#include "game/shell/ui/UiDescription.h"
#include "graphics/Graphics.h"
#include "resources/base/StringUtils.h"
#include "widgets/HyperlinkWidget.h"

namespace Velm {

namespace {

constexpr int kKeyEnter = 13;
constexpr int kOkButtonId = 0;
// The revealed label shows a little before its burst ends.
constexpr float kRevealAt = 0.95f;

void SetLabel(Widget* widget, int value) {
    // Only button widgets take the text; null or any other kind of widget is left as it is.
    if (auto* button = dynamic_cast<ButtonWidget*>(widget)) button->mLabel = FormatThousands(value);
}

// Stacks the widgets in the area given by the points nameXY (corner) and nameWH
// (size): one under the other without a gap above the first, each centred.
void ArrangeIn(UiDescription_t& description, const char* cornerName, const char* sizeName,
               const std::vector<Widget*>& widgets) {
    const Point* corner = description.FindPoint(cornerName);
    const Point* size = description.FindPoint(sizeName);
    // A missing point leaves the widgets where the description placed them.
    if (corner == nullptr || size == nullptr) return;
    ButtonColumn column(corner->x, corner->y, size->x, size->y);
    for (Widget* widget : widgets) {
        // Null entries, for elements the description lacks, are skipped.
        if (widget != nullptr) column.Add(widget);
    }
    column.Arrange(true, true, true, true);
}

}  // namespace

LevelCompleteWidget_t::LevelCompleteWidget_t(const std::string& fileName, const LevelResult& result)
        : FlyWidget_t(fileName, 0, true) {
    fade.Start(0.0f, 0.0f, 0.0f);
    fade.reached = true;
    levelScore = result[kLevelScoreIndex];
    timeBonus = result[kTimeBonusIndex];

    // The game's running total: the board has added the level's points to it when the level
    // ended; the time bonus joins it below.
    const Progress_t* progress = ProfileManager_t::Instance()->GetCurrentProgress();
    const int gameScore = progress != nullptr ? progress->totalScore : 0;
    scoreValue = Find("ScoreLblValue");
    timeValue = Find("TimeLblValue");
    totalValue = Find("TotalScoreLblValue");
    gameValue = Find("GameScoreLblValue");
    SetLabel(scoreValue, levelScore);
    SetLabel(timeValue, timeBonus);
    // Held at the largest int: the bonuses come from the stage settings, which a player can change.
    SetLabel(totalValue, DataNumbers::AddClamped(levelScore, timeBonus));
    // gameScore is read before CreditTimeBonus adds the bonus to the profile, so adding it here
    // counts it once; crediting first would show the bonus twice in this label.
    SetLabel(gameValue, DataNumbers::AddClamped(gameScore, timeBonus));

    // Entries 0 to 3 are the value labels and 4 to 7 their captions; ArrangeIn below picks them by
    // these positions, so the order must stay as it is.
    labels = {scoreValue,
              timeValue,
              totalValue,
              gameValue,
              Find("ScoreLbl"),
              Find("TimeLbl"),
              Find("TotalScoreLbl"),
              Find("GameScoreLbl"),
              Find("LevelLbl")};
    buttons = {Find("Ok")};
    reveal = {scoreValue, timeValue, totalValue, gameValue};
    for (Widget* value : reveal) {
        if (value != nullptr) value->SetVisible(false);
    }
    // The labels leave the dialog's children: DrawLabels draws them at the
    // dialog's fade.
    for (Widget* label : labels) {
        // A widget that is not a child, or is listed twice, is neither removed nor taken into
        // ownedLabels a second time.
        if (label == nullptr || !HasWidget(label)) continue;
        RemoveWidget(label);
        ownedLabels.emplace_back(label);
    }

    UiDescription_t& description = *GetDescription();
    ArrangeIn(description, "ButtonsXY", "ButtonsWH", {labels[4], labels[5], labels[6], labels[7]});
    ArrangeIn(description, "Buttons2XY", "Buttons2WH", {scoreValue, timeValue, totalValue, gameValue});

    // A step of 5.1 takes the alpha from 0 to 255 in 50 ticks.
    fade.Start(0.0f, 255.0f, kFadeStep);
    CreditTimeBonus();
}

// Emptied in the body, before any member or base is destroyed, because each burst holds this
// widget as its listener.
LevelCompleteWidget_t::~LevelCompleteWidget_t() { particles.Clear(); }

Widget* LevelCompleteWidget_t::Find(const char* name) { return GetDescription()->FindWidget(name); }

void LevelCompleteWidget_t::CreditTimeBonus() {
    // The flag keeps the credit and the save to one time, however often this is called.
    if (bonusCredited) return;
    bonusCredited = true;
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    profiles->AddTotalScore(timeBonus);
    profiles->Save();
}

bool LevelCompleteWidget_t::IsRevealed(int i) const {
    // Out-of-range indexes and missing entries count as not revealed.
    return i >= 0 && i < static_cast<int>(reveal.size()) && reveal[static_cast<size_t>(i)] != nullptr &&
           reveal[static_cast<size_t>(i)]->mVisible;
}

void LevelCompleteWidget_t::Update() {
    FlyWidget_t::Update();
    fade.Step();
    if (flyState == kResting) {
        if (fade.value == 0.0f) {
            // The fade is stepped before this check, so a value of 0 in the resting state ends the
            // dialog with result 1.
            FlyOut(1);
            return;
        }
        // Only the first burst starts here, once the dialog is resting; the later ones are chained
        // from OnEmitterProgress.
        if (burstPending) {
            burstPending = false;
            StartBurst(reveal[static_cast<size_t>(revealIndex)]);
        }
    }
    particles.Update();
}

void LevelCompleteWidget_t::UpdateF(float fraction) {
    FlyWidget_t::UpdateF(fraction);
    particles.AdvanceAll(fraction);
}

void LevelCompleteWidget_t::StartBurst(Widget* label) {
    // Cleared for each new burst so that OnEmitterProgress shows this burst's label once.
    revealed = false;
    // With no label no burst is made, so no progress callback arrives and no later label is
    // revealed; the sound still plays.
    if (label != nullptr) {
        auto burst = std::make_unique<ParticleSystem_t>();
        burst->LoadFile(kParticleFile);
        if (!burst->emitters.empty()) {
            // The last emitter spawns over the whole label.
            ParticleEmitter_t& area = *burst->emitters.back();
            area.graphs[ParticleEmitter_t::WIDTH].AddKey(0.0f, static_cast<float>(label->mWidth), true);
            area.graphs[ParticleEmitter_t::HEIGHT].AddKey(0.0f, static_cast<float>(label->mHeight), true);
        }
        // Centred on the label: a label at (100, 40) sized 120 by 30 puts the burst at (160, 55).
        burst->SetPosition(static_cast<float>(label->mX) + static_cast<float>(label->mWidth) * 0.5f,
                           static_cast<float>(label->mY) + static_cast<float>(label->mHeight) * 0.5f);
        burst->SetListener(this);
        particles.AddObject(std::move(burst));
    }
    PlayUiSound("scorecomplete");
}

void LevelCompleteWidget_t::OnEmitterProgress(int emitterIndex, float fraction) {
    (void)emitterIndex;
    // The emitter index is ignored, so progress from any emitter of the burst counts.
    if (!revealed && fraction > kRevealAt) {
        revealed = true;
        Widget* label = reveal[static_cast<size_t>(revealIndex)];
        if (label != nullptr) label->SetVisible(true);
    }
    // revealIndex stops at 3, the last of the four entries, so reveal is never read past its end;
    // the end of the fourth burst starts nothing.
    if (fraction == 1.0f && revealIndex < 3) {
        ++revealIndex;
        StartBurst(reveal[static_cast<size_t>(revealIndex)]);
    }
}

void LevelCompleteWidget_t::Draw(Graphics* g) {
    const int alpha = static_cast<int>(fade.value);
    g->PushState();
    g->ClearClipRect();
    g->tintImages = true;
    g->SetColor(Color(255, 255, 255, alpha));
    for (Widget* button : buttons) {
        // The Ok button takes the fade through its own alpha field, which is set before the base
        // class draws it.
        if (auto* ok = dynamic_cast<ButtonWidget*>(button)) ok->mAlpha = alpha;
    }
    FlyWidget_t::Draw(g);
    DrawLabels(g);
    // The colour is set again so that the particles are drawn at the fade's alpha, whatever the
    // label draws left behind.
    g->SetColor(Color(255, 255, 255, alpha));
    particles.Draw(g);
    g->PopState();
}

void LevelCompleteWidget_t::DrawLabels(Graphics* g) {
    const int alpha = static_cast<int>(fade.value);
    for (Widget* label : labels) {
        if (label == nullptr || !label->mVisible) continue;
        // Link labels are tested before button labels and take the alpha as a float.
        if (auto* link = dynamic_cast<HyperlinkWidget*>(label)) {
            link->mLinkAlpha = static_cast<float>(alpha);
        } else if (auto* button = dynamic_cast<ButtonWidget*>(label)) {
            button->mAlpha = alpha;
        }
        // The labels are no longer children, so each one is translated to its own position for its
        // draw and translated back afterwards.
        g->Translate(label->mX, label->mY);
        label->Draw(g);
        g->Translate(-label->mX, -label->mY);
    }
}

void LevelCompleteWidget_t::KeyUp(int key) {
    FlyWidget_t::KeyUp(key);
    // Both keys act as a press of Ok.
    if (key == kKeyEscape || key == kKeyEnter) ButtonDepress(kOkButtonId);
}

void LevelCompleteWidget_t::ButtonDepress(int id) {
    PlayUiSound("MouseDown");
    if (id == kOkButtonId) fade.Start(255.0f, 0.0f, -kFadeStep);
}

void LevelCompleteWidget_t::ButtonMouseEnter(int id) {
    // An id of -1 plays no sound.
    if (id != -1) PlayUiSound("MouseEnter");
}

}  // namespace Velm
