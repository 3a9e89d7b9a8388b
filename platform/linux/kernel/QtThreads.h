#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// The system threads Qt starts and ends by itself: its pools' and the D-Bus connection's. Qt
// starts its threads detached. QThread::wait(), and with it a pool's waitForDone(), returns once
// the thread's work has ended, but the thread then still runs for a moment: its thread data is
// released last, by a destructor of its thread-local storage, as the system thread ends. A process
// that ends in that moment ends with the data unreleased (the leak check reports it), and with a
// thread still running while the process's statics are destroyed.
namespace QtThreads {

// The names Qt gives those threads: "Thread (pooled)" for every pool's, "QDBusConnection".
QStringList names();
// The pools' alone: they are let go of when the pools are emptied, while the D-Bus connection's
// thread runs until the process exits.
QStringList pools();

// How many threads of this process other than the calling one have one of `names`.
int count(const QStringList& names = QtThreads::names());

// Waits until no thread of this process has one of `names`, at most `timeout`: for threads that
// were already told to end, that is the time they take to. True when none is left.
bool waitUntilGone(std::chrono::milliseconds timeout, const QStringList& names = QtThreads::names());

// Has the process, as it exits, wait up to `timeout` for those threads after Qt's own statics
// have stopped theirs (the D-Bus connection's thread ends only then). Call once, before anything
// of Qt that starts such a thread is first used: what exit() runs goes in the reverse order of
// its registration.
void waitAtExit(std::chrono::milliseconds timeout);

} // namespace QtThreads
