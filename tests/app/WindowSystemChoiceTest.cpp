// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/WindowSystemChoice.h"

namespace ws {
namespace {

// A Wayland desktop that runs XWayland gets the X11 platform; a user's own choice, and every other
// desktop, keep Qt's choice.
TEST(WindowSystemChoiceTest, XWaylandWhereBothAreThereAndTheUserChoseNothing) {
    // An empty platform stands for no preference. The rows expect "xcb" where a Wayland sign
    // (WAYLAND_DISPLAY, or XDG_SESSION_TYPE saying wayland) and DISPLAY come together, unless
    // QT_QPA_PLATFORM has a value or the arguments carry the platform option, in its one-dash or
    // two-dash form. An empty QT_QPA_PLATFORM counts as no choice, and "platform.vra" must not
    // pass for the option.
    const struct {
        const char* name;
        QStringList arguments;
        std::vector<std::pair<const char*, const char*>> environment;
        const char* platform;
    } cases[] = {
        {"Wayland with XWayland", {"wheelsight"}, {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
        {"a Wayland session named only by its type", {"wheelsight", "--demo"}, {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
        {"Wayland without XWayland", {"wheelsight"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {"X11", {"wheelsight"}, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, ""},
        {"no desktop", {"wheelsight"}, {}, ""},
        {"QT_QPA_PLATFORM set", {"wheelsight"}, {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, ""},
        {"QT_QPA_PLATFORM empty", {"wheelsight"}, {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
        {"-platform wayland", {"wheelsight", "-platform", "wayland", "--demo"}, {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}}, ""},
        {"--platform=wayland", {"wheelsight", "--platform=wayland"}, {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}}, ""},
        {"a table file named like the option's value", {"wheelsight", "platform.vra"}, {{"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}}, "xcb"},
    };
    for (const auto& c : cases) {
        // Starts empty and gets only the row's variables, so the desktop that runs the tests
        // cannot change a result.
        QProcessEnvironment environment;
        for (const auto& [key, value] : c.environment) environment.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        // QByteArray compares null and empty as equal, so either one satisfies a row that expects
        // "".
        EXPECT_EQ(PreferredPlatform(c.arguments, environment), QByteArray(c.platform)) << c.name;
    }
}

}  // namespace
}  // namespace ws
