/*
 * Maps the widget type names of UI description files to style kinds and reads one style section
 * into a UiStyle_t according to its kind. UiStyleKindFromType picks the kind. ReadUiStyle then
 * reads only that kind's keys through a UiValueReader, which trims, parses, range-checks and logs
 * each value. Keys a kind does not read keep UiStyle_t's defaults. When any value was malformed
 * the whole style is dropped, so the caller skips it.
 */
#include "game/shell/ui/UiStyle.h"

#include "game/shell/DataNumbers.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/ui/UiValueReader.h"

namespace Velm {

// Exact, case-sensitive match against the table; several types share a kind (DialogButton and
// Button give Button, Link and NumberLabel give Label). On no match kind is left untouched and
// false is returned.
bool UiStyleKindFromType(const std::string& type, UiStyleKind* kind) {
    static const struct {
        const char* type;
        UiStyleKind kind;
    } kTypes[] = {
            {"DialogButton", UiStyleKind::Button}, {"Button", UiStyleKind::Button}, {"RadioButton", UiStyleKind::Radio},
            {"CheckBox", UiStyleKind::CheckBox},   {"Slider", UiStyleKind::Slider}, {"Link", UiStyleKind::Label},
            {"NumberLabel", UiStyleKind::Label},   {"ListBox", UiStyleKind::List},  {"Edit", UiStyleKind::Edit},
    };
    for (const auto& entry : kTypes) {
        if (type == entry.type) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

namespace {

// An absent Font key passes an empty name to the resource lookup.
int ReadFontId(const UiValueReader& in) { return GetResourceIdByName(in.String("Font").c_str()); }

// Keys shared by the Button and Radio kinds: four state rectangles, four image names, the finger
// flag, the label colours and the font.
void ReadButtonKeys(UiValueReader& in, UiStyle_t& style) {
    style.normalRect = in.RectValue("NormalRect");
    style.overRect = in.RectValue("OverRect");
    style.downRect = in.RectValue("DownRect");
    style.disabledRect = in.RectValue("DisabledRect");
    style.image = in.String("Image");
    style.overImage = in.String("OverImage");
    style.downImage = in.String("DownImage");
    style.disabledImage = in.String("DisabledImage");
    style.doFinger = in.Flag("DoFinger");
    style.labelColor = in.Colour("COLOR_LABEL");
    style.labelHiliteColor = in.Colour("COLOR_LABEL_HILITE");
    style.fontId = ReadFontId(in);
}

// Keys shared by the List and Edit kinds.
void ReadTextColours(UiValueReader& in, UiStyle_t& style) {
    style.fontId = ReadFontId(in);
    style.textColor = in.Colour("COLOR_TEXT");
    style.hiliteColor = in.Colour("COLOR_HILITE");
    style.bkgColor = in.Colour("COLOR_BKG");
}

}  // namespace

// Every key of the kind is read even after one fails, so each bad value in the section is logged
// before null is returned.
std::unique_ptr<UiStyle_t> ReadUiStyle(const IniSection_t& section, UiStyleKind kind, const std::string& origin,
                                       const std::string& sectionName) {
    std::unique_ptr<UiStyle_t> style(new UiStyle_t());
    style->kind = kind;
    UiValueReader in(section, origin, sectionName);
    switch (kind) {
        case UiStyleKind::Button: ReadButtonKeys(in, *style); break;
        case UiStyleKind::Radio:
            ReadButtonKeys(in, *style);
            style->uncheckedRect = in.RectValue("UncheckedRect");
            style->checkedRect = in.RectValue("CheckedRect");
            break;
        case UiStyleKind::CheckBox:
            style->image = in.String("Image");
            style->uncheckedRect = in.RectValue("UncheckedRect");
            style->checkedRect = in.RectValue("CheckedRect");
            style->doFinger = in.Flag("DoFinger");
            break;
        case UiStyleKind::Slider:
            style->imageTrack = in.String("ImageTrack");
            style->imageThumb = in.String("ImageThumb");
            style->doFinger = in.Flag("DoFinger");
            break;
        case UiStyleKind::Label:
            style->fontId = ReadFontId(in);
            style->color = in.Colour("Color");
            style->overColor = in.Colour("OverColor");
            // UnderLine is clamped to 0..kScreenHeight silently, while UnderOffset and the shadow
            // offsets outside the screen's range are logged and fail the style: UnderLine=-3 gives
            // 0, but ShadowX beyond kScreenWidth drops the style.
            style->underLine = in.Size("UnderLine", 0, DataNumbers::kScreenHeight);
            style->underOffset = in.Int("UnderOffset", 0, -DataNumbers::kScreenHeight, DataNumbers::kScreenHeight);
            style->shadowX = in.Int("ShadowX", 0, -DataNumbers::kScreenWidth, DataNumbers::kScreenWidth);
            style->shadowY = in.Int("ShadowY", 0, -DataNumbers::kScreenHeight, DataNumbers::kScreenHeight);
            style->shadowColor = in.Colour("ShadowColor");
            style->doFinger = in.Flag("DoFinger");
            // Align takes any int; no range is checked.
            style->align = in.Int("Align", 0);
            style->wrappedDraw = in.Flag("WrappedDraw");
            break;
        case UiStyleKind::List: ReadTextColours(in, *style); break;
        case UiStyleKind::Edit:
            ReadTextColours(in, *style);
            style->outlineColor = in.Colour("COLOR_OUTLINE");
            break;
    }
    // One bad value anywhere drops the whole style, not just that key.
    if (in.Failed()) return nullptr;
    return style;
}

}  // namespace Velm
