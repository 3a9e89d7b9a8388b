// The hook endpoint under abusive local clients, beside nginx in the same run (Debian's
// nginx-light, one worker, started here with bench/hook_abuse/nginx.conf). Not a test.
//
//   hook_abuse [seconds per load] [loads]   run it again under `taskset -c N` for the pinned figures;
//                                           `loads` runs only the first ones (1: the full rate)
//
// Four loads, each against both servers in turn (the full rate in five alternating rounds): 8 clients posting
// at full rate; 200 slowloris connections (a header line a second, never finished); 32 idle connections that
// reconnect every 5 s; 10,000 connections held open. Beside each load a probe posts a real PreToolUse event
// every 100 ms the way the bridge does (connect, a 2 ms pause, send, read the answer within 2 s); its latency
// is the connect and the wait from sending to the answer. Targets for Brimlark: >= 99 % of probe events
// delivered in every load, probe p99 <= 2 x nginx's and never above 50 ms. Under the full rate, the events
// the 8 clients get answered per second and the p99 of their exchanges (connect to close) are compared too:
// >= 0.8 x nginx's throughput and p99 <= 2 x nginx's.
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/core/AppState.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/linux/kernel/LinuxLoopbackListener.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock_ = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const QByteArray event =
    R"({"source":"claude","event":"PreToolUse","session_id":"bench","tool_name":"Bash",)"
    R"("tool_input":{"command":"ls -la"},"cwd":"/home/user/project","status":"working"})";

QByteArray post() {
    // As the bridge's HTTP client sends it: one request, then the connection closes.
    return "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           QByteArray::number(event.size()) + "\r\n\r\n" + event;
}

int connectTo(quint16 port, bool blocking = true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the server closes or `limit` passes; true when the answer was a 200.
bool readAnswer(int fd, std::chrono::milliseconds limit) {
    QByteArray answer;
    const auto end = Clock_::now() + limit;
    char buffer[4096];
    while (Clock_::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        const int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock_::now()).count());
        if (::poll(&entry, 1, std::max(left, 1)) <= 0)
            break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        answer.append(buffer, qsizetype(count));
    }
    return answer.startsWith("HTTP/1.1 200");
}

bool exchange(quint16 port) {
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    const QByteArray request = post();
    const bool ok = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size() &&
                    readAnswer(fd, 2000ms);
    ::close(fd);
    return ok;
}

// A port that nothing listens on right now.
quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * fraction))];
}

struct ProbeResult {
    int sent = 0;
    int delivered = 0;
    std::vector<double> latencies;
    // The full-rate clients' answered exchanges and the seconds they were counted over.
    std::vector<double> exchanges;
    double counted = 0;

    double p50() const { return percentile(latencies, 0.5); }
    double p99() const { return percentile(latencies, 0.99); }
    double throughput() const { return counted > 0 ? double(exchanges.size()) / counted : 0; }
    double loadP99() const { return percentile(exchanges, 0.99); }
    void add(const ProbeResult& other) {
        sent += other.sent;
        delivered += other.delivered;
        latencies.insert(latencies.end(), other.latencies.begin(), other.latencies.end());
        exchanges.insert(exchanges.end(), other.exchanges.begin(), other.exchanges.end());
        counted += other.counted;
    }
};

// Runs `load` on its own threads for `seconds` while the probe posts every 100 ms.
ProbeResult runLoad(quint16 port, int load, int seconds) {
    std::atomic<bool> stop{false};
    std::atomic<bool> counting{false};
    std::vector<std::thread> threads;
    std::vector<std::vector<double>> clientLatencies(8);
    switch (load) {
    case 0: // 8 clients at full rate
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                std::vector<double>& latencies = clientLatencies[size_t(i)];
                latencies.reserve(1 << 20);
                while (!stop) {
                    const auto start = Clock_::now();
                    if (exchange(port) && counting)
                        latencies.push_back(
                            std::chrono::duration<double, std::milli>(Clock_::now() - start).count());
                }
            });
        break;
    case 1: // 200 slowloris connections
    case 2: // 32 idle connections reconnecting every 5 s
    case 3: // 10,000 connections held open
        threads.emplace_back([&, load] {
            const int count = load == 1 ? 200 : load == 2 ? 32 : 10000;
            std::vector<int> fds(static_cast<size_t>(count), -1);
            std::vector<Clock_::time_point> opened(static_cast<size_t>(count));
            int line = 0;
            while (!stop) {
                for (int i = 0; i < count && !stop; ++i) {
                    int& fd = fds[size_t(i)];
                    if (fd >= 0) {
                        char byte;
                        const ssize_t peek = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                        const bool closed =
                            peek == 0 || (peek < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                        const bool renew = load == 2 && Clock_::now() - opened[size_t(i)] > 5s;
                        if (closed || renew) {
                            ::close(fd);
                            fd = -1;
                        }
                    }
                    if (fd < 0) {
                        fd = connectTo(port, false);
                        opened[size_t(i)] = Clock_::now();
                        if (load == 1 && fd >= 0)
                            ::send(fd, "POST /event HTTP/1.1\r\n", 22, MSG_NOSIGNAL);
                    }
                }
                if (load == 1) {
                    const QByteArray header = "X-Slow-" + QByteArray::number(line++) + ": 1\r\n";
                    for (const int fd : fds)
                        if (fd >= 0)
                            ::send(fd, header.constData(), size_t(header.size()), MSG_NOSIGNAL);
                }
                std::this_thread::sleep_for(load == 1 ? 1000ms : 100ms);
            }
            for (const int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        });
        break;
    }
    std::this_thread::sleep_for(500ms);
    ProbeResult result;
    std::vector<double>& latencies = result.latencies;
    counting = true;
    const auto begin = Clock_::now();
    const auto end = begin + std::chrono::seconds(seconds);
    const QByteArray request = post();
    while (Clock_::now() < end) {
        const auto start = Clock_::now();
        ++result.sent;
        const int fd = connectTo(port);
        if (fd >= 0) {
            // The probe's own pause is not the server's time: it is taken out as it was measured,
            // since a sleep of 2 ms may last up to 4 here.
            const auto connected = Clock_::now();
            std::this_thread::sleep_for(2ms);
            const auto sending = Clock_::now();
            if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size() &&
                readAnswer(fd, 2000ms)) {
                ++result.delivered;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>((connected - start) + (Clock_::now() - sending))
                        .count());
            }
            ::close(fd);
        }
        std::this_thread::sleep_until(start + 100ms);
    }
    counting = false;
    const double counted = std::chrono::duration<double>(Clock_::now() - begin).count();
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<double>& client : clientLatencies)
        result.exchanges.insert(result.exchanges.end(), client.begin(), client.end());
    result.counted = counted;
    std::this_thread::sleep_for(1500ms);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // As the application runs: the hooks' debug lines (one per accepted event) off.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brimlark.*.debug=false"));
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    const int loads = argc > 2 ? std::clamp(atoi(argv[2]), 1, 4) : 4;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 30000);
    setrlimit(RLIMIT_NOFILE, &files);
    cpu_set_t cpus;
    sched_getaffinity(0, sizeof cpus, &cpus);

    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    AppState state(defaults);
    AIHooksService service(state, folder.filePath(QStringLiteral("support")), nullptr, nullptr, nullptr,
                           Clock::system(), LinuxLoopbackListener::factory());
    service.setPort(0);
    service.startListener();
    if (!service.isListening()) {
        std::fprintf(stderr, "hook_abuse: the endpoint did not start\n");
        return 2;
    }
    const quint16 brimlarkPort = service.boundPort();

    // nginx on a port of its own, from the config kept beside this bench.
    const quint16 nginxPort = freePort();
    QFile templateFile(QStringLiteral(BRIMLARK_NGINX_CONF));
    if (!templateFile.open(QIODevice::ReadOnly))
        return 2;
    QByteArray config = templateFile.readAll();
    config.replace("@PORT@", QByteArray::number(nginxPort)).replace("@PREFIX@", folder.path().toUtf8());
    QFile configFile(folder.filePath(QStringLiteral("nginx.conf")));
    if (!configFile.open(QIODevice::WriteOnly) || configFile.write(config) != config.size())
        return 2;
    configFile.close();
    QProcess nginx;
    nginx.start(QStringLiteral("/usr/sbin/nginx"),
                {QStringLiteral("-p"), folder.path(), QStringLiteral("-c"), configFile.fileName()});
    if (!nginx.waitForStarted(5000)) {
        std::fprintf(stderr, "hook_abuse: nginx did not start (apt-get install nginx-light)\n");
        return 2;
    }
    bool answering = false;
    for (int attempt = 0; attempt < 30 && !answering; ++attempt) {
        QThread::msleep(100);
        answering = exchange(nginxPort);
    }
    if (!answering) {
        std::fprintf(stderr, "hook_abuse: nginx does not answer: %s\n",
                     nginx.readAllStandardError().constData());
        return 2;
    }

    // The main thread keeps taking the endpoint's hand-offs while the loads run on a thread.
    int exitCode = 0;
    std::thread runner([&] {
        const char* names[] = {"8 clients at full rate", "200 slowloris connections",
                               "32 idle connections reconnecting", "10,000 connections held open"};
        std::printf("hook_abuse: %d s per load, %s, Brimlark on %u, nginx on %u\n", seconds,
                    CPU_COUNT(&cpus) == 1 ? "pinned to one CPU" : "unpinned", brimlarkPort, nginxPort);
        for (int load = 0; load < loads; ++load) {
            // The full rate is what the machine's other work sways most: the servers take turns in
            // five rounds, so that a change in that work falls on both.
            ProbeResult ours;
            ProbeResult anchor;
            const int rounds = load == 0 ? 5 : 1;
            for (int round = 0; round < rounds; ++round) {
                ours.add(runLoad(brimlarkPort, load, std::max(2, seconds / rounds)));
                anchor.add(runLoad(nginxPort, load, std::max(2, seconds / rounds)));
            }
            const double delivered = ours.sent ? 100.0 * ours.delivered / ours.sent : 0;
            bool met =
                delivered >= 99.0 && ours.p99() <= std::max(2.0 * anchor.p99(), 0.0) && ours.p99() <= 50.0;
            std::printf("%-34s Brimlark %3d/%3d delivered, p50 %6.2f ms, p99 %6.2f ms | nginx %3d/%3d, "
                        "p50 %6.2f ms, p99 %6.2f ms | %s\n",
                        names[load], ours.delivered, ours.sent, ours.p50(), ours.p99(), anchor.delivered,
                        anchor.sent, anchor.p50(), anchor.p99(), met ? "met" : "MISSED");
            if (load == 0) {
                const double ratio = anchor.throughput() > 0 ? ours.throughput() / anchor.throughput() : 0;
                const bool rateMet = ratio >= 0.8 && ours.loadP99() <= 2.0 * anchor.loadP99();
                std::printf(
                    "%-34s Brimlark %8.0f events/s, p99 %6.2f ms | nginx %8.0f events/s, p99 %6.2f ms "
                    "| ratio %.2f, p99 %.2f x | %s\n",
                    "  the 8 clients' exchanges", ours.throughput(), ours.loadP99(), anchor.throughput(),
                    anchor.loadP99(), ratio, anchor.loadP99() > 0 ? ours.loadP99() / anchor.loadP99() : 0,
                    rateMet ? "met" : "MISSED");
                met = met && rateMet;
            }
            std::fflush(stdout);
            if (!met)
                exitCode = 1;
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    runner.join();
    nginx.terminate();
    nginx.waitForFinished(3000);
    service.stopListener();
    return exitCode;
}
