#include "form.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTextEdit>
#include <QWidget>
#include <cstdio>

#include "accessible.h"
#include "units.h"

namespace ui {

namespace {

QPointer<QMdiArea> gArea;
QSet<Form *> &loadedSet()
{
    static QSet<Form *> s;
    return s;
}

// Closing the window with its close button unloads the form, as a user expects.
class CloseFilter : public QObject {
  public:
    explicit CloseFilter(Form *f) : form_(f) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            e->ignore();
            form_->run([this] { form_->unload(); });
            return true;
        }
        // A window inside the main window is activated through its state
        // instead (see load()); a top-level one by this event.
        if (e->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow *>(o))
            form_->run([this] { form_->activate(); });
        return false;
    }

  private:
    Form *form_;
};

} // namespace

Form::Form(QString kind, QString caption, int card, int index)
    : kind_(std::move(kind)), caption_(std::move(caption)), card_(card), index_(index)
{
}

Form::~Form()
{
    loadedSet().remove(this);
    destroyWidgets();
}

void Form::setArea(QMdiArea *area)
{
    gArea = area;
}

namespace {
Form::Finder gFinder = nullptr;
}

Form *Form::find(const QString &kind, int card, int index)
{
    return gFinder ? gFinder(kind, card, index) : nullptr;
}

void Form::setFinder(Finder f)
{
    gFinder = f;
}

QList<Form *> Form::loadedForms(const QString &kind, int card)
{
    QList<Form *> out;
    for (Form *f : loadedSet())
        if (f->kind_ == kind && (card < 0 || f->card_ == card))
            out << f;
    std::sort(out.begin(), out.end(), [](Form *a, Form *b) { return a->index_ < b->index_; });
    return out;
}

// Shown by the program, whether or not the main window is on screen yet.
bool Form::isVisible() const
{
    return root_ && !(sub_ ? sub_->isHidden() : root_->isHidden());
}

void Form::build(QWidget *) {}

void Form::load()
{
    if (root_)
        return;
    destroyPending_ = false;
    auto *w = new QWidget;
    w->setObjectName(kind_);
    root_ = w;
    build(w);
    QSize t = designTwips();
    if (t.isValid())
        w->resize(px(t.width()), px(t.height()));
    applyAccessibility(root_);
    QWidget *frame = w;
    if (gArea && !isDialog()) {
        sub_ = gArea->addSubWindow(w);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        frame = sub_;
        // A click into a window inside the main window makes it the active
        // sub-window without any window-activation event reaching it.
        QObject::connect(sub_, &QMdiSubWindow::windowStateChanged, sub_,
                         [this](Qt::WindowStates was, Qt::WindowStates now) {
                             if (!(was & Qt::WindowActive) && (now & Qt::WindowActive))
                                 run([this] { activate(); });
                         });
    }
    frame->setWindowTitle(caption_);
    closeFilter_ = new CloseFilter(this);
    closeFilter_->setParent(frame);
    frame->installEventFilter(closeFilter_);
    loadedSet().insert(this);
    run([this] { onLoad(); });
}

void Form::show()
{
    const bool wasShown = isVisible(), wasLoaded = isLoaded();
    load();
    if (!root_)
        return;
    if (wasLoaded)
        run([this] { onShowAgain(); });
    if (!root_)
        return;
    if (sub_) {
        sub_->show();
        sub_->raise();
        // Showing an open window again brings it to the user: it becomes the
        // active one, so its activate handler reads afresh.
        if (wasShown && sub_->mdiArea())
            sub_->mdiArea()->setActiveSubWindow(sub_);
    } else {
        root_->show();
        root_->raise();
    }
}

void Form::hide()
{
    if (!root_)
        return;
    if (sub_)
        sub_->hide();
    else
        root_->hide();
}

void Form::activate()
{
    if (!isVisible())
        return;
    onActivate();
}

void Form::unload()
{
    if (!root_ || unloading_)
        return;
    unloading_ = true;
    run([this] { onUnload(); });
    unloading_ = false;
    hide();
    loadedSet().remove(this);
    if (depth_ > 0)
        destroyPending_ = true; // inside our own handler: destroy when it returns
    else
        destroyWidgets();
}

void Form::setCaption(const QString &c)
{
    caption_ = c;
    if (sub_)
        sub_->setWindowTitle(c);
    else if (root_)
        root_->setWindowTitle(c);
}

void Form::destroyWidgets()
{
    QWidget *frame = sub_ ? static_cast<QWidget *>(sub_.data()) : root_.data();
    root_ = nullptr;
    sub_ = nullptr;
    closeFilter_ = nullptr;
    destroyPending_ = false;
    if (frame) {
        frame->hide();
        frame->deleteLater();
    }
}

void Form::run(const std::function<void()> &fn)
{
    ++depth_;
    try {
        fn();
    } catch (const ActionAborted &a) {
        std::fprintf(stderr, "quillon: %s: action ended: %s\n", qPrintable(kind_), qPrintable(a.why));
    }
    if (--depth_ == 0 && destroyPending_ && !loadedSet().contains(this))
        destroyWidgets();
}

void runAction(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ActionAborted &a) {
        std::fprintf(stderr, "quillon: action ended: %s\n", qPrintable(a.why));
    }
}

} // namespace ui
