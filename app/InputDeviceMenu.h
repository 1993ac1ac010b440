// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's "Input Device" menu (SelectInputDevice1): one radio item per recording
// device, named Device0, Device1, ... with the device index as data. Opening it shows the list at
// once and reads the system's devices anew on the device thread; the items follow when the answer
// comes. A sound server's sources are followed whether the menu is open or not. The remembered
// device starts when it appears (AudioCapture). Each item's status-bar
// hint tells the device's rate and notice (how far a replayed recording has played).
#include <QObject>
#include <QTimer>
#include <vector>

#include "measurement/AudioCapture.h"
#include "measurement/audio/AudioLibrary.h"

class QAction;
class QActionGroup;
class QMenu;

namespace ws {

class InputDeviceMenu : public QObject {
    Q_OBJECT
public:
    // menu is owned by the window; capture and library outlive this object.
    InputDeviceMenu(QMenu& menu, AudioCapture& capture, AudioLibrary& library, QObject* parent = nullptr);

    // Puts items in place of the menu's devices, unless it shows them already.
    void fill(const std::vector<InputDeviceItem>& items);
    // Gives each device whose rate or notice is known its hint.
    void showDeviceHints();

signals:
    // A device item was clicked (and is checked): the window's ActionAudioInputsChange.
    void deviceChosen(const QAction* item);
    // For the status bar: the sound server does not answer.
    void statusText(const QString& text);

private:
    void aboutToShow();
    void poll();
    bool showsItems(const std::vector<InputDeviceItem>& items) const;

    QMenu& menu_;
    AudioCapture& capture_;
    AudioLibrary& library_;
    QActionGroup* group_;
    QTimer poll_;
};

}  // namespace ws
