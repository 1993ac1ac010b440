// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers written and read back. The first 8 bytes are a double, the next one a count of
// decimals, the rest a text:
// - the shortest form of a finite value reads back to exactly that value;
// - under a mask of n decimals the written value reads back within half a unit of the last
//   decimal (and the rounding of the double itself);
// - any text that reads as a number has a shortest form that reads back to the same number.
#include <cmath>
#include <cstring>
#include <limits>

#include "FuzzSupport.h"
#include "common/NumberFormat.h"

using namespace ws;

namespace {

void checkShortest(double value) {
    const std::optional<double> back = numberFormat().parse(numberFormat().shortest(value));
    FUZZ_CHECK(back && *back == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double) + 1) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const int decimals = data[sizeof value] % 16;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + sizeof value + 1,
                                           static_cast<qsizetype>(size - sizeof value - 1));

    if (std::isfinite(value)) {
        checkShortest(value);
        const QString mask = decimals == 0 ? QStringLiteral("#0") : QStringLiteral("#0.") + QString(decimals, QLatin1Char('#'));
        const std::optional<double> written = numberFormat().parse(FormatFloat(mask, value));
        FUZZ_CHECK(written);
        const double allowed = 0.5 * std::pow(10.0, -decimals) + 4 * std::numeric_limits<double>::epsilon() * std::fabs(value);
        FUZZ_CHECK(std::fabs(*written - value) <= allowed);
    }
    // Masks of any shape never fail on any value.
    (void)FormatFloat(text, value);
    if (const std::optional<double> read = numberFormat().parse(text)) checkShortest(*read);
    return 0;
}
