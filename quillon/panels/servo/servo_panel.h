// frmServo: the single-axis panel of one node. It moves a servo drive, a
// pulse module's axis (NL-4PX Mode2) or a coupler's pulse module (HX1PY,
// HX1PW) in five operating modes, switches the servo and the pulse-axis
// options, and shows the axis live on its 100 ms timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "panels/node_panel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ui {
class FormTimer;
class Lamp;
} // namespace ui

namespace panels::servo {

class ServoPanel : public NodePanel {
  public:
    ServoPanel(int card, int nodeIndex);

    enum Mode { PtoP = 0, Continue = 1, Homing = 2, Torque = 3, Velocity = 4 };

    ui::FormTimer *timer1() const { return timer1_; }
    // The commands as the buttons run them; false when the input was refused.
    bool jog(bool minus);
    void stop();

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;

  private:
    // Layout (servo_panel_layout.cpp).
    QWidget *buildProfile(QWidget *root);
    QWidget *buildModes(QWidget *root);
    QWidget *buildMoving(QWidget *root);
    QWidget *buildHome(QWidget *root);
    QWidget *buildPosition(QWidget *root);
    QWidget *buildIoStatus(QWidget *root);
    QWidget *buildMotionIo(QWidget *root);
    QWidget *buildError(QWidget *root);
    QWidget *buildInfo(QWidget *root);
    QWidget *buildSettings(QWidget *root);
    void connectHandlers();

    // Operating modes and the profile boxes (servo_panel_modes.cpp).
    size_t entry() const; // the axis profile entry: node id + 12 x card
    int storedMode() const;
    void storeMode(int mode);
    void layoutMode(int mode);
    void modeMouseDown(int mode);
    void modeClick(int mode);
    void profileChanged(QLineEdit *box, const QString &text);
    void syncWork(bool on);
    // The five profile boxes read strictly; nullopt when one holds no usable value.
    struct Profile {
        int32_t distance, startVel, maxVel;
        double tacc, tdec;
    };
    std::optional<Profile> readProfile() const;
    bool ipMode() const;

    // Commands (servo_panel.cpp).
    bool jogMove(bool minus);
    void writePolarity(bool plusLimit, bool on);
    void velocityChange();
    void setMonitor();

    // The timer (servo_panel_timer.cpp).
    void tick();
    void firstTickLayout();
    void showPositions();
    void showSdoReply();
    void showMotionState(bool &done);

    int card_ = 0;
    int node_ = 0;
    bool restricted_ = false;
    bool pulseAxis_ = false;
    bool loaded_ = false;
    bool layoutDone_ = false;
    bool hexPosition_ = false;
    int speedDisplay_ = 0;  // 0 PPS, 1 RPM
    int torqueDisplay_ = 0; // 0 drive torque, 1 the drive's actual command
    int32_t statusWord_ = 0;
    bool alarmBlink_ = false;
    bool settingBox_ = false; // a box is being set from code: its change stores nothing
    bool settingPolarity_ = false;
    bool settingSvon_ = false; // the servo-on polarity is being shown, not chosen
    bool svonUnsent_ = false;  // the shown polarity was never sent to the module
    bool lastMinus_ = false;   // this panel's last move, which Repeat reverses

    // What the poll shows and reads, found once when the controls are built
    // (the engineering page's boxes are null until that page exists).
    struct Shown {
        QLabel *cmd, *pos, *spd, *torque, *buffer, *sdo, *mcDone, *rc, *errCnt, *tpos, *mCmd, *mUser, *mDI, *mDO, *alm,
            *ctrw;
        QLineEdit *plimit, *mlimit;
        QCheckBox *pel, *mel, *sdoOp, *ralm, *feedTest;
    } shown_{};
    void findShown();

    ui::FormTimer *timer1_ = nullptr;
    QLineEdit *xxDist_ = nullptr, *txStrVel_ = nullptr, *txMaxVel_ = nullptr, *txTacc_ = nullptr, *txTdec_ = nullptr;
    QRadioButton *option_[5] = {};
    QCheckBox *ipModeBox_ = nullptr, *abs_ = nullptr, *scurve_ = nullptr, *repeat_ = nullptr, *sync_ = nullptr;
    QLabel *lb1_[28] = {};
    ui::Lamp *lamps_[18] = {};
};

} // namespace panels::servo
