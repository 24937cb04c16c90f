/*
 * Runs a card simulation server inside the test process and gives the program a settings folder,
 * dialogs and a working directory meant for tests. The constructor sets these up in order; the
 * destructor restores the directory, removes the observer and dialogs, and stops the server.
 * Commands go through control(), which turns a nonzero result into an exception. The observer
 * writes each card call as text into a list guarded by a mutex, which calls(), callsOf() and
 * clear() share. The free functions at the end build the JSON that describes a bench.
 */
#include "bench_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstdlib>
#include <stdexcept>

namespace {

// The per-user settings of a real user, as they were before the tests ran.
QString gUserSettingsFile;

// Every test process keeps its settings in a folder of its own, so that
// running the tests never replaces a user's remembered paths.
const QString &testSettingsDir()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        // Read before the variable is replaced below, or the user's file would seem to lie in the
        // test folder. When it is unset, the path falls back to .config in the home folder.
        const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
        const QString config = xdg.isEmpty() ? QDir::homePath() + "/.config" : QString::fromLocal8Bit(xdg);
        gUserSettingsFile = config + "/Quillon/Quillon.conf";
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        ::setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)set;
    static const QString path = dir.path();
    return path;
}

} // namespace

QString BenchFixture::settingsDir()
{
    return testSettingsDir();
}

QString BenchFixture::userSettingsFile()
{
    // Called for its effect: the first call fills gUserSettingsFile, which is empty until then.
    testSettingsDir();
    return gUserSettingsFile;
}

BenchFixture::BenchFixture()
{
    testSettingsDir();
    ::setenv("CARDSIM_DIR", (dir_.path() + "/run").toLocal8Bit().constData(), 1);
    server_ = std::make_unique<sim::Server>((dir_.path() + "/run").toStdString());
    std::string why;
    // A constructor that throws gets no destructor call, so the server starts before the dialogs,
    // observer and working directory are changed.
    if (!server_->start(why))
        throw std::runtime_error("cardsim: " + why);
    control({"clock", "manual"});
    cardlib::setSearchPath({QCoreApplication::applicationDirPath().toStdString()}, false);
    auto d = std::make_unique<ui::RecordingDialogs>();
    // The pointer only borrows: setDialogs takes over the object, and the destructor replaces it.
    dialogs_ = d.get();
    ui::setDialogs(std::move(d));
    observer_ = cardlib::addObserver([this](const cardlib::CallRecord &r) {
        const QString call = QString::fromLatin1("%1(%2) = %3")
                                 .arg(r.routine->name, QString::fromStdString(cardlib::describeArgs(r)))
                                 .arg(r.status);
        std::lock_guard<std::mutex> g(callsMutex_);
        calls_ << call;
    });
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(work_.path());
}

BenchFixture::~BenchFixture()
{
    // The members are destroyed after this body, so the process leaves the work folder before it
    // is deleted, and the observer goes before the list and mutex it writes to.
    QDir::setCurrent(oldCwd_);
    cardlib::removeObserver(observer_);
    ui::setDialogs(nullptr);
    server_->stop();
}

void BenchFixture::load(const std::string &json)
{
    std::string out;
    if (server_->control({"load-json", json}, out) != 0)
        throw std::runtime_error(out);
    control({"clock", "manual"});
}

std::string BenchFixture::control(const std::vector<std::string> &args)
{
    std::string out;
    if (server_->control(args, out) != 0)
        throw std::runtime_error(out);
    return out;
}

QStringList BenchFixture::calls() const
{
    std::lock_guard<std::mutex> g(callsMutex_);
    return calls_;
}

QStringList BenchFixture::callsOf(const QString &routine) const
{
    QStringList out;
    for (const QString &c : calls())
        if (c.startsWith(routine + "("))
            out << c;
    return out;
}

void BenchFixture::clear()
{
    {
        std::lock_guard<std::mutex> g(callsMutex_);
        calls_.clear();
    }
    dialogs_->entries.clear();
}

std::string motionCard(int cardNo, int version, const std::string &slaves, const std::string &extra)
{
    // motionCard(0, 100, "[]") gives {"card_no": 0, "version": 100, "slaves": []}; a nonempty
    // extra is added after a comma.
    return "{\"card_no\": " + std::to_string(cardNo) + ", \"version\": " + std::to_string(version) +
           ", \"slaves\": " + slaves + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string bench(const std::vector<std::string> &motion, const std::vector<std::string> &second, int dioCards)
{
    auto join = [](const std::vector<std::string> &v) {
        std::string s;
        for (const std::string &e : v)
            s += (s.empty() ? "" : ", ") + e;
        return s;
    };
    std::string dio;
    // Instance and card number are the same here: 2 cards give 0/0 and 1/1, and 0 cards an empty
    // list.
    for (int i = 0; i < dioCards; ++i)
        dio += std::string(i ? ", " : "") + "{\"instance\": " + std::to_string(i) +
               ", \"card_no\": " + std::to_string(i) + "}";
    return "{\"motion_cards\": [" + join(motion) + "], \"second_cards\": [" + join(second) + "], \"dio_cards\": [" +
           dio + "]}";
}
