/*
 * Builds a plain panel for one node and, on unload, undoes the open bookkeeping: it clears the
 * open flag and takes back the count.
 */
#include "node_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace panels {

using namespace state;

NodePanel::NodePanel(const QString &kind, int card, int nodeIndex, PanelKind counter,
                     NodeByCard<int16_t> AppState::*openFlags)
    : ui::Form(kind, kind, card, nodeIndex), counter_(counter), openFlags_(openFlags)
{
}

void NodePanel::build(QWidget *root)
{
    root->setMinimumSize(420, 160);
    auto *l = new QVBoxLayout(root);
    l->addWidget(new QLabel(QStringLiteral("Card %1, node %2").arg(card()).arg(nodeId()), root));
}

void NodePanel::onUnload()
{
    AppState &s = app();
    (s.*openFlags_)[static_cast<size_t>(index())][static_cast<size_t>(card())] = kFalse;
    // counted_ is -1 unless setCounted() ran; resetting it below keeps a second unload from
    // decrementing twice.
    if (counted_ >= 0) {
        int16_t &n = s.PanelKindCounts[static_cast<size_t>(counted_)][static_cast<size_t>(card())];
        if (n > 0)
            --n;
        counted_ = -1;
    }
}

} // namespace panels
