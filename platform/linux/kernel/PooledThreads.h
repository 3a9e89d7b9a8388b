#pragma once

#include <QString>

#include <chrono>

// Qt starts its threads detached. QThread::wait(), and with it a pool's waitForDone(), returns
// once the thread's work has ended, but the thread then still runs for a moment: its thread data
// is released last, by a destructor of its thread-local storage, as the system thread ends. A
// process that ends in that moment ends with the data unreleased (the leak check reports it), and
// with a thread still running while the process's statics are destroyed.
namespace PooledThreads {

// The name Qt gives the system threads of its pools, the global one's and every QThreadPool's.
inline QString threadName() {
    return QStringLiteral("Thread (pooled)");
}

// How many threads of this process other than the calling one are named `name`.
int count(const QString& name = threadName());

// Waits until no thread of this process is named `name`, at most `timeout`: for pools already
// emptied (waitForDone()) that is the time their threads take to end. True when none is left.
bool waitUntilGone(std::chrono::milliseconds timeout, const QString& name = threadName());

} // namespace PooledThreads
