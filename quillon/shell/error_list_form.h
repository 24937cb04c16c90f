// The two error-list windows: a return-code table with its combo box and a
// list of the failures reported by discovery, scanning and tests.
#pragma once

#include <QStringList>
#include <vector>

#include "state/app_state.h"
#include "ui/form.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace shell {

using namespace state;

class ErrorListForm : public ui::Form {
  public:
    // second: the second cards' window (frm_N750_ReCode) instead of frm_ReCode.
    explicit ErrorListForm(bool second);
    // Appends one line, showing the window first when it holds none yet.
    void report(const QString &text);
    QStringList lines() const;
    // "Save Error Log": asks for a file and writes every reported line.
    void saveLog();

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    QSize designTwips() const override { return {6900, 5700}; }

  private:
    ErrorLogState &state();
    bool second_;
    std::vector<QString> table_;
};

// The application's two error lists (created at start-up, loaded on demand).
ErrorListForm &motionErrors();
ErrorListForm &secondCardErrors();
void ReportError(const QString &text);
void ReportN750Error(const QString &text);

} // namespace shell
