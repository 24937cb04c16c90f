// frm_N750_Config_InterfaceIO: the interface settings of one second-card axis
// at a time (ALM, INP, ERC, ELL, ORG, EZ, LTC, SD and the card's EMG
// inverse), the axis's servo-on, alarm-reset and general outputs as
// two-picture switches, and a lamp for its general input on a 100 ms timer.
// Every click stores its table entry and programs the card at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "n750_dialog_parts.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace ui {
class FormTimer;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::secondcard {

class N750InterfaceIo : public N750Dialog {
  public:
    explicit N750InterfaceIo(int card);

    // The ERC time code of option k of "Active Timing" (0, 4, 8 ... 128, 255),
    // and the option of a code (-1: none shows it).
    static int16_t ercCode(int option);
    static int ercOption(int code);

    ui::FormTimer *timer() const { return timer_; }

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onActivate() override;
    void refresh() override;

  private:
    // One option group: its options, in index order.
    using Group = std::vector<QRadioButton *>;
    enum GroupId {
        AlmLogic,
        AlmMode,
        InpLogic,
        InpEnable,
        ElLogic,
        OrgLogic,
        EzLogic,
        LtcLogic,
        LtcSrc,
        Erc,
        SdLogic,
        SdEnable,
        SdMode,
        kGroups
    };

    // Layout (n750_interface_io_layout.cpp).
    QWidget *buildMech(QWidget *root);
    QWidget *buildServo(QWidget *root);
    QWidget *buildButtons(QWidget *root);
    // A group box with a caption above options named name_0, name_1, ...
    QWidget *buildGroup(QWidget *parent, GroupId id, const char *caption, const char *name,
                        std::initializer_list<const char *> captions, int columns = 1);
    ui::PictureSwitch *buildSwitch(QWidget *parent, QGridLayout *g, int row, const char *caption, const char *name);
    void connectHandlers();

    // Handlers.
    void optionChosen(GroupId id, int index);
    void sendSd();
    void sendSdTime();
    void latchSourceReadBack();
    // Selects option index of a group (none for -1) as a click would.
    void select(GroupId id, int index);
    void programAxis(int16_t axis, bool currentOrder);
    void applyToCurrentAxis();
    void applyToOtherAxes();
    void tick();

    std::array<Group, kGroups> groups_{};
    QCheckBox *emgInverse_ = nullptr, *ercOut_ = nullptr;
    QLineEdit *sdTime_ = nullptr;
    ui::PictureSwitch *servoOn_ = nullptr, *ralmOn_ = nullptr, *check1_ = nullptr;
    ui::Lamp *shape2_ = nullptr;
    ui::FormTimer *timer_ = nullptr;
};

} // namespace panels::secondcard
