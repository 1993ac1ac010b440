// SPDX-License-Identifier: GPL-3.0-or-later
// The table file reader: any file is either refused without changing the table, or read; what
// was read saves to a file that reads back to the same table (a second save gives equal bytes).
#include "FuzzSupport.h"
#include "table/TableFiles.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Files files;
    const QString input = files.write(QStringLiteral("input.vra"), data, size);

    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    const QStringList before = fuzz::cells(table);
    if (!LoadStringGrid(table, input).ok()) {
        FUZZ_CHECK(fuzz::cells(table) == before);
        return 0;
    }

    FUZZ_CHECK(SaveStringGrid(table, files.path(QStringLiteral("first.vra"))).ok());
    MeasurementState againState;
    LevelTable again(againState);
    again.resetToDefault();
    FUZZ_CHECK(LoadStringGrid(again, files.path(QStringLiteral("first.vra"))).ok());
    FUZZ_CHECK(again.rowCount() == table.rowCount());
    FUZZ_CHECK(SaveStringGrid(again, files.path(QStringLiteral("second.vra"))).ok());
    FUZZ_CHECK(files.read(QStringLiteral("first.vra")) == files.read(QStringLiteral("second.vra")));
    return 0;
}
