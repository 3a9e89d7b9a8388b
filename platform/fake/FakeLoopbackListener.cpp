/*
 * Stands in for the loopback listener without a socket: start() either fails with the scripted
 * startError or marks the fake running. exchange() then passes a request's bytes through the
 * Protocol callbacks in a fixed order: framing, interim response, refusal or response, then
 * afterResponse. factory() builds fakes for code that takes a LoopbackListener::Factory and leaves
 * the test a pointer to the newest one.
 */
#include "platform/fake/FakeLoopbackListener.h"

#include <memory>
#include <unistd.h>

FakeLoopbackListener::FakeLoopbackListener(Options options, Protocol protocol, FailureHandler onFailure)
    : peerUid(quint32(::getuid())), m_options(options), m_protocol(std::move(protocol)),
      m_onFailure(std::move(onFailure)) {}

LoopbackListener::Factory FakeLoopbackListener::factory(FakeLoopbackListener** latest, const Setup* setup) {
    return [latest, setup](const Options& options, Protocol protocol, FailureHandler onFailure) {
        auto listener =
            std::make_unique<FakeLoopbackListener>(options, std::move(protocol), std::move(onFailure));
        // The Setup is read each time a fake is made, so a change to it applies to the fakes made
        // afterwards.
        if (setup) {
            listener->startError = setup->startError;
            listener->holder = setup->holder;
        }
        *latest = listener.get();
        return listener;
    };
}

bool FakeLoopbackListener::start(QString* error) {
    if (!startError.isEmpty()) {
        if (error)
            *error = startError;
        return false;
    }
    m_running = true;
    return true;
}

void FakeLoopbackListener::stop() {
    m_running = false;
}

QString FakeLoopbackListener::boundAddress() const {
    // Before start() and after stop() the address is empty, as boundPort() is 0.
    return m_running ? QStringLiteral("127.0.0.1") : QString();
}

QByteArray FakeLoopbackListener::exchange(const QByteArray& request) {
    if (!m_running)
        return QByteArray();
    // The real listener reads no further than this either.
    const QByteArray received = request.left(m_protocol.maxRequestBytes);
    const RequestFraming framing = m_protocol.assess(received);
    QByteArray response;
    // The interim bytes come first: an incomplete request gives interimResponse's bytes followed
    // by respond()'s.
    if (framing == RequestFraming::incomplete && m_protocol.interimResponse)
        response = m_protocol.interimResponse(received);
    // A non-empty refusal takes the place of respond()'s bytes but keeps any interim bytes in
    // front of it.
    const QByteArray refusal = m_protocol.refusePeer ? m_protocol.refusePeer(peerUid) : QByteArray();
    response += refusal.isEmpty() ? m_protocol.respond(received, framing) : refusal;
    // afterResponse runs after a refusal too, before the bytes go back to the test.
    if (m_protocol.afterResponse)
        m_protocol.afterResponse();
    return response;
}
