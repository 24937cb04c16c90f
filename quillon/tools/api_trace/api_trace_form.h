// frm_ApiTrace: every card call while the window is open, filtered, paused,
// copied as C or saved. The recorder listens only while the window is loaded.
#pragma once

#include <QString>
#include <vector>

#include "trace_recorder.h"
#include "ui/form.h"

class QTableView;

namespace ui {
class FormTimer;
}

namespace tools {

class TraceModel;

class ApiTraceForm : public ui::Form {
  public:
    ApiTraceForm();
    ~ApiTraceForm() override;

    const trace::Recorder &recorder() const { return rec_; }
    TraceModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    ui::FormTimer *refreshTimer() const { return timer_; }
    // One refresh of the view, as its timer runs it.
    void refresh();
    // The shown rows, or the selected ones, as C.
    QString copyCode() const;
    // Writes the shown rows: C for a name ending ".c", else tab-separated text.
    void save();

  protected:
    void build(QWidget *root) override;
    void onLoad() override;
    void onUnload() override;
    QSize designTwips() const override { return {15000, 7000}; }

  private:
    void applyFilter();
    void updateCount();
    std::vector<trace::Call> rows(bool selectedOnly) const;

    trace::Recorder rec_;
    int observer_ = 0;
    TraceModel *model_ = nullptr;
    QTableView *table_ = nullptr;
    ui::FormTimer *timer_ = nullptr;
};

} // namespace tools
