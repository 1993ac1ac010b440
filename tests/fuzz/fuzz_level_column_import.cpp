// SPDX-License-Identifier: GPL-3.0-or-later
// The level column import. The first byte picks the target (Ref or Level), the rest is the
// file. A refused file changes nothing; an imported one changes only the target column, and
// only with texts that read as numbers of zero or more.
#include "FuzzSupport.h"
#include "common/NumberFormat.h"
#include "table/LevelColumnFiles.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Files files;
    if (size == 0) return 0;
    const int column = data[0] % 2 == 0 ? ColRef : ColLevel;
    const QString input = files.write(QStringLiteral("input.txt"), data + 1, size - 1);

    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    const QStringList before = fuzz::cells(table);
    const bool imported = ImportLevelColumn(table, column, input).ok();
    FUZZ_CHECK(table.rowCount() == kDesignedTableRows);
    const QStringList after = fuzz::cells(table);
    for (int i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        FUZZ_CHECK(imported && i / kTableColumns > 0 && i % kTableColumns == column);
        const std::optional<double> value = numberFormat().parse(after[i]);
        FUZZ_CHECK(value && *value >= 0);
    }
    return 0;
}
