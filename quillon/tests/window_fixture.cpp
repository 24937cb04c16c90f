#include "window_fixture.h"

#include "bus_files.h"

WindowFixture::WindowFixture(const std::string &benchJson)
{
    bench.load(benchJson);
    shell::resetApp();
    quillon::config::BusConfig fresh;
    shell::busConfig() = fresh;
    w = std::make_unique<shell::MainWindow>();
    bench.clear();
}

WindowFixture::~WindowFixture() { w.reset(); }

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
