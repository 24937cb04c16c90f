/*
 * Keeps the table's rows as an ascending list of sequence numbers and brings it up to date from
 * the recorder in batches. A refresh reads the calls from next_ up to the recorder's current end,
 * appends those the filter accepts and removes the rows the ring has pushed out. Painting goes the
 * other way: data() turns a row into its number, fetches that call through a one-entry cache and
 * formats the cell asked for.
 */
#include "trace_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <utility>

namespace tools {

TraceModel::TraceModel(const trace::Recorder &rec, QObject *parent)
    : QAbstractTableModel(parent), rec_(rec), seen_(static_cast<size_t>(cardapi_routine_count), false)
{
}

void TraceModel::refresh()
{
    const trace::Counts c = rec_.counts();
    // Matched outside the recorder's lock, a chunk at a time: traced calls
    // go on meanwhile, and may push out some of the oldest.
    std::vector<uint64_t> added;
    rec_.forEachBrief(std::max(next_, c.first), c.end, [&](const trace::Brief &call) {
        // The routine's offset in the description table is its id. An id is reported once in the
        // model's lifetime, as neither setFilter() nor reset() clears seen_.
        const auto id = static_cast<size_t>(call.routine - cardapi_routines);
        if (!seen_[id]) {
            seen_[id] = true;
            newRoutines_.push_back(static_cast<int>(id));
        }
        if (filter_.matches(call))
            added.push_back(call.seq);
    });
    next_ = c.end;
    // Rows the ring dropped leave from the top.
    const uint64_t first = rec_.counts().first;
    // shown_ ascends, so the rows to go form a prefix. With shown_ {3, 5, 9} and first = 6, gone
    // is 2: rows 0 and 1 leave and call 9 becomes row 0.
    const auto gone = std::lower_bound(shown_.begin(), shown_.end(), first) - shown_.begin();
    if (gone > 0) {
        beginRemoveRows({}, 0, static_cast<int>(gone) - 1);
        shown_.erase(shown_.begin(), shown_.begin() + gone);
        endRemoveRows();
    }
    // Calls matched above may have been dropped before first was read again; they are cut here so
    // that they never become rows.
    added.erase(added.begin(), std::lower_bound(added.begin(), added.end(), first));
    if (!added.empty()) {
        const int at = static_cast<int>(shown_.size());
        beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
        shown_.insert(shown_.end(), added.begin(), added.end());
        endInsertRows();
    }
}

void TraceModel::setFilter(const trace::Filter &f)
{
    beginResetModel();
    filter_ = f;
    shown_.clear();
    cached_ = false;
    // From 0 the refresh below goes through the held calls again; its std::max lifts the start to
    // the oldest one.
    next_ = 0;
    endResetModel();
    refresh();
}

void TraceModel::reset()
{
    beginResetModel();
    shown_.clear();
    cached_ = false;
    next_ = rec_.counts().end;
    endResetModel();
}

std::vector<int> TraceModel::takeNewRoutines()
{
    return std::exchange(newRoutines_, {});
}

int TraceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TraceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : trace::ColumnCount;
}

const trace::Call *TraceModel::call(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const uint64_t seq = seqAt(row);
    if (cached_ && cache_.seq == seq)
        return &cache_;
    // The pointer handed out stays good until another row is read into the cache. A call dropped
    // since the last refresh gives null, and data() then leaves its cells empty.
    cached_ = rec_.read(seq, cache_);
    return cached_ ? &cache_ : nullptr;
}

QVariant TraceModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::TextAlignmentRole)
        return {};
    const trace::Call *c = call(index.row());
    if (!c)
        return {};
    if (role == Qt::ForegroundRole)
        return trace::failed(*c) ? QBrush(QColor(176, 0, 0)) : QVariant();
    if (role == Qt::TextAlignmentRole) {
        const int col = index.column();
        const bool numeric = col == trace::ColNo || col == trace::ColTime || col == trace::ColDuration;
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    return QString::fromStdString(trace::cell(*c, index.column()));
}

QVariant TraceModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return QString::fromUtf8(trace::columnTitle(section));
    return {};
}

} // namespace tools
