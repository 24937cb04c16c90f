// The trace table's model: the recorder's calls that pass the filter, as
// sequence numbers. Cells are formatted only when the view asks for them.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "trace_format.h"
#include "trace_recorder.h"

namespace tools {

class TraceModel : public QAbstractTableModel {
  public:
    TraceModel(const trace::Recorder &rec, QObject *parent);

    // Takes in the calls recorded since the last refresh and drops the rows
    // the ring no longer holds, each as one batch.
    void refresh();
    // Applies a filter to every held call.
    void setFilter(const trace::Filter &f);
    // Forgets the rows (after the recorder was cleared).
    void reset();

    uint64_t seqAt(int row) const { return shown_[static_cast<size_t>(row)]; }
    const std::vector<uint64_t> &shown() const { return shown_; }
    // Routine ids seen since the last call, for the routine list.
    std::vector<int> takeNewRoutines();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    const trace::Call *call(int row) const;

    const trace::Recorder &rec_;
    trace::Filter filter_;
    std::vector<uint64_t> shown_;
    uint64_t next_ = 0;
    std::vector<bool> seen_;
    std::vector<int> newRoutines_;
    // The view paints a row's cells one after another: one read serves them.
    mutable trace::Call cache_;
    mutable bool cached_ = false;
};

} // namespace tools
