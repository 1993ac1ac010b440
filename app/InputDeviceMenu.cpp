// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InputDeviceMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "common/MenuMnemonics.h"
#include "measurement/audio/AudioDevices.h"

namespace ws {

namespace {

// A listing takes a fraction of a second, and a sound server tells of its sources as they come
// and go: the list is looked at this often, whether the menu is open or not.
constexpr int kPollMs = 100;

}  // namespace

InputDeviceMenu::InputDeviceMenu(QMenu& menu, AudioCapture& capture, AudioLibrary& library, QObject* parent)
    : QObject(parent), menu_(menu), capture_(capture), library_(library), group_(new QActionGroup(this)) {
    // Checking one device unchecks the others; none is checked until one is chosen.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &InputDeviceMenu::poll);
    connect(&menu_, &QMenu::aboutToShow, this, &InputDeviceMenu::aboutToShow);
    poll_.start();
}

bool InputDeviceMenu::showsItems(const std::vector<InputDeviceItem>& items) const {
    const QList<QAction*> shown = group_->actions();
    if (shown.size() != static_cast<qsizetype>(items.size())) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QAction* item = shown[static_cast<qsizetype>(i)];
        if (WithoutMnemonics(item->text()) != items[i].caption || item->data().toInt() != items[i].tag ||
            item->isChecked() != items[i].checked)
            return false;
    }
    return true;
}

void InputDeviceMenu::fill(const std::vector<InputDeviceItem>& items) {
    // The same list again leaves the menu as it is: one the user is choosing from with the
    // keyboard is not rebuilt under the keys.
    if (!items.empty() && showsItems(items)) {
        showDeviceHints();
        return;
    }
    menu_.clear();
    for (QAction* old : group_->actions()) group_->removeAction(old);
    QString usedKeys;
    for (const InputDeviceItem& device : items) {
        QAction* item = menu_.addAction(WithMnemonic(device.caption, usedKeys));
        item->setObjectName(device.name);
        item->setData(device.tag);
        item->setCheckable(true);
        item->setChecked(device.checked);
        group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { emit deviceChosen(item); });
        // A replayed recording's progress changes while it plays.
        connect(item, &QAction::hovered, this, [this, item] {
            AudioDeviceInfo info;
            if (library_.recordDeviceInfo(item->data().toInt(), info)) item->setStatusTip(DeviceHint(info));
            item->showStatusText();
        });
    }
    // An empty menu would not open at all, and say nothing of why.
    if (items.empty()) menu_.addAction(QStringLiteral("(no recording device)"))->setEnabled(false);
    showDeviceHints();
    if (const QString missing = capture_.RememberedDeviceMissing(); !missing.isEmpty()) emit statusText(missing);
}

void InputDeviceMenu::showDeviceHints() {
    AudioDeviceInfo info;
    for (QAction* item : group_->actions())
        if (library_.recordDeviceInfo(item->data().toInt(), info)) item->setStatusTip(DeviceHint(info));
}

void InputDeviceMenu::aboutToShow() {
    showDeviceHints();
    capture_.RefreshInputDevices();
}

void InputDeviceMenu::poll() {
    const InputDeviceUpdate update = capture_.PollInputDevices();
    if (!update.status.isEmpty()) emit statusText(update.status);
    if (update.items) fill(*update.items);
}

}  // namespace ws
