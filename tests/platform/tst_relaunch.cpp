// What a relaunch leaves for the script that started the program: the new instance runs
// detached (no child of ours), and with CORVANTA_RELAUNCH_FILE set its process id is in
// that file, the file's whole content.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include "platform/Relaunch.h"

namespace {

QByteArray readAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The parent's process id from /proc/<pid>/stat, -1 when the process is gone.
qint64 parentOf(qint64 pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

} // namespace

class TestRelaunch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsTheNewProcess();
    void replacesAnEarlierRecord();
    void failedStartRecordsNothing();
    void withoutTheVariable();

private:
    QTemporaryDir m_dir;
    QString m_record;
    QList<qint64> m_started;
};

void TestRelaunch::init()
{
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("relaunched"));
    QFile::remove(m_record);
    qputenv("CORVANTA_RELAUNCH_FILE", QFile::encodeName(m_record));
}

void TestRelaunch::cleanup()
{
    for (qint64 pid : qAsConst(m_started))
        ::kill(pid_t(pid), SIGTERM);
    m_started.clear();
    qunsetenv("CORVANTA_RELAUNCH_FILE");
}

void TestRelaunch::recordsTheNewProcess()
{
    QVERIFY(Platform::launchDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
    const QByteArray text = readAll(m_record);
    QVERIFY2(text.endsWith('\n') && text.count('\n') == 1, text.constData());
    bool ok = false;
    const qint64 pid = text.trimmed().toLongLong(&ok);
    QVERIFY2(ok && pid > 0, text.constData());
    m_started << pid;
    // That process is the program asked for, and it does not hang on this process.
    QTRY_VERIFY(readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).startsWith("/bin/sleep"));
    QCOMPARE(readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)), QByteArray("/bin/sleep\0" "30\0", 14));
    QVERIFY(parentOf(pid) > 0);
    QVERIFY(parentOf(pid) != QCoreApplication::applicationPid());
}

void TestRelaunch::replacesAnEarlierRecord()
{
    QFile old(m_record);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("99999999999999999999\n");
    old.close();
    QVERIFY(Platform::launchDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
    const QByteArray text = readAll(m_record);
    const qint64 pid = text.trimmed().toLongLong();
    m_started << pid;
    QCOMPARE(text, QByteArray::number(pid) + '\n');
    QVERIFY(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
    // Nothing else is left in the folder: the file is replaced whole.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("relaunched")});
}

void TestRelaunch::failedStartRecordsNothing()
{
    QVERIFY(!Platform::launchDetached(m_dir.filePath(QStringLiteral("no-such-program"))));
    QVERIFY(!QFile::exists(m_record));
}

void TestRelaunch::withoutTheVariable()
{
    qunsetenv("CORVANTA_RELAUNCH_FILE");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const bool started = Platform::launchDetached(QStringLiteral("/bin/true"));
    QDir::setCurrent(before);
    QVERIFY(started);
    QVERIFY(!QFile::exists(m_record));
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestRelaunch)
#include "tst_relaunch.moc"
