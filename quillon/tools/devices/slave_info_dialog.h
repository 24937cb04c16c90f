// frmdefIDDlg, "Config Slave Information": edits the expected slave list of
// 12 positions, keeps it in a module file, hands the file to the card
// library for slave matching and compares the list with the live ring.
#pragma once

#include "ui/form.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace ui {
class FormTimer;
}

namespace tools {

class SlaveInfoDialog : public ui::Form {
  public:
    SlaveInfoDialog();
    ui::FormTimer *timer1() const { return timer1_; }
    // "card_<n>_module.cfg" for the dialog's card, offered by "Save" and "Open".
    QString defaultName() const;

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    QSize designTwips() const override { return {5385, 3375}; }

  private:
    void categoryClick();
    void typeClick();
    void addItem();
    void deleteItem();
    void createFile();
    void saveFile();
    void openFile();
    void compare();
    void tick();
    void redraw();
    void recount();

    QComboBox *cata_ = nullptr, *type_ = nullptr, *hxcNo_ = nullptr;
    QListWidget *list_ = nullptr;
    QLineEdit *cardNo_ = nullptr, *result_ = nullptr;
    ui::FormTimer *timer1_ = nullptr;
    int card_ = 0;
    bool matches_ = false; // the card's version lay in 96..127 at load
};

} // namespace tools
