// The form lifecycle every window of the program shares. An instance exists
// from start-up and owns no widgets; show() loads it (builds its controls,
// runs its load handler), unload() runs its unload handler and destroys the
// widgets, hide() only hides. Start-up creates thousands of instances, so an
// unloaded form costs a few bytes.
#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QString>
#include <functional>

#include "action_aborted.h"

class QMdiArea;
class QMdiSubWindow;

namespace ui {

class Form {
  public:
    // kind is the form's name ("frmServo"); card and index say which
    // instance of a per-card or per-node table it is (-1 when none).
    Form(QString kind, QString caption, int card = -1, int index = -1);
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    const QString &kind() const { return kind_; }
    int card() const { return card_; }
    int index() const { return index_; }

    bool isLoaded() const { return root_ != nullptr; }
    bool isVisible() const;
    QWidget *root() const { return root_; }

    void load();
    void show();
    void hide();
    void unload();
    // Brings a shown form to the front and runs its activate hook.
    void activate();

    void setCaption(const QString &c);
    QString caption() const { return caption_; }

    // A control of the loaded form by its name; nullptr when not loaded.
    template <class T> T *ctl(const QString &name) const { return root_ ? root_->findChild<T *>(name) : nullptr; }

    // Where forms appear: the main window's MDI area (none: top-level windows).
    static void setArea(QMdiArea *area);
    // The loaded instances of a kind, on one card or all (card -1); loads nothing.
    static QList<Form *> loadedForms(const QString &kind, int card = -1);
    // Any instance, loaded or not, as the program's registry numbers it
    // (card and index as its scope counts them); nullptr when none. Windows
    // reach the windows they open this way, without knowing the registry.
    static Form *find(const QString &kind, int card = 0, int index = 0);
    using Finder = Form *(*)(const QString &kind, int card, int index);
    static void setFinder(Finder f);

    // Runs a handler of this form: ends the action quietly when a card
    // routine is missing, and destroys the widgets of a form that unloaded
    // itself only after the outermost handler has returned.
    void run(const std::function<void()> &fn);

  protected:
    // Builds the controls into root (called by load()).
    virtual void build(QWidget *root);
    virtual void onLoad() {}
    virtual void onUnload() {}
    virtual void onActivate() {}
    // show() of a form that is already loaded, before it is brought up: a
    // window that serves whatever node is current reads it again here.
    virtual void onShowAgain() {}
    // Size at load, in twips (width, height); empty keeps the layout's size.
    virtual QSize designTwips() const { return {}; }
    // Dialog forms are shown modal-less top-level windows outside the MDI area.
    virtual bool isDialog() const { return false; }

  private:
    void destroyWidgets();

    QString kind_;
    QString caption_;
    int card_;
    int index_;
    QPointer<QWidget> root_;
    QPointer<QMdiSubWindow> sub_;
    int depth_ = 0;
    bool destroyPending_ = false;
    bool unloading_ = false;
    QObject *closeFilter_ = nullptr;
};

// Runs fn as a user action outside any form (menu items, toolbar).
void runAction(const std::function<void()> &fn);

} // namespace ui
