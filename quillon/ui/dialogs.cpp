/*
 * Message boxes, questions and file choices go through one replaceable object. The real one opens
 * modal Qt dialogs over the active window; the recording one returns without showing anything,
 * notes what was asked and takes prepared answers from the front of its queues.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {

namespace {

class RealDialogs : public Dialogs {
  public:
    void message(const QString &text, const QString &title) override
    {
        QMessageBox::information(QApplication::activeWindow(), title.isEmpty() ? QStringLiteral("Quillon") : title,
                                 text);
    }
    bool question(const QString &text, const QString &title) override
    {
        // Closing the box or pressing Escape counts as Cancel and gives false.
        return QMessageBox::question(QApplication::activeWindow(), title.isEmpty() ? QStringLiteral("Quillon") : title,
                                     text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    }
    QString saveFile(const QString &title, const QString &initial, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, initial, qtFilter(filter));
    }
    QString openFile(const QString &title, const QString &initial, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, initial, qtFilter(filter));
    }
};

// Hands out the owning pointer by reference so that setDialogs() can replace it; the real dialogs
// are made at first use.
std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> d = std::make_unique<RealDialogs>();
    return d;
}

} // namespace

Dialogs &dialogs()
{
    return *current();
}
void setDialogs(std::unique_ptr<Dialogs> d)
{
    // The previous object is destroyed here, so a reference obtained earlier from dialogs() must
    // not be used afterwards. Null brings the real dialogs back.
    current() = d ? std::move(d) : std::make_unique<RealDialogs>();
}

void msg(const QString &text, const QString &title)
{
    dialogs().message(text, title);
}
bool ask(const QString &text, const QString &title)
{
    return dialogs().question(text, title);
}

QString qtFilter(const QString &filter)
{
    // "Name (*.a)|*.a|Other (*.b)|*.b" -> "Name (*.a);;Other (*.b)"
    QStringList parts = filter.split('|');
    QStringList out;
    // Walks name and pattern in pairs, ignoring an odd part at the end. A name without a bracket
    // gets its pattern added: "Log|*.txt" becomes "Log (*.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
    // Without a bar there is one part, which the loop skips; it is passed on as it stands.
    if (parts.size() == 1)
        out << parts[0];
    return out.join(QStringLiteral(";;"));
}

void RecordingDialogs::message(const QString &text, const QString &title)
{
    entries.append({"message", text, title});
    if (onEntry)
        onEntry(entries.back());
}

bool RecordingDialogs::question(const QString &text, const QString &title)
{
    entries.append({"question", text, title});
    // Runs before the answer is taken, so the callback can still queue the answer to this very
    // question.
    if (onEntry)
        onEntry(entries.back());
    return answers.isEmpty() ? true : answers.takeFirst();
}

QString RecordingDialogs::saveFile(const QString &title, const QString &, const QString &)
{
    // The dialog's title is kept in the text field, the title field stays empty, and onEntry is
    // not called for file dialogs.
    entries.append({"save", title, QString()});
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString RecordingDialogs::openFile(const QString &title, const QString &, const QString &)
{
    entries.append({"open", title, QString()});
    return files.isEmpty() ? QString() : files.takeFirst();
}

QStringList RecordingDialogs::messages() const
{
    QStringList l;
    for (const Entry &e : entries)
        if (e.kind == "message")
            l << e.text;
    return l;
}

} // namespace ui
