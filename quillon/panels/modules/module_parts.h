// What the remote-module panels share: the sub-version read, the bus-channel
// counter-support rule, the "Fr Error" counter group, the port frames of
// lamps and output switches, and fitting a panel to the frames it shows.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace ui {
class Form;
class Lamp;
class PictureSwitch;
} // namespace ui

namespace panels::modules {

// The module's sub-version (object 0x2000, sub-index 1): d1 and d0 in
// hexadecimal, d0 with two digits ("105" for d1 = 1, d0 = 5).
QString readSubVersion(int16_t card, int16_t node);

// Cards whose bus-channel error counters the panels read: versions 96-127
// and 138-143.
bool counterSupport(int version);

// The five counter groups with their clear boxes and the slave error count.
class ErrorCounters {
  public:
    // The groups a card without counter support may leave unread.
    enum Group : unsigned { Channel = 1u, Tx = 2u, Rx = 4u, BusChannel = Channel | Tx | Rx };

    // Builds the controls into frame (a grid of its own).
    void build(QWidget *frame);
    // Reads every counter of the node; without counter support the groups in
    // gated are not read and their boxes show 0.
    void read(int16_t card, int16_t node, int16_t slot, bool support, unsigned gated = BusChannel);

  private:
    QCheckBox *pdoTx_ = nullptr, *pdoRx_ = nullptr, *pdoCh_ = nullptr, *tx_ = nullptr, *rx_ = nullptr;
    QLineEdit *txtPdoTx_ = nullptr;
    std::array<QLineEdit *, 2> txtPdoRx_{}, txtPdoCh_{}, txtTx_{}, txtRx_{};
    QLabel *errCnt_ = nullptr;
};

// How the point names under a frame count: on across frames from the
// frame's first control (X16..X31 in the second frame), or from 0 in every
// frame (a module of its own).
enum class PointNames { Continued, PerFrame };

// A frame of 16 input lamps Shape2_(first..first+15) under their point names.
QGroupBox *inputFrame(QWidget *parent, const QString &name, const QString &caption, int first,
                      std::array<ui::Lamp *, 64> &lamps, const QString &pointPrefix = "X",
                      PointNames names = PointNames::Continued);
// A frame of 16 output switches Check1_(first..first+15) under their point names.
QGroupBox *outputFrame(QWidget *parent, const QString &name, const QString &caption, int first,
                       std::array<ui::PictureSwitch *, 64> &boxes, const QString &pointPrefix = "Y",
                       PointNames names = PointNames::Continued);
// Lamps first..first+15 from the bits of a port word.
void showWord(const std::array<ui::Lamp *, 64> &lamps, int first, int16_t word);
// The port word of switches first..first+15 (bit i = switch first+i ticked).
int16_t wordOf(const std::array<ui::PictureSwitch *, 64> &boxes, int first);

// Shows whether a box holds a usable value: a bad one is coloured and tells why in its tooltip.
void markBad(QLineEdit *box, bool bad, const QString &why);

// A control whose value could not be read at load shows none, and its
// tooltip says so until the user gives it one.
void markUnread(QWidget *w, bool unread, const QString &what);

// Resizes the panel's window to what its layout now shows.
void fitWindow(ui::Form *f);

// The "Module" frame fmVersion: card, node, slot, version and sub-version
// captions with their value labels in one row.
QGroupBox *moduleHead(QWidget *parent);

// The module's address in the labels lb_CardNo, lb_NodeID and lb_SlotID.
void showAddress(QWidget *root, int16_t card, int16_t node, int16_t slot);

} // namespace panels::modules
