// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DesignPalette.h"

#include "common/Rgb.h"

namespace ws {

// Builds a light palette from one table of roles and colours, starting from a default-constructed
// QPalette, so a role the table leaves out keeps whatever that default gives it. A second pass
// then greys three of the text roles for disabled widgets.
QPalette designPalette() {
    const Rgb face{240, 240, 240};
    const Rgb disabledText{109, 109, 109};
    struct Role {
        QPalette::ColorRole role;
        Rgb colour;
    } const roles[] = {
        {QPalette::Window, face},
        {QPalette::WindowText, kBlack},
        {QPalette::Base, kWhite},
        {QPalette::AlternateBase, Rgb(245, 245, 245)},
        {QPalette::Text, kBlack},
        {QPalette::Button, face},
        {QPalette::ButtonText, kBlack},
        {QPalette::BrightText, kWhite},
        {QPalette::Light, kWhite},
        {QPalette::Midlight, Rgb(227, 227, 227)},
        {QPalette::Mid, Rgb(160, 160, 160)},
        {QPalette::Dark, Rgb(160, 160, 160)},
        {QPalette::Shadow, Rgb(105, 105, 105)},
        {QPalette::Highlight, Rgb(0, 120, 215)},
        {QPalette::HighlightedText, kWhite},
        {QPalette::ToolTipBase, Rgb(255, 255, 225)},
        {QPalette::ToolTipText, kBlack},
        {QPalette::PlaceholderText, disabledText},
        {QPalette::Link, Rgb(0, 0, 255)},
        {QPalette::LinkVisited, Rgb(128, 0, 128)},
    };
    QPalette palette;
    // Without a group argument, setColor writes the active, inactive and disabled groups alike.
    for (const Role& r : roles) palette.setColor(r.role, r.colour.toQColor());
    // This must follow the loop above, which would otherwise overwrite the grey with black in the
    // disabled group.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText.toQColor());
    return palette;
}

}  // namespace ws
