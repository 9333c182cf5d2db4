/*
 * Holds the options fly-in's controls and applies them. Five controls are found by name in the
 * description, and each may be missing and is then skipped. The constructor fills the sliders from
 * the current profile (or from the application when there is none), sets engine groups 1 and 3
 * from the application's volumes, and sets the boxes from the application's state. Slider moves
 * write to the profile, the application and the engine group at once. Box changes only check 3D
 * and full screen, except the cursor, which applies at once. OK reads the boxes, switches the
 * screen mode, flies out and saves; Esc flies out and saves too.
 */
#include "game/shell/screens/OptionsDialog.h"

#include "engine/sound/SoundApi.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/ui/UiDescription.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

namespace Velm {

namespace {
// Engine sound groups take volumes 0..100.
int GroupVolume(double volume) { return static_cast<int>(volume * 100); }
}  // namespace

OptionsDialog::OptionsDialog(const std::string& fileName, GameApp* application)
        : FlyWidget_t(fileName, 0, true), app(application) {
    mBackgroundInsets = Insets();
    mContentInsets = Insets();
    UiDescription_t* ui = GetDescription();
    musicVolume = dynamic_cast<Slider*>(ui->FindWidget("MusicVolume"));
    effectVolume = dynamic_cast<Slider*>(ui->FindWidget("EffectVolume"));
    mode3D = dynamic_cast<Checkbox*>(ui->FindWidget("3DMode"));
    fullScreen = dynamic_cast<Checkbox*>(ui->FindWidget("FullScreen"));
    customCursor = dynamic_cast<Checkbox*>(ui->FindWidget("CustomCursor"));

    const Profile_t* profile = ProfileManager_t::Instance()->GetCurrentProfile();
    // Without a current profile the sliders show the application's volumes.
    const double music = profile != nullptr ? profile->musicVolume : app->GetMusicVolume();
    const double effects = profile != nullptr ? profile->effectVolume : app->GetSfxVolume();
    if (musicVolume != nullptr) {
        musicVolume->SetValue(music);
    }
    if (effectVolume != nullptr) {
        effectVolume->SetValue(effects);
    }
    // The engine groups follow the application's volumes, not the profile's.
    Sound::SetGroupVolume(1, GroupVolume(app->GetSfxVolume()));
    Sound::SetGroupVolume(3, GroupVolume(app->GetMusicVolume()));
    if (mode3D != nullptr) {
        if (mode3D != nullptr) mode3D->SetChecked(app->Is3DAccelerated(), false);
    }
    if (fullScreen != nullptr) {
        fullScreen->SetChecked(!app->mIsWindowed, false);
    }
    if (customCursor != nullptr) {
        customCursor->SetChecked(app->mCustomCursorsEnabled, false);
    }
}

void OptionsDialog::SliderValueChanged(int id, double value) {
    Profile_t* profile = ProfileManager_t::Instance()->GetCurrentProfile();
    if (id == kMusicSlider) {
        if (profile != nullptr) {
            profile->musicVolume = static_cast<float>(value);
        }
        // The application takes the value first; the group volume is then read back from it.
        app->SetMusicVolume(value);
        Sound::SetGroupVolume(3, GroupVolume(app->GetMusicVolume()));
    } else if (id == kEffectSlider) {
        if (profile != nullptr) {
            profile->effectVolume = static_cast<float>(value);
        }
        app->SetSfxVolume(value);
        Sound::SetGroupVolume(1, GroupVolume(app->GetSfxVolume()));
        // No click sound while the slider is dragged, so a drag does not repeat it on every step.
        if (effectVolume == nullptr || !effectVolume->mDragging) {
            app->PlaySound("MouseDown", true);
        }
    }
}

void OptionsDialog::CheckboxChecked(int id, bool checked) {
    app->PlaySound("MouseDown", true);
    // Only ticking 3D on a machine where it is not recommended is questioned; unticking passes
    // silently.
    if (id == k3DBox && checked && !app->Is3DAccelerationRecommended()) {
        if (app->Is3DAccelerationSupported()) {
            // The card test passed with a warning: the player is told so, the box stays ticked
            // and OK switches the drawing over.
            app->ShowMessageBox(kNotRecommendedBox);
        } else {
            // Refused: the box shows the drawing in force again.
            if (mode3D != nullptr) mode3D->SetChecked(app->Is3DAccelerated(), false);
            app->ShowMessageBox(kNotSupportedBox);
        }
    } else if (id == kFullScreenBox && !checked && app->mForceFullscreen) {
        // A game forced to full screen refuses a window: message box 7, then the box is ticked
        // again.
        app->ShowMessageBox(7);
        fullScreen->SetChecked(true, true);
    } else if (id == kCursorBox) {
        app->EnableCustomCursors(checked);
    }
}

void OptionsDialog::KeyUp(int key) {
    if (key != kKeyEsc) {
        FlyWidget_t::KeyUp(key);
        return;
    }
    // Once flying out, a repeated Esc neither flies out again nor saves again.
    if (flyState == kFlyingOut || flyState == kOut) return;
    FlyOut(kCancelled);
    // Saved even on Esc, because volumes and the cursor were already applied.
    ProfileManager_t::Instance()->Save();
}

void OptionsDialog::ButtonDepress(int id) {
    app->PlaySound("MouseDown", true);
    // Every button plays the click, but only OK acts here; nothing is passed to the base class.
    if (id != kOkButton) {
        return;
    }
    // A missing box keeps the current state, so OK does not change that setting.
    const bool wantFullScreen = fullScreen != nullptr ? fullScreen->IsChecked() : !app->mIsWindowed;
    const bool want3D = mode3D != nullptr ? mode3D->IsChecked() : app->Is3DAccelerated();
    // SwitchScreenMode takes "windowed", hence the negation.
    app->SwitchScreenMode(!wantFullScreen, want3D, false);
    if (customCursor != nullptr) {
        app->EnableCustomCursors(customCursor->IsChecked());
    }
    FlyOut(kOkButton);
    ProfileManager_t::Instance()->Save();
}

}  // namespace Velm
