// SPDX-License-Identifier: GPL-3.0-or-later
// The generator file import. The first byte picks the cap set (fields 3 to 6), the rest is the
// file. A refused file changes nothing; an imported one changes only the Level column.
#include "FuzzSupport.h"
#include "table/LevelColumnFiles.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Files files;
    if (size == 0) return 0;
    const int field = 3 + data[0] % 4;
    const QString input = files.write(QStringLiteral("input.vrg"), data + 1, size - 1);

    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    const QStringList before = fuzz::cells(table);
    const bool imported = ImportGeneratorColumn(table, field, input).ok();
    FUZZ_CHECK(table.rowCount() == kDesignedTableRows);
    const QStringList after = fuzz::cells(table);
    for (int i = 0; i < after.size(); ++i) {
        const bool levelCell = i / kTableColumns > 0 && i % kTableColumns == ColLevel;
        FUZZ_CHECK((imported && levelCell) || after[i] == before[i]);
    }
    return 0;
}
