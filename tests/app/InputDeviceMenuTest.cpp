// SPDX-License-Identifier: GPL-3.0-or-later
// The "Input Device" menu over a private PulseAudio daemon: a source the server gains is listed
// without the menu being opened. Skipped where no daemon can start.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include "tests/PrivateSoundServer.h"
#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "app/InputDeviceMenu.h"
#include "common/MenuMnemonics.h"

namespace ws {
namespace {

QStringList captions(const QMenu& menu) {
    QStringList shown;
    for (const QAction* item : menu.actions()) shown << WithoutMnemonics(item->text());
    return shown;
}

TEST(InputDeviceMenuTest, ASourceLoadedWhileTheProgramRunsIsListedWithoutOpeningTheMenu) {
    PrivateSoundServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);
    FakeCapture fakes(*library, notifier, -1, QString());
    QMenu menu;
    InputDeviceMenu devices(menu, fakes.capture, *library);
    devices.fill(fakes.capture.BuildInputDeviceMenu(false));
    ASSERT_TRUE(captions(menu).contains("Monitor of Null Output")) << captions(menu).join(", ").toStdString();

    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second-Probe"});
    ASSERT_TRUE(pactl.waitForFinished(10000) && pactl.exitCode() == 0);
    QElapsedTimer waited;
    waited.start();
    while (!captions(menu).contains("Monitor of Second-Probe") && waited.elapsed() < 2000) QTest::qWait(20);
    EXPECT_LT(waited.elapsed(), 2000) << captions(menu).join(", ").toStdString();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(captions(menu).indexOf("Monitor of Second-Probe"), 1) << "the server's sources come first";

    // Opening the menu reads PortAudio's devices anew; the same list again leaves the very items
    // in place, so that keys pressed in the open menu act on what they were pressed on.
    const QList<QAction*> after = menu.actions();
    const QPointer<QAction> first = after.front();  // deleted when the menu is rebuilt
    emit menu.aboutToShow();
    QTest::qWait(100);
    waited.restart();
    while (fakes.capture.ListingInputDevices() && waited.elapsed() < 5000) QTest::qWait(20);
    QTest::qWait(300);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(menu.actions(), after);
    fakes.capture.FreeLibrary();
}

}  // namespace
}  // namespace ws
