// A private D-Bus session bus for one test process: a dbus-daemon of its own, stopped with
// the fixture, so tests never touch the desktop's bus.
#pragma once

#include <QProcess>
#include <QString>

class BusFixture
{
public:
    // Starts the daemon; empty address when dbus-daemon is missing or did not answer.
    BusFixture()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // The address is the first line the daemon prints.
        for (int i = 0; i < 100 && !m_daemon.canReadLine(); ++i)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~BusFixture()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
