#include "window_fixture.h"

#include "shell/bus_files.h"
#include "state/n750_tables.h"
#include "cardlib_calls.h"

WindowFixture::WindowFixture(const std::string &benchJson)
{
    bench.load(benchJson);
    shell::resetApp();
    quillon::config::BusConfig fresh;
    shell::busConfig() = fresh;
    state::n750Config() = quillon::config::N750Config();
    w = std::make_unique<shell::MainWindow>();
    bench.clear();
}

WindowFixture::~WindowFixture()
{
    // Shut down as the program does, so every library is closed before the next bench.
    w->close();
    w.reset();
    // The digital-I/O library stays open with no cards (the program closes it
    // only when it found some); the next test's bench must be scanned afresh.
    ui::runAction([] { cardlib::_TALLIX_close(); });
}

QStringList WindowFixture::treeTexts() const
{
    QStringList out;
    QTreeWidget *t = w->tree();
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        out << t->topLevelItem(i)->text(0);
        for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
            out << t->topLevelItem(i)->child(j)->text(0);
    }
    return out;
}

QTreeWidgetItem *WindowFixture::entry(const QString &text) const
{
    QList<QTreeWidgetItem *> f = w->tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return f.isEmpty() ? nullptr : f.first();
}

void WindowFixture::click(const QString &text)
{
    QTreeWidgetItem *it = entry(text);
    if (!it)
        qFatal("no tree entry '%s'", qPrintable(text));
    w->nodeClick(it);
}
