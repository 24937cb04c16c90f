// Status polling of the selected motion card into the status bar (Timer1,
// 100 ms), the DDA jog test step, and clicks on the status bar.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "cardlib_calls.h"
#include "main_window.h"
#include "ui/controls.h"
#include "ui/numtext.h"

namespace shell {

namespace {
QString n(int64_t v)
{
    return QString::number(v);
}
} // namespace

// The text of panel 1 doubles as its mode: the prefix found there chooses which value is read, so
// both branches write that prefix back. Result codes are not looked at and every output starts at
// 0, so a call that leaves its output untouched shows as 0.
void MainWindow::pollStatus()
{
    AppState &s = app();
    int16_t card = s.CurrentCardNo;
    bool w01 = s.W01Mode != 0;
    if (status_[1]->text().contains("fifo:")) {
        // In W01 mode the length is not queried and the panel reads fifo:0.
        int16_t len = 0;
        if (!w01)
            cardlib::_RVK_01_get_cmd_fifo_length(card, &len);
        setStatusText(1, "fifo:" + n(len));
    } else if (status_[1]->text().contains("Device:")) {
        int16_t table = 0;
        cardlib::_RVK_01_get_device_table(card, &table);
        setStatusText(1, "Device:" + ui::hex(table, 16));
    }
    int32_t cycle = 0;
    cardlib::_RVK_01_get_cycle_time(card, &cycle);
    setStatusText(2, n(cycle));
    int16_t connect = 0;
    cardlib::_RVK_01_get_master_connect_status(card, &connect);
    setStatusText(3, "Protocal=" + n(connect));
    int16_t alarm = 0;
    cardlib::_RVK_01_master_alm_code(card, &alarm);
    setStatusText(4, ui::hex(alarm, 16));
    int32_t retry = 0;
    cardlib::_RVK_01_get_sdo_retry_history(card, &retry);
    setStatusText(5, "Retry=" + n(retry));
    int32_t mbox = 0;
    cardlib::_RVK_01_get_mailbox_Error(card, &mbox);
    setStatusText(6, "PCI:0,MBox=" + n(mbox));
    // All four stay 0 in W01 mode. The division by 50.0 keeps fractions, so a count of 125 becomes
    // 2.5.
    int32_t d[4] = {};
    if (!w01)
        cardlib::_RVK_01_get_dsp_intext4cnt(card, &d[0], &d[1], &d[2], &d[3]);
    setStatusText(7, ui::plain(d[0] / 50.0) + "," + ui::plain(d[1] / 50.0));
    setStatusText(8, ui::plain((d[2] - d[0]) / 50.0) + "," + ui::plain((d[3] - d[0]) / 50.0));
    int32_t out = 0, in = 0;
    cardlib::_RVK_01_get_dio_output_DW(card, &out);
    setStatusText(9, out < 1 ? QString("DO:OFF") : "DO:ON, " + ui::hex(out));
    cardlib::_RVK_01_get_dio_input_DW(card, &in);
    setStatusText(10, in < 1 ? QString("DI:OFF") : "DI:ON, " + ui::hex(in));
    // At most one jog step per poll, so the timer interval also sets the jog speed.
    if (frTest_->findChild<QCheckBox *>("ck_dda_enable")->isChecked())
        ddaStep();
}

void MainWindow::ddaStep()
{
    AppState &s = app();
    int16_t count = 0;
    cardlib::_RVK_01_get_dda_cnt(s.CurrentCardNo, &count);
    ui::setText(frTest_->findChild<QLabel *>("lb_dda_cnt"), n(count));
    // With 50 or more entries queued the targets must not move either, or they would run ahead of
    // what was sent. At 49 the step still goes through.
    if (count > 49)
        return;
    int step = 0;
    if (frTest_->findChild<QRadioButton *>("op1_0")->isChecked())
        step = 10000;
    else if (frTest_->findChild<QRadioButton *>("op1_1")->isChecked())
        step = -10000;
    // The targets accumulate even while ck_act is off: three passes with op1_0 checked raise them
    // by 30000, and checking ck_act then sends the raised values. With neither radio button
    // checked the step is 0 and the same targets are sent again.
    for (int32_t &t : ddaTargets_)
        t += step;
    ui::setText(frTest_->findChild<QLabel *>("lb_tpos"), n(ddaTargets_[0]));
    if (frTest_->findChild<QCheckBox *>("ck_act")->isChecked())
        cardlib::_RVK_01_set_dda_data(s.CurrentCardNo, ddaTargets_.data());
}

void MainWindow::setStatusText(int panel, const QString &text)
{
    QLabel *p = statusPanel(panel);
    if (!ui::setText(p, text))
        return;
    // The tooltip carries the full text only when the label cuts it off; the empty string removes
    // an earlier one.
    const bool clipped = p->fontMetrics().horizontalAdvance(text) > p->contentsRect().width();
    p->setToolTip(clipped ? text : QString());
}

// The text shown decides the action, not the panel number. Output is toggled between 15, the low
// four bits on, and 0; the label follows at the next poll, which reads the outputs back. For panel
// 1 only the bare prefix is set here, and the next poll adds the value.
void MainWindow::statusPanelClick(int panel)
{
    QLabel *p = statusPanel(panel);
    if (!p)
        return;
    QString t = p->text();
    if (t.contains("DO:OFF"))
        cardlib::_RVK_01_set_dio_output_DW(app().CurrentCardNo, 15);
    else if (t.contains("DO:ON"))
        cardlib::_RVK_01_set_dio_output_DW(app().CurrentCardNo, 0);
    if (t.contains("fifo:"))
        setStatusText(1, "Device:");
    else if (t.contains("Device:"))
        setStatusText(1, "fifo:");
}

} // namespace shell
