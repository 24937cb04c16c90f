/*
 * Edits the list of slaves expected on a card's ring, stores it in a module file and checks it
 * against the slaves found. The expected types and identities live in the shared application
 * state, and the list box is only a view of them, so code that changes an entry also updates its
 * line and the count. Choosing a category refills the type box, which in turn decides which extra
 * options are visible. A timer follows the scan state, which enables the comparison and fills the
 * card number. Opening a file may also pass it to the card library, depending on the card version
 * read at load.
 */
#include "slave_info_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

#include "cardlib_calls.h"
#include "config/module_file.h"
#include "module_choices.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace tools {

namespace {

namespace cfg = quillon::config;
using state::app;

const char kFilter[] = "PCI-RVK Morvane Bus Configuration File (*.cfg)|*.cfg";

// The module file's path is the recent bus-configuration path as well.
void rememberPath(const QString &path)
{
    QSettings("Quillon", "Quillon").setValue("RecentFilePaths/0", path);
}

// Matches the type names as they stand in the choice table; a name changed there must be changed
// here too, or its check box stays hidden.
bool errorHandleType(const QString &type)
{
    return type == "SVQ-RVK-HX16S" || type == "SVQ-RVK-NL32S" || type == "SVQ-RVK-NL64S";
}

} // namespace

SlaveInfoDialog::SlaveInfoDialog() : ui::Form("frmdefIDDlg", "Config Slave Information") {}

void SlaveInfoDialog::build(QWidget *root)
{
    auto *top = new QVBoxLayout(root);
    auto *head = new QGridLayout;
    head->addWidget(ui::captionLabel(root, "lblCardNo", "1. Card No."), 0, 0);
    cardNo_ = ui::textBox(root, "txtCardNo");
    cardNo_->setReadOnly(true);
    head->addWidget(cardNo_, 0, 1);
    head->addWidget(ui::captionLabel(root, "lblResult", "Result"), 0, 2);
    result_ = ui::textBox(root, "txtResult");
    result_->setReadOnly(true);
    result_->setAlignment(Qt::AlignCenter);
    head->addWidget(result_, 0, 3);
    head->addWidget(ui::captionLabel(root, "lblCata", "2. Module Cata"), 1, 0);
    cata_ = ui::comboBox(root, "cmbCata");
    head->addWidget(cata_, 1, 1);
    head->addWidget(ui::captionLabel(root, "lblSlaveType", "3. Module type"), 1, 2);
    type_ = ui::comboBox(root, "cmbSlaveType");
    head->addWidget(type_, 1, 3);
    top->addLayout(head);

    // The type's own options: the coupler's number or the error handling.
    auto *opts = new QHBoxLayout;
    auto *hxcLabel = ui::captionLabel(root, "lblSlaveHXCTypeNo", "HXC No.");
    hxcNo_ = ui::comboBox(root, "cmbSlaveHXCTypeNo");
    // Item n stands at index n - 1, which addItem() relies on when it turns the index back into a
    // number.
    for (int n = 1; n <= 15; ++n)
        hxcNo_->addItem(QString::number(n));
    auto *errorHandle = ui::checkBox(root, "chkSErrorHandle", "S Error handle");
    opts->addWidget(hxcLabel);
    opts->addWidget(hxcNo_);
    opts->addWidget(errorHandle);
    opts->addStretch(1);
    top->addLayout(opts);

    auto *mid = new QHBoxLayout;
    auto *arrows = new QVBoxLayout;
    auto *add = ui::button(root, "cmdAddItem", ">>");
    auto *del = ui::button(root, "cmdDelItem", "<<");
    arrows->addStretch(1);
    arrows->addWidget(add);
    arrows->addWidget(del);
    arrows->addStretch(1);
    mid->addLayout(arrows);
    list_ = ui::listBox(root, "lstModule");
    list_->setMinimumWidth(220);
    mid->addWidget(list_, 1);
    top->addLayout(mid, 1);

    auto *files = new QHBoxLayout;
    auto *create = ui::button(root, "cmdCreateFile", "New");
    auto *save = ui::button(root, "cmdSaveFile", "Save");
    auto *open = ui::button(root, "cmdOpenFile", "Open");
    auto *cmp = ui::button(root, "cmdCompareModule", "Compare");
    for (QPushButton *b : {create, save, open, cmp})
        files->addWidget(b);
    top->addLayout(files);

    // The slave's own settings: nothing reads them; "Set" and "Esc" close.
    QGroupBox *slave = ui::frame(root, "fraSlaveConfig", "Slave config");
    auto *sl = new QGridLayout(slave);
    sl->addWidget(ui::captionLabel(slave, "lblModule", "Module"), 0, 0);
    sl->addWidget(ui::textBox(slave, "txtModule"), 0, 1);
    sl->addWidget(ui::captionLabel(slave, "lblSlaveIP", "Slave IP"), 0, 2);
    sl->addWidget(ui::textBox(slave, "txtSlaveIP"), 0, 3);
    sl->addWidget(ui::checkBox(slave, "chkEnable", "Enable"), 1, 0);
    auto *set = ui::button(slave, "cmdSet", "Set");
    auto *esc = ui::button(slave, "cmdEsc", "Esc");
    sl->addWidget(set, 1, 2);
    sl->addWidget(esc, 1, 3);
    top->addWidget(slave);

    // The handlers are connected after the widgets they use have been created and filled, so
    // building the form does not set them off.
    ui::onChanged(this, cata_, [this](int) { categoryClick(); });
    ui::onChanged(this, type_, [this](int) { typeClick(); });
    ui::onClick(this, add, [this] { addItem(); });
    ui::onClick(this, del, [this] { deleteItem(); });
    ui::onClick(this, create, [this] { createFile(); });
    ui::onClick(this, save, [this] { saveFile(); });
    ui::onClick(this, open, [this] { openFile(); });
    ui::onClick(this, cmp, [this] { compare(); });
    ui::onClick(this, set, [this] { unload(); });
    ui::onClick(this, esc, [this] { unload(); });
    timer1_ = new ui::FormTimer(root, "Timer1", 20, [this] { run([this] { tick(); }); });
}

void SlaveInfoDialog::onLoad()
{
    // The card is taken once at load: saving, opening and the fallback in compare() keep to it
    // even if the current card changes later.
    card_ = app().CurrentCardNo;
    const int v = app().CurrentCardVersion;
    // Versions 96 to 127 have openFile() hand the module file to the library; for other versions
    // the file only fills the list.
    matches_ = v >= 96 && v <= 127;
    cata_->addItems(moduleCategories());
    cata_->setCurrentIndex(0);
    categoryClick(); // also when the index did not change
    redraw();
    timer1_->setEnabled(true);
}

void SlaveInfoDialog::tick()
{
    const bool scanned = app().SlavesScanned != 0;
    ctl<QPushButton>("cmdCompareModule")->setEnabled(scanned);
    if (scanned) {
        // The text is set only when it differs, so the box is not rewritten on each tick.
        if (cardNo_->text() != QString::number(card_))
            cardNo_->setText(QString::number(card_));
        return;
    }
    cardNo_->clear();
    ui::setBackground(result_, root()->palette().color(QPalette::Button));
}

void SlaveInfoDialog::categoryClick()
{
    // Clearing and refilling the box changes its current index, which would run typeClick() on a
    // half-filled list. The signals stay blocked until the first type is selected, then it is
    // called once by hand.
    QSignalBlocker quiet(type_);
    type_->clear();
    for (const ModuleChoice *c : moduleTypes(cata_->currentText()))
        type_->addItem(c->type);
    type_->setCurrentIndex(0);
    quiet.unblock();
    typeClick();
}

void SlaveInfoDialog::typeClick()
{
    const QString type = type_->currentText();
    // The coupler's row has no device type of its own, so its number box is needed. It goes back
    // to the first number each time the coupler is chosen.
    const bool coupler = type == "SVQ-RVK-HXC##";
    ctl<QLabel>("lblSlaveHXCTypeNo")->setVisible(coupler);
    hxcNo_->setVisible(coupler);
    if (coupler)
        hxcNo_->setCurrentIndex(0);
    ctl<QCheckBox>("chkSErrorHandle")->setVisible(errorHandleType(type));
}

void SlaveInfoDialog::addItem()
{
    const int pos = list_->currentRow();
    const QList<const ModuleChoice *> types = moduleTypes(cata_->currentText());
    // The index is valid for types because categoryClick() filled the box from the same category
    // in the same order.
    const int t = type_->currentIndex();
    if (pos < 0 || pos >= state::kNodes || t < 0 || t >= types.size() || !types[t]->text)
        return; // nothing chosen, or the empty type
    const ModuleChoice &c = *types[t];
    // Zero marks the coupler, whose type comes from the number box: "3" is at index 2, so
    // couplerDeviceType(3) gives 0x03200191.
    uint32_t dt = c.deviceType;
    if (dt == 0)
        dt = couplerDeviceType(hxcNo_->currentIndex() + 1);
    app().ExpectedDeviceType[static_cast<size_t>(pos)] = static_cast<int32_t>(dt);
    app().ExpectedIdentity[static_cast<size_t>(pos)] = c.identity;
    // Positions count from 0 in the arrays and from 1 in the list text.
    list_->item(pos)->setText(moduleLine(pos + 1, static_cast<int32_t>(dt)));
    // Counted afresh, not incremented, because the position may have held a slave already and
    // replacing it adds none.
    recount();
}

void SlaveInfoDialog::deleteItem()
{
    const int pos = list_->currentRow();
    // An empty position returns early; otherwise deleting it twice would lower the count twice.
    if (pos < 0 || pos >= state::kNodes || app().ExpectedDeviceType[static_cast<size_t>(pos)] == 0)
        return;
    app().ExpectedDeviceType[static_cast<size_t>(pos)] = 0;
    app().ExpectedIdentity[static_cast<size_t>(pos)] = 0;
    // One less is right only while the count equals the number of nonzero types, which addItem(),
    // openFile() and createFile() see to.
    --app().ExpectedCount;
    list_->item(pos)->setText(moduleLine(pos + 1, 0));
}

void SlaveInfoDialog::createFile()
{
    cata_->setCurrentIndex(0);
    // Called directly because the category may already be the first, in which case setting the
    // index changes nothing and sends no signal.
    categoryClick();
    // Only the list in memory is emptied; no file is touched until the user saves.
    app().ExpectedDeviceType.fill(0);
    app().ExpectedIdentity.fill(0);
    app().ExpectedCount = 0;
    redraw();
}

QString SlaveInfoDialog::defaultName() const
{
    // The dialog's own card: the box is empty while the ring is not scanned.
    return "card_" + QString::number(card_) + "_module.cfg";
}

void SlaveInfoDialog::saveFile()
{
    const QString path = ui::dialogs().saveFile("Save", defaultName(), kFilter);
    if (path.isEmpty())
        return;
    // Remembered before the write, so the path is kept even when the write fails.
    rememberPath(path);
    cfg::ModuleList l;
    l.deviceType = app().ExpectedDeviceType;
    l.identity = app().ExpectedIdentity;
    // Replaced, never deleted first: a failed write keeps the old file.
    if (!cfg::WriteModuleFile(l, path.toStdString()))
        ui::msg("Error Saving Config!! File Name:" + path);
}

void SlaveInfoDialog::openFile()
{
    const QString path = ui::dialogs().openFile("Open", defaultName(), kFilter);
    if (path.isEmpty())
        return;
    rememberPath(path);
    // All 96 bytes or nothing: a short or missing file leaves the list as it
    // was, and the library is handed only a file that reads as one.
    cfg::ModuleList l;
    if (!cfg::ReadModuleFile(l, path.toStdString())) {
        ui::msg("Error Opening Config!! File Name:" + path);
        return;
    }
    // A nonzero status from the library is reported but does not stop the load: the list below
    // still takes over the file's contents.
    if (matches_) {
        const int16_t st =
            cardlib::_RVK_01_slave_match(static_cast<int16_t>(card_), 1, path.toLocal8Bit().constData(), 0, 0);
        if (st != 0)
            ui::msg("_RVK_01_slave_match rt =" + ui::str(static_cast<int64_t>(st)));
    }
    // The file was read into a local list first, so the shared state changes only after the read
    // has succeeded. The count and the lines are both derived from these arrays and must follow
    // them.
    app().ExpectedDeviceType = l.deviceType;
    app().ExpectedIdentity = l.identity;
    recount();
    redraw();
}

void SlaveInfoDialog::compare()
{
    const std::optional<int64_t> typed = ui::toInt(cardNo_->text(), 16);
    // An empty or unusable number falls back to the dialog's own card. The range test also keeps
    // the index into NodeTable within bounds.
    const int card = typed && *typed >= 0 && *typed < state::kMaxCards ? static_cast<int>(*typed) : card_;
    // Bit i stands for node i + 1. With a mask of 5, nodes 1 and 3 are asked for their type, while
    // position 2 passes only if nothing is expected there.
    const int32_t mask = app().NodeTable[static_cast<size_t>(card)][0];
    bool pass = true;
    for (int i = 0; i < state::kNodes; ++i) {
        const int32_t want = app().ExpectedDeviceType[static_cast<size_t>(i)];
        if (!((mask >> i) & 1)) {
            // A node missing from the ring is right only where the list is empty, and the library
            // is not asked about it.
            pass = pass && want == 0;
            continue;
        }
        int32_t dt = 0, id = 0;
        // A node that does not tell its identity cannot match anything.
        const int16_t st =
            cardlib::_RVK_01_get_devicetype(static_cast<int16_t>(card), static_cast<int16_t>(i + 1), 0, &dt, &id);
        // A node that is present must answer and have exactly the expected type, so a slave at a
        // position left empty in the list fails unless it reports type 0. The loop goes on after a
        // mismatch, and pass cannot become true again.
        pass = pass && st == 0 && want == dt;
    }
    result_->setText(pass ? "PASS" : "NG");
    ui::setBackground(result_, pass ? QColor(0, 192, 0) : QColor(255, 0, 0));
}

void SlaveInfoDialog::redraw()
{
    // Rows are created only when their number is wrong. Otherwise the texts change in place, which
    // keeps the selected row that addItem() and deleteItem() work on.
    if (list_->count() != state::kNodes) {
        list_->clear();
        for (int i = 0; i < state::kNodes; ++i)
            list_->addItem(QString());
    }
    for (int i = 0; i < state::kNodes; ++i)
        list_->item(i)->setText(moduleLine(i + 1, app().ExpectedDeviceType[static_cast<size_t>(i)]));
}

void SlaveInfoDialog::recount()
{
    int16_t n = 0;
    // Each nonzero type adds one, wherever it stands: types at positions 1 and 3 with the rest
    // empty give 2.
    for (int32_t dt : app().ExpectedDeviceType)
        n = static_cast<int16_t>(n + (dt != 0));
    app().ExpectedCount = n;
}

} // namespace tools
