/*
 * Adapts the resource manager's throwing getters into fetches that return true or false, and
 * forwards the string table calls to the application's string lookup and popup.
 */
#include "game/shell/screens/AppResourceSource.h"

#include "app/VelmAppBase.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImage.h"
#include "resources/ResourceManager.h"

namespace Velm {

bool AppResourceSource::FetchFont(const std::string& id, Font*& font) {
    try {
        font = mManager.GetFontThrow(id);
        // A null font also counts as not found.
        return font != nullptr;
    } catch (const ResourceManagerException&) {
        return false;
    }
}

bool AppResourceSource::FetchImage(const std::string& id, Image*& image) {
    try {
        SharedImageHandle handle = mManager.GetImageThrow(id);
        image = handle.GetImage();
        // Only the raw pointer leaves this method; the handle is let go before returning.
        handle.Release();
        return image != nullptr;
    } catch (const ResourceManagerException&) {
        return false;
    }
}

bool AppResourceSource::FetchSound(const std::string& id, int& sound) {
    try {
        sound = mManager.GetSoundThrow(id);
        // Any sound id that is returned counts as found; only an exception means failure.
        return true;
    } catch (const ResourceManagerException&) {
        return false;
    }
}

std::string AppStringTable::GetString(const std::string& id) { return mApp.GetString(id); }

void AppStringTable::ShowError(const std::string& text) { mApp.Popup(text); }

}  // namespace Velm
