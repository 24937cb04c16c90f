// frmDio: the panel of an NL-32R, NL-32S, NL-64R or NL-64S module. Input
// ports light lamps on a 100 ms timer, output switches write their port's
// word; the MPG frame enables jog or handwheel channels of the card's axes,
// and in engineering mode the "RD" frame reads the bus error counters and a
// 50 ms timer resets alarmed handwheel axes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "panels/node_panel.h"
#include "ui/engineering_view.h"
#include "module_parts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::modules {

class DioPanel : public NodePanel, public ui::EngineeringView {
  public:
    DioPanel(int card, int nodeIndex);

    ui::FormTimer *timer1() const { return timer1_; }
    ui::FormTimer *timer2() const { return timer2_; }
    void setEngineering(bool on) override;
    int16_t cachedWord(int port) const { return cache_[static_cast<size_t>(port)]; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    // Layout (dio_panel_layout.cpp).
    QWidget *buildHead(QWidget *root);
    QWidget *buildMpg(QWidget *root);
    QWidget *buildTest(QWidget *root);
    void connectHandlers();

    void tick1();
    void tick2();
    void outputClicked(int k);
    void active(bool on);
    void errorHandle(bool on);
    void outputAll(bool on);
    void filterChanged(const QString &text);
    void jogClicked(bool on);
    void mpgClicked(bool on);
    // The channels' values of the jog and handwheel enables.
    struct JogArgs {
        std::array<int16_t, 4> nodes{};
        std::array<int32_t, 4> speeds{};
        std::array<double, 4> secs{};
    };
    struct MpgArgs {
        std::array<int16_t, 4> nodes{};
        std::array<int32_t, 4> ratios{}, slopes{};
        std::array<int16_t, 4> demo{};
    };
    // Each returns the first box without a value (its value taken as 0), or nullptr.
    QLineEdit *readJog(JogArgs &a) const;
    QLineEdit *readMpg(MpgArgs &a) const;
    int16_t sendJog(bool on, JogArgs &a);
    int16_t sendMpg(bool on, MpgArgs &a);
    bool mayEnable(QCheckBox *box, QLineEdit *bad, QCheckBox *other);
    // Sets a box without running its handler.
    void restore(QCheckBox *b, bool on);
    void axisLabelClicked();
    int16_t axisNode(int k) const;

    int16_t card_ = 0, node_ = 0, slot_ = 0;
    bool support_ = false;
    int inPorts_ = 0, outPorts_ = 0;
    std::array<int16_t, 4> cache_{};
    std::array<bool, 4> known_{}; // the port's word was read or set here
    bool loading_ = false;        // load shows what it read: no partial words, no error-handle writes
    bool restoring_ = false;      // a box is set without its handler
    ErrorCounters counters_;

    ui::FormTimer *timer1_ = nullptr, *timer2_ = nullptr;
    std::array<ui::Lamp *, 64> lamps_{};
    std::array<ui::PictureSwitch *, 64> boxes_{};
    std::array<QGroupBox *, 4> inFrames_{}, outFrames_{};
    QCheckBox *mpg_ = nullptr, *errHandle_ = nullptr, *enable_ = nullptr, *all_ = nullptr, *auto_ = nullptr;
    QCheckBox *jog_ = nullptr, *wheel_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QLabel *filterLabel_ = nullptr, *pos_ = nullptr, *pos2_ = nullptr;
    QWidget *mpgFrame_ = nullptr, *testFrame_ = nullptr;
    std::array<QComboBox *, 4> axes_{};
    QComboBox *jogMode_ = nullptr, *pulser_ = nullptr;
    std::array<QLineEdit *, 4> speed_{}, sec_{}, ratio_{}, slope_{}, demo_{};
};

} // namespace panels::modules
