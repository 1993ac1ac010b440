// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace ws {

// How every number is written into the table, a label or a file and read back: the decimal
// separator is always "." whatever the user's locale says, so table files travel between
// machines unchanged.
struct NumberFormat {
    QChar decimalSeparator = QLatin1Char('.');

    // Writes value under a mask: "#" an optional digit, "0" a forced digit, "." the decimal
    // separator, every other character copied. Rounds half away from zero on the value's shortest
    // decimal form (0.15 under "##.#" gives ".2"), drops trailing zero decimals and then the point,
    // writes no zero before the point under "#". A value that rounds to zero under an all-"#" mask
    // gives empty digits ("##.#" of 0.01 is "").
    QString format(QStringView mask, double value) const;

    // Reads a decimal number: blanks around, optional sign, digits, optional fraction and
    // exponent. Anything else is not a number.
    std::optional<double> parse(QStringView text) const;

    // parse() with a default for text that is not a number (0 for table cells).
    double toNumber(QStringView text, double fallback = 0.0) const {
        return parse(text).value_or(fallback);
    }

    // The shortest decimal form of value that reads back to the same double, without an exponent
    // and without trailing zeros: 12.3 -> "12.3", 12.0 -> "12", 0.5 -> "0.5".
    QString shortest(double value) const;
};

// The one number format of the program (no locale enters it).
inline const NumberFormat& numberFormat() {
    static const NumberFormat format;
    return format;
}

// Shorthands over numberFormat().
inline QString FormatFloat(QStringView mask, double value) { return numberFormat().format(mask, value); }
inline double TextToNumber(QStringView text, double fallback = 0.0) { return numberFormat().toNumber(text, fallback); }

}  // namespace ws
