// frm4AI's sampling and trend: Timer1 reads the ticked channels every 5 ms,
// redraws the trend every 15th tick and the numbers every 80th, so that
// drawing does not slow the sampling.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ai_panel.h"
#include "ai_panel_scale.h"
#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/numtext.h"

namespace panels::modules {

namespace {

// 240 is a multiple of both 15 and 80, so when the count goes from 240 back to 1 both rhythms
// carry on without a short or long interval.
constexpr int kTraceEvery = 15, kNumbersEvery = 80, kCountTop = 240;
const QColor kGrid(50, 50, 50), kCentre(150, 150, 150);

} // namespace

int AiPanel::msPerColumn() const
{
    return ai::kColumnSteps[static_cast<size_t>(column_)];
}

double AiPanel::rowScale() const
{
    return ai::kRowSteps[static_cast<size_t>(row_)];
}

void AiPanel::tick()
{
    // The flag has to drop before the call: drawBackground leaves the samples alone while it is
    // still set.
    if (firstTick_) {
        firstTick_ = false;
        drawBackground(); // zeroes the samples too, now that sampling runs
    }
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        if (!channel_[k]->isChecked()) {
            // An unticked channel shows 0, but its buffer is neither shifted nor cleared here.
            shown_[k] = 0;
            continue;
        }
        std::vector<double> &s = samples_[k];
        // The oldest sample drops out at the front and the new one takes the last place, so the
        // length stays the same. The buffer must not be empty.
        std::copy(s.begin() + 1, s.end(), s.begin());
        int16_t raw = 0;
        cardlib::_RVK_01_get_4ai_data(card_, node_, 0, static_cast<int16_t>(i), &raw);
        const double v = ai::value(raw, codes_[k]);
        s.back() = v;
        shown_[k] = ui::truncTo(v, 4);
    }
    for (int i = 0; i < 4; ++i) {
        int16_t code = 0;
        // Read back for display only; the scaling above uses codes_.
        cardlib::_RVK_01_get_4ai_input_range(card_, node_, 0, static_cast<int16_t>(i), &code);
        ui::setText(adRange_[static_cast<size_t>(i)], ui::plain(int64_t(code)));
    }
    if (tickCount_ % kTraceEvery == 0) {
        std::vector<int> ticked;
        for (int i = 0; i < 4; ++i)
            if (channel_[static_cast<size_t>(i)]->isChecked())
                ticked.push_back(i);
        if (pause_->isChecked()) {
            // Runs once per pause. Sampling goes on meanwhile, so the measurement needs the copy
            // in snap_, with the sample count and column scale of that moment.
            if (!frozen_) {
                // The frozen trend stays on the kept layer; the measurement reads its copy.
                frozen_ = true;
                pic_->clearTrace();
                drawTraces(ui::PictureArea::Kept, samples_, n_, ticked);
                snap_ = {samples_, n_, msPerColumn()};
            }
        } else {
            frozen_ = false;
            pic_->clearTrace();
            drawTraces(ui::PictureArea::Trace, samples_, n_, ticked);
        }
    }
    if (tickCount_ % kNumbersEvery == 0)
        for (size_t k = 0; k < 4; ++k)
            ui::setText(data_[k], ui::plain(shown_[k]));
    tickCount_ = tickCount_ >= kCountTop ? 1 : tickCount_ + 1;
    if (!errorFrame_->isHidden()) {
        QWidget *r = root();
        auto number = [r](const char *name) {
            // The address for the counters is taken from the texts of the head's labels.
            return static_cast<int16_t>(ui::val(r->findChild<QLabel *>(name)->text()));
        };
        counters_.read(number("lb_CardNo"), number("lb_NodeID"), number("lb_SlotID"), !variant_);
    }
}

void AiPanel::drawBackground()
{
    pic_->clear();
    // The picture spans 1000 x 1000 units, with a grid cell of 50: 20 columns and 20 rows.
    for (int u = 0; u <= 1000; u += 50) {
        pic_->line(ui::PictureArea::Kept, {double(u), 0}, {double(u), 1000}, kGrid);
        pic_->line(ui::PictureArea::Kept, {0, double(u)}, {1000, double(u)}, kGrid);
    }
    // Drawn after the grid so that it covers the grid line at 500.
    pic_->line(ui::PictureArea::Kept, {0, 500}, {1000, 500}, kCentre);
    if (!firstTick_)
        zeroSamples();
    // A frozen trend belongs to its snapshot: a new scale redraws it rather
    // than leaving the measurement on an empty grid.
    if (frozen_ && pause_->isChecked())
        drawTraces(ui::PictureArea::Kept, snap_.samples, snap_.n, recorded_);
}

void AiPanel::drawTraces(ui::PictureArea::Layer layer, const Samples &s, int n, const std::vector<int> &channels)
{
    if (n <= 0)
        return;
    // One row is 50 units, so at 1 V per row 10 V lies 500 units above the centre, at y = 0. With
    // 200 samples each takes 5 units: a column holds 10 of them, which at 5 ms each make its 50
    // ms.
    const double perRow = 50.0 / rowScale(), perSample = 1000.0 / n;
    points_.resize(static_cast<size_t>(n + 1));
    for (int ch : channels) {
        const std::vector<double> &v = s[static_cast<size_t>(ch)];
        // n intervals need n + 1 points; a shorter buffer is skipped rather than read past its
        // end.
        if (v.size() < static_cast<size_t>(n + 1))
            continue;
        for (size_t k = 0; k <= static_cast<size_t>(n); ++k)
            points_[k] = {static_cast<double>(k) * perSample, 500 - perRow * v[k]};
        pic_->polyline(layer, points_.data(), n + 1, ai::channelColor(ch));
    }
}

void AiPanel::zeroSamples()
{
    for (std::vector<double> &s : samples_)
        std::fill(s.begin(), s.end(), 0.0);
}

void AiPanel::stepColumn(int step)
{
    // A step beyond either end stays on the last scale.
    column_ = std::clamp(column_ + step, 0, static_cast<int>(ai::kColumnSteps.size()) - 1);
    showScale();
    drawBackground();
    // The buffers get their new length only after the redraw; a frozen trend is drawn from its
    // snapshot and keeps its own count. At 100 ms per column n_ is 400 and each buffer holds 401
    // zeros.
    n_ = ai::samplesFor(msPerColumn());
    for (std::vector<double> &s : samples_)
        s.assign(static_cast<size_t>(n_ + 1), 0.0);
}

void AiPanel::stepRow(int step)
{
    // The redraw also zeroes the samples once sampling runs, so a new row scale starts the live
    // trend afresh.
    row_ = std::clamp(row_ + step, 0, static_cast<int>(ai::kRowSteps.size()) - 1);
    showScale();
    drawBackground();
}

void AiPanel::showScale()
{
    ui::setText(col_, ui::plain(int64_t(msPerColumn())));
    ui::setText(row0_, ui::plain(rowScale()));
    // Button 0 steps towards the larger scale and button 1 towards the smaller; each is disabled
    // at its end of the table.
    colButtons_[0]->setEnabled(column_ < static_cast<int>(ai::kColumnSteps.size()) - 1);
    colButtons_[1]->setEnabled(column_ > 0);
    rowButtons_[0]->setEnabled(row_ < static_cast<int>(ai::kRowSteps.size()) - 1);
    rowButtons_[1]->setEnabled(row_ > 0);
}

void AiPanel::clearAll()
{
    zeroSamples();
    pic_->clearTrace();
}

} // namespace panels::modules
