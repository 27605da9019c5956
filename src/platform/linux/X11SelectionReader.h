#pragma once
// The X server's PRIMARY selection and CLIPBOARD, read on a worker thread over a
// connection of its own: an owner that is slow to answer, or never answers, keeps
// only the worker waiting, never the user-interface thread.

#include "shell/SelectionLookup.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lexora {

class X11SelectionReader {
public:
    // `wait`: how long an owner may take to answer before its selection counts as empty.
    // `limit`: how many bytes of a selection are read at most; an owner that hands
    // its text over in pieces (INCR) gives an empty text.
    X11SelectionReader(std::chrono::milliseconds wait, int limit);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // `done` runs on the thread that made the reader (the user-interface thread)
    // with the text; a later read asked for while this one waits answers this one
    // with an empty text at once. Nothing runs once the reader is gone.
    void Read(SelectionKind kind, std::function<void(QString)> done);

private:
    struct Request {
        SelectionKind kind;
        std::function<void(QString)> done;
    };
    class Connection;

    void Work();
    void Deliver(std::function<void(QString)> done, QString text);

    const std::chrono::milliseconds wait_;
    const int limit_;
    QObject context_;  // lives on the user-interface thread; answers are queued to it
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    int stopPipe_[2] = {-1, -1};  // written to end a wait for an owner's answer
    std::thread worker_;
};

}  // namespace lexora
