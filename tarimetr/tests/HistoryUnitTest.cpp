// "Historie spojení" without its window: its own filters over the log loaded once, the totals, the
// chart's kind, the export, and updating only after a new load.
#include "TestSupport.h"

#include <tarimetr/ConnectionLog.h>
#include <tarimetr/HistoryUnit.h>
#include <tarimetr/PosixLogFile.h>

#include <testing/TempDir.h>

#include <gtest/gtest.h>

using namespace tarimetr;

TEST(HistoryUnit, StartsFromThePanelFiltersWithoutReadingTheLogAgainAndExports)
{
    testsupport::TempDir dir("tarimetr-history");
    TarimetrSettings settings;
    test::RecordingPrompts prompts;
    test::MemoryExportFile files;
    PosixLogFile log;
    settings.soubor = dir.File("protokol.txt");
    // Monday 2 March 2026 09:00 for 0:00:30 (peak, 2,80 Kč) and Saturday 7 March 20:00 for 0:01:00
    // (off-peak, 1,10 Kč).
    const std::int64_t monday = test::PragueTime(2026, 3, 2, 9, 0, 0);
    const std::int64_t saturday = test::PragueTime(2026, 3, 7, 20, 0, 0);
    ASSERT_TRUE(AppendLogRecord(log, settings.soubor, {monday, monday + 30, 2, 0, false, 280}, prompts));
    ASSERT_TRUE(AppendLogRecord(log, settings.soubor, {saturday, saturday + 60, 2, 0, false, 110}, prompts));
    AnalysisPanel panel(settings, prompts);
    ASSERT_EQ(panel.LoadLogAndShow(LocalTimeOf(monday)), LogLoadResult::Loaded);

    HistoryUnit unit(panel, settings, prompts, files);
    unit.Open();
    EXPECT_EQ(unit.view.monthSel, 3);
    EXPECT_EQ(unit.view.years.at(static_cast<std::size_t>(unit.view.yearSel)), "2026");
    ASSERT_EQ(unit.view.rows.size(), 2u);
    EXPECT_EQ(unit.view.totals, "Spojení: 2   čas: 0:01:30   účtováno: 0:03:00   cena: 3,90 Kč");
    EXPECT_EQ(unit.view.bars.size(), 31u); // the days of March

    // The log changes on disk; the filters count what was loaded.
    dir.Write("protokol.txt", "");
    unit.OnWeekdaySelected(9);
    ASSERT_EQ(unit.view.rows.size(), 1u);
    EXPECT_EQ(unit.view.rows[0].price, 110u);
    EXPECT_EQ(panel.Filters().filtrDenVTydnu, 0); // the panel keeps its own
    unit.OnChartKind(ChartKind::Months);
    ASSERT_EQ(unit.view.bars.size(), 1u);
    EXPECT_EQ(unit.view.bars[0].label, "3/26");

    prompts.files = {"/out/vikend.csv"};
    unit.OnExport();
    EXPECT_EQ(files.files["/out/vikend.csv"], HistoryCsv(unit.view.rows));

    EXPECT_FALSE(unit.Refresh());
    panel.ReloadLog();
    EXPECT_TRUE(unit.Refresh());
    EXPECT_TRUE(unit.view.rows.empty());
}
