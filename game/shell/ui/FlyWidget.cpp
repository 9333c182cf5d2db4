/*
 * Builds a dialog from one UI description file and animates it along a fixed path. The constructor
 * reads section "Main" for the begin, rest and end points, the speed and the frame, then builds
 * the child widgets through a UiDescription_t. Each update moves the centre one step along that
 * path: begin to rest while flying in, rest to end once a button, Esc or FlyOut starts the exit.
 * The button's id waits in pendingResult until the dialog reaches the end point. It is then copied
 * into mResult, and Update hands it to the dialog listener.
 */
#include "game/shell/ui/FlyWidget.h"

#include <cmath>

#include "engine/util/IniFile.h"
#include "game/shell/DataNumbers.h"
#include "game/shell/ui/GameUiHost.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UiStyleApply.h"
#include "game/shell/ui/UiValueReader.h"
#include "graphics/Image.h"
#include "resources/base/Paths.h"
#include "resources/base/StringUtils.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetFlags.h"

namespace Velm {

namespace {

constexpr int kKeySavePositions = 117;  // F6
// The id of a button press that names no button; ButtonDepress ignores it.
constexpr int kNoButton = -1;
// Where F6 writes a dialog's positions, below the data folder.
constexpr const char* kPositionsFolder = "positions/";

// "Position" when the file gives none (or a zero width).
constexpr int kDefaultX = 200;
constexpr int kDefaultY = 200;
constexpr int kDefaultWidth = 200;
constexpr int kDefaultHeight = 300;

// The fallback rectangle of a file without sections.
constexpr int kFallbackX = 400;
constexpr int kFallbackY = 300;
constexpr int kFallbackWidth = 200;
constexpr int kFallbackHeight = 250;

}  // namespace

// The file is read twice: here for section "Main", and again by the UiDescription_t for the
// element sections.
FlyWidget_t::FlyWidget_t(const std::string& fileName, int dialogId, bool modal) : BaseDialogWidget(dialogId, modal) {
    mWidgetFlagsMod.addFlags |= WIDGETFLAGS_MARK_DIRTY | WIDGETFLAGS_ALLOW_FOCUS;

    IniFile_t file;
    file.Load(fileName, true);
    if (file.GetSectionCount() > 0) {
        ReadMain(file.GetSection("Main"), fileName);
    } else {
        // When the file yields no section, the dialog flies from and to (400, -300). That point
        // lies above the top edge, so the dialog drops into place and rises away again.
        beginX = endX = kFallbackPointX;
        beginY = endY = kFallbackPointY;
        speed = kFallbackSpeed;
        Resize(kFallbackX, kFallbackY, kFallbackWidth, kFallbackHeight);
        restX = static_cast<float>(kFallbackX);
        restY = static_cast<float>(kFallbackY);
    }
    // Built after Resize so that the child widgets are added to a dialog that already has its
    // size.
    mDescription = std::make_unique<UiDescription_t>(fileName, this);
    flyState = kFlyingIn;
    // This needs mWidth and mHeight, so it must come after Resize. For example, a 200 x 300 dialog
    // centred on (400, -300) gets its top-left at (300, -450).
    CenterOn(beginX, beginY);
    flyInSoundPending = true;
    flyOutSoundPending = true;
}

FlyWidget_t::~FlyWidget_t() {
    // The description removes and deletes the child widgets it built, before the dialog goes.
    mDescription.reset();
    // The frame is about to be freed with mOwnedFrame, so the dialog must not keep pointing at it.
    if (mComponentImage == mOwnedFrame.get()) mComponentImage = nullptr;
}

void FlyWidget_t::ReadMain(const IniSection_t& main, const std::string& origin) {
    // A key out of range or malformed is reported and keeps its default.
    const std::string sectionName = "Main";
    // The flight values and the later keys share this reader. Their errors are reported, but they
    // never stop the Position check below.
    UiValueReader in(main, origin, sectionName);
    beginX = static_cast<float>(in.Coordinate("BeginX", 0));
    beginY = static_cast<float>(in.Coordinate("BeginY", 0));
    endX = static_cast<float>(in.Coordinate("EndX", 0));
    endY = static_cast<float>(in.Coordinate("EndY", 0));
    // With the range ±DataNumbers::kMaxCoordinate, a negative speed is accepted. Default 100
    // pixels per whole update.
    speed = in.Int("Speed", 100, -DataNumbers::kMaxCoordinate, DataNumbers::kMaxCoordinate);

    // Position gets its own reader, so that Failed() here reflects only the Position key.
    UiValueReader place(main, origin, sectionName);
    Rect position = place.RectValue("Position");
    // For example, a missing or malformed Position, or "10,10,0,40", gives the rectangle
    // 200,200,200,300.
    if (place.Failed() || position.width == 0) position = Rect(kDefaultX, kDefaultY, kDefaultWidth, kDefaultHeight);
    Resize(position.x, position.y, position.width, position.height);
    // StepToward uses restX and restY as the target for the centre. The resting dialog is
    // therefore centred on Position's x,y, not placed with its corner there.
    restX = static_cast<float>(position.x);
    restY = static_cast<float>(position.y);

    std::string text;
    main.GetString("Image", "", text);
    LoadFrameImage(TrimString(text));

    // A file without "ID" keeps the id the creator gave: several dialogs have their ids
    // only in code, and two dialogs sharing id 0 would kill each other when registered.
    if (main.HasKey("ID")) mId = in.Int("ID", mId);
    // Only the value 1 makes the dialog modal; 0, 2 or an absent key all clear it.
    mIsModal = in.Int("Modal", 0) == 1;
    main.GetString("Caption", "", text);
    mDialogHeader = TrimString(text);
    main.GetString("Text", "", text);
    mDialogLines = TrimString(text);
}

void FlyWidget_t::LoadFrameImage(const std::string& name) {
    // Reloading the same name is skipped only while an image is actually in place, so a failed
    // earlier load is tried again.
    if (name == imageName && mComponentImage != nullptr) return;
    if (mComponentImage == mOwnedFrame.get()) mComponentImage = nullptr;
    mOwnedFrame.reset();
    imageName = name;
    if (name.empty()) return;
    UiPicture_t picture = ResolveUiPicture(name, "", "Main");
    // Only an image resolved from its own file is owned here. Any other image is borrowed, and the
    // widget must not free it.
    if (picture.owned) mOwnedFrame.reset(picture.image);
    mComponentImage = picture.image;
}

// Integer halving: for example, x 300 and width 201 give centre 400.
float FlyWidget_t::GetCenterX() const { return static_cast<float>(mX + mWidth / 2); }

float FlyWidget_t::GetCenterY() const { return static_cast<float>(mY + mHeight / 2); }

void FlyWidget_t::CenterOn(float x, float y) {
    // Truncates toward zero: centring a 200-wide dialog on x 399.7 puts mX at 299.
    Resize(static_cast<int>(x) - mWidth / 2, static_cast<int>(y) - mHeight / 2, mWidth, mHeight);
}

bool FlyWidget_t::StepToward(float targetX, float targetY, float fraction) {
    const float cx = GetCenterX();
    const float cy = GetCenterY();
    float dx = targetX - cx;
    float dy = targetY - cy;
    // Both remaining and step are squared distances, so they can be compared without a second
    // root.
    const float remaining = dx * dx + dy * dy;
    const float length = std::sqrt(remaining);
    // At zero distance the direction stays (0, 0). The step length then becomes 0, and 0 <= 0
    // reports arrival.
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    }
    const float stepLength = static_cast<float>(speed) * fraction;
    const float nx = cx + dx * stepLength;
    const float ny = cy + dy * stepLength;
    const float step = (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy);
    // For example, centre (400, -300), target (400, 100), speed 10 and fraction 1: the move is 10
    // down, so step is 100 and remaining is 160000, and the centre moves to -290. Once 6 pixels
    // are left, 36 <= 100, and the centre snaps exactly onto the target.
    if (remaining <= step) {
        CenterOn(targetX, targetY);
        return true;
    }
    CenterOn(nx, ny);
    return false;
}

void FlyWidget_t::UpdateF(float fraction) {
    if (flyState == kFlyingIn) {
        // The sound plays on the first step of each flight only. Each of the two flags is set
        // once, in the constructor, so each flight sounds at most once per widget.
        if (flyInSoundPending) {
            PlayUiSound("flywindow");
            flyInSoundPending = false;
        }
        if (StepToward(restX, restY, fraction)) flyState = kResting;
    } else if (flyState == kFlyingOut) {
        if (flyOutSoundPending) {
            PlayUiSound("flywindow");
            flyOutSoundPending = false;
        }
        if (StepToward(endX, endY, fraction)) {
            flyState = kOut;
            // The result becomes visible only on arrival, so listeners never see it while the
            // dialog is still moving.
            mResult = pendingResult;
        }
    }
}

void FlyWidget_t::Update() {
    BaseDialogWidget::Update();
    if (flyState == kOut && mResult != kNoResult) {
        mResult = pendingResult;
        // Reported on every update while out, until the listener or a waiting caller removes the
        // widget.
        if (mDialogListener != nullptr) mDialogListener->DialogButtonDepress(mId, mResult);
    }
    GameUiHost* host = GameUiHost::Get();
    // The host's update mode decides who moves the dialog. Under smooth updating, the framework
    // calls UpdateF with fractions. Otherwise each whole update moves one full speed step.
    if (host == nullptr || !host->IsSmoothUpdating()) UpdateF(1.0f);
}

void FlyWidget_t::KeyUp(int key) {
    if (key == kKeyEscape) {
        PressCancel();
    } else if (key == kKeySavePositions) {
        SavePositions();
    }
}

bool FlyWidget_t::PressCancel() {
    // "Cancel" is tried before "Close". A hidden or disabled element falls through to the next
    // name.
    for (const char* name : {"Cancel", "Close"}) {
        auto* button = dynamic_cast<ButtonWidget*>(mDescription->FindWidget(name));
        if (button == nullptr || !button->mVisible || button->mDisabled) continue;
        // Once on its way out the dialog has answered; a second key changes nothing.
        if (flyState != kFlyingOut && flyState != kOut) ButtonDepress(button->mId);
        return true;
    }
    return false;
}

void FlyWidget_t::SavePositions() {
    // A developer's key: only with the debug file, and never into the content folder, which
    // the game only reads.
    GameUiHost* host = GameUiHost::Get();
    const std::string dataFolder = GetAppDataFolder();
    if (host == nullptr || !host->IsDebugMode() || dataFolder.empty()) return;
    std::string relative = mDescription->GetFileName();
    while (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) relative.erase(0, 1);
    const std::string target = dataFolder + kPositionsFolder + relative;
    // The nested folders are created before the write, because the copy's path may not exist yet.
    MakeFolders(GetFolderPart(target, false));
    mDescription->SavePositions(target);
}

// Pointer moves are ignored entirely, and the base's handling is not run.
void FlyWidget_t::MouseMove(int x, int y) {
    (void)x;
    (void)y;
}

void FlyWidget_t::FlyOut(int result) {
    // Calling this again while flying out replaces the pending result.
    pendingResult = result;
    flyState = kFlyingOut;
}

void FlyWidget_t::ButtonDepress(int id) {
    // Every other id, including a non-button element reported as a button, becomes the dialog's
    // result.
    if (id == kNoButton) return;
    PlayUiSound("MouseDown");
    FlyOut(id);
}

void FlyWidget_t::ButtonMouseEnter(int id) {
    // The hover sound plays only while resting, so buttons passing under the pointer during a
    // flight stay silent.
    if (id != kNoButton && flyState == kResting) PlayUiSound("MouseEnter");
}

}  // namespace Velm
