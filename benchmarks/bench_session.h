// What every whole-program benchmark sets up first: scratch working and run
// folders, an in-process bench loaded from JSON, the binding pointed at the
// stand-ins next to the program, and dialogs recorded instead of shown.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

namespace sim {
class Server;
}

class BenchSession {
  public:
    explicit BenchSession(const std::string &benchJson);
    ~BenchSession();
    // False when the bench could not start or load (the reason is printed).
    bool ok() const { return ok_; }
    sim::Server &server() { return *server_; }

  private:
    QTemporaryDir dir_, work_;
    std::unique_ptr<sim::Server> server_;
    bool ok_ = false;
};
