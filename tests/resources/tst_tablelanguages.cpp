// Each translation table names a language Qt's tools know: lupdate refuses to update a
// table with translations whose language it does not recognise. And the update of the
// translations-update target goes through over all four tables at once, without a word.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestTableLanguages : public QObject
{
    Q_OBJECT

private slots:
    void lupdateAccepts_data();
    void lupdateAccepts();
    void updateTargetAccepts();
};

void TestTableLanguages::lupdateAccepts_data()
{
    QTest::addColumn<QString>("table");
    for (const char *table : {"English", "Farsi", "Kurdi", "Arabic"})
        QTest::newRow(table) << QString::fromLatin1(table);
}

void TestTableLanguages::lupdateAccepts()
{
    QFETCH(QString, table);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(table + QStringLiteral(".ts"));
    QVERIFY(QFile::copy(QStringLiteral(CORVANTA_TRANSLATIONS_DIR "/%1.ts").arg(table), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // A source without texts: every message of the table becomes vanished, if lupdate
    // takes the table at all.
    QFile source(dir.filePath(QStringLiteral("empty.cpp")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("int f() { return 0; }\n");
    source.close();

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE), {QStringLiteral("-silent"), source.fileName(), QStringLiteral("-ts"), copy});
    QVERIFY(lupdate.waitForFinished(60000));
    const QByteArray said = lupdate.readAll();
    QCOMPARE(lupdate.exitCode(), 0);
    QVERIFY2(!said.contains("not recognized"), said.constData());

    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    QVERIFY2(updated.readAll().contains("type=\"vanished\""), "lupdate left the table as it was");
}

void TestTableLanguages::updateTargetAccepts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList arguments = {QStringLiteral("-silent"), QStringLiteral("-no-sort"), QStringLiteral("-locations"),
                             QStringLiteral("none"), QStringLiteral("-recursive"), QStringLiteral(CORVANTA_SOURCE_DIR),
                             QStringLiteral("-ts")};
    for (const char *table : {"English", "Farsi", "Kurdi", "Arabic"}) {
        const QString copy = dir.filePath(QString::fromLatin1(table) + QStringLiteral(".ts"));
        QVERIFY(QFile::copy(QStringLiteral(CORVANTA_TRANSLATIONS_DIR "/%1.ts").arg(QLatin1String(table)), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        arguments << copy;
    }
    QProcess lupdate;
    lupdate.start(QStringLiteral(LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lupdate.exitCode(), 0);
    const QByteArray said = lupdate.readAllStandardError() + lupdate.readAllStandardOutput();
    QVERIFY2(said.trimmed().isEmpty(), said.constData());
}

QTEST_GUILESS_MAIN(TestTableLanguages)
#include "tst_tablelanguages.moc"
