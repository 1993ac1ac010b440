#pragma once
// The moment of printing as the printouts write it: the user's locale (not the program's number
// format), short date and long time.
#include <QDateTime>
#include <QString>

namespace ws {

struct PrintDate {
    QString date;
    QString time;
};

PrintDate FormatPrintDate(const QDateTime& moment);

}  // namespace ws
