// Status polling of the selected motion card into the status bar (Timer1,
// 100 ms), the DDA jog test step, and clicks on the status bar.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "cardlib_calls.h"
#include "main_window.h"
#include "ui/numtext.h"

namespace shell {

namespace {
QString n(int64_t v)
{
    return QString::number(v);
}
} // namespace

void MainWindow::pollStatus()
{
    AppState &s = app();
    int16_t card = s.CurrentCardNo;
    bool w01 = s.W01Mode != 0;
    if (status_[1]->text().contains("fifo:")) {
        int16_t len = 0;
        if (!w01)
            cardlib::_RVK_01_get_cmd_fifo_length(card, &len);
        status_[1]->setText("fifo:" + n(len));
    } else if (status_[1]->text().contains("Device:")) {
        int16_t table = 0;
        cardlib::_RVK_01_get_device_table(card, &table);
        status_[1]->setText("Device:" + ui::hex(table, 16));
    }
    int32_t cycle = 0;
    cardlib::_RVK_01_get_cycle_time(card, &cycle);
    status_[2]->setText(n(cycle));
    int16_t connect = 0;
    cardlib::_RVK_01_get_master_connect_status(card, &connect);
    status_[3]->setText("Protocal=" + n(connect));
    int16_t alarm = 0;
    cardlib::_RVK_01_master_alm_code(card, &alarm);
    status_[4]->setText(ui::hex(alarm, 16));
    int32_t retry = 0;
    cardlib::_RVK_01_get_sdo_retry_history(card, &retry);
    status_[5]->setText("Retry=" + n(retry));
    int32_t mbox = 0;
    cardlib::_RVK_01_get_mailbox_Error(card, &mbox);
    status_[6]->setText("PCI:0,MBox=" + n(mbox));
    int32_t d[4] = {};
    if (!w01)
        cardlib::_RVK_01_get_dsp_intext4cnt(card, &d[0], &d[1], &d[2], &d[3]);
    status_[7]->setText(ui::plain(d[0] / 50.0) + "," + ui::plain(d[1] / 50.0));
    status_[8]->setText(ui::plain((d[2] - d[0]) / 50.0) + "," + ui::plain((d[3] - d[0]) / 50.0));
    int32_t out = 0, in = 0;
    cardlib::_RVK_01_get_dio_output_DW(card, &out);
    status_[9]->setText(out < 1 ? QString("DO:OFF") : "DO:ON, " + ui::hex(out));
    cardlib::_RVK_01_get_dio_input_DW(card, &in);
    status_[10]->setText(in < 1 ? QString("DI:OFF") : "DI:ON, " + ui::hex(in));
    if (frTest_->findChild<QCheckBox *>("ck_dda_enable")->isChecked())
        ddaStep();
}

void MainWindow::ddaStep()
{
    AppState &s = app();
    int16_t count = 0;
    cardlib::_RVK_01_get_dda_cnt(s.CurrentCardNo, &count);
    frTest_->findChild<QLabel *>("lb_dda_cnt")->setText(n(count));
    if (count > 49)
        return;
    int step = 0;
    if (frTest_->findChild<QRadioButton *>("op1_0")->isChecked())
        step = 10000;
    else if (frTest_->findChild<QRadioButton *>("op1_1")->isChecked())
        step = -10000;
    for (int32_t &t : ddaTargets_)
        t += step;
    frTest_->findChild<QLabel *>("lb_tpos")->setText(n(ddaTargets_[0]));
    if (frTest_->findChild<QCheckBox *>("ck_act")->isChecked())
        cardlib::_RVK_01_set_dda_data(s.CurrentCardNo, ddaTargets_.data());
}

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
        status_[1]->setText("Device:");
    else if (t.contains("Device:"))
        status_[1]->setText("fifo:");
}

} // namespace shell
