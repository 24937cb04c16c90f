// frm4AI: the panel of an NL-4AI analog input module. It sets each channel's
// range and averaging and the module's conversion rate, samples the ticked
// channels every 5 ms into a scrolling trend and their numbers, freezes the
// trend to measure values and times on it, and runs the module's zero and
// full-scale calibration. In engineering mode the "Fr Error" frame reads the
// bus error counters.
#pragma once

#include <QPointF>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "module_parts.h"
#include "panels/node_panel.h"
#include "ui/engineering_view.h"
#include "ui/picture_area.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class FormTimer;
} // namespace ui

namespace panels::modules {

class AiPanel : public NodePanel, public ui::EngineeringView {
  public:
    AiPanel(int card, int nodeIndex);
    // The registry's factory of one node's panel.
    static std::unique_ptr<ui::Form> make(const QString &kind, int card, int nodeIndex);

    ui::FormTimer *timer1() const { return timer1_; }
    ui::PictureArea *picture() const { return pic_; }
    void setEngineering(bool on) override;

    // The samples per trend (N) and a channel's buffer, newest last.
    int sampleCount() const { return n_; }
    const std::vector<double> &samples(int channel) const { return samples_[static_cast<size_t>(channel)]; }
    // The frozen trend the measurement reads, with the scale it was taken at.
    struct Snapshot {
        std::array<std::vector<double>, 4> samples;
        int n = 0;
        int msPerColumn = 0;
    };
    const Snapshot &snapshot() const { return snap_; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    using Samples = std::array<std::vector<double>, 4>;

    // Layout (ai_panel_layout.cpp).
    QWidget *buildChannels(QWidget *root);
    QWidget *buildTrend(QWidget *root);
    QWidget *buildGauge(QWidget *root);
    QWidget *buildRegulate(QWidget *root);
    void connectHandlers();

    // Selections (ai_panel.cpp).
    void frameTypeChosen(int index);
    void channelToggled(int channel, bool on);
    void rangeChosen(int channel, int code);
    void averageChosen(int channel, int code);
    void rateChosen(int code);
    void totalRangeChosen(int code);
    void totalAverageChosen(int code);

    // Sampling and the trend (ai_panel_timer.cpp).
    void tick();
    void drawBackground();
    void drawTraces(ui::PictureArea::Layer layer, const Samples &s, int n, const std::vector<int> &channels);
    void zeroSamples();
    void stepColumn(int step);
    void stepRow(int step);
    void showScale();
    void clearAll();
    int msPerColumn() const;
    double rowScale() const;

    // The frozen trend (ai_panel_pause.cpp).
    void pauseToggled(bool on);
    void pointerMoved(QPointF p);
    void measureChannelChosen(int index);
    void gapChosen(int index);
    void showGap();
    void showGauge();
    void resetMarkers();

    // Calibration (ai_panel_regulate.cpp).
    void regulateToggled(bool on);
    void regulate(bool full);

    int16_t card_ = 0, node_ = 0, slot_ = 0;
    bool variant_ = false; // calibration through the W01 routines, counters without channel/Tx/Rx
    std::array<int16_t, 4> codes_{};
    std::array<double, 4> shown_{};
    Samples samples_;
    int n_ = 0;
    Snapshot snap_;
    std::vector<int> recorded_;
    std::array<double, 4> markX_{}, markY_{};
    int column_ = 1, row_ = 3; // indices into the scale steps
    int tickCount_ = 0;
    bool frozen_ = false, firstTick_ = true;
    std::vector<QPointF> points_;
    ErrorCounters counters_;

    ui::FormTimer *timer1_ = nullptr;
    ui::PictureArea *pic_ = nullptr;
    QComboBox *frameType_ = nullptr, *rate_ = nullptr, *totalMode_ = nullptr, *totalAvg_ = nullptr;
    QComboBox *meaChan_ = nullptr, *gap_ = nullptr;
    std::array<QComboBox *, 4> mode_{}, avg_{};
    std::array<QCheckBox *, 4> channel_{};
    QCheckBox *total_ = nullptr, *pause_ = nullptr, *startReg_ = nullptr;
    std::array<QLabel *, 4> lamp_{}, data_{}, unit_{}, adRange_{};
    std::array<QGroupBox *, 4> frames_{}; // Select, Mode, Data, Avg
    QLabel *col_ = nullptr, *row0_ = nullptr, *meaV_ = nullptr, *meaMs_ = nullptr, *gapV_ = nullptr, *gapMs_ = nullptr;
    std::array<QPushButton *, 2> colButtons_{}, rowButtons_{}; // "+", "-"
    QPushButton *clear_ = nullptr, *poGauge_ = nullptr, *poGap_ = nullptr, *zero_ = nullptr, *full_ = nullptr;
    QGroupBox *mea_ = nullptr, *gapFrame_ = nullptr, *errorFrame_ = nullptr;
    ui::PictureLine *measX_ = nullptr, *measY_ = nullptr;
    std::array<ui::PictureLine *, 8> marks_{};
};

} // namespace panels::modules
