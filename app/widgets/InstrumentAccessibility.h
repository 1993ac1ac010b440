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
//
// The description of each is its status-bar hint (its own or its panel's). Each instrument
// announces a new value or state as it shows it.
namespace ws {

// Makes the instruments' interfaces known to Qt; the instruments' constructors call it, so it
// is done before the first is asked for. Once per process, user-interface thread.
void EnsureInstrumentAccessibility();

}  // namespace ws
