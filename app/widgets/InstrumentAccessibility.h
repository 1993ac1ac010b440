// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive technology (a screen reader, through AT-SPI) learns of the instruments, which
// paint themselves and so tell nothing on their own:
//
//   instrument                 role          name               value
//   PointerMeter, Horizontal-  progress bar  its title          "12.3 mV", "-1.5 cent"; read-only number
//     Meter
//   ValueSlider                slider        its caption        "100 %"; a number it can be set to
//   RockerSwitch               check box     its caption        checked state; toggle and press act
//   ReadoutLabel               static text   its caption        the text shown
//   PaintBox (the views)       chart         its accessible     the reading its owner gives it
//                                            name
//   BevelPanel with a caption  static text    its caption        the reading its owner gives it
//     (the VALID lamp)                       ("VALID")          ("valid", "not valid")
//
// The description of each is its status-bar hint (its own or its panel's). The value, in words,
// is also the instrument's read-only text (AT-SPI's Text), which is where a screen reader on
// Linux finds it; meters and sliders give their number besides (AT-SPI's Value). Each instrument
// announces a new value, text or state as it shows it.
#include <QString>

class QObject;

namespace ws {

// Tells assistive technology that an instrument's reading in words went from before to after,
// so that a screen reader drops the words it read before. Nothing when they are the same.
void AnnounceReading(QObject* instrument, const QString& before, const QString& after);

// Makes the instruments' interfaces known to Qt; the instruments' constructors call it, so it
// is done before the first is asked for. Once per process, user-interface thread.
void EnsureInstrumentAccessibility();

}  // namespace ws
