// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ws {
namespace {

// Turns numbers into text by a mask of "#", "0" and "." and reads typed numbers back. Formatting
// splits the mask into a layout, writes the magnitude as shortest decimal digits, and then rounds,
// trims and pads those digits as text before the sign, prefix and suffix go on. Parsing rewrites
// the input with a plain point for from_chars, so both directions use the same decimalSeparator.
bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.'); }

// The layout of a mask: literal text around the digits, and how many digits are forced.
struct MaskLayout {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;  // '0' placeholders from the first '0' up to the point
    int decimals = 0;          // placeholders after the point
    int minDecimals = 0;       // up to and including the last '0' after the point
    bool hasPoint = false;
};

// "0.0## V" gives one forced integer digit, three decimals of which one is forced, and the suffix
// " V".
MaskLayout parseMask(QStringView mask) {
    MaskLayout layout;
    int first = -1, last = -1;
    for (int i = 0; i < mask.size(); ++i) {
        if (isPlaceholder(mask[i])) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A mask without placeholders is all prefix, and the number still follows it, rounded to an
    // integer.
    if (first < 0) {
        layout.prefix = mask.toString();
        return layout;
    }
    layout.prefix = mask.left(first).toString();
    int integerPlaceholders = 0, firstForcedInteger = -1;
    int decimalPlaceholders = 0;
    for (int i = first; i <= last; ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('.')) {
            // Only the first point counts; later ones are dropped.
            if (!layout.hasPoint) layout.hasPoint = true;
            continue;
        }
        if (!isPlaceholder(c)) {
            layout.suffix += c;  // a literal between placeholders goes after the number
            continue;
        }
        if (!layout.hasPoint) {
            if (c == QLatin1Char('0') && firstForcedInteger < 0) firstForcedInteger = integerPlaceholders;
            ++integerPlaceholders;
        } else {
            ++decimalPlaceholders;
            if (c == QLatin1Char('0')) layout.minDecimals = decimalPlaceholders;
        }
    }
    layout.suffix += mask.mid(last + 1).toString();
    // Each placeholder after the first "0" is forced too: "#0#" has three, the first "0" at index
    // 1, so at least two digits show.
    layout.minIntegerDigits = firstForcedInteger < 0 ? 0 : integerPlaceholders - firstForcedInteger;
    layout.decimals = decimalPlaceholders;
    return layout;
}

std::string shortestFixed(double magnitude) {
    // Large enough for any finite double: the longest fixed forms, near the smallest magnitudes,
    // take under 330 characters.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Rounds the decimal digits "integer.fraction" to `decimals` places, half away from zero.
void roundDecimal(std::string& integer, std::string& fraction, int decimals) {
    if (static_cast<int>(fraction.size()) <= decimals) return;
    // Only the first dropped digit decides. As the digits are the shortest decimal form, 1.005 to
    // two places gives 1.01, although the stored binary value lies slightly below 1.005.
    const bool up = fraction[static_cast<size_t>(decimals)] >= '5';
    fraction.resize(static_cast<size_t>(decimals));
    if (!up) return;
    for (int i = decimals - 1; i >= 0; --i) {
        char& d = fraction[static_cast<size_t>(i)];
        if (d != '9') {
            ++d;
            return;
        }
        d = '0';
    }
    for (int i = static_cast<int>(integer.size()) - 1; i >= 0; --i) {
        char& d = integer[static_cast<size_t>(i)];
        if (d != '9') {
            ++d;
            return;
        }
        d = '0';
    }
    // Reached only when every digit was a 9: 99.96 to one place has become 00.0 and now gets its
    // leading 1, making 100.0.
    integer.insert(integer.begin(), '1');
}

}  // namespace

QString NumberFormat::format(QStringView mask, double value) const {
    const MaskLayout layout = parseMask(mask);
    if (std::isnan(value)) return layout.prefix + QStringLiteral("NAN") + layout.suffix;
    if (std::isinf(value)) return layout.prefix + (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF")) + layout.suffix;

    // The sign is left out here and decided after rounding.
    const std::string digits = shortestFixed(std::fabs(value));
    const auto point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    roundDecimal(integer, fraction, layout.decimals);

    // Zeros under "#" places go, those under forced places stay: 2.500 under "0.0##" becomes 2.5.
    while (static_cast<int>(fraction.size()) > layout.minDecimals && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (static_cast<int>(fraction.size()) < layout.minDecimals)
        fraction.append(static_cast<size_t>(layout.minDecimals) - fraction.size(), '0');
    // The leading zero goes as well unless the mask forces it, so 0.5 under "#.0" shows as .5.
    const auto firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    if (static_cast<int>(integer.size()) < layout.minIntegerDigits)
        integer.insert(0, static_cast<size_t>(layout.minIntegerDigits) - integer.size(), '0');

    // Judged on the rounded digits, so -0.004 under "0.00" shows as 0.00 without a minus sign.
    const bool isZero = integer.find_first_not_of('0') == std::string::npos &&
                        fraction.find_first_not_of('0') == std::string::npos;
    QString text = layout.prefix;
    if (value < 0 && !isZero) text += QLatin1Char('-');
    text += QString::fromLatin1(integer.data(), static_cast<qsizetype>(integer.size()));
    // With no decimals left the separator is omitted too: 5 under "0.##" is just 5.
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    return text + layout.suffix;
}

std::optional<double> NumberFormat::parse(QStringView text) const {
    const QStringView t = text.trimmed();
    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    // Past the end this yields a null character, which is no digit, sign or exponent letter, so
    // the scans below stop without bounds checks.
    const auto at = [&](qsizetype k) { return k < t.size() ? t[k] : QChar(); };
    qsizetype k = 0;
    bool negative = false;
    if (at(k) == QLatin1Char('+') || at(k) == QLatin1Char('-')) {
        // The sign stays out of s because from_chars refuses a leading plus; it is applied to the
        // result.
        negative = at(k) == QLatin1Char('-');
        ++k;
    }
    int mantissaDigits = 0;
    // isDigit also accepts digits of other scripts, which the cast to char would garble, hence the
    // ASCII limit.
    while (at(k).isDigit() && at(k).unicode() < 128) { s += static_cast<char>(at(k).unicode()); ++k; ++mantissaDigits; }
    if (at(k) == decimalSeparator) {
        s += '.';
        ++k;
        while (at(k).isDigit() && at(k).unicode() < 128) { s += static_cast<char>(at(k).unicode()); ++k; ++mantissaDigits; }
    }
    // A digit on either side of the separator is enough: "5." and ".5" pass, a lone separator does
    // not.
    if (mantissaDigits == 0) return std::nullopt;
    if (at(k) == QLatin1Char('e') || at(k) == QLatin1Char('E')) {
        s += 'e';
        ++k;
        if (at(k) == QLatin1Char('+') || at(k) == QLatin1Char('-')) { s += static_cast<char>(at(k).unicode()); ++k; }
        int exponentDigits = 0;
        while (at(k).isDigit() && at(k).unicode() < 128) { s += static_cast<char>(at(k).unicode()); ++k; ++exponentDigits; }
        if (exponentDigits == 0) return std::nullopt;
    }
    // Anything left over, such as a unit or a grouping mark, refuses the whole text.
    if (k != t.size()) return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // "1e999" is well formed but out of range, and ends here.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

QString NumberFormat::shortest(double value) const {
    // Catches negative zero too, which would otherwise read "-0".
    if (value == 0.0) return QStringLiteral("0");
    QString text = QString::fromStdString(shortestFixed(value));
    if (decimalSeparator != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

}  // namespace ws
