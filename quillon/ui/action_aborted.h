#pragma once

#include <QString>

namespace ui {

// Thrown by a card-library call that cannot be made (library file or routine
// missing): it ends the action that made it, as the form framework catches it.
struct ActionAborted {
    QString why;
};

} // namespace ui
