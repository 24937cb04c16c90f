// The one seam for message boxes, questions and file dialogs, so that tests
// can read the exact texts and answer without a modal loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace ui {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void message(const QString &text, const QString &title) = 0;
    // True for yes/OK.
    virtual bool question(const QString &text, const QString &title) = 0;
    // Empty when the user cancels. filter is in "Name (*.ext)" form.
    virtual QString saveFile(const QString &title, const QString &initial, const QString &filter) = 0;
    virtual QString openFile(const QString &title, const QString &initial, const QString &filter) = 0;
};

// The dialogs the program uses now; the real ones unless a test replaced them.
Dialogs &dialogs();
void setDialogs(std::unique_ptr<Dialogs> d);

// Short forms.
void msg(const QString &text, const QString &title = QString());
bool ask(const QString &text, const QString &title = QString());

// Converts a filter written "Error Dump Log (*.txt)|*.txt" into "Error Dump Log (*.txt)".
QString qtFilter(const QString &filter);

// A recorder for tests: keeps every message and question, answers from queues.
class RecordingDialogs : public Dialogs {
  public:
    struct Entry {
        QString kind; // "message", "question", "save", "open"
        QString text;
        QString title;
    };
    QList<Entry> entries;
    QList<bool> answers; // for questions; default true
    QStringList files;   // for file dialogs; default ""
    std::function<void(const Entry &)> onEntry;

    void message(const QString &text, const QString &title) override;
    bool question(const QString &text, const QString &title) override;
    QString saveFile(const QString &title, const QString &initial, const QString &filter) override;
    QString openFile(const QString &title, const QString &initial, const QString &filter) override;
    QStringList messages() const;
};

} // namespace ui
