/*
 * Builds a window with three path boxes and two actions that hand those paths to the card library.
 * Saving writes the ring's device log to the first path; comparing reads the stored log from the
 * second and has the library write its findings to the third, which is then loaded into the
 * read-only text box. Both actions choose the log family from the current card version at the time
 * of the click. The compare takes a stamp of the result file on either side of the library call,
 * so the order of those steps matters.
 */
#include "device_compare_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include <QFile>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace tools {

namespace {

const char kFilter[] = "Log File (*.txt)|*.txt";
const char *const kRows[] = {"Save_Path", "Compare_Path", "Result_Path"};

// What a file looks like from outside, to tell whether a call wrote it.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    // The defaulted comparison covers existence, time and size together, so a change in one of
    // them is enough to count as written.
    bool operator==(const FileStamp &) const = default;
};

// The error_code overloads report a failure without throwing, so a missing file simply yields the
// default stamp with exists = false. Two such stamps are equal.
FileStamp stampOf(const QString &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The name goes through the same local 8-bit conversion as the one given to the library, so
    // both look for the file under the same bytes.
    const fs::path p(path.toLocal8Bit().toStdString());
    FileStamp s;
    s.exists = fs::is_regular_file(p, ec);
    if (s.exists) {
        s.time = fs::last_write_time(p, ec);
        s.size = fs::file_size(p, ec);
    }
    return s;
}

} // namespace

int16_t deviceLogFamily(int version)
{
    // The conditional applies to the whole condition: 95 gives 1, 96 and 127 give 0, and 128 gives
    // 1 again.
    return version < 96 || version >= 128 ? 1 : 0;
}

DeviceCompareForm::DeviceCompareForm() : ui::Form("frm_device_compare", "Device Compare") {}

void DeviceCompareForm::build(QWidget *root)
{
    auto *top = new QVBoxLayout(root);
    auto *rows = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        rows->addWidget(ui::captionLabel(root, ui::arrayName("lbl_Path", i), kRows[i]), i, 0);
        auto *text = ui::textBox(root, ui::arrayName("txt_SDFilePath", i));
        text->setMinimumWidth(360);
        rows->addWidget(text, i, 1);
        auto *pick = ui::button(root, ui::arrayName("btn_OF", i), "...");
        pick->setFixedWidth(32);
        rows->addWidget(pick, i, 2);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        ui::onClick(this, pick, [this, i] { choosePath(i); });
    }
    top->addLayout(rows);
    auto *actions = new QHBoxLayout;
    auto *save = ui::button(root, "btn_SaveDevice", "Save Device");
    auto *compare = ui::button(root, "btn_CompareDevice", "Compare Device");
    actions->addWidget(save);
    actions->addWidget(compare);
    actions->addStretch(1);
    top->addLayout(actions);
    auto *log = new QPlainTextEdit(root);
    log->setObjectName("txt_ErrorLog");
    log->setReadOnly(true);
    log->setMinimumHeight(200);
    top->addWidget(log, 1);
    ui::onClick(this, save, [this] { saveDevice(); });
    ui::onClick(this, compare, [this] { compareDevice(); });
}

QString DeviceCompareForm::path(int index) const
{
    return ctl<QLineEdit>(ui::arrayName("txt_SDFilePath", index))->text();
}

void DeviceCompareForm::choosePath(int index)
{
    const QString title = kRows[index];
    // Row 1 names the stored log, which is read and so is picked with the open dialog; rows 0 and
    // 2 name files to be written.
    const QString chosen = index == 1 ? ui::dialogs().openFile(title, path(index), kFilter)
                                      : ui::dialogs().saveFile(title, path(index), kFilter);
    // An empty answer leaves the path already in the box untouched.
    if (!chosen.isEmpty())
        ctl<QLineEdit>(ui::arrayName("txt_SDFilePath", index))->setText(chosen);
}

void DeviceCompareForm::saveDevice()
{
    const QString log = path(0);
    if (log.isEmpty()) {
        ui::msg("No select file path for 'Save Log'!");
        return;
    }
    // The path is remembered before the library is called, so it is kept even when the save fails.
    QSettings("Save Log", "Save Log").setValue("RecentFilePaths/1", log);
    const int16_t st = cardlib::_RVK_01_save_device_info(deviceLogFamily(state::app().CurrentCardVersion),
                                                         log.toLocal8Bit().constData());
    // A log that was not written would otherwise pass unnoticed until the compare.
    if (st != 0)
        ui::msg("_RVK_01_save_device_info rt =" + ui::str(static_cast<int64_t>(st)));
}

void DeviceCompareForm::compareDevice()
{
    const QString stored = path(1), result = path(2);
    if (stored.isEmpty()) {
        ui::msg("No select file path for 'Load Log'!");
        return;
    }
    if (result.isEmpty()) {
        ui::msg("No select file path for 'Error Log'!");
        return;
    }
    auto *log = ctl<QPlainTextEdit>("txt_ErrorLog");
    // Must be taken before the library call, as it is the only record of what an earlier
    // comparison left at this path.
    const FileStamp before = stampOf(result);
    const int16_t st =
        cardlib::_RVK_01_compare_device_info(deviceLogFamily(state::app().CurrentCardVersion),
                                             stored.toLocal8Bit().constData(), result.toLocal8Bit().constData());
    // A result file this call did not write is an old one: showing it would
    // pass off an earlier comparison as this one.
    const FileStamp after = stampOf(result);
    QFile file(result);
    // Three cases end here: no file, a file with the same stamp as before the call, and a file
    // that cannot be opened. A result left from an earlier run and not touched has equal stamps,
    // so its text is not shown.
    if (!after.exists || after == before || !file.open(QIODevice::ReadOnly)) {
        log->setPlainText("No result was written, rt = " + QString::number(st));
        return;
    }
    log->setPlainText(QString::fromLocal8Bit(file.readAll()));
}

} // namespace tools
