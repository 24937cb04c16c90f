// frm_N750_Maindisplay: the main panel of one second card. It shows the I/O
// status, counters, speed, motion state and interrupt records of the four
// axes on its 100 ms timer, starts single-axis, line, arc, helix, homing and
// continuous moves on up to three chosen axes (with a repeat that shuttles
// back and forth), switches servo-on, and opens the configuration dialogs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class FormTimer;
class Lamp;
} // namespace ui

namespace panels::secondcard {

class N750Display : public ui::Form {
  public:
    explicit N750Display(int card);

    enum Mode { Line1, Linear2, Linear3, Arc1, Arc2, Arc3, Heli, Home, Continus, kModes = 14 };
    // The field boxes in their order on the panel.
    enum Box { X1, Y1, Z1, X2, Y2, Depth, Pitch, kBoxes };

    ui::FormTimer *timer1() const { return timer1_; }
    int mode() const { return mode_; }
    // The buttons' work, as a click runs it.
    void start(bool minus);
    void stopMotion();

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    void onActivate() override;
    QSize designTwips() const override { return {17400, 11400}; }

  private:
    // Layout (n750_display_layout.cpp).
    QWidget *buildModes(QWidget *root);
    QWidget *buildAxes(QWidget *root);
    QWidget *buildFields(QWidget *root);
    QWidget *buildSpeeds(QWidget *root);
    QWidget *buildButtons(QWidget *root);
    QWidget *buildStatus(QWidget *root);
    QWidget *buildReadouts(QWidget *root);
    QWidget *buildInterrupts(QWidget *root);
    QWidget *buildConfig(QWidget *root);
    void connectHandlers();

    // Modes and fields (n750_display_fields.cpp).
    void selectMode(int mode);
    void refreshFields();
    void fieldEdited(int box);
    void speedEdited(int box);
    void homeEdited(int box);
    void selectAxis(int selector);
    void servoClicked(int selector, bool on);
    // The table slot of the selected first axis; none while it is empty.
    std::optional<size_t> firstAxisEntry() const;
    static int axesOfMode(int mode);

    // Moves (n750_display_moves.cpp).
    bool startChecks(int needed, double dist, double strVel, double maxVel, double tacc, double tdec);
    bool startPath(bool minus);
    void startHome();
    void startContinuous(bool minus);
    void stopRepeat() { repeatRunning_ = false; }

    // Timer1 (n750_display_timer.cpp).
    void tick();

    size_t cardEntry() const { return static_cast<size_t>(card_); }

    int16_t card_ = 0;
    int mode_ = -1;
    std::array<int16_t, 3> axes_{-1, -1, -1}; // selected axes, selector order; -1 none
    bool repeatRunning_ = false, nextMinus_ = false;
    int repeatMode_ = -1;
    std::array<int16_t, 3> repeatAxes_{-1, -1, -1};

    ui::FormTimer *timer1_ = nullptr;
    std::array<QRadioButton *, kModes> opMode_{};
    std::array<QGroupBox *, 3> axisFrame_{};
    std::array<QComboBox *, 3> cbSlave_{};
    std::array<QCheckBox *, 3> svon_{};
    std::array<QLineEdit *, kBoxes> box_{};
    std::array<QLabel *, kBoxes> boxCaption_{}, boxUnit_{};
    std::array<QLineEdit *, 5> speed_{}; // txStrVel, txMaxVel, txTacc, txTdec, txEndVel
    std::array<QLabel *, 5> speedCaption_{}, speedUnit_{};
    QGroupBox *homeFrame_ = nullptr;
    QLineEdit *textMode_ = nullptr, *textOffset_ = nullptr;
    QCheckBox *scurve_ = nullptr, *abs_ = nullptr, *repeat_ = nullptr;
    std::array<ui::Lamp *, 64> lamps_{};
    std::array<QLabel *, 24> readout_{};
    std::array<QLineEdit *, 12> intBox_{};
    QLabel *errorIntLabel_ = nullptr;
    std::array<QRadioButton *, 2> moveRef_{};
};

} // namespace panels::secondcard
