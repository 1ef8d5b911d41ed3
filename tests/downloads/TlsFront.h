// Puts HTTPS in front of the loopback download server: listens on 127.0.1.0 at one port,
// looks at the first byte of each connection without taking it (a TLS handshake begins
// with 0x16) and then forwards the plain or decrypted bytes to the download server's
// host 0. The download queue alternates http and https on one host and port, so both have
// to be answered there. Runs on a thread of its own; safe to query from any thread.
#pragma once

#include <QString>
#include <QVector>

#include <condition_variable>
#include <mutex>

class QThread;
class TlsFrontWorker;

class TlsFront
{
public:
    TlsFront();
    ~TlsFront();

    // A self-signed certificate for 127.0.1.0 made with openssl into `folder`.
    static bool makeCertificate(const QString &folder, QString *certPath, QString *keyPath, QString *error);

    // Forwards to 127.0.1.0:`innerPort`. False when the certificate cannot be read or no
    // port could be opened.
    bool start(quint16 innerPort, const QString &certPath, const QString &keyPath);
    // "127.0.1.%1:<port>"; only host 0 answers.
    QString hostPattern() const;
    // One entry per connection in order of arrival: true when it spoke TLS.
    QVector<bool> connections() const;
    // Connections whose handshake completed.
    int handshakes() const;

private:
    friend class TlsFrontWorker;
    QThread *thread = nullptr;
    TlsFrontWorker *worker = nullptr;
    mutable std::mutex mutex; // guards the four below
    std::condition_variable ready;
    quint16 port = 0;
    bool listening = false;
    QVector<bool> log;
    int done = 0;
};
