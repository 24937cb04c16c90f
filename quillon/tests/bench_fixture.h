// A bench for the program's tests: an in-process cardsim daemon in a fresh
// directory with a manual clock, the stand-in libraries found in the build's
// bin folder, recorded dialogs, and a record of every card call.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "binding.h"
#include "server.h"
#include "ui/dialogs.h"

class BenchFixture {
  public:
    BenchFixture();
    ~BenchFixture();

    // Replaces the bench (JSON text); the clock stays manual.
    void load(const std::string &json);
    // A control command of the daemon ("fault", "set", "advance", ...).
    std::string control(const std::vector<std::string> &args);

    // Dialogs the program showed since the last clear.
    ui::RecordingDialogs &dialogs() { return *dialogs_; }
    QStringList messages() const { return dialogs_->messages(); }

    // The card calls since the last clear, as "routine(args) = status"
    // (interrupt routines call from the libraries' threads too).
    QStringList calls() const;
    QStringList callsOf(const QString &routine) const;
    void clear();

    // Runs the test in a working directory of its own (auto-saved files land there).
    QString workDir() const { return work_.path(); }

    // Where the program's per-user settings go while tests run, and where a
    // real user's settings file lies, which the tests must leave alone.
    static QString settingsDir();
    static QString userSettingsFile();

  private:
    QTemporaryDir dir_, work_;
    std::unique_ptr<sim::Server> server_;
    ui::RecordingDialogs *dialogs_ = nullptr;
    int observer_ = 0;
    mutable std::mutex callsMutex_;
    QStringList calls_;
    QString oldCwd_;
};

// Bench JSON helpers.
std::string motionCard(int cardNo, int version, const std::string &slavesJson = "[]", const std::string &extra = "");
std::string bench(const std::vector<std::string> &motion, const std::vector<std::string> &second = {},
                  int dioCards = 0);
