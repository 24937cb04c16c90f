// Starts the real main window on a bench, as the program starts.
#pragma once

#include <QTreeWidget>
#include <memory>

#include "bench_fixture.h"
#include "shell/bus_files.h"
#include "shell/error_list_form.h"
#include "shell/main_window.h"

struct WindowFixture {
    explicit WindowFixture(const std::string &benchJson);
    ~WindowFixture();
    BenchFixture bench;
    std::unique_ptr<shell::MainWindow> w;

    // Tree entries, top level and children, in display order.
    QStringList treeTexts() const;
    QTreeWidgetItem *entry(const QString &text) const;
    void click(const QString &text);
};
