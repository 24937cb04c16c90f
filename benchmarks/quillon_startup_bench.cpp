// Cold start of Quillon to a shown main window with every panel instance
// created, its peak memory, and "Search Card" + "Scan Slave" on a bench of
// 32 motion cards with 12 slaves each. Prints ratios against a baseline: an
// empty main window shown the same way.
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

#include "binding.h"
#include "shell/main_window.h"
#include "server.h"
#include "ui/dialogs.h"

namespace {

double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields megabytes. It is a high-water
// mark for the whole process and does not fall when memory is freed.
double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

std::string bigBench()
{
    // The kinds are indexed by node number less one, so the table needs an entry for each of the
    // twelve nodes. With 32 cards this makes 384 slaves.
    const char *kinds[] = {"T2",     "V",      "T2R",    "X",      "T3F",          "U2",
                           "NL-32R", "NL-64S", "NL-4AI", "NL-4AO", "NL-4PX-Mode2", "VW"};
    std::string s = "{\"motion_cards\": [";
    for (int c = 0; c < 32; ++c) {
        s += std::string(c ? ", " : "") + "{\"card_no\": " + std::to_string(c) + ", \"version\": 100, \"slaves\": [";
        for (int n = 1; n <= 12; ++n)
            s += std::string(n > 1 ? ", " : "") + "{\"node\": " + std::to_string(n) + ", \"kind\": \"" + kinds[n - 1] +
                 "\"}";
        s += "]}";
    }
    return s + "]}";
}

} // namespace

int main(int argc, char **argv)
{
    auto t0 = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    double appMs = ms(t0);

    // The empty window is shown first, so one-time work Qt does for a first window falls into the
    // baseline rather than into the start-up figure. The inner block destroys the window before
    // the clock is read, so its destruction is counted too.
    auto b0 = std::chrono::steady_clock::now();
    {
        QMainWindow empty;
        empty.show();
        QCoreApplication::processEvents();
    }
    double baselineMs = ms(b0);

    auto s0 = std::chrono::steady_clock::now();
    auto *w = new shell::MainWindow;
    w->show();
    // The pending show and paint events run before the clock is read; without this the figure
    // would leave out work that is still queued.
    QCoreApplication::processEvents();
    double startMs = ms(s0);
    // Read now, because the server and the scans below can only raise the peak.
    double startPeak = peakMb();

    // Both directories are declared before the server and are therefore removed after it is
    // destroyed. Files written with relative paths from here on land in the temporary working
    // directory.
    QTemporaryDir dir, work;
    QDir::setCurrent(work.path());
    std::string run = (dir.path() + "/run").toStdString();
    // The variable names the same directory the server is given and is set before the first card
    // call.
    setenv("CARDSIM_DIR", run.c_str(), 1);
    sim::Server server(run);
    std::string why, out;
    // If the start fails, the load is skipped and out stays empty, so printing both strings shows
    // whichever step failed.
    if (!server.start(why) || server.control({"load-json", bigBench()}, out) != 0) {
        std::fprintf(stderr, "cardsim: %s%s\n", why.c_str(), out.c_str());
        return 1;
    }
    server.control({"clock", "manual"}, out);
    cardlib::setSearchPath({QCoreApplication::applicationDirPath().toStdString()}, false);
    // Installed before the first search, so that dialogs raised during the timed rounds go to this
    // object.
    ui::setDialogs(std::make_unique<ui::RecordingDialogs>());

    const int rounds = 5;
    // The start value lies far above any real round, so the first round replaces it. The search
    // and the scan are timed together as one sample.
    double best = 1e9, total = 0;
    for (int i = 0; i < rounds; ++i) {
        auto d0 = std::chrono::steady_clock::now();
        w->searchCard();
        w->scanSlave();
        double d = ms(d0);
        best = std::min(best, d);
        total += d;
    }
    std::printf("Quillon start-up to a shown main window (all instances): %.1f ms (goal < 500 ms), "
                "QApplication %.1f ms\n",
                startMs, appMs);
    std::printf("  baseline empty main window: %.1f ms, ratio %.1fx\n", baselineMs, startMs / baselineMs);
    std::printf("  peak resident memory after start-up: %.1f MB (goal < 150 MB)\n", startPeak);
    std::printf("discovery + scan, 32 cards x 12 slaves: best %.1f ms, mean %.1f ms over %d rounds "
                "(goal < 1000 ms; no prescribed waits on this bench)\n",
                best, total / rounds, rounds);
    std::printf("  peak resident memory at the end: %.1f MB\n", peakMb());
    delete w;
    server.stop();
    return 0;
}
