/*
 * Shows the card calls that a recorder collects and lets the user filter, pause, clear, copy or
 * save them. Loading the window opens the recorder and then registers an observer that feeds it;
 * unloading undoes both in the opposite order. The observer itself touches no widget: a timer
 * pulls new calls into the table model and new routine names into the combo box. The filter
 * decides which rows the model holds, and copying and saving go from those rows back to the
 * recorder by sequence number.
 */
#include "api_trace_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "config/file_io.h"
#include "trace_c_code.h"
#include "trace_model.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace tools {

namespace {

// "All" stands first because a combo box makes its first added item current, so the form starts
// without a status filter. The box is editable, so a status number can be typed as well.
const char *const kStatusChoices[] = {"All", "Failed", "OK"};

std::string tabText(const std::vector<trace::Call> &calls)
{
    std::string s;
    for (int c = 0; c < trace::ColumnCount; ++c)
        s += std::string(c ? "\t" : "") + trace::columnTitle(c);
    s += '\n';
    for (const trace::Call &call : calls) {
        for (int c = 0; c < trace::ColumnCount; ++c)
            s += (c ? "\t" : "") + trace::cell(call, c);
        s += '\n';
    }
    return s;
}

} // namespace

ApiTraceForm::ApiTraceForm() : ui::Form("frm_ApiTrace", "API Trace") {}

ApiTraceForm::~ApiTraceForm()
{
    // The observer holds a pointer to rec_ and must be gone before that member is destroyed. After
    // onUnload() the id is 0 and nothing is left to remove.
    if (observer_)
        cardlib::removeObserver(observer_);
}

void ApiTraceForm::build(QWidget *root)
{
    auto *lay = new QVBoxLayout(root);
    auto *bar = new QHBoxLayout;
    bar->addWidget(ui::captionLabel(root, "lbl_Routine", "Routine"));
    auto *routine = ui::comboBox(root, "cmb_Routine");
    routine->setEditable(true);
    routine->setInsertPolicy(QComboBox::NoInsert);
    routine->addItem(QString()); // the empty filter stays first, so added names never replace the text
    routine->setMinimumWidth(220);
    bar->addWidget(routine);
    bar->addWidget(ui::captionLabel(root, "lbl_Card", "Card"));
    auto *card = ui::textBox(root, "txt_Card");
    card->setMaximumWidth(60);
    bar->addWidget(card);
    bar->addWidget(ui::captionLabel(root, "lbl_Status", "Status"));
    auto *status = ui::comboBox(root, "cmb_Status");
    status->setEditable(true);
    status->setInsertPolicy(QComboBox::NoInsert);
    for (const char *s : kStatusChoices)
        status->addItem(s);
    bar->addWidget(status);
    auto *pause = ui::checkBox(root, "chk_Pause", "Pause");
    bar->addWidget(pause);
    auto *clear = ui::button(root, "btn_Clear", "Clear");
    auto *copy = ui::button(root, "btn_CopyCode", "Copy as C");
    auto *save = ui::button(root, "btn_Save", "Save…");
    for (QWidget *w : {static_cast<QWidget *>(clear), static_cast<QWidget *>(copy), static_cast<QWidget *>(save)})
        bar->addWidget(w);
    bar->addStretch(1);
    lay->addLayout(bar);

    table_ = new QTableView(root);
    table_->setObjectName("tbl_Trace");
    table_->setAccessibleName("tbl_Trace");
    model_ = new TraceModel(rec_, table_);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(false);
    // One width per column, in column order; a column added without a width here would get 0.
    const int widths[trace::ColumnCount] = {60, 90, 210, 330, 230, 190, 100};
    for (int c = 0; c < trace::ColumnCount; ++c)
        table_->setColumnWidth(c, widths[c]);
    table_->setMinimumSize(1000, 380); // room for the columns and a screen of rows
    lay->addWidget(table_, 1);
    lay->addWidget(ui::valueLabel(root, "lb_Count"));

    // Connected once the items are in and model_ exists: adding "All" to the editable status box
    // changes its edit text, which would otherwise run applyFilter() on a half-built form.
    QObject::connect(routine, &QComboBox::editTextChanged, table_, [this](const QString &) { applyFilter(); });
    QObject::connect(status, &QComboBox::editTextChanged, table_, [this](const QString &) { applyFilter(); });
    ui::onChanged(this, card, [this](const QString &) { applyFilter(); });
    ui::onToggled(this, pause, [this](bool on) { rec_.setPaused(on); });
    ui::onClick(this, clear, [this] {
        rec_.clear();
        model_->reset();
        updateCount();
    });
    ui::onClick(this, copy, [this] { QApplication::clipboard()->setText(copyCode()); });
    ui::onClick(this, save, [this] { this->save(); });
    timer_ = new ui::FormTimer(root, "tmr_Refresh", 100, [this] { refresh(); });
}

void ApiTraceForm::onLoad()
{
    rec_.open();
    trace::Recorder *rec = &rec_;
    // Added after open(), so a call reported at once finds the recorder ready.
    observer_ = cardlib::addObserver([rec](const cardlib::CallRecord &r) { rec->record(r); });
    model_->reset();
    updateCount();
    timer_->setEnabled(true);
}

void ApiTraceForm::onUnload()
{
    timer_->setEnabled(false);
    // Must come before release(), or a card call could still reach a released recorder.
    cardlib::removeObserver(observer_);
    observer_ = 0;
    rec_.release();
    model_->reset();
}

void ApiTraceForm::refresh()
{
    if (!model_)
        return;
    // Read before the model grows: new rows raise the scroll bar's maximum, and a view at the end
    // would then look scrolled up.
    QScrollBar *sb = table_->verticalScrollBar();
    // Follows the newest row unless the user scrolled up or selected rows.
    const bool follow = sb->value() == sb->maximum() && !table_->selectionModel()->hasSelection();
    model_->refresh();
    if (follow)
        table_->scrollToBottom();
    auto *routine = ctl<QComboBox>("cmb_Routine");
    for (int id : model_->takeNewRoutines()) {
        const QString name = QString::fromLatin1(cardapi_routines[id].name);
        // Index 0 is the empty filter, so the sorted names start at 1: with "", "A", "C" in the
        // list, "B" stops at "C" and goes in at 2.
        int at = 1;
        while (at < routine->count() && routine->itemText(at) < name)
            ++at;
        routine->insertItem(at, name);
    }
    updateCount();
}

void ApiTraceForm::applyFilter()
{
    if (!model_)
        return;
    trace::Filter f;
    f.setRoutine(ctl<QComboBox>("cmb_Routine")->currentText().toStdString());
    auto *card = ctl<QLineEdit>("txt_Card");
    f.setCard(card->text().trimmed().toStdString());
    // An unreadable card number is marked and filters nothing.
    ui::setBackground(card, f.cardValid() ? QColor(Qt::white) : QColor(255, 200, 200));
    // Comes after the colouring, since an empty card text counts as valid. With "1x" the box turns
    // red while the routine and status filters still apply.
    if (!f.cardValid())
        f.setCard("");
    f.setStatus(ctl<QComboBox>("cmb_Status")->currentText().trimmed().toStdString());
    model_->setFilter(f);
    updateCount();
}

void ApiTraceForm::updateCount()
{
    const trace::Counts c = rec_.counts();
    ui::setText(ctl<QLabel>("lb_Count"), QString("%1 calls, %2 shown, %3 dropped, %4 missed while paused")
                                             .arg(c.recorded)
                                             .arg(model_ ? model_->rowCount() : 0)
                                             .arg(c.dropped)
                                             .arg(c.missed));
}

// Turns row numbers into calls. Qt promises no order for the selected rows, so they are sorted
// back into table order. With nothing selected, or selectedOnly false, the whole filtered table is
// taken.
std::vector<trace::Call> ApiTraceForm::rows(bool selectedOnly) const
{
    std::vector<int> which;
    if (selectedOnly)
        for (const QModelIndex &i : table_->selectionModel()->selectedRows())
            which.push_back(i.row());
    std::sort(which.begin(), which.end());
    if (which.empty())
        for (int r = 0; r < model_->rowCount(); ++r)
            which.push_back(r);
    std::vector<trace::Call> out;
    out.reserve(which.size());
    trace::Call c;
    // A shown call may have left the recorder since the last refresh; read() then fails and the
    // row is skipped.
    for (int r : which)
        if (rec_.read(model_->seqAt(r), c))
            out.push_back(c);
    return out;
}

QString ApiTraceForm::copyCode() const
{
    return QString::fromStdString(trace::cCode(rows(true)));
}

void ApiTraceForm::save()
{
    const QString path = ui::dialogs().saveFile("Save Trace", "trace.txt", "Trace (*.txt *.c)");
    if (path.isEmpty())
        return;
    // Saving ignores the selection, unlike copying, and gathers the rows after the dialog has
    // returned, so calls that came in meanwhile can be included.
    const std::vector<trace::Call> calls = rows(false);
    const std::string text = path.endsWith(".c", Qt::CaseInsensitive) ? trace::cCode(calls) : tabText(calls);
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    auto r = quillon::config::ReplaceFile(path.toStdString(), {bytes, text.size()});
    if (!r)
        ui::msg(QString("Cannot save %1: %2").arg(path, QString::fromStdString(r.error)), "API Trace");
}

} // namespace tools
