/*
 * Shows a node's word area through 16 fixed rows that are relabelled for each page instead of
 * being rebuilt. readNode takes the node and its area size from the application state and returns
 * to page 0; showPage then derives row visibility, offsets and button states from page_ and size_.
 * A timer refreshes the rows in view and the link lamps, and runs only while the form is loaded.
 */
#include "ext_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/units.h"

namespace panels::modules {

ExtForm::ExtForm() : ui::Form("frmExt", "Extension Module IQ Area") {}

void ExtForm::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    auto *area = new QWidget(root);
    auto *g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    // The row index is also the entry's place within its page, so showPage can work out the offset
    // from it.
    for (int i = 0; i < 16; ++i) {
        const auto k = static_cast<size_t>(i);
        auto *row = new QWidget(area);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        cap_[k] = ui::captionLabel(row, ui::arrayName("lbcap", i), "");
        cap_[k]->setMinimumWidth(40);
        value_[k] = ui::valueLabel(row, ui::arrayName("lbval", i), "");
        value_[k]->setMinimumWidth(60);
        capW_[k] = ui::captionLabel(row, ui::arrayName("lbCapW", i), "");
        capW_[k]->setMinimumWidth(40);
        write_[k] = ui::textBox(row, ui::arrayName("txWrite", i), "0");
        write_[k]->setMaxLength(4); // a fifth character typed is cut off
        write_[k]->setMaximumWidth(70);
        for (QWidget *w : std::initializer_list<QWidget *>{cap_[k], value_[k], capW_[k], write_[k]})
            h->addWidget(w);
        h->addWidget(ui::button(row, ui::arrayName("btWrite", i), "Wrtie"));
        h->addStretch(1);
        rows_[k] = row;
        g->addWidget(row, i, 0);
    }
    v->addWidget(area);
    auto *nav = new QHBoxLayout;
    down_ = ui::button(root, "cmdAddressDown", "Address--");
    up_ = ui::button(root, "cmdAddressUp", "Address++");
    nav->addWidget(down_);
    nav->addWidget(up_);
    nav->addStretch(1);
    v->addLayout(nav);
    auto *link = ui::frame(root, "frLink", "Link Infomation");
    auto *lh = new QHBoxLayout(link);
    const char *names[] = {"Link", "Slave", "ONL", "ERR"};
    for (int i = 0; i < 4; ++i) {
        link_[static_cast<size_t>(i)] = new ui::Lamp(link, ui::arrayName("Shape3", i));
        lh->addWidget(link_[static_cast<size_t>(i)]);
        lh->addWidget(ui::captionLabel(link, ui::arrayName("lblLink", i), names[i]));
    }
    lh->addStretch(1);
    v->addWidget(link);
    v->addStretch(1);
    timer1_ = new ui::FormTimer(root, "Timer1", 100, [this] { run([this] { tick(); }); });
    // The page number is not checked here: showPage disables each button at its end of the area,
    // which keeps page_ in range.
    ui::onClick(this, up_, [this] {
        ++page_;
        showPage();
    });
    ui::onClick(this, down_, [this] {
        --page_;
        showPage();
    });
}

void ExtForm::onLoad()
{
    // The rows are laid out for the node first, since tick fills only those that are not hidden.
    readNode();
    timer1_->setEnabled(true);
}

// One window serves every node: each show for another node reads that
// node's title and size again.
void ExtForm::readNode()
{
    state::AppState &s = state::app();
    page_ = 0;
    setCaption("PCI_Card No:" + ui::str(int64_t(s.CurrentCardNo)) + "  Slave No:" + ui::str(int64_t(s.CurrentNodeId)) +
               "  IQ Area");
    // The area is the sum of two setup entries; a negative sum becomes 0, which hides every row.
    size_ = std::max(0, s.PanelIoSetup[2] + s.PanelIoSetup[3]);
    // With 16 entries or fewer everything fits on one page, and both buttons disappear.
    up_->setVisible(size_ > 16);
    down_->setVisible(size_ > 16);
    showPage();
}

void ExtForm::onUnload()
{
    timer1_->setEnabled(false);
}

void ExtForm::showPage()
{
    for (int i = 0; i < 16; ++i) {
        const auto k = static_cast<size_t>(i);
        // Row 3 on page 2 is offset 35 and reads "+35". With 40 entries that page shows rows 0-7,
        // and "Address++" is disabled because 48 is not below 40.
        const int offset = page_ * 16 + i;
        rows_[k]->setVisible(offset < size_);
        const QString cap = "+" + ui::str(int64_t(offset));
        cap_[k]->setText(cap);
        capW_[k]->setText(cap);
    }
    down_->setEnabled(page_ > 0);
    // Further pages while entries remain: a 64-entry area shows all four.
    up_->setEnabled((page_ + 1) * 16 < size_);
}

void ExtForm::tick()
{
    // The rows' words come from no card call: they read 0.
    const int word = 0;
    for (size_t k = 0; k < 16; ++k)
        if (!rows_[k]->isHidden())
            ui::setText(value_[k], ui::hex(word, 16));
    // Each lamp takes one bit of the word, in the order "Link", "Slave", "ONL", "ERR"; a word of 0
    // leaves all four off.
    const int bits[] = {15, 11, 7, 6};
    for (size_t i = 0; i < 4; ++i)
        link_[i]->setColor((word >> bits[i]) & 1 ? ui::lampOn() : ui::lampOff());
}

} // namespace panels::modules
