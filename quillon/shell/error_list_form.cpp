/*
 * Shows the return codes of a card family with their symbol names and collects reported failures
 * in a list that can be saved as text. One class serves both families: second_ picks the code
 * table and the log state, so the two windows share no data. A failure enters through
 * ReportError() or ReportN750Error(), which pass it to report() on the matching window. The log
 * state counts the lines and holds the latest one until the list control has taken it; unloading
 * the window resets it.
 */
#include "error_list_form.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/code_tables.h"
#include "panels.h"
#include "ui/controls.h"
#include "ui/dialogs.h"

namespace shell {

ErrorListForm::ErrorListForm(bool second)
    : ui::Form(second ? "frm_N750_ReCode" : "frm_ReCode", second ? "N750 Return Code" : "RVK Return Code"),
      second_(second)
{
}

ErrorLogState &ErrorListForm::state()
{
    return second_ ? app().N750ErrorLog : app().ErrorLog;
}

void ErrorListForm::build(QWidget *root)
{
    auto *lay = new QVBoxLayout(root);
    auto *table = ui::frame(root, "fraTable", "Return Error Table");
    auto *tl = new QGridLayout(table);
    tl->addWidget(ui::label(table, "lblCode", "Return Code"), 0, 0);
    auto *combo = ui::comboBox(table, "cmbo_returncode");
    tl->addWidget(combo, 0, 1);
    tl->addWidget(ui::label(table, "lblSymbol", "Symbol Name"), 1, 0);
    auto *name = ui::textBox(table, "tx_Symbolname");
    name->setReadOnly(true);
    tl->addWidget(name, 1, 1);
    lay->addWidget(table);
    auto *errors = ui::frame(root, "fraList", "Return Error List");
    auto *el = new QVBoxLayout(errors);
    el->addWidget(ui::listBox(errors, "List_Error"));
    auto *save = ui::button(errors, "btn_ErrorListSave", "Save Error Log");
    el->addWidget(save);
    lay->addWidget(errors);
    ui::onChanged(this, combo, [this, combo, name](int) {
        // The item text is the code itself, because the combo position is not: codes without a
        // name are left out of the list. If only 0, 3 and 7 had names, position 1 would mean code
        // 3.
        int code = static_cast<int>(combo->currentText().toInt());
        name->setText(code >= 0 && code < kCodeTableSize ? table_[static_cast<size_t>(code)] : QString());
    });
    ui::onClick(this, save, [this] { saveLog(); });
}

void ErrorListForm::onLoad()
{
    // Filled before the combo is touched, because the change handler from build() indexes table_
    // after checking the code against kCodeTableSize, not against the vector's size.
    table_ = second_ ? secondCardCodeTable() : motionCodeTable();
    ctl<QListWidget>("List_Error")->clear();
    ctl<QLineEdit>("tx_Symbolname")->clear();
    auto *combo = ctl<QComboBox>("cmbo_returncode");
    combo->clear();
    for (int c = 0; c < kCodeTableSize; ++c)
        if (!table_[static_cast<size_t>(c)].isEmpty())
            combo->addItem(QString::number(c));
    combo->setCurrentIndex(0);
}

void ErrorListForm::onUnload()
{
    // With the count back at 0, the next report() shows the window again.
    ErrorLogState &s = state();
    s.pending.clear();
    s.pendingFlag = kFalse;
    s.lineCount = 0;
}

void ErrorListForm::report(const QString &text)
{
    ErrorLogState &s = state();
    // The window is shown before the list is looked up, so that the first line finds a control to
    // go into.
    if (s.lineCount == 0)
        show();
    ++s.lineCount;
    s.pending = text;
    // The flag stays set when there is no list control; the text then waits in pending, which
    // holds one line, so a later report replaces it.
    s.pendingFlag = kTrue;
    if (auto *list = ctl<QListWidget>("List_Error")) {
        list->addItem(s.pending);
        s.pendingFlag = kFalse;
    }
}

QStringList ErrorListForm::lines() const
{
    QStringList out;
    if (auto *list = ctl<QListWidget>("List_Error"))
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    return out;
}

void ErrorListForm::saveLog()
{
    QString path = ui::dialogs().saveFile("Save Error Log", QString(), "Error Dump Log (*.txt)|*.txt");
    if (path.isEmpty())
        return;
    QFile f(path);
    // Opened without text mode, so the "\r\n" below is written as it stands on each platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui::msg("Cannot write " + path + ": " + f.errorString());
        return;
    }
    auto *list = ctl<QListWidget>("List_Error");
    // lineCount also counts lines that found no list control, so the smaller number keeps the loop
    // inside the list. Without a list n is 0 and the file stays empty.
    int n = std::min(state().lineCount, list ? list->count() : 0);
    for (int i = 0; i < n; ++i) {
        list->setCurrentRow(i);
        f.write(list->item(i)->text().toLocal8Bit());
        f.write("\r\n");
    }
    // QFile buffers its writes, so a full disk may show up only when they are flushed.
    if (!f.flush())
        ui::msg("Cannot write " + path + ": " + f.errorString());
}

ErrorListForm &motionErrors()
{
    return *panels().errors;
}
ErrorListForm &secondCardErrors()
{
    return *panels().n750Errors;
}

void ReportError(const QString &text)
{
    motionErrors().report(text);
}
void ReportN750Error(const QString &text)
{
    secondCardErrors().report(text);
}

} // namespace shell
