// frm4AI's frozen trend: "pause" records the ticked channels, and the
// pointer over the picture measures the snapshot: a marker on each recorded
// channel, the value of one channel ("Gauge") or the difference of a pair
// ("Gap"), and the time from the trend's left edge.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

#include "ai_panel.h"
#include "ai_panel_scale.h"
#include "ui/controls.h"
#include "ui/numtext.h"

namespace panels::modules {

namespace {

constexpr double kMarkReach = 10;

// The recorded channels' pairs in the order (1st,2nd), (1st,3rd), (1st,4th),
// (2nd,3rd), (2nd,4th), (3rd,4th), as far as they exist.
std::vector<std::pair<int, int>> pairsOf(const std::vector<int> &channels)
{
    std::vector<std::pair<int, int>> out;
    for (size_t a = 0; a < channels.size(); ++a)
        for (size_t b = a + 1; b < channels.size(); ++b)
            out.emplace_back(channels[a], channels[b]);
    return out;
}

void setShown(std::initializer_list<QWidget *> ws, bool on)
{
    for (QWidget *w : ws)
        w->setVisible(on);
}

} // namespace

void AiPanel::pauseToggled(bool on)
{
    if (!on) {
        setShown({mea_, gapFrame_, poGauge_, poGap_}, false);
        measX_->setVisible(false);
        measY_->setVisible(false);
        for (ui::PictureLine *l : marks_)
            l->setVisible(false);
        // The next pause freezes a trend of its own, however soon it comes.
        frozen_ = false;
        drawBackground();
        for (QCheckBox *c : channel_)
            c->setEnabled(true);
        return;
    }
    std::vector<int> ticked;
    for (int i = 0; i < 4; ++i)
        if (channel_[static_cast<size_t>(i)]->isChecked())
            ticked.push_back(i);
    if (ticked.empty()) {
        // Nothing to freeze: the box goes back, the channels stay free.
        const QSignalBlocker quiet(pause_);
        pause_->setChecked(false);
        return;
    }
    recorded_ = ticked;
    snap_ = Snapshot(); // nothing to measure until this pause's trend is frozen
    mea_->show();
    measX_->setVisible(true);
    measY_->setVisible(true);
    poGauge_->hide();
    poGap_->show();
    resetMarkers();
    {
        const QSignalBlocker quiet(meaChan_);
        meaChan_->clear();
        for (int ch : recorded_)
            meaChan_->addItem("Channel " + ui::str(int64_t(ch)));
        meaChan_->setCurrentIndex(-1);
    }
    meaChan_->setCurrentIndex(0);
    const auto pairs = pairsOf(recorded_);
    {
        const QSignalBlocker quiet(gap_);
        gap_->clear();
        for (auto [a, b] : pairs)
            gap_->addItem("CH " + ui::str(int64_t(a)) + "-" + ui::str(int64_t(b)));
        gap_->setCurrentIndex(-1);
    }
    // With one channel there is no pair to measure.
    poGap_->setEnabled(!pairs.empty());
    for (QCheckBox *c : channel_)
        c->setEnabled(false);
}

void AiPanel::resetMarkers()
{
    for (size_t k = 0; k < marks_.size(); ++k) {
        marks_[k]->setPoints(0, 0, 0, 0);
        marks_[k]->setColor(ai::channelColor(static_cast<int>(k / 2)));
    }
    markX_.fill(0);
    markY_.fill(0);
}

void AiPanel::pointerMoved(QPointF p)
{
    // The snapshot carries its own sample count: the column scale may have
    // changed the live buffer's since it was taken.
    if (!pause_->isChecked() || snap_.n <= 0)
        return;
    measX_->setPoints(p.x(), 0, p.x(), 1000);
    measY_->setPoints(0, p.y(), 1000, p.y());
    const int n = snap_.n;
    const auto s = static_cast<size_t>(std::clamp<int64_t>(ui::roundEven(p.x() * n / 1000.0), 0, n));
    const double row = rowScale();
    for (int ch : recorded_) {
        const auto k = static_cast<size_t>(ch);
        const std::vector<double> &v = snap_.samples[k];
        const double x = static_cast<double>(s) * 1000.0 / n;
        const double y = std::floor(500 - 50 * (s < v.size() ? v[s] : 0.0) / row);
        markX_[k] = x;
        markY_[k] = y;
        marks_[2 * k]->setPoints(x - kMarkReach, y - kMarkReach, x + kMarkReach, y + kMarkReach);
        marks_[2 * k + 1]->setPoints(x - kMarkReach, y + kMarkReach, x + kMarkReach, y - kMarkReach);
    }
    const double ms = ui::truncTo(static_cast<double>(s) * 1000.0 / n / 50 * snap_.msPerColumn, 4);
    ui::setText(meaMs_, ui::plain(ms));
    ui::setText(gapMs_, ui::plain(ms));
    if (const int i = meaChan_->currentIndex(); i >= 0 && i < static_cast<int>(recorded_.size()))
        ui::setText(meaV_,
                    ui::plain((500 - markY_[static_cast<size_t>(recorded_[static_cast<size_t>(i)])]) / 50 * row));
    const auto pairs = pairsOf(recorded_);
    if (const int i = gap_->currentIndex(); i >= 0 && i < static_cast<int>(pairs.size())) {
        const auto [a, b] = pairs[static_cast<size_t>(i)];
        ui::setText(gapV_,
                    ui::plain(std::fabs(markY_[static_cast<size_t>(a)] - markY_[static_cast<size_t>(b)]) / 50 * row));
    }
}

void AiPanel::measureChannelChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(recorded_.size()))
        return;
    const int ch = recorded_[static_cast<size_t>(index)];
    const QColor c = ai::channelColor(ch);
    QPalette pal = meaChan_->palette();
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    meaChan_->setPalette(pal);
    meaChan_->setAccessibleDescription(c.name());
    for (size_t k = 0; k < marks_.size(); ++k)
        marks_[k]->setVisible(static_cast<int>(k / 2) == ch);
}

void AiPanel::gapChosen(int index)
{
    if (index < 0)
        return;
    for (ui::PictureLine *l : marks_)
        l->setVisible(true);
}

void AiPanel::showGap()
{
    mea_->hide();
    gapFrame_->show();
    poGap_->hide();
    poGauge_->show();
    if (gap_->currentIndex() == 0)
        gapChosen(0);
    else
        gap_->setCurrentIndex(0);
}

void AiPanel::showGauge()
{
    gapFrame_->hide();
    mea_->show();
    poGauge_->hide();
    poGap_->show();
    if (meaChan_->currentIndex() == 0)
        measureChannelChosen(0);
    else
        meaChan_->setCurrentIndex(0);
}

} // namespace panels::modules
