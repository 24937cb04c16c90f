// Every window instance of the program, created once at start-up from one
// table (kind -> factory) and reused: per motion card and node, per motion
// card, per second card, per digital-I/O card, and the single windows.
// Instances own no widgets until they are shown.
#pragma once

#include <map>
#include <QString>
#include <memory>
#include <vector>

#include "panels/node_panel.h"
#include "state/app_state.h"
#include "ui/form.h"

namespace shell {

using namespace state;
using panels::NodePanel;

class ErrorListForm;

using FormPtr = std::unique_ptr<ui::Form>;

// How many instances of a kind exist and how they are numbered.
enum class Scope {
    Node,       // per motion card and node index: card * 12 + node index
    MultiAxis,  // six per motion card: card * 6 + i
    MotionCard, // one per motion card
    SecondCard, // one per second card
    DioCard,    // one per digital-I/O card
    Single,     // one window
};

// One line of the registry: a window kind, its scope, and how one instance
// is made (card and index as the scope numbers them, -1 when unused).
struct PanelEntry {
    const char *kind;
    Scope scope;
    FormPtr (*make)(const QString &kind, int card, int index);
};

class Panels {
  public:
    Panels();
    ~Panels();
    Panels(const Panels &) = delete;
    Panels &operator=(const Panels &) = delete;

    // One instance: (card, node index) for node panels, (card, i) for the
    // multi-axis panels, (card) for per-card windows, () for single windows.
    // nullptr for an unknown kind or a number out of range.
    ui::Form *form(const QString &kind, int card = 0, int index = 0) const;
    NodePanel *node(const QString &kind, int card, int nodeIndex) const;
    ui::Form *single(const QString &kind) const { return form(kind); }
    // Every instance of a kind, in the scope's order (empty when unknown).
    const std::vector<FormPtr> &all(const QString &kind) const;
    // Unloads every loaded instance of a kind.
    void unloadAll(const QString &kind) const;

    std::unique_ptr<ErrorListForm> errors, n750Errors;

  private:
    struct Table {
        Scope scope;
        std::vector<FormPtr> forms;
    };
    std::map<QString, Table> tables_;
};

Panels &panels();

// The names of the single windows the reset unloads.
extern const char *const kResetSingles[];

} // namespace shell
