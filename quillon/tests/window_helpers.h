// What the window tests share: the second cards' two-card bench and the way
// into a card's display, the card calls without their statuses, and the
// controls a test must find.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>

#include "ui/form.h"

struct WindowFixture;
namespace panels::secondcard {
class N750Display;
}

// A bench with second cards 0 and 1 and no motion card.
const std::string &twoSecondCards();

// Opens a second card's display from its tree entry, as the user does.
panels::secondcard::N750Display *openN750Display(WindowFixture &f, int card);

// The calls as "routine(args)", each with its " = status" cut off.
QStringList withoutStatus(const QStringList &calls);

// A control of the form's window; a missing one ends the test program, as a
// renamed control must not pass for one that does nothing.
template <class T> T *mustHave(const ui::Form *form, const QString &name)
{
    T *c = form->ctl<T>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}
