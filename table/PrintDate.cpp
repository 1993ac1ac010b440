#include "table/PrintDate.h"

#include <QLocale>

namespace ws {

PrintDate FormatPrintDate(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    return PrintDate{locale.toString(moment.date(), QLocale::ShortFormat),
                     locale.toString(moment.time(), QLocale::LongFormat)};
}

}  // namespace ws
