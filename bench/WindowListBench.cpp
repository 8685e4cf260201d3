// Sorting by a header and moving the current entry in the main window with
// 10 000 entries (offscreen), each step followed by the repaint it causes.
// Run with --benchmark_filter=WindowList.

#include <chrono>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "WindowBench.h"
#include "model/Session.h"
#include "ui/TFileGrid.h"
#include "ui/TFormMain.h"

namespace {

using namespace kavel;

constexpr int kEntries = 10000;
constexpr int kMoves = 50;

// The events are processed before the clock is read again, so the time includes the repaint that
// the step queued and not just the call itself.
template <class Step>
double millisecondsOf(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WindowList(benchmark::State& state) {
    const auto photos = bench::SmallPhotos(kEntries);
    for (auto _ : state) {
        // Qt lives only in the child, so each iteration can make its own QApplication. The
        // platform variable must be set before that, as Qt reads it on construction.
        const std::vector<double> measured = bench::InChild([&] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            int argc = 1;
            char name[] = "kavel_bench";
            char* argv[] = {name, nullptr};
            QApplication application(argc, argv);
            const auto window = bench::ScannedWindow(photos);
            TFileGrid& grid = *window->FileGrid;
            double slowestSort = 0;
            for (const int column : {1, 2, 6, 7, 8})
                for (const auto direction : {SortDirection::Descending, SortDirection::Ascending})
                    slowestSort = std::max(slowestSort, millisecondsOf([&] { grid.SortByColumn(column, direction); }));
            // Starting at row 5000 leaves room on both sides; the events are drained here so that
            // the first move is not charged for this selection.
            grid.SetCurrentRow(kEntries / 2);
            QApplication::processEvents();
            double slowestMove = 0;
            for (int i = 0; i < kMoves; ++i) {
                // Even steps go down and odd ones up, so the entry swings between two neighbouring
                // rows instead of drifting.
                QAction* move = i % 2 ? window->ActionMoveUp : window->ActionMoveDown;
                slowestMove = std::max(slowestMove, millisecondsOf([&] { move->trigger(); }));
            }
            // The order here must match the at() indices below.
            return std::vector<double>{static_cast<double>(window->session().List.Count()), slowestSort,
                                       slowestMove};
        });
        state.counters["entries"] = measured.at(0);
        state.counters["slowest_sort_ms"] = measured.at(1);
        state.counters["slowest_move_ms"] = measured.at(2);
        if (measured.at(0) != kEntries) state.SkipWithError("not every photo was loaded");
    }
}

// One iteration is enough, since the counters carry the result; the benchmark's own time also
// includes the scan.
BENCHMARK(BM_WindowList)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
