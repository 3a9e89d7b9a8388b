#pragma once

#include "platform/LoopbackListener.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

// The loopback listener over non-blocking sockets and epoll, woken for stop() by an eventfd.
class LinuxLoopbackListener : public LoopbackListener {
public:
    LinuxLoopbackListener(Options options, Protocol protocol, FailureHandler onFailure = {});
    // Stops the thread and closes every socket.
    ~LinuxLoopbackListener() override;
    LinuxLoopbackListener(const LinuxLoopbackListener&) = delete;
    LinuxLoopbackListener& operator=(const LinuxLoopbackListener&) = delete;

    // Makes LinuxLoopbackListener objects.
    static LoopbackListener::Factory factory();

    bool start(QString* error = nullptr) override;
    void stop() override;
    quint16 boundPort() const override { return m_boundPort.load(); }
    QString boundAddress() const override;
    int openConnections() const override { return m_openConnections.load(); }
    std::optional<quint32> portHolder() const override { return m_portHolder; }

private:
    void run();

    Options m_options;
    Protocol m_protocol;
    FailureHandler m_onFailure;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    int m_epollFd = -1;
    std::thread m_thread;
    // Zero until start() succeeds and again after stop(); read back from the bound socket, so port
    // 0 yields the port the system chose.
    std::atomic<quint16> m_boundPort{0};
    std::atomic<int> m_openConnections{0};
    // Set only when bind fails with the port in use on a nonzero port: the first owner found
    // listening there.
    std::optional<quint32> m_portHolder;
};
