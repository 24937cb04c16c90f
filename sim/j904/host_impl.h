// The inside of the J904 host, shared by its endpoint loop and its control
// commands.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "card_model.h"
#include "j904_host.h"

namespace sim::j904 {

struct Listener {
    int fd = -1;
    int instance = 0;
    bool event = false; // the event endpoint, else the device endpoint
    std::string path;
};

struct Connection {
    int fd = -1;
    int instance = 0;
    bool event = false;
    bool opened = false; // holds the instance open
    HandleState handle;
};

struct Host::Impl {
    std::mutex mu; // guards cards and owners; the endpoint loop and the host calls share it
    std::map<int, std::unique_ptr<CardModel>> cards; // by instance
    std::map<int, int> owners;                       // instance -> descriptor of the open handle
    std::atomic<int64_t> realOrigin{Host::kNoRealTime};

    // Touched by the endpoint loop only (and by stop after the loop ended).
    std::vector<Listener> listeners;
    std::vector<Connection> connections;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread loop;
    std::string dir;

    bool open(const std::string &dir, const std::vector<DioCard> &cards, std::string &why);
    void close();
    void run();
    void serve(Connection &c);
    void reply(Connection &c, uint32_t status, const uint8_t *out, uint32_t outLength, int passFd);
    void drop(size_t index);
    bool ownerAlive(int instance);
    // Under mu: the card takes in the writes logged so far; on the real clock
    // it first comes up to the present, each write at its own time.
    void catchUp(CardModel &card);
    int control(const std::vector<std::string> &args, std::string &out);
};

} // namespace sim::j904
